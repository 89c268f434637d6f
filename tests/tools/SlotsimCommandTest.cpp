/*
 * Runs the slotsim command line inside the test process and checks its exit status and printed
 * text. A small helper passes the arguments to runCommandLine with string streams in place of the
 * terminal, and each test searches the captured text for the pieces it cares about, so wording
 * around them may change freely. The tests go through validating levels, playing demo spins and
 * simulating, then a table of command lines that end in help or an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/slotsim/Help.h"

namespace {

// What one run left behind. Both streams are kept apart so that a failed check can print the one
// that explains it.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

CommandRun slotsim(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = slotsim::runCommandLine(args, out, err);
    return {status, out.str(), err.str()};
}

std::string data(const std::string& name) {
    return std::string(SLOTS_TEST_DATA_DIR) + "/" + name;
}
std::string level0() {
    return std::string(SLOTS_SOURCE_DIR) + "/content/levels/level0";
}

TEST(SlotsimValidate, SoundLevelsPassWithStatusZero) {
    // Two folders in one call: the status must cover both, and each must get an "ok" line of its
    // own.
    CommandRun run = slotsim({"validate", level0(), data("sound_level")});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("level0/LevelConfig.json: ok"), std::string::npos);
    EXPECT_NE(run.out.find("sound_level/LevelConfig.json: ok"), std::string::npos);
}

TEST(SlotsimValidate, PrintsEveryErrorWithItsPathAndFailsWithStatusOne) {
    // A sound, a broken and a missing level go in together. All three must be reported, so a run
    // that stopped at the first bad folder would fail here. The status is 1 although two folders
    // are bad: it is not a count.
    CommandRun run = slotsim({"validate", level0(), data("broken_level"), data("no_such_level")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("broken_level/LevelConfig.json: Tiles[0].Algorithm: unknown algorithm "
                           "\"LeftToRigth\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Triggers[0].Tile: no tile is named \"C\""), std::string::npos);
    EXPECT_NE(run.out.find("warning: "), std::string::npos) << "the unknown flag";
    // The count matches the two errors looked for above; the warning is not part of it.
    EXPECT_NE(run.out.find("2 errors, level refused"), std::string::npos);
    EXPECT_NE(run.out.find("no_such_level/LevelConfig.json: cannot read"), std::string::npos);
    EXPECT_NE(run.out.find("level0/LevelConfig.json: ok"), std::string::npos);
}

TEST(SlotsimValidate, EveryPackagedLevelIsSound) {
    std::vector<std::string> args = {"validate"};
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(SLOTS_SOURCE_DIR) + "/content/levels")) {
        // The folder also holds its README.
        if (entry.is_directory()) {
            args.push_back(entry.path().string());
        }
    }
    // The command word is counted too, so 5 means at least four levels. Without this an almost
    // empty folder would let the test pass.
    ASSERT_GE(args.size(), 5u);
    CommandRun run = slotsim(args);
    EXPECT_EQ(run.status, 0) << run.out;
    // Packaged levels are held to a stricter rule than the status: a warning also fails the test.
    EXPECT_EQ(run.out.find("warning"), std::string::npos) << run.out;
}

TEST(SlotsimDemo, SameSeedPlaysTheSameSpins) {
    CommandRun first = slotsim({"demo", level0(), "--spins", "30", "--seed", "7"});
    CommandRun second = slotsim({"demo", level0(), "--spins", "30", "--seed", "7"});
    ASSERT_EQ(first.status, 0) << first.err;
    // The whole output is compared, so anything that varies between runs, such as a time, would
    // break this if it were printed.
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out.find("seed 7"), std::string::npos);
    EXPECT_NE(first.out.find("spin 30 ("), std::string::npos);
    EXPECT_NE(first.out.find("row 3 "), std::string::npos);
    // 3000 coins over 30 spins is 100 a spin, with no --bet given.
    EXPECT_NE(first.out.find("30 spins, paid 3000 coins"), std::string::npos) << first.out;
}

TEST(SlotsimDemo, ShowsTriggersAndModeChanges) {
    // modes.json's scatter starts free spins often enough to see within a few hundred spins.
    CommandRun run = slotsim({"demo", data("sound_level"), "--spins", "400", "--seed", "3"});
    // The lines looked for below depend on what seed 3 draws. A change to the level's data or to
    // the order of random draws can move them out of the 400 spins without the command being
    // broken.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("trigger: tile 2 starts FreeSpin"), std::string::npos);
    EXPECT_NE(run.out.find("mode started: FreeSpin with 10 free spins"), std::string::npos);
    EXPECT_NE(run.out.find("mode ended: FreeSpin"), std::string::npos);
    EXPECT_NE(run.out.find("FreeSpin, 10 free spins left"), std::string::npos);
}

TEST(SlotsimSimulate, BothCommandFormsRunTheSimulation) {
    const std::string settings = std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json";
    const std::vector<std::string> options = {"--level",   level0(), "--settings", settings,
                                              "--spins",   "3000",   "--seed",     "5",
                                              "--threads", "2"};
    // The option list alone, with no command word, must mean the same as "simulate" followed by
    // that list. Equal output also requires two runs on two threads with one seed to agree.
    CommandRun shortForm = slotsim(options);
    std::vector<std::string> longArgs = {"simulate"};
    longArgs.insert(longArgs.end(), options.begin(), options.end());
    CommandRun longForm = slotsim(longArgs);
    ASSERT_EQ(shortForm.status, 0) << shortForm.err;
    EXPECT_EQ(shortForm.out, longForm.out);
    EXPECT_NE(shortForm.out.find("Return to Player: "), std::string::npos);
}

// One command line with the status it must give and a piece of text it must print on either
// stream.
struct UsageCase {
    std::vector<std::string> args;
    int status;
    const char* message;
};

class SlotsimUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(SlotsimUsage, BadCommandLinesExplainThemselves) {
    CommandRun run = slotsim(GetParam().args);
    EXPECT_EQ(run.status, GetParam().status);
    // The streams are joined because help and errors may go to different ones; the table does not
    // pin down which.
    EXPECT_NE((run.err + run.out).find(GetParam().message), std::string::npos)
        << run.err << run.out;
}

// The folder "x" stands in cases that expect status 2 and a message about the option, so options
// must be judged before the level is read; an unreadable level in a demo gives 1 instead. The
// numbers sit just outside their ranges: -1 below a seed's 0, and 0 below a bet's 1. An empty
// command line prints the usage with status 2, while asking for --help gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotsimUsage,
    ::testing::Values(UsageCase{{}, 2, "Usage:"}, UsageCase{{"--help"}, 0, "slotsim validate DIR"},
                      UsageCase{{"simulate-all"}, 2, "unknown command \"simulate-all\""},
                      UsageCase{{"validate"}, 2, "name at least one level folder"},
                      UsageCase{{"demo"}, 2, "name exactly one level folder"},
                      UsageCase{{"demo", "x", "--spins"}, 2, "--spins needs a value"},
                      UsageCase{{"demo", "x", "--spins", "ten"}, 2, "--spins needs a whole number"},
                      UsageCase{{"demo", "x", "--seed", "-1"}, 2, "from 0 to 4294967295"},
                      UsageCase{{"demo", "x", "--bet", "0"}, 2, "from 1 to 10^12"},
                      UsageCase{{"demo", "x", "--fast"}, 2, "unknown option --fast"},
                      UsageCase{{"demo", "/nonexistent/level"}, 1, "cannot read"},
                      UsageCase{{"simulate", "--level", "/nonexistent"}, 2, "slotsim simulate:"},
                      UsageCase{{"--help"}, 0, "slotsim simulate --level DIR --settings FILE"}));

}  // namespace
