/*
 * Runs the slotsim binary under mpirun and checks that spreading a simulation over ranks changes
 * nothing in its report, and that a broken or inconsistent run fails without printing one. The
 * fixture gives each test a scratch directory, builds command lines as strings and runs them
 * through the shell, with output going to files that are read back. One test outside the fixture
 * calls runSimulate directly and needs no launcher.
 */
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "tests/support/TestFiles.h"
#include "tools/slotsim/SimulateCommand.h"

namespace {

namespace fs = std::filesystem;

const std::string kSettings = std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json";
const std::string kLevel1 = std::string(SLOTS_SOURCE_DIR) + "/content/levels/level1";
const std::string kLevel0 = std::string(SLOTS_SOURCE_DIR) + "/content/levels/level0";

using test_files::readText;

// Answers in two steps: a build without MPI says no at compile time, otherwise the shell is asked
// whether mpirun is on the path.
bool mpirunAvailable() {
#ifndef SLOTSIM_WITH_MPI
    return false;
#else
    return std::system("command -v mpirun > /dev/null 2>&1") == 0;
#endif
}

class MpiRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!mpirunAvailable()) {
            GTEST_SKIP() << "slotsim was built without Open MPI or mpirun is missing";
        }
        // Process id and test name together keep tests that run at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() /
              ("mpirun-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // CI runs as root; the sanitizer build's leak check does not know MPI's allocations.
        ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
        ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    // gtest calls this after a skipped SetUp too, when dir is still an empty path and there is
    // nothing to remove.
    void TearDown() override { fs::remove_all(dir); }

    // --oversubscribe permits more ranks than the machine has slots, --bind-to none keeps the
    // threads of a rank from being pinned to one core, and -x hands ASAN_OPTIONS on to the ranks.
    // The trailing space lets the program's command line be appended directly.
    static std::string mpirun(int ranks) {
        return "mpirun --oversubscribe --bind-to none -x ASAN_OPTIONS -np " +
               std::to_string(ranks) + " ";
    }
    static std::string slotsim(const std::string& level, const std::string& rest) {
        return std::string(SLOTSIM_BINARY) + " --level " + level + " --settings " + kSettings +
               " " + rest;
    }
    // Runs a shell command; its status, standard output and standard error.
    struct Run {
        int status = -1;
        std::string out;
        std::string err;
    };
    // Waits for the command to end before reading its files. A command that did not exit normally
    // gives -1. The name picks the output files, so calls within one test need different names.
    Run shell(const std::string& command, const std::string& name) const {
        const fs::path out = dir / (name + ".out");
        const fs::path err = dir / (name + ".err");
        const int raw =
            std::system((command + " > " + out.string() + " 2> " + err.string()).c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readText(out), readText(err)};
    }

    fs::path dir;
};

// The JSON less what depends on how the run was spread and how fast it went.
std::string comparableJson(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    if (doc.HasParseError() || !doc.IsObject()) {
        // The marker text cannot equal the JSON of a good run, so the comparison fails and shows
        // what was read.
        return "unreadable: " + text;
    }
    // RemoveMember may reorder the members that remain, but it does so alike for two documents
    // with the same layout, so the texts written below can still be compared.
    for (const char* key : {"threads", "ranks", "seconds", "spinsPerSecond"}) {
        doc.RemoveMember(key);
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return buffer.GetString();
}

TEST_F(MpiRunTest, SameReportAndJsonForOneTwoAndFourRanksAsOneProcess) {
    const std::string run = "--spins 120000 --chunk 10000 --seed 31";
    const Run one =
        shell(slotsim(kLevel1, run + " --threads 3 --json " + (dir / "one.json").string()), "one");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_NE(one.out.find("Return to Player: "), std::string::npos);
    const std::string expectedJson = comparableJson(readText(dir / "one.json"));
    // Pairs of ranks and threads per rank. The run has 120000 / 10000 = 12 chunks, enough for each
    // of the 4 ranks to get some.
    const std::pair<int, int> shapes[] = {{1, 3}, {2, 2}, {4, 1}};
    for (const auto& [ranks, threads] : shapes) {
        const std::string name = "ranks" + std::to_string(ranks);
        const Run spread = shell(
            mpirun(ranks) + slotsim(kLevel1, run + " --threads " + std::to_string(threads) +
                                                 " --json " + (dir / (name + ".json")).string()),
            name);
        ASSERT_EQ(spread.status, 0) << spread.err;
        EXPECT_EQ(spread.out, one.out) << ranks << " ranks";
        EXPECT_EQ(comparableJson(readText(dir / (name + ".json"))), expectedJson);
        // Progress and the run's header come from rank 0 alone.
        const std::string header = "slotsim simulate: level ";
        std::size_t headers = 0;
        for (std::size_t at = spread.err.find(header); at != std::string::npos;
             at = spread.err.find(header, at + 1)) {
            ++headers;
        }
        EXPECT_EQ(headers, 1u) << spread.err;
    }
}

TEST_F(MpiRunTest, AKilledRankFailsTheRunNamingItAndPrintsNoReport) {
    const std::string mark = "slotsim-kill-" + std::to_string(::getpid());
    ::setenv("SLOTSIM_TEST_MARK", mark.c_str(), 1);
    const fs::path rc = dir / "status";
    // The status file is written after mpirun has ended, so text in it means that the run is over.
    const std::string command = mpirun(2) + "-x SLOTSIM_TEST_MARK " +
                                slotsim(kLevel0, "--spins 10000000000 --threads 1") + " > " +
                                (dir / "killed.out").string() + " 2> " +
                                (dir / "killed.err").string() + "; echo $? > " + rc.string();
    // The subshell goes to the background, so system() returns at once and its 0 says nothing
    // about the run itself.
    ASSERT_EQ(std::system(("(" + command + ") &").c_str()), 0);
    // Find rank 1 by the mark the launcher passed on, and kill it.
    pid_t victim = 0;
    for (int attempt = 0; attempt < 300 && victim == 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string environ = readText(entry.path() / "environ");
            // Entries in environ end with a NUL byte; matching it keeps rank 1 apart from ranks 10
            // and up. The name in comm rules out the shell and mpirun, which can carry the same
            // mark.
            if (environ.find("SLOTSIM_TEST_MARK=" + mark) != std::string::npos &&
                environ.find(std::string("OMPI_COMM_WORLD_RANK=1") + '\0') != std::string::npos &&
                readText(entry.path() / "comm").rfind("slotsim", 0) == 0) {
                victim = static_cast<pid_t>(std::stol(entry.path().filename().string()));
            }
        }
    }
    ::unsetenv("SLOTSIM_TEST_MARK");
    ASSERT_NE(victim, 0) << "rank 1 never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // well into the run
    // SIGKILL cannot be caught, so the killed rank has no chance to report anything itself. The
    // huge spin count keeps the run from finishing first.
    ASSERT_EQ(::kill(victim, SIGKILL), 0);
    for (int attempt = 0; attempt < 600 && readText(rc).empty(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Also guards the std::stoi below, which throws on empty text.
    ASSERT_FALSE(readText(rc).empty()) << "the run did not end after its rank was killed";
    EXPECT_NE(std::stoi(readText(rc)), 0);
    EXPECT_EQ(readText(dir / "killed.out").find("Return to Player"), std::string::npos);
    EXPECT_NE(readText(dir / "killed.err").find("rank 1"), std::string::npos)
        << readText(dir / "killed.err");
}

TEST_F(MpiRunTest, RanksThatDisagreeOrOutnumberTheChunksExitWithTwo) {
    // The colon form of mpirun starts one rank per part, so rank 0 reads level1 and rank 1 reads
    // level0 with otherwise equal arguments.
    const Run differ = shell("mpirun --oversubscribe -x ASAN_OPTIONS -np 1 " +
                                 slotsim(kLevel1, "--spins 100000 --seed 1") + " : -np 1 " +
                                 slotsim(kLevel0, "--spins 100000 --seed 1"),
                             "differ");
    EXPECT_EQ(differ.status, 2);
    EXPECT_NE(differ.err.find("rank 1 read other inputs than rank 0"), std::string::npos)
        << differ.err;
    EXPECT_EQ(differ.out.find("Return to Player"), std::string::npos);

    // 100000 spins in chunks of 50000 make 2 chunks, too few for 4 ranks.
    const Run many = shell(mpirun(4) + slotsim(kLevel1, "--spins 100000 --chunk 50000"), "many");
    EXPECT_EQ(many.status, 2);
    EXPECT_NE(many.err.find("4 ranks for 2 chunks"), std::string::npos) << many.err;

    const Run runs = shell(mpirun(2) + slotsim(kLevel1, "--spins 100000 --runs-to-zero 4"), "runs");
    EXPECT_EQ(runs.status, 2);
    EXPECT_NE(runs.err.find("fixed-bet runs only"), std::string::npos) << runs.err;
}

// Sets a variable that Open MPI's launcher gives its ranks, without there being a launcher. Both
// kinds of build have to refuse with status 2 instead of running alone, each with its own message.
TEST(MpiLauncher, AProcessThatLooksStartedByMpiWithoutALauncherExitsWithTwo) {
    ::setenv("OMPI_COMM_WORLD_SIZE", "2", 1);
    std::ostringstream out;
    std::ostringstream err;
    const int status = slotsim::runSimulate(
        {"--level", kLevel1, "--settings", kSettings, "--spins", "10"}, out, err, false);
    ::unsetenv("OMPI_COMM_WORLD_SIZE");
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(out.str().empty());
#ifdef SLOTSIM_WITH_MPI
    EXPECT_NE(err.str().find("launcher that should have started it cannot be reached"),
              std::string::npos)
        << err.str();
#else
    EXPECT_NE(err.str().find("built without MPI"), std::string::npos) << err.str();
#endif
}

}  // namespace
