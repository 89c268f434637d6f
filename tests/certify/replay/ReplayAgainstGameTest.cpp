#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "tools/slotsim/ReplayCommand.h"

namespace {

namespace fs = std::filesystem;

// The game's headless play: one line per paid spin, "spin K mode M bet B win W credits C",
// where W is the paid spin's win with its free spins and bonus games.
std::vector<std::pair<long long, long long>> playHeadless(const std::string& level,
                                                          std::uint32_t seed, int spins) {
    const fs::path writable =
        fs::temp_directory_path() / ("replay-game-" + std::to_string(::getpid()) + "-" + level);
    fs::remove_all(writable);
    fs::create_directories(writable);
    const std::string command = "SLOTS_WRITABLE_PATH=" + writable.string() +
                                " SLOTS_AUDIO=silent " + SLOTS_PROGRAM + " --headless --level " +
                                level + " --autoplay " + std::to_string(spins) + " --seed " +
                                std::to_string(seed) + " 2>/dev/null";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::array<char, 4096> buffer{};
    for (std::size_t read = 0; (read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        out.append(buffer.data(), read);
    }
    ::pclose(pipe);
    fs::remove_all(writable);
    static const std::regex line(R"(^spin (\d+) mode \w+ bet (-?\d+) win (-?\d+) credits .*$)");
    std::vector<std::pair<long long, long long>> wins;  // bet, win
    std::istringstream stream(out);
    for (std::string text; std::getline(stream, text);) {
        std::smatch match;
        if (std::regex_match(text, match, line)) {
            wins.emplace_back(std::stoll(match[2]), std::stoll(match[3]));
        }
    }
    return wins;
}

// Replay of every paid spin of a seeded run against what the game itself played: level3 starts
// free spins through a hidden selection at its third paid spin with this seed.
TEST(ReplayAgainstTheGame, EveryPaidSpinWinsWhatTheHeadlessGameWon) {
    const std::string settings = std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json";
    const std::pair<std::string, std::uint32_t> runs[] = {{"level0", 7}, {"level3", 11}};
    for (const auto& [level, seed] : runs) {
        const auto game = playHeadless(level, seed, 30);
        ASSERT_EQ(game.size(), 30u) << level;
        for (std::size_t k = 1; k <= game.size(); ++k) {
            std::ostringstream out;
            std::ostringstream err;
            const int status = slotsim::runReplay(
                {"--level", std::string(SLOTS_SOURCE_DIR) + "/content/levels/" + level, "--seed",
                 std::to_string(seed), "--spin", std::to_string(k), "--settings", settings},
                out, err);
            ASSERT_EQ(status, 0) << err.str();
            const std::string text = out.str();
            EXPECT_NE(text.find(", bet " + std::to_string(game[k - 1].first) + ","),
                      std::string::npos)
                << level << " spin " << k;
            EXPECT_NE(text.find("spin " + std::to_string(k) + " won " +
                                std::to_string(game[k - 1].second) + " coins"),
                      std::string::npos)
                << level << " spin " << k << "\n"
                << text;
        }
    }
}

}  // namespace
