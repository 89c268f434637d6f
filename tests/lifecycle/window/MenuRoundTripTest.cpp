/*
 * Runs the real program on a virtual X display, where a shell script plays two visits to the game.
 * The first goes from the menu to a level, spins, is hidden and shown again, returns to the menu
 * and quits; the second only starts and quits. The test then works from the files left behind: the
 * script's log, the program's output and the key-value stores. The credits after the spin must
 * agree in all of them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "game/economy/PlayerProgressManager.h"
#include "tests/scene/ProgramRunner.h"
#include "tests/support/TestFiles.h"

namespace {

using test_files::readText;

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
int count(const std::string& text, const std::string& part) {
    int found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

// The credits of every "main menu ready, credits N" line, in order.
std::vector<long long> menuCredits(const std::string& err) {
    std::vector<long long> credits;
    const std::string marker = "main menu ready, credits ";
    for (auto at = err.find(marker); at != std::string::npos; at = err.find(marker, at + 1)) {
        // stoll stops at the first character that is not part of the number, so the rest of the
        // output may follow. It throws if no number comes after the marker.
        credits.push_back(std::stoll(err.substr(at + marker.size())));
    }
    return credits;
}

// The credits of the first "levelN ready, credits N" line: what the player brought into the
// machine (the launch's popups may have paid something after the menu came up).
long long levelCredits(const std::string& err) {
    const std::string marker = "ready, credits ";
    for (auto at = err.find(marker); at != std::string::npos; at = err.find(marker, at + 1)) {
        // The marker also occurs in the menu's lines, which are told apart by the ten characters
        // "main menu " before it. In "level0 ready, credits 500" at the very start of the text the
        // marker is at 7, too early for that prefix, so 500 is returned.
        if (at < 10 || err.compare(at - 10, 10, "main menu ") != 0) {
            return std::stoll(err.substr(at + marker.size()));
        }
    }
    // No level line was found; real balances are not expected to be negative.
    return -1;
}

TEST(MenuRoundTripTest, MenuLevelSpinBackQuitAndStartAgainShowTheSameCredits) {
    if (std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") != 0) {
        GTEST_SKIP() << "xvfb-run and xdotool are not installed (scripts/debian-packages.txt)";
    }
    const std::string writable = freshFolder("menu-round-trip");
    const std::string prefix = writable + "/visit";
    // The option -a lets xvfb-run pick a free display number. The paths are quoted because the
    // shell would split them at spaces.
    const std::string command =
        "xvfb-run -a -s '-screen 0 1280x720x24' " +
        shellQuote(std::string(SLOTS_SOURCE_DIR) + "/tests/lifecycle/window/menu_round_trip.sh") +
        " " + shellQuote(SLOTS_PROGRAM) + " " + shellQuote(writable) + " " + shellQuote(prefix) +
        " >/dev/null 2>&1";
    std::system(command.c_str());
    const std::string log = readText(prefix + ".log");
    const std::string first = readText(prefix + "1.out");
    const std::string firstErr = readText(prefix + "1.err");
    const std::string secondErr = readText(prefix + "2.err");
    // Everything the two visits wrote, joined so that a failure shows the whole course of events.
    const std::string all = log + "\n" + first + firstErr + secondErr;
    // Stops here if the first visit never got back to the menu, since the later checks need its
    // output.
    ASSERT_NE(log.find("visit 1: back on the menu"), std::string::npos) << all;
    EXPECT_EQ(log,
              "visit 1: menu\nvisit 1: level\nvisit 1: spun\nvisit 1: in the background\n"
              "visit 1: back in the foreground\nvisit 1: back on the menu\nexit 0\n"
              "visit 2: menu\nexit 0\n")
        << all;

    // Only the hiding sends the game away: not the window's first appearance, nor its end.
    EXPECT_EQ(count(firstErr, "in the background"), 1) << all;
    EXPECT_EQ(count(secondErr, "in the background"), 0) << all;

    const std::vector<SpinLine> spins = spinLines(first);
    ASSERT_EQ(spins.size(), 1u) << all;
    const std::vector<long long> firstMenus = menuCredits(firstErr);
    // One line from the start and one from the return out of the level.
    ASSERT_EQ(firstMenus.size(), 2u) << all;
    // Bringing 1000 credits into the level, betting 10 and winning 25 must leave 1015.
    EXPECT_EQ(spins[0].credits, levelCredits(firstErr) - spins[0].bet + spins[0].win) << all;
    EXPECT_EQ(firstMenus[1], spins[0].credits) << "the menu shows what the spin left";
    const std::vector<long long> secondMenus = menuCredits(secondErr);
    ASSERT_EQ(secondMenus.size(), 1u) << all;
    EXPECT_EQ(secondMenus[0], spins[0].credits) << "the next start shows the same credits";

    // Opened after the script has returned, so it reads the balance that the second visit left on
    // disk.
    engine::KeyValueStore store(writable + "/" + engine::KeyValueStore::FILE_NAME);
    EXPECT_EQ(store.getStringForKey(PlayerProgressManager::CREDITS_KEY, ""),
              std::to_string(spins[0].credits));
    // What was on the disk while the window was hidden: the spin, its win included.
    engine::KeyValueStore hidden(prefix + ".background.json");
    EXPECT_EQ(hidden.getStringForKey(PlayerProgressManager::CREDITS_KEY, ""),
              std::to_string(spins[0].credits));
    // A failed ASSERT returns before this line and leaves the folder for inspection; a failed
    // EXPECT does not.
    std::filesystem::remove_all(writable);
}

}  // namespace
