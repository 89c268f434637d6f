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

struct ProgramRun {
    int status = -1;
    std::string out;
};

ProgramRun runProgram(const std::string& arguments, const fs::path& writable) {
    const std::string command = "SLOTS_WRITABLE_PATH='" + writable.string() + "' '" +
                                std::string(SLOTS_PROGRAM) + "' " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) {
        run.out += buffer.data();
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device device;
        m_folder = fs::temp_directory_path() / ("slots-session-" + std::to_string(device()));
        fs::create_directories(m_folder / "writable");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    fs::path m_folder;
};

TEST_F(SessionTest, MenuMachineSpinsAndMenuAgainInOrderWithPictures) {
    const fs::path pictures = m_folder / "pictures";
    const ProgramRun run = runProgram(
        "--headless --session --autoplay 5 --seed 3 --screenshots '" + pictures.string() + "'",
        m_folder / "writable");
    ASSERT_EQ(run.status, 0) << run.out;
    const char* const steps[] = {"session: main menu shown", "session: machine opened",
                                 "spin 5 mode", "session: spins played; back to the main menu",
                                 "session: main menu shown again"};
    std::size_t at = 0;
    for (const char* step : steps) {
        const std::size_t found = run.out.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n"
                                            << run.out;
        at = found;
    }
    for (const char* picture :
         {"1-main-menu.png", "2-machine.png", "3-after-spins.png", "4-main-menu-again.png"}) {
        EXPECT_GT(fs::file_size(pictures / picture), 1000u) << picture;
    }

    // The credits the session ended with are the player's at the next start.
    const std::smatch last = [&] {
        std::smatch match;
        std::string::const_iterator from = run.out.cbegin();
        std::smatch found;
        static const std::regex credits("credits ([0-9]+)\\n");
        while (std::regex_search(from, run.out.cend(), match, credits)) {
            found = match;
            from = match.suffix().first;
        }
        return found;
    }();
    ASSERT_FALSE(last.empty());
    const ProgramRun again = runProgram("--headless --max-frames 3", m_folder / "writable");
    EXPECT_NE(again.out.find("main menu ready, credits " + last[1].str()), std::string::npos)
        << again.out;
}

TEST(SessionOptionsTest, ASessionNeedsTheHeadlessMode) {
    const ProgramRun run = runProgram("--session", fs::temp_directory_path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("--session plays headless"), std::string::npos) << run.out;
}

}  // namespace
