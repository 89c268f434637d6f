// slotsim against hostile levels and command lines: rounds that never end are cut and every
// paid spin charged; broken bonus files fail validate and the run; outputs never overwrite
// inputs or each other.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "game/economy/GameSettingsManager.h"
#include "game/outcome/Simulation.h"
#include "game/slot/LevelManager.h"
#include "tests/support/TestFiles.h"
#include "tools/slotsim/Help.h"

namespace {

// What one call of the tool leaves behind: its exit status, normal output and error output, kept
// apart so that a test can tell which stream a message went to.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// Calls the tool's entry function inside the test process with string streams in place of the
// console, so no binary is started and nothing has to be parsed from a shell.
CommandRun slotsim(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = slotsim::runCommandLine(args, out, err);
    return {status, out.str(), err.str()};
}

// The directory is a macro fixed when the test is built, so the path does not depend on where the
// test is started.
std::string data(const std::string& name) {
    return std::string(SLOTS_TEST_DATA_DIR) + "/" + name;
}
std::string settingsPath() {
    return std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json";
}
std::string level0() {
    return std::string(SLOTS_SOURCE_DIR) + "/content/levels/level0";
}
using test_files::readText;

TEST(HostileSimulation, RoundsThatNeverEndAreCutAndEveryPaidSpinIsCharged) {
    const GameSettingsManager settings(settingsPath());
    ASSERT_TRUE(settings.isLoaded());
    LevelManager levels;
    engine::json::ConfigReport report("LevelConfig.json");
    ASSERT_TRUE(levels.load(readText(data("endless_free_spins/LevelConfig.json")), 0, report));
    // Both settings run the same level with the same seed, so the cut and the charging are checked
    // with and without a run to zero.
    for (long long runsToZero : {0LL, 1LL}) {
        SCOPED_TRACE(runsToZero);
        SimulationRequest request;
        request.level = &levels.getLevelData(0);
        request.settings = &settings;
        request.paidSpins = 40;
        request.bet = 100;
        request.runsToZero = runsToZero;
        request.seed = 3;
        request.threads = 1;
        // The limit per round. The level's free spins would go on without end, so this is what
        // lets the simulation return.
        request.maxSpinsPerRound = 200;
        const SimulationResult result = runSimulation(request);
        EXPECT_EQ(result.paidSpins, 40);
        EXPECT_GT(result.cutRounds, 0);
        // 40 paid spins at a bet of 100 make 4,000. A smaller total would mean that spins
        // following a cut round were dropped or went uncharged.
        EXPECT_EQ(result.storage.getCombinedOutputData().totalBet, 40 * 100)
            << "every paid spin is charged, also the ones after a cut round";
        // Stops the test here when there are no warnings, because front() on an empty list is
        // undefined.
        ASSERT_FALSE(result.warnings.empty());
        EXPECT_NE(result.warnings.front().find("cut after 200 spins"), std::string::npos);
    }
}

TEST(HostileValidate, WarnsWhenAFreeSpinRoundCannotBeExpectedToEnd) {
    const CommandRun run = slotsim({"validate", data("endless_free_spins")});
    // A warning alone leaves the status at 0; the broken files in the tests below give 1.
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("warning: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("cannot be expected to end"), std::string::npos) << run.out;
    // The counter-check: an ordinary level must not get this warning, or it would say nothing
    // about the endless one.
    EXPECT_EQ(slotsim({"validate", level0()}).out.find("cannot be expected to end"),
              std::string::npos);
}

TEST(HostileValidate, BrokenBonusPrizeFilesFailValidateAndTheRun) {
    const CommandRun validate = slotsim({"validate", data("broken_bonus")});
    EXPECT_EQ(validate.status, 1) << validate.out;
    // The message has to name the file and the index of the entry, and further down the offending
    // value, so that the author of a level can find it.
    EXPECT_NE(validate.out.find("PickAnObject.json: BetMultipliers[2]"), std::string::npos)
        << validate.out;
    EXPECT_NE(validate.out.find("-6"), std::string::npos) << validate.out;

    // One argument list serves both runs below, so the added flag is the sole difference between
    // being refused and being played.
    const std::vector<std::string> simulate = {
        "simulate", "--level", data("broken_bonus"), "--settings", settingsPath(), "--spins", "100",
        "--seed",   "1",       "--threads",          "1"};
    const CommandRun refused = slotsim(simulate);
    // The simulation refuses with status 2, unlike validate, which reports the same files with 1.
    // The error text must also name the option that lets the run go ahead.
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("--bonus-fallback"), std::string::npos) << refused.err;

    std::vector<std::string> fallback = simulate;
    fallback.push_back("--bonus-fallback");
    const CommandRun played = slotsim(fallback);
    EXPECT_EQ(played.status, 0) << played.err;
    // Falling back is not silent: the run succeeds, but the error stream says that the prizes did
    // not come from the level's files.
    EXPECT_NE(played.err.find("built-in prizes are used"), std::string::npos) << played.err;
}

TEST(HostileValidate, ALevelsAssetFileIsValidatedToo) {
    const CommandRun run = slotsim({"validate", data("broken_assets")});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("LevelAssetsConfig.json: TileViews[0].WinAnimation: unknown win "
                           "animation \"Wobble\""),
              std::string::npos)
        << run.out;
}

// Gives each test its own scratch directory and removes it afterwards. SetUp has to run before
// file() is used, since the path is empty until then.
class HostileCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name are both part of the directory name, so tests running
        // at the same time in separate processes do not see each other's files.
        m_dir = std::filesystem::temp_directory_path() /
                ("hostile-slotsim-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // Builds the path without creating the file, so a file found there later was written by the
    // tool.
    std::string file(const std::string& name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir;
};

TEST_F(HostileCommandLine, ConflictingOrUnboundedOptionsAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        const char* says;
    };
    // This is the real level in the source tree, not a copy. Its text is therefore read before the
    // runs and compared afterwards.
    const std::string levelFile = level0() + "/LevelConfig.json";
    // The second case spells one file in two ways, r.txt and ./r.txt, so comparing the option
    // texts would not be enough to notice the clash.
    const std::vector<Case> cases = {
        {"json and plot", {"--json", file("out.svg"), "--plot", file("out.svg")}, "same file"},
        {"report and json", {"--report", file("r.txt"), "--json", file("./r.txt")}, "same file"},
        {"output is the level file", {"--json", levelFile}, "the level file"},
        {"output is the settings", {"--report", settingsPath()}, "--settings"},
        {"threads above 128", {"--threads", "129"}, "--threads needs a whole number from 1 to 128"},
    };
    const std::string levelBefore = readText(levelFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"simulate",   "--level",      level0(),
                                         "--settings", settingsPath(), "--spins",
                                         "10",         "--seed",       "1"};
        // The options under test go after a complete and valid command, so the refusal can be put
        // down to them.
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CommandRun run = slotsim(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(readText(levelFile), levelBefore);
    // The first case named this file as an output. Its absence shows that the refusal came before
    // any output was opened.
    EXPECT_FALSE(std::filesystem::exists(file("out.svg")));
}

TEST_F(HostileCommandLine, AnEndlessSettingsFileIsNotReadWithoutLimit) {
    // /dev/zero delivers bytes without ever reaching an end, so reading it to the end would never
    // return. The refusal has to come from a limit on the size read.
    const CommandRun run =
        slotsim({"simulate", "--level", level0(), "--settings", "/dev/zero", "--spins", "10"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("/dev/zero: larger than"), std::string::npos) << run.err;
}

TEST_F(HostileCommandLine, TheSummaryReportsTheThreadsThatRan) {
    // 10 spins are one chunk: one thread plays it whatever was asked.
    const CommandRun run =
        slotsim({"simulate", "--level", level0(), "--settings", settingsPath(), "--spins", "10",
                 "--seed", "1", "--threads", "8", "--json", file("summary.json")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string json = readText(file("summary.json"));
    // The comma belongs to the search text: without it, a count such as 12 would match as well.
    EXPECT_NE(json.find("\"threads\": 1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"roundsCut\": 0"), std::string::npos) << json;
}

}  // namespace
