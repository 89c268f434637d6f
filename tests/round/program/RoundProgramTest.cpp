// The `slots` program quit in the middle of a round of free spins and started again.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/storage/KeyValueStore.h"
#include "game/economy/PlayerProgressManager.h"
#include "tests/scene/ProgramRunner.h"

namespace {

// Runs the program twice on one writable folder, ending the first run during free spins, and
// checks that the second plays exactly the spins that were left. The first run's round and credits
// are read from the store file, and each later step is compared with them through the lines the
// program prints after each spin. storedAfterEachSpin turns those lines into Stored values and
// member reads one number out of a round's text.
struct Stored {
    long long credits = 0;
    std::string round;
};

std::vector<Stored> storedAfterEachSpin(const std::string& out) {
    // The line "stored after spin 3: credits 9850 round -" gives credits 9850 and no round, as the
    // dash stands for none. Lines of any other form are skipped.
    static const std::regex line(R"(^stored after spin \d+: credits (-?\d+) round (.*)$)");
    std::vector<Stored> stored;
    std::istringstream stream(out);
    std::string text;
    while (std::getline(stream, text)) {
        std::smatch match;
        if (std::regex_match(text, match, line)) {
            stored.push_back({std::stoll(match[1]), match[2] == "-" ? "" : match[2].str()});
        }
    }
    return stored;
}

long long member(const std::string& round, const char* key) {
    rapidjson::Document document;
    document.Parse(round.c_str());
    EXPECT_TRUE(document.IsObject() && document.HasMember(key)) << round;
    // A missing member fails the test and yields -1, so the caller goes on without reading a value
    // that is not there.
    return document.IsObject() && document.HasMember(key) ? document[key].GetInt64() : -1;
}

TEST(RoundProgramTest, QuitDuringFreeSpinsTheRestartedGamePlaysTheRestOfTheRound) {
    const std::string writable = freshFolder("round-quit");
    // Seed 11: level0's third paid spin starts 10 free spins; at frame 3000 the fifth of them
    // is on the reels, and the window closes.
    const ProgramRun cut = runSlots(writable, {"--headless", "--level", "level0", "--autoplay", "3",
                                               "--seed", "11", "--max-frames", "3000"});
    ASSERT_EQ(cut.status, 0) << cut.err;
    std::string round;
    long long credits = 0;
    {
        // The block closes this store before the second run opens the same file.
        engine::KeyValueStore store(writable + "/" + engine::KeyValueStore::FILE_NAME);
        round = store.getStringForKey(PlayerProgressManager::roundStateKey(0), "");
        credits = std::stoll(store.getStringForKey(PlayerProgressManager::CREDITS_KEY, "0"));
    }
    ASSERT_NE(round.find("\"mode\":\"FreeSpin\""), std::string::npos) << round << "\n" << cut.out;
    const long long left = member(round, "freeSpinsLeft");
    const long long roundWin = member(round, "roundWin");
    // Between 2 and 9 spins left means that the round had begun and that both branches of the loop
    // below are reached.
    ASSERT_GT(left, 1);
    ASSERT_LT(left, 10);
    ASSERT_GT(roundWin, 0) << "the round had won before the quit";
    const std::vector<Stored> before = storedAfterEachSpin(cut.out);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back().round, round) << "the last spin's start wrote what is stored";
    EXPECT_EQ(before.back().credits, credits);

    // Seed 3 draws no retrigger in the spins left, so the round ends when its count says.
    const ProgramRun next =
        runSlots(writable, {"--headless", "--level", "level0", "--autoplay", "1", "--seed", "3"});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.err.find("level 0 continues its round: " + round), std::string::npos)
        << next.err;
    EXPECT_NE(next.err.find("level0 ready, credits " + std::to_string(credits)), std::string::npos)
        << next.err;
    const std::vector<Stored> after = storedAfterEachSpin(next.out);
    // One entry for each free spin left and one for the paid spin that --autoplay 1 asks for: with
    // 5 left, 6 entries.
    ASSERT_EQ(after.size(), static_cast<std::size_t>(left + 1)) << next.out;
    for (long long spin = 1; spin <= left; ++spin) {
        SCOPED_TRACE("free spin " + std::to_string(spin) + " after the restart");
        const Stored& stored = after[static_cast<std::size_t>(spin - 1)];
        if (spin < left) {
            // With 5 left, the entries count down 4, 3, 2, 1, and the fifth holds no round.
            EXPECT_EQ(member(stored.round, "freeSpinsLeft"), left - spin);
            // The round's win goes on from what it had: every coin since is a free spin's.
            EXPECT_EQ(member(stored.round, "roundWin"), roundWin + stored.credits - credits);
        } else {
            EXPECT_EQ(stored.round, "") << "the last free spin ends the round";
        }
    }
    EXPECT_NE(next.out.find("summary: paid spins 1 free spins " + std::to_string(left) + " "),
              std::string::npos)
        << next.out;
    const std::vector<SpinLine> lines = spinLines(next.out);
    // Only the paid spin prints such a line, so the free spins do not add to the count.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mode, "Default") << "the paid spin comes after the round";
    // Starts from the credits stored with the last free spin: 1000 less a bet of 100 plus a win of
    // 250 gives 1150.
    EXPECT_EQ(lines[0].credits,
              after[static_cast<std::size_t>(left - 1)].credits - lines[0].bet + lines[0].win);
    std::filesystem::remove_all(writable);
}

}  // namespace
