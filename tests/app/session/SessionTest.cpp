// The whole visit a person without a display gets from the README's main command: the main
// menu, the first machine, its spins, the menu again, each step printed and pictured.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// The status stays -1 when the pipe can't be opened or the program ends other than by a normal
// exit, so it can't be mistaken for a real exit code.
struct ProgramRun {
    int status = -1;
    std::string out;
};

// Goes through the shell: the writable folder is passed as an environment variable for this one
// command, and error output is merged into the same text. The arguments are pasted in as they are,
// so a caller has to quote paths inside them.
ProgramRun runProgram(const std::string& arguments, const fs::path& writable) {
    const std::string command = "SLOTS_WRITABLE_PATH='" + writable.string() + "' '" +
                                std::string(SLOTS_PROGRAM) + "' " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 4096> buffer{};
    // A line longer than the buffer arrives in pieces that are simply joined again. Reading to the
    // end before pclose keeps the program from stalling on a full pipe.
    while (fgets(buffer.data(), buffer.size(), pipe)) {
        run.out += buffer.data();
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Gives each test a randomly named folder of its own, so saved progress from another test or an
// earlier run doesn't turn the new player into a returning one.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device device;
        m_folder = fs::temp_directory_path() / ("slots-session-" + std::to_string(device()));
        fs::create_directories(m_folder / "writable");
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload taking an error code reports failure through it instead of throwing, so a
        // failed cleanup doesn't fail the test.
        fs::remove_all(m_folder, ignored);
    }
    fs::path m_folder;
};

TEST_F(SessionTest, MenuRewardsMachineSpinsAndMenuAgainInOrderWithPictures) {
    const fs::path pictures = m_folder / "pictures";
    const ProgramRun run = runProgram(
        "--headless --session --autoplay 5 --seed 3 --screenshots '" + pictures.string() + "'",
        m_folder / "writable");
    ASSERT_EQ(run.status, 0) << run.out;
    // A new player: the daily bonus comes and the wheel is ready.
    const char* const steps[] = {"session: daily bonus shown: day 1 of 7",
                                 "session: daily bonus collected: credits",
                                 "session: the wheel is ready",
                                 "session: wheel stopped: prize",
                                 "session: wheel collected: credits",
                                 "session: main menu shown",
                                 "session: machine opened",
                                 "spin 5 mode",
                                 "session: spins played; back to the main menu",
                                 "session: main menu shown again"};
    // Each search starts where the previous step was found, which is what enforces the order: text
    // printed earlier than that no longer counts.
    std::size_t at = 0;
    for (const char* step : steps) {
        const std::size_t found = run.out.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n"
                                            << run.out;
        at = found;
    }
    for (const char* picture :
         {"1-daily-bonus.png", "2-wheel.png", "3-wheel-prize.png", "4-main-menu.png",
          "5-machine.png", "6-after-spins.png", "7-main-menu-again.png"}) {
        // file_size throws when the picture is missing, which also fails the test.
        EXPECT_GT(fs::file_size(pictures / picture), 1000u) << picture;
    }

    // What each menu reward said it paid is what the credits moved by; the spins start from
    // the credits the wheel left.
    std::smatch daily;
    // The lazy group in the middle skips as few whole lines as possible between the two messages.
    // Group 1 is the announced reward, groups 2 and 3 are the credits before and after; 100, 5000
    // and 5100 would satisfy the check below.
    ASSERT_TRUE(std::regex_search(run.out, daily,
                                  std::regex("daily bonus shown: day 1 of 7, ([0-9]+) coins\n"
                                             "(?:.*\n)*?session: daily bonus collected: credits "
                                             "([0-9]+) -> ([0-9]+)\n")))
        << run.out;
    EXPECT_EQ(std::stoll(daily[3]) - std::stoll(daily[2]), std::stoll(daily[1]));
    std::smatch wheel;
    ASSERT_TRUE(std::regex_search(
        run.out, wheel,
        std::regex("wheel stopped: prize ([0-9]+), level bonus ([0-9]+), total ([0-9]+)\n"
                   "(?:.*\n)*?session: wheel collected: credits ([0-9]+) -> ([0-9]+)\n")))
        << run.out;
    EXPECT_EQ(std::stoll(wheel[1]) + std::stoll(wheel[2]), std::stoll(wheel[3]));
    // The wheel has to start from the balance the daily bonus left, so nothing may change the
    // credits in between.
    EXPECT_EQ(std::stoll(wheel[4]), std::stoll(daily[3]));
    EXPECT_EQ(std::stoll(wheel[5]) - std::stoll(wheel[4]), std::stoll(wheel[3]));
    EXPECT_NE(run.out.find("(from " + wheel[5].str() + ")"), std::string::npos) << run.out;

    // The credits the session ended with are the player's at the next start.
    const std::smatch last = [&] {
        std::smatch match;
        std::string::const_iterator from = run.out.cbegin();
        std::smatch found;
        // The newline right after the digits leaves out lines of the form "credits A -> B", so a
        // match is a balance that ends its line.
        static const std::regex credits("credits ([0-9]+)\\n");
        while (std::regex_search(from, run.out.cend(), match, credits)) {
            // A failed search empties match, so the latest hit is kept apart and survives the end
            // of the loop. It holds iterators into run.out, not copies of the text, and is valid
            // as long as run is.
            found = match;
            from = match.suffix().first;
        }
        return found;
    }();
    ASSERT_FALSE(last.empty());
    // Uses the same writable folder as the first run, which is how the saved credits reach this
    // one.
    const ProgramRun again = runProgram("--headless --max-frames 3", m_folder / "writable");
    EXPECT_NE(again.out.find("main menu ready, credits " + last[1].str()), std::string::npos)
        << again.out;

    // A second visit the same day: no daily bonus, the wheel still waits.
    const ProgramRun second =
        runProgram("--headless --session --autoplay 1 --seed 4", m_folder / "writable");
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(second.out.find("daily bonus shown"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("session: the wheel is not ready (02:"), std::string::npos)
        << second.out;
}

TEST(SessionOptionsTest, ASessionNeedsTheHeadlessMode) {
    const ProgramRun run = runProgram("--session", fs::temp_directory_path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("--session plays headless"), std::string::npos) << run.out;
}

}  // namespace
