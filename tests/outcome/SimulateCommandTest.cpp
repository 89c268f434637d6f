/*
 * Runs the simulate command in-process and judges it by its status, its two text streams and the
 * files it writes. The tests pin down three outcomes: 0 for success, 2 for bad options or input
 * files, and 1 when an output cannot be written. Runs built on base() share a fixed seed, so their
 * results can be repeated.
 */
#include "tests/support/TestFiles.h"
#include "tools/slotsim/SimulateCommand.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

namespace {

struct CommandRun {
    int status = 0;
    std::string out;
    std::string err;
};

// The arguments start at the first option, without a program name. Output and errors are kept
// apart because the tests make different demands on each.
CommandRun simulate(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    run.status = slotsim::runSimulate(args, out, err, false);
    run.out = out.str();
    run.err = err.str();
    return run;
}

using test_files::readText;

class SimulateCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name make the directory unique, so tests running in parallel do
        // not overwrite or delete each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("simulate-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Gives the smallest common command line; tests append their own options to the end. No bet is
    // set here, so the run falls back to the default one.
    std::vector<std::string> base(const std::string& spins = "20000") const {
        return {"--level", level,    "--settings", settings,  "--spins",
                spins,     "--seed", "42",         "--chunk", "2500"};
    }

    std::filesystem::path dir;
    std::string level = std::string(SLOTS_TEST_DATA_DIR) + "/bonuslevel";
    std::string settings = std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json";
};

TEST_F(SimulateCommandTest, HelpExplainsEveryOption) {
    // Help must succeed without the otherwise required level and settings.
    CommandRun run = simulate({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option :
         {"--level", "--settings", "--spins", "--bet", "--auto-max-bet", "--runs-to-zero", "--seed",
          "--threads", "--report", "--json", "--precision", "--plot"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

TEST_F(SimulateCommandTest, BadOptionsAndFilesGiveOneLineAndStatusTwo) {
    const std::string broken = (dir / "GameSettings.json").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the command reads it.
    std::ofstream(broken) << R"({"StartCredits": "lots"})";
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // The cases cover unknown, missing, malformed and conflicting options as well as unreadable or
    // invalid files. The large bet case multiplies 10^12 spins by 10^9 coins, and 10^21 is far
    // beyond the 64-bit limit of about 9.2 * 10^18.
    const Case cases[] = {
        {{"--level", level, "--settings", settings, "--bogus"}, "unknown option --bogus"},
        {{"--level", level}, "--settings FILE is required"},
        {{"--level", level, "--settings", settings, "--spins", "many"},
         "--spins needs a whole number from 0 to"},
        {{"--level", level, "--settings", settings, "--bet", "5", "--auto-max-bet"},
         "--bet and --auto-max-bet exclude each other"},
        {{"--level", level, "--settings", settings, "--plot", "x.png"}, "--plot writes SVG"},
        {{"--level", level, "--settings", settings, "--precision", "-1"}, "--precision needs"},
        {{"--level", "/nonexistent", "--settings", settings}, "/nonexistent/LevelConfig.json"},
        {{"--level", level, "--settings", settings, "--spins", "1000000000000", "--bet",
          "1000000000"},
         "exceed the range of the coin totals"},
        {{"--level", level, "--settings", broken},
         broken + ": StartCredits: expected a 64-bit integer, found \"lots\""},
    };
    for (const Case& c : cases) {
        CommandRun run = simulate(c.args);
        EXPECT_EQ(run.status, 2) << c.expected;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        // Exactly one newline means one message without a usage dump, and the output stream must
        // stay empty so that nothing can be mistaken for a report.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(SimulateCommandTest, ReportJsonAndPlotOfARun) {
    auto args = base();
    const auto report = dir / "report.txt";
    const auto json = dir / "summary.json";
    const auto plot = dir / "plot.svg";
    args.insert(args.end(), {"--report", report.string(), "--json", json.string(), "--plot",
                             plot.string(), "--threads", "3"});
    CommandRun run = simulate(args);
    // Stops here on failure, since the files read below might not exist.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Return to Player: "), std::string::npos);
    EXPECT_NE(run.out.find("special game mode (BonusGame):"), std::string::npos);
    // The report file must match the printed text exactly. The seed is looked for in the error
    // stream instead.
    EXPECT_EQ(readText(report), run.out);
    EXPECT_NE(run.err.find("seed 42"), std::string::npos);

    rapidjson::Document summary;
    summary.Parse(readText(json).c_str());
    // Must be fatal: looking up members in a document that failed to parse would trip RapidJSON's
    // own assertions.
    ASSERT_FALSE(summary.HasParseError());
    EXPECT_EQ(summary["paidSpins"].GetInt64(), 20000);
    // With no --bet given, each paid spin costs 10000 coins. The LL suffix makes the product
    // 64-bit.
    EXPECT_EQ(summary["totalBet"].GetInt64(), 20000LL * 10000);
    const double rtp = summary["rtp"].GetDouble();
    // The bounds are strict, so an interval collapsed to a single point fails as well.
    EXPECT_LT(summary["rtpConfidence95"]["low"].GetDouble(), rtp);
    EXPECT_GT(summary["rtpConfidence95"]["high"].GetDouble(), rtp);
    EXPECT_TRUE(summary["winFrequency"].IsNumber());
    EXPECT_LE(summary["spinHitFrequency"].GetDouble(), summary["winFrequency"].GetDouble());
    EXPECT_GT(summary["triggers"]["FreeSpin"].GetInt64(), 0);
    EXPECT_GT(summary["triggers"]["BonusGame"].GetInt64(), 0);
    EXPECT_TRUE(summary["modes"]["FreeSpin"]["totalWin"].IsInt64());
    const std::string svg = readText(plot);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

// The thread count is the only difference between the two runs, so the report must not depend on
// which thread finishes first. Only the output stream is compared.
TEST_F(SimulateCommandTest, SameSeedSameReportForOneAndEightThreads) {
    auto one = base();
    one.insert(one.end(), {"--threads", "1"});
    auto eight = base();
    eight.insert(eight.end(), {"--threads", "8"});
    CommandRun a = simulate(one);
    CommandRun b = simulate(eight);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
}

TEST_F(SimulateCommandTest, RunsToZeroAddTheSummaryOfTheRuns) {
    auto args = base("5000");
    // The bet is given explicitly so that the report's thousands separator can be checked as
    // 50,000.
    args.insert(args.end(), {"--runs-to-zero", "4", "--bet", "50000"});
    CommandRun run = simulate(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Spins to Zero Coins: "), std::string::npos);
    EXPECT_NE(run.out.find("No of Simulations: 4"), std::string::npos);
    EXPECT_NE(run.out.find("Bet: 50,000"), std::string::npos);
}

TEST_F(SimulateCommandTest, UnwritableOutputIsStatusOne) {
    auto args = base("1000");
    args.insert(args.end(), {"--json", "/nonexistent-dir/summary.json"});
    CommandRun run = simulate(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("/nonexistent-dir/summary.json: cannot write"), std::string::npos);
    // The report still reaches the output stream, so a failed summary file does not cost the user
    // the finished simulation.
    EXPECT_FALSE(run.out.empty());
}

}  // namespace
