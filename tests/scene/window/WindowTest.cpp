/*
 * Starts the program under a virtual X display through a helper script and checks the one spin it
 * reports. The script gets the program, the writable folder and an output path; the test then
 * reads that file and its ".err" companion, and compares the credits with the store.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/storage/KeyValueStore.h"
#include "game/economy/PlayerProgressManager.h"
#include "tests/scene/ProgramRunner.h"
#include "tests/support/TestFiles.h"

namespace {

using test_files::readText;

TEST(WindowTest, ClickingTheSpinButtonInARealWindowSpins) {
    // A missing tool makes the command fail, and the test is then skipped rather than failed.
    if (std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") != 0) {
        GTEST_SKIP() << "xvfb-run and xdotool are not installed (scripts/debian-packages.txt)";
    }
    const std::string writable = freshFolder("window");
    const std::string out = writable + "/out.txt";
    const std::string command =
        "xvfb-run -a -s '-screen 0 1280x720x24' " +
        shellQuote(std::string(SLOTS_SOURCE_DIR) + "/tests/scene/window/click_spin.sh") + " " +
        shellQuote(SLOTS_PROGRAM) + " " + shellQuote(writable) + " " + shellQuote(out) +
        " >/dev/null 2>&1";
    // The status is ignored; the output files decide the result.
    std::system(command.c_str());
    const std::string text = readText(out);
    const std::vector<SpinLine> lines = spinLines(text);
    ASSERT_EQ(lines.size(), 1u) << text << readText(out + ".err");
    EXPECT_EQ(lines[0].mode, "Default");
    EXPECT_GT(lines[0].bet, 0);
    EXPECT_NE(text.find("exit 0"), std::string::npos) << text << readText(out + ".err");
    const std::string err = readText(out + ".err");
    const auto at = err.find("ready, credits ");
    ASSERT_NE(at, std::string::npos) << err;
    // The searched text is 15 characters long, so parsing starts at the number after it. From
    // 5000, a bet of 100 and a win of 30 must give 4930.
    const long long before = std::stoll(err.substr(at + 15));
    EXPECT_EQ(lines[0].credits, before - lines[0].bet + lines[0].win)
        << "the click was charged and paid";

    // What the window showed is what was kept.
    engine::KeyValueStore store(writable + "/" + engine::KeyValueStore::FILE_NAME);
    EXPECT_EQ(store.getStringForKey(PlayerProgressManager::CREDITS_KEY, ""),
              std::to_string(lines[0].credits));
    std::filesystem::remove_all(writable);
}

}  // namespace
