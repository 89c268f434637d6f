/*
 * Runs the replay command in process, with an argument list going in and an exit status and two
 * output texts coming back, and checks that its answers match real play. The main test first plays
 * a seeded run through the mode manager and spinner, then replays chosen paid spins with the same
 * seed, level and bet and looks for the same grids in the printed text. That comparison holds only
 * while both sides start from the same seed and number the paid spins alike. The other tests cover
 * the bet taken from a settings file and the refusals, which must give a fixed status and a
 * telling message.
 */
#include "tools/slotsim/ReplayCommand.h"

#include <sstream>

#include <gtest/gtest.h>

#include "engine/events/EventDispatcher.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "tools/slotsim/DemoOutcomeStorage.h"
#include "tools/slotsim/LevelFolder.h"

namespace {

const std::string kLevel0 = std::string(SLOTS_SOURCE_DIR) + "/content/levels/level0";

struct CommandRun {
    // 0 is a finished replay, 2 a refused command line and 1 a level that could not be read, as
    // the tests below expect.
    int status = 0;
    std::string out;
    std::string err;
};

// Each call gets its own pair of streams, so a test can check one run's messages without text from
// an earlier run.
CommandRun replay(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    run.status = slotsim::runReplay(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The game's way through a run, paid spin by paid spin: the grid of every paid spin and
// whether it started free spins.
struct PaidSpin {
    std::string grid;
    bool startedFreeSpins = false;
};

// Entry i of the result is paid spin i + 1. Free spins are played in between but add no entry,
// which gives the numbering that --spin is expected to use.
std::vector<PaidSpin> playLikeTheGame(const std::string& levelDir, std::uint32_t seed,
                                      int paidSpins) {
    std::string error;
    const auto text = slotsim::readTextFile(slotsim::levelConfigPath(levelDir), error);
    LevelManager levels;
    engine::json::ConfigReport report("level");
    // The && keeps *text from being read when the file could not be opened.
    EXPECT_TRUE(text && levels.load(*text, 0, report));
    // Seeded once, ahead of the first spin: later spins continue the same random sequence, so paid
    // spin k depends on every spin before it.
    RandomNumberGenerator::seed(seed);
    engine::EventDispatcher dispatcher;
    slotsim::DemoOutcomeStorage outcome;
    GameModeManager modes(dispatcher);
    Spinner spinner(modes, outcome);
    modes.setLevelData(&levels.getLevelData(0));
    std::vector<PaidSpin> spins;
    // Counts paid spins rather than turns of the loop: 400 paid spins with one round of 10 free
    // spins take 410 turns.
    while (static_cast<int>(spins.size()) < paidSpins) {
        // Must be read before updateGameMode below, which can change the mode. The spin that
        // starts a round still counts as paid.
        const bool paid = modes.getCurrentGameMode() != GameMode::FreeSpin;
        // The test hands the same 10 to the replay as --bet.
        outcome.spinIsStarting(10);
        spinner.spin();
        spinner.getSimulationGrid().normaliseGrid();
        if (paid) {
            spins.push_back({spinner.logOutput(), false});
        }
        UpdatedTransitions changed =
            modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
        // A start seen during a free spin is left out, because no entry was added for it and
        // back() would be an earlier paid spin.
        if (paid && changed.startedTransition &&
            changed.startedTransition->targetMode == GameMode::FreeSpin) {
            spins.back().startedFreeSpins = true;
        }
    }
    return spins;
}

TEST(ReplayCommand, ShowsThePaidSpinTheGamePlaysWithThatSeedCountingPaidSpinsOnly) {
    const std::uint32_t seed = 11;
    const auto spins = playLikeTheGame(kLevel0, seed, 400);
    std::size_t trigger = 0;
    while (trigger < spins.size() && !spins[trigger].startedFreeSpins) {
        ++trigger;
    }
    // Fails both when no round started (trigger is then 400) and when the last paid spin started
    // it (399 + 1 is not below 400), since the paid spin after the round is needed too.
    ASSERT_LT(trigger + 1, spins.size()) << "no free spins in 400 paid spins";
    // The spin after the trigger matters most: if free spins were counted as well, --spin would
    // show the first free spin there instead of the next paid one.
    for (std::size_t index : {std::size_t{0}, trigger, trigger + 1, spins.size() - 1}) {
        const std::string k = std::to_string(index + 1);
        CommandRun run = replay(
            {"--level", kLevel0, "--seed", std::to_string(seed), "--spin", k, "--bet", "10"});
        ASSERT_EQ(run.status, 0) << run.err;
        // Header and grid are searched as one string, so the grid must stand directly under its
        // own spin number.
        EXPECT_NE(run.out.find("spin " + k + " (Default)\n" + spins[index].grid), std::string::npos)
            << "paid spin " << k << "\n"
            << run.out;
        const bool round = run.out.find("free spin 1 of spin " + k) != std::string::npos;
        EXPECT_EQ(round, index == trigger) << run.out;
    }
    // Replays the triggering spin once more to check the whole round: its start, its tenth free
    // spin and its end.
    CommandRun round = replay({"--level", kLevel0, "--seed", std::to_string(seed), "--spin",
                               std::to_string(trigger + 1), "--bet", "10"});
    EXPECT_NE(round.out.find("mode started: FreeSpin with 10 free spins"), std::string::npos);
    EXPECT_NE(round.out.find("free spin 10 of spin"), std::string::npos);
    EXPECT_NE(round.out.find("mode ended: FreeSpin"), std::string::npos);
}

TEST(ReplayCommand, TheBetComesFromTheLadderOfTheSettings) {
    const std::string settings = std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json";
    CommandRun run = replay({"--level", kLevel0, "--seed", "1", "--spin", "1", "--settings",
                             settings, "--bet-index", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(", bet "), std::string::npos);
    // An index past the ladder is refused as a bad command line, not clamped to the highest bet.
    CommandRun beyond = replay({"--level", kLevel0, "--seed", "1", "--spin", "1", "--settings",
                                settings, "--bet-index", "99999"});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_NE(beyond.err.find("is not one of the"), std::string::npos) << beyond.err;
}

TEST(ReplayCommand, BadCommandLinesExitWithTwoAndOneLine) {
    // Each entry is a command line with one thing missing or wrong, next to a part of the message
    // it must give. Spin 0 is refused because paid spins count from 1.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--seed", "1", "--spin", "1", "--bet", "5"}, "--level DIR is required"},
        {{"--level", kLevel0, "--spin", "1", "--bet", "5"}, "--seed S is required"},
        {{"--level", kLevel0, "--seed", "1", "--bet", "5"}, "--spin K is required"},
        {{"--level", kLevel0, "--seed", "1", "--spin", "0", "--bet", "5"}, "--spin needs"},
        {{"--level", kLevel0, "--seed", "1", "--spin", "1"}, "give --bet B"},
        {{"--level", kLevel0, "--seed", "1", "--spin", "1", "--bet-index", "2"},
         "--bet-index needs --settings"},
        {{"--level", kLevel0, "--seed", "x", "--spin", "1", "--bet", "5"}, "--seed needs"},
    };
    for (const auto& [args, expected] : cases) {
        CommandRun run = replay(args);
        EXPECT_EQ(run.status, 2) << expected;
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // The command line is well formed here but the folder does not exist, so the status is 1
    // instead of 2 and the message names the file looked for.
    CommandRun missing =
        replay({"--level", "/nonexistent", "--seed", "1", "--spin", "1", "--bet", "5"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent/LevelConfig.json"), std::string::npos);
}

}  // namespace
