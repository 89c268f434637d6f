/*
 * Checks the exact return calculator against levels solved by hand, against long simulations of
 * the same levels, and through its command line. A level is read from its folder by load() and
 * handed to computeExactMachine or computeExactMode; the results are compared part by part (lines,
 * scatter, free spins) as returns per unit bet. Levels the calculator cannot handle must come back
 * with a stated reason. The command tests call runExact in-process and judge its exit status, its
 * text and its JSON.
 */
#include "tools/slotsim/ExactReturn.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/economy/GameSettingsManager.h"
#include "game/outcome/Simulation.h"
#include "game/slot/LevelManager.h"
#include "tools/slotsim/ExactCommand.h"
#include "tools/slotsim/LevelFolder.h"

namespace {

// This path has no trailing slash while kLevels has one, so levels are addressed as kData + "/" +
// name but kLevels + name. The simulation test also uses kLevels as a prefix to tell packaged
// levels from hand-made ones.
const std::string kData = SLOTS_TEST_DATA_DIR;
const std::string kLevels = std::string(SLOTS_SOURCE_DIR) + "/content/levels/";
const std::string kSettings = std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json";

struct LoadedLevel {
    LevelManager levels;
    const LevelData& data() const { return levels.getLevelData(0); }
};

// EXPECT is used because gtest's ASSERT macros do not compile in a function that returns a value.
// A missing file or a rejected config is recorded as a failure with its message, and `text &&`
// keeps an unread file from being dereferenced.
std::unique_ptr<LoadedLevel> load(const std::string& dir) {
    std::string error;
    auto text = slotsim::readTextFile(slotsim::levelConfigPath(dir), error);
    EXPECT_TRUE(text) << error;
    auto level = std::make_unique<LoadedLevel>();
    engine::json::ConfigReport report(dir);
    EXPECT_TRUE(text && level->levels.load(*text, 0, report)) << report.toString();
    return level;
}

// Worked out by hand (the level files say how).
TEST(ExactReturn, HandMadeLevelsGiveTheirReturnWorkedOutByHand) {
    struct Case {
        std::string level;
        double lines, scatter, freeSpins, hitFrequency;
    };
    const Case cases[] = {
        // A 3 of a kind 7/64 x 10 bets, A 2 of a kind 6/64 x 1, B 3 of a kind 26/64 x 5;
        // the three never pay together, so 39/64 of the spins pay.
        {"handlines", 206.0 / 64.0, 0.0, 0.0, 39.0 / 64.0},
        // AA pays 1; AM and MA pay 3 when M carries its x3 (half the time), else 1.
        {"handmultiplier", 0.25 + 2 * 0.25 * 2.0, 0.0, 0.0, 0.75},
        // AA then anything: AAM doubles although M is not part of the win.
        {"handnotinvolved", (1.0 + 1.0 + 2.0) / 27.0, 0.0, 0.0, 1.0 / 9.0},
        // Scatter: 3 of 3 (1/8) pays 2 bets, 2 of 3 (3/8) half a bet. Three start 2 free
        // spins and add 2 more in them: a round lasts 2 / (1 - 2/8) spins.
        {"handfreespins", 0.0, 0.4375, 1.0 / 8.0 * (2.0 / 0.75) * 0.4375, 0.5},
    };
    for (const Case& c : cases) {
        auto level = load(kData + "/" + c.level);
        const slotsim::ExactMachine machine = slotsim::computeExactMachine(level->data());
        ASSERT_TRUE(machine.baseComputed) << c.level;
        EXPECT_NEAR(machine.baseLines, c.lines, 1e-12) << c.level;
        EXPECT_NEAR(machine.baseScatter, c.scatter, 1e-12) << c.level;
        EXPECT_NEAR(machine.freeSpinReturn, c.freeSpins, 1e-12) << c.level;
        const slotsim::ExactMode base = slotsim::computeExactMode(level->data(), GameMode::Default);
        ASSERT_TRUE(base.hitFrequency) << c.level;
        EXPECT_NEAR(*base.hitFrequency, c.hitFrequency, 1e-12) << c.level;
    }
}

TEST(ExactReturn, PayTableRowsAddUpToTheReturn) {
    auto level = load(kData + "/handlines");
    const slotsim::ExactMode base = slotsim::computeExactMode(level->data(), GameMode::Default);
    // Expected rows: A x3 gives 7/64 x 10, A x2 gives 6/64 x 1 and B x3 gives 26/64 x 5, so the
    // sum is (70 + 6 + 130) / 64 = 206/64, about 3.219 bets per spin.
    double total = 0.0;
    for (const slotsim::ExactPayRow& row : base.rows) {
        total += row.returnPerSpin;
        if (row.tileName == "A" && row.count == 3) {
            EXPECT_NEAR(row.hitsPerSpin, 7.0 / 64.0, 1e-12);
        }
        if (row.tileName == "B") {
            EXPECT_NEAR(row.hitsPerSpin, 26.0 / 64.0, 1e-12);
        }
    }
    EXPECT_EQ(base.rows.size(), 3u);
    EXPECT_NEAR(total, base.reelReturn(), 1e-12);
}

// If a free spin adds r spins on average, n granted spins last n / (1 - r); at r = 1 the divisor
// is zero and the length infinite. Such a round still counts as computed, so code that uses
// roundLength as a finite number has to look at roundEndless first.
TEST(ExactReturn, ARoundThatRetriggersAsOftenAsItCountsDownNeverEnds) {
    auto level = load(kData + "/handendless");
    const slotsim::ExactMachine machine = slotsim::computeExactMachine(level->data());
    EXPECT_TRUE(machine.freeSpinsComputed);
    EXPECT_TRUE(machine.roundEndless);
    EXPECT_TRUE(std::isinf(machine.roundLength));
    EXPECT_NEAR(machine.retriggerSpinsPerSpin, 1.0, 1e-12);
}

TEST(ExactReturn, WhatItCannotComputeIsNamedWithTheFeature) {
    const std::pair<std::string, std::string> cases[] = {
        {kLevels + "level1", "expanding tile \"Dragon\""},
        {kLevels + "level2", "stacked tile \"Lantern\""},
        {kData + "/handlinetrigger", "trigger of \"A\" counted along winlines"},
    };
    for (const auto& [dir, reason] : cases) {
        auto level = load(dir);
        const slotsim::ExactMachine machine = slotsim::computeExactMachine(level->data());
        EXPECT_FALSE(machine.baseComputed) << dir;
        // Stops the test before front(), which is undefined on an empty list. The first entry has
        // to concern the base game, with the mode's name in front of the reason.
        ASSERT_FALSE(machine.unsupported.empty()) << dir;
        EXPECT_EQ(machine.unsupported.front(), "Default: " + reason);
    }
}

// The exact figures against a long simulation of the same machine, inside its 99.9%
// interval, for every packaged machine and every hand-made level it computes whole.
TEST(ExactReturn, AgreesWithALongSimulation) {
    GameSettingsManager settings(GameSettingsData{}, SimulationSettings{});
    std::string error;
    engine::json::ConfigReport report(kSettings);
    ASSERT_TRUE(settings.loadFromText(*slotsim::readTextFile(kSettings, error), report));
    const std::string dirs[] = {kLevels + "level0",         kLevels + "level3",
                                kData + "/handlines",       kData + "/handmultiplier",
                                kData + "/handnotinvolved", kData + "/handfreespins"};
    for (const std::string& dir : dirs) {
        auto level = load(dir);
        const slotsim::ExactMachine machine = slotsim::computeExactMachine(level->data());
        ASSERT_TRUE(machine.baseComputed && machine.freeSpinsComputed) << dir;
        // Reels plus free spins are compared with the whole return below, which holds just for
        // levels where no bonus game adds a third part.
        ASSERT_TRUE(machine.bonusTriggers.empty()) << dir;
        SimulationRequest request;
        request.level = &level->data();
        request.settings = &settings;
        // The packaged machines long, the hand-made ones (whose variance is small) shorter.
        request.paidSpins = dir.rfind(kLevels, 0) == 0 ? 2'000'000 : 400'000;
        request.bet = 10000;
        // Another seed or spin count draws another sample. Six levels with three interval checks
        // each make 18 comparisons, so at 99.9% up to about 1.8% of samples would miss one even
        // when both sides are right.
        request.seed = 5;
        request.threads = 6;
        const SimulationResult sim = runSimulation(request);
        const RoundStatistics& rounds = sim.rounds;
        const double reels = machine.baseLines + machine.baseScatter;
        EXPECT_NEAR(reels, rounds.partMean(RoundStatistics::PAID_SPIN_REELS),
                    rounds.partHalfWidth(RoundStatistics::PAID_SPIN_REELS, 0.999))
            << dir;
        EXPECT_NEAR(machine.freeSpinReturn, rounds.partMean(RoundStatistics::FREE_SPINS),
                    rounds.partHalfWidth(RoundStatistics::FREE_SPINS, 0.999))
            << dir;
        // This comparison is in percent, hence the factor 100, while the two above are in bets per
        // paid spin.
        EXPECT_NEAR((reels + machine.freeSpinReturn) * 100.0, sim.storage.getRtpInPercents(),
                    rounds.rtpHalfWidth(0.999, static_cast<double>(rounds.rounds)))
            << dir;
        // Without free spins there are no rounds to average and the mean would be 0/0. The length
        // has no confidence interval here, so a flat 5% is allowed: for handfreespins that is 8/3
        // give or take 0.13 spins.
        if (machine.freeSpinsPresent) {
            const double meanLength = static_cast<double>(rounds.freeSpinRoundSpins) /
                                      static_cast<double>(rounds.freeSpinRounds);
            EXPECT_NEAR(meanLength, machine.roundLength, 0.05 * machine.roundLength) << dir;
        }
    }
}

struct CommandRun {
    int status = 0;
    std::string out;
    std::string err;
};

CommandRun exact(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    run.status = slotsim::runExact(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

TEST(ExactCommand, PrintsThePartsAndWritesJson) {
    const std::string json = ::testing::TempDir() + "/exact-level0.json";
    CommandRun run = exact({"--level", kLevels + "level0", "--settings", kSettings, "--spins",
                            "20000", "--json", json});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* line :
         {"Return to player: ", "  base lines: ", "  scatter: ", "  free spins: ",
          "  bonus games: ", "Pay table Default", "Simulation beside it"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
    std::ifstream file(json);
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    // Has to stop the test, as rapidjson asserts when members are looked up in a document that
    // failed to parse. The return read below is a fraction, so 0.95 means 95%.
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_TRUE(doc["rtp"]["exact"].GetBool());
    EXPECT_GT(doc["rtp"]["value"].GetDouble(), 0.9);
    EXPECT_LT(doc["rtp"]["value"].GetDouble(), 1.0);
    EXPECT_TRUE(doc["modes"][0]["payTable"].IsArray());
}

// A level that cannot be computed is not an error: the status stays 0 and the return is estimated
// from the 20000 spins. Finding no "(exact)" anywhere in the output ensures that no estimate is
// labelled as an exact figure.
TEST(ExactCommand, AMachineItCannotComputeGivesMonteCarloFiguresNamedWithTheReason) {
    CommandRun run =
        exact({"--level", kLevels + "level2", "--settings", kSettings, "--spins", "20000"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Default: not computed exactly: stacked tile \"Lantern\""),
              std::string::npos);
    EXPECT_NE(run.out.find("Return to player: "), std::string::npos);
    EXPECT_NE(run.out.find("(Monte Carlo, 99.9% interval"), std::string::npos);
    EXPECT_EQ(run.out.find("(exact)"), std::string::npos) << run.out;
}

TEST(ExactCommand, BadInputExitsWithTwo) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--settings", kSettings}, "--level DIR is required"},
        {{"--level", kLevels + "level0"}, "--settings FILE is required"},
        {{"--level", "/nonexistent", "--settings", kSettings}, "/nonexistent/LevelConfig.json"},
        {{"--level", kLevels + "level0", "--settings", kSettings, "--spins", "x"},
         "--spins needs a whole number"},
        {{"--level", kLevels + "level0", "--settings", kSettings, "--bogus"}, "--bogus"},
    };
    for (const auto& [args, expected] : cases) {
        CommandRun run = exact(args);
        // Status 2 goes with an empty standard output, so bad input has to be caught before any of
        // the report is printed.
        EXPECT_EQ(run.status, 2) << expected;
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace
