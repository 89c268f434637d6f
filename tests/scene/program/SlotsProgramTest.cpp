/*
 * Runs the slots program as a separate process and checks its exit status, its printed spin lines
 * and summary, and the key-value store it leaves behind. Results are compared with the slot engine
 * run inside this process, with a second run of the same seed, or with what an earlier run stored.
 * State carries over between runs through the writable folder, so tests of equal play give each
 * run its own folder and restart tests share one. A store is opened here after the program has
 * ended.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/events/EventDispatcher.h"
#include "engine/storage/KeyValueStore.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "tests/scene/ProgramRunner.h"
#include "tests/support/TestFiles.h"

namespace {

using test_files::readText;

// What the slot engine alone pays for each paid spin of a seeded run: the spin and the free
// spins it leads to, at the bets the game printed. The engine is called as the game calls it:
// the game also has the spin grid padded for the reels (normaliseGrid), which draws from the
// engine's generator.
std::vector<long long> engineWins(const std::string& level, std::uint32_t seed,
                                  const std::vector<SpinLine>& played) {
    LevelManager levels;
    // ASSERT macros can return only from a void function, so a failed load is recorded with
    // EXPECT. The level goes in at index 0, the index getLevelData is asked for below.
    EXPECT_TRUE(levels.load(
        readText(std::string(SLOTS_SOURCE_DIR) + "/content/levels/" + level + "/LevelConfig.json"),
        0));
    // Seeded once for the whole list: all spins draw from one continuing sequence, so the number
    // and order of draws must match the program's.
    RandomNumberGenerator::seed(seed);
    engine::EventDispatcher events;
    GameModeManager modes(events);
    GameOutcomeStorage outcome;
    Spinner spinner(modes, outcome);
    // The modes get the address of data reached through levels, which is declared first and so
    // outlives them.
    modes.setLevelData(&levels.getLevelData(0));
    std::vector<long long> wins;
    for (const SpinLine& line : played) {
        long long win = 0;
        // The first pass is the paid spin, and the body repeats while the mode is free spins. If a
        // paid spin wins 20 and its two free spins win 0 and 35, the body runs three times and one
        // entry of 55 is stored.
        do {
            outcome.spinIsStarting(line.bet);
            spinner.spin();
            win += outcome.getCurrentSpinWinCredits();
            // Left out, the next spin would start at another place in the random sequence, and
            // later wins could differ from the program's.
            spinner.getSimulationGrid().normaliseGrid();
            // This spin's triggers decide the mode that the loop condition reads, so the update
            // has to follow the spin.
            modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
        } while (modes.getCurrentGameMode() == GameMode::FreeSpin);
        wins.push_back(win);
    }
    return wins;
}

// What the first spin of a seeded run pays by itself.
long long firstSpinWin(const std::string& level, std::uint32_t seed, long long bet) {
    LevelManager levels;
    EXPECT_TRUE(levels.load(
        readText(std::string(SLOTS_SOURCE_DIR) + "/content/levels/" + level + "/LevelConfig.json"),
        0));
    RandomNumberGenerator::seed(seed);
    engine::EventDispatcher events;
    GameModeManager modes(events);
    GameOutcomeStorage outcome;
    Spinner spinner(modes, outcome);
    modes.setLevelData(&levels.getLevelData(0));
    // One spin needs no grid padding or mode update, since nothing is drawn after it. Free spins
    // it may start are not in the result.
    outcome.spinIsStarting(bet);
    spinner.spin();
    return outcome.getCurrentSpinWinCredits();
}

TEST(SlotsProgramTest, HeadlessWinsAreTheSlotEnginesForTheSameSeed) {
    const std::string writable = freshFolder("engine");
    const ProgramRun run = runSlots(writable, {"--headless", "--level", "level0", "--autoplay",
                                               "30", "--seed", "4242", "--bet-index", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<SpinLine> lines = spinLines(run.out);
    // The count is asserted before the loop: engineWins returns one entry for each line, so both
    // lists can then be indexed together.
    ASSERT_EQ(lines.size(), 30u) << run.out;
    const std::vector<long long> expected = engineWins("level0", 4242, lines);
    long long anyWin = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].number, i + 1);
        EXPECT_EQ(lines[i].win, expected[i]) << "paid spin " << i + 1;
        anyWin += lines[i].win;
    }
    // Without this, two lists of zeros would also pass as equal.
    EXPECT_GT(anyWin, 0) << "30 spins of level0 win something";
    std::filesystem::remove_all(writable);
}

TEST(SlotsProgramTest, TheSameSeedPlaysTheSameGame) {
    // Two folders, because a second run in the first one's folder would start from the credits
    // already played there.
    const std::string first = freshFolder("same-a");
    const std::string second = freshFolder("same-b");
    const std::vector<std::string> args = {"--headless", "--level", "level0", "--autoplay",
                                           "8",          "--seed",  "99"};
    const ProgramRun a = runSlots(first, args);
    const ProgramRun b = runSlots(second, args);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
}

TEST(SlotsProgramTest, ARestartKeepsCreditsExperienceStarsAndBet) {
    const std::string writable = freshFolder("restart");
    const ProgramRun first = runSlots(writable, {"--headless", "--level", "level0", "--autoplay",
                                                 "6", "--seed", "5", "--bet-index", "1"});
    ASSERT_EQ(first.status, 0) << first.err;
    const long long creditsAfterFirst = summaryCredits(first.out);
    ASSERT_GT(creditsAfterFirst, 0) << first.out;
    const std::string storePath = writable + "/" + engine::KeyValueStore::FILE_NAME;
    std::string xpAfterFirst;
    std::string starsAfterFirst;
    {
        // The store lives in its own block, so that no store object here is still open on the file
        // when the program runs again.
        engine::KeyValueStore store(storePath);
        EXPECT_EQ(store.getStringForKey(PlayerProgressManager::CREDITS_KEY, ""),
                  std::to_string(creditsAfterFirst));
        EXPECT_EQ(store.getStringForKey(PlayerProgressManager::BET_KEY, ""), "1");
        xpAfterFirst = store.getStringForKey(PlayerProgressManager::XP_KEY, "");
        starsAfterFirst = store.getStringForKey(PlayerProgressManager::STARS_KEY, "");
        EXPECT_FALSE(xpAfterFirst.empty());
        EXPECT_NE(std::stof(xpAfterFirst), 0.0f) << "six spins earn experience";
    }

    // A run that only opens the level and closes it writes back what it loaded.
    const ProgramRun idle =
        runSlots(writable, {"--headless", "--level", "level0", "--max-frames", "3"});
    ASSERT_EQ(idle.status, 0) << idle.err;
    {
        engine::KeyValueStore store(storePath);
        EXPECT_EQ(store.getStringForKey(PlayerProgressManager::CREDITS_KEY, ""),
                  std::to_string(creditsAfterFirst));
        // Compared as text, so experience that changed in any written digit between loading and
        // saving fails here.
        EXPECT_EQ(store.getStringForKey(PlayerProgressManager::XP_KEY, ""), xpAfterFirst);
        EXPECT_EQ(store.getStringForKey(PlayerProgressManager::STARS_KEY, ""), starsAfterFirst);
        EXPECT_EQ(store.getStringForKey(PlayerProgressManager::BET_KEY, ""), "1");
    }

    // Without a bet index the second run plays on the stored one, from the stored credits.
    const ProgramRun second =
        runSlots(writable, {"--headless", "--level", "level0", "--autoplay", "1", "--seed", "6"});
    ASSERT_EQ(second.status, 0) << second.err;
    // Ties the second run's opening credits to the first run's closing ones, across the idle run
    // in between.
    EXPECT_EQ(summaryStartCredits(second.out), creditsAfterFirst);
    const std::vector<SpinLine> firstLines = spinLines(first.out);
    const std::vector<SpinLine> lines = spinLines(second.out);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_FALSE(firstLines.empty());
    // The seeds differ but the bets must agree, as only the first run was given a bet index.
    EXPECT_EQ(lines[0].bet, firstLines[0].bet) << "the bet rung survives";
    std::filesystem::remove_all(writable);
}

TEST(SlotsProgramTest, QuittingMidSpinKeepsTheChargeAndTheWinExactlyOnce) {
    const std::string writable = freshFolder("quit");
    // Frame 40: the reels still turn; the spin was charged and its win booked at frame 1.
    const ProgramRun cut = runSlots(writable, {"--headless", "--level", "level0", "--autoplay", "1",
                                               "--seed", "31", "--max-frames", "40"});
    ASSERT_EQ(cut.status, 0) << cut.err;
    const std::vector<SpinLine> lines = spinLines(cut.out);
    ASSERT_EQ(lines.size(), 1u) << cut.out;
    const long long start = summaryStartCredits(cut.out);
    // Declared outside the block because the checks below need the amount after the store is
    // closed.
    long long stored = 0;
    {
        engine::KeyValueStore store(writable + "/" + engine::KeyValueStore::FILE_NAME);
        stored = std::stoll(store.getStringForKey(PlayerProgressManager::CREDITS_KEY, "0"));
    }
    EXPECT_EQ(lines[0].win, firstSpinWin("level0", 31, lines[0].bet));
    // With a start of 1000, a bet of 10 and a win of 25, the store must hold 1015. A lost charge
    // would leave 1025, a win paid twice 1040.
    EXPECT_EQ(stored, start - lines[0].bet + lines[0].win);
    EXPECT_EQ(lines[0].credits, stored);

    // The next start neither pays the cut spin again nor loses it.
    const ProgramRun next =
        runSlots(writable, {"--headless", "--level", "level0", "--max-frames", "5"});
    ASSERT_EQ(next.status, 0) << next.err;
    {
        engine::KeyValueStore store(writable + "/" + engine::KeyValueStore::FILE_NAME);
        EXPECT_EQ(std::stoll(store.getStringForKey(PlayerProgressManager::CREDITS_KEY, "0")),
                  stored);
    }
    std::filesystem::remove_all(writable);
}

// One seeded case: the level to play and the text that proves its special round was reached.
struct RoundCase {
    const char* level;
    const char* expect;  // what the run must have played, as the summary counts it
};

class SeededRoundsTest : public ::testing::TestWithParam<RoundCase> {};

// Bonus games (level2) and the chest selection of free spins (level3) have generators of their
// own; a seeded run still plays the same game twice.
TEST_P(SeededRoundsTest, RepeatWithTheirSeed) {
    const std::string first = freshFolder(std::string("rounds-a-") + GetParam().level);
    const std::string second = freshFolder(std::string("rounds-b-") + GetParam().level);
    const std::vector<std::string> args = {
        "--headless", "--level", GetParam().level, "--autoplay", "150", "--seed", "11"};
    const ProgramRun a = runSlots(first, args);
    const ProgramRun b = runSlots(second, args);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // Two runs that never reached the special round could also be equal, so its presence is
    // checked first.
    EXPECT_NE(a.out.find(GetParam().expect), std::string::npos)
        << a.out.substr(a.out.rfind("summary"));
    EXPECT_EQ(a.out, b.out);
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
}

// The space after each number ends it: "bonus games 1 " does not match "bonus games 12". The
// lambda names each case after its level.
INSTANTIATE_TEST_SUITE_P(Levels, SeededRoundsTest,
                         ::testing::Values(RoundCase{"level2", "bonus games 1 "},
                                           RoundCase{"level3", "free spins 15 "}),
                         [](const auto& info) { return std::string(info.param.level); });

TEST(SlotsProgramTest, StoppedByASignalItSavesAndSaysWhereItStopped) {
    const std::string writable = freshFolder("signal");
    // The shell starts the program in the background, sends it SIGTERM after 1.5 seconds and
    // echoes the status from wait into the same pipe. The large spin count is there to keep the
    // run going until then. A process killed by the signal itself would show as "exit 143" (128 +
    // 15), so "exit 0" means it ended by its own exit.
    const std::string command =
        "SLOTS_WRITABLE_PATH=" + shellQuote(writable) + " " + shellQuote(SLOTS_PROGRAM) +
        " --headless --level level0 --autoplay 1000000 --seed 9 2>/dev/null & pid=$!; sleep 1.5;"
        " kill -TERM $pid; wait $pid; echo \"exit $?\"";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    std::size_t read = 0;
    // Reads until the pipe closes, which takes in both the program's output and the shell's exit
    // line.
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, read);
    }
    ::pclose(pipe);
    // On failure just the last 400 characters are shown, since a long run prints many spin lines.
    EXPECT_NE(out.find("exit 0"), std::string::npos)
        << out.substr(out.size() > 400 ? out.size() - 400 : 0);
    const long long credits = summaryCredits(out);
    ASSERT_GT(credits, 0) << "the summary is printed on the way out";
    engine::KeyValueStore store(writable + "/" + engine::KeyValueStore::FILE_NAME);
    EXPECT_EQ(store.getStringForKey(PlayerProgressManager::CREDITS_KEY, ""),
              std::to_string(credits));
    std::filesystem::remove_all(writable);
}

TEST(SlotsProgramTest, UnknownLevelIsRefusedWithItsName) {
    const std::string writable = freshFolder("unknown");
    const ProgramRun run =
        runSlots(writable, {"--headless", "--level", "level77", "--autoplay", "1"});
    // The refusal must be an ordinary exit with status 1, with the rejected name on the error
    // stream.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("level77"), std::string::npos) << run.err;
    std::filesystem::remove_all(writable);
}

TEST(SlotsProgramTest, RunsFromAnyWorkingDirectory) {
    const std::string writable = freshFolder("cwd");
    // The shell changes to the root folder first, so the writable folder and program paths must be
    // absolute, and content cannot be found relative to the starting folder.
    const std::string command = "cd / && SLOTS_WRITABLE_PATH=" + shellQuote(writable) + " " +
                                shellQuote(SLOTS_PROGRAM) +
                                " --headless --level level0 --autoplay 1 --seed 3 >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::filesystem::remove_all(writable);
}

}  // namespace
