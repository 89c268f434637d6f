// Stored player state is whatever the file holds: it is read within bounds, noted when it
// cannot be used, and arithmetic on it never overflows.
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/storage/KeyValueStore.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/economy/UserDefaultsDataStorageManager.h"

namespace {

// Writes a player state file with chosen contents, loads a player from it and checks what
// survives. The fixture's load() builds the whole chain anew: JSON text to file, file to
// KeyValueStore, store to UserDefaultsDataStorageManager, and that to PlayerProgressManager
// together with the settings made here. The settings matter to the results: 5000 starting credits
// is the fallback the first test expects, and the bet lists feed the ladder checked by the last
// one. Problems met while loading come out through getLoadNotes, which notes() searches for the
// key.
GameSettingsData settingsData() {
    GameSettingsData data;
    data.startingCredits = 5000;
    data.validBets = {10000, 20000, 50000, 100000};
    data.betSequenceIncrement = 50000;
    data.allowedBetsCount = {3, 4, 4, 5};
    data.betIncrementAfterLevels = 2;
    return data;
}

class HostileStoredStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep the path unique, so tests running in parallel do not
        // overwrite each other's file. Nothing is created yet; load() writes it.
        m_path = std::filesystem::temp_directory_path() /
                 ("hostile-state-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    }
    void TearDown() override { std::filesystem::remove(m_path); }

    // The player loaded from a store file holding `json`.
    std::unique_ptr<PlayerProgressManager> load(const std::string& json) {
        { std::ofstream(m_path, std::ios::trunc) << json; }
        // The storage manager was built on the old store, so the fixture lets go of it before
        // replacing that store. A player may share the storage, so the tests keep theirs inside
        // the loop body, where it is gone before the next load.
        m_storage.reset();
        m_store = std::make_unique<engine::KeyValueStore>(m_path.string());
        m_storage = std::make_shared<UserDefaultsDataStorageManager>(*m_store);
        return std::make_unique<PlayerProgressManager>(m_settings, m_storage, true);
    }

    static bool notes(const PlayerProgressManager& player, const std::string& key) {
        for (const std::string& line : player.getLoadNotes()) {
            if (line.find(key) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    GameSettingsManager m_settings{settingsData(), SimulationSettings{}};
    std::filesystem::path m_path;
    // Members are destroyed in reverse order of declaration, so the storage manager below goes
    // before the store it was built on. Keep the store declared first.
    std::unique_ptr<engine::KeyValueStore> m_store;
    std::shared_ptr<UserDefaultsDataStorageManager> m_storage;
};

TEST_F(HostileStoredStateTest, UnusableStoredValuesAreNotedAndReplacedByTheDefault) {
    struct Case {
        const char* key;
        const char* stored;  // JSON value in the store file
    };
    // Several of these fit their C++ type: 9223372036854775807 is a valid long long and 3.4e38 a
    // finite float. They must be replaced all the same, so a successful parse is not enough to
    // accept a value.
    const Case cases[] = {
        {"player_credits_key", "null"},
        {"player_credits_key", "{\"a\":1}"},
        {"player_credits_key", "[1,2]"},
        {"player_credits_key", "\"9223372036854775807\""},
        {"player_credits_key", "\"-9223372036854775808\""},
        {"player_stars_key", "\"2147483647\""},
        {"player_stars_key", "[]"},
        {"player_xp_key", "\"3.4e38\""},
        {"player_xp_key", "\"inf\""},
        {"player_arrays", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        auto player = load(std::string("{\"") + c.key + "\":" + c.stored + "}");
        EXPECT_TRUE(notes(*player, c.key));
        EXPECT_EQ(player->getCurrentCredits(), 5000);
        EXPECT_EQ(player->getCurrentStars(), 0);
        EXPECT_FLOAT_EQ(player->getCurrentXp(), 0.0f);
    }
}

TEST_F(HostileStoredStateTest, DeeplyNestedPurchaseTextIsReadWithoutRecursion) {
    std::string nested(1'000'000, '[');
    nested += std::string(1'000'000, ']');
    for (const std::string& arrays :
         {"{\"purchases\":" + nested + "}", nested, "{\"purchases\":[" + nested + ",\"x\"]}"}) {
        // The purchases are JSON text held inside a JSON string, so their quotes need a backslash.
        // Only quotes are handled, which is enough because the three inputs contain no backslash.
        std::string escaped;
        for (char ch : arrays) {
            escaped += ch == '"' ? std::string("\\\"") : std::string(1, ch);
        }
        auto player = load("{\"player_arrays\":\"" + escaped + "\"}");
        EXPECT_TRUE(notes(*player, "player_arrays"));
    }
}

TEST_F(HostileStoredStateTest, CreditsNearTheLimitDoNotOverflow) {
    const long long max = PlayerProgressManager::MAX_CREDITS;
    struct Case {
        long long stored;
        long long delta;
        long long expected;
    };
    // Adding first and clamping afterwards would be too late in the second and third rows, because
    // signed overflow is undefined. The last row stays inside the range and must come out exact:
    // max - 10 - 20 = max - 30.
    const Case cases[] = {
        {max - 10, 1'000'000, max},
        {max, std::numeric_limits<long long>::max(), max},
        {-max, std::numeric_limits<long long>::min(), -max},
        {max - 10, -20, max - 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto player = load("{\"player_credits_key\":\"" + std::to_string(c.stored) + "\"}");
        ASSERT_EQ(player->getCurrentCredits(), c.stored);
        player->changeCreditsBy(c.delta, false, false);
        EXPECT_EQ(player->getCurrentCredits(), c.expected);
    }
}

TEST_F(HostileStoredStateTest, StarsAndExperienceNearTheirLimitsStayBounded) {
    struct Case {
        const char* stars;
        const char* xp;
        float added;
    };
    const Case cases[] = {
        {"1000000", "0.000000", 1.0e15f},
        {"999999", "999999999999999.000000", 3.0e38f},
        {"0", "999999999999999.000000", 3.0e38f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        auto player =
            load(std::string("{\"player_stars_key\":\"") + c.stars + "\",\"player_xp_key\":\"" +
                 c.xp + "\",\"player_credits_key\":\"999999999999999999\"}");
        // Empty notes show that the stored values were accepted, so the bounds below test what
        // addXp does and not the replacement by defaults.
        ASSERT_TRUE(player->getLoadNotes().empty());
        player->addXp(c.added);
        EXPECT_LE(player->getCurrentStars(), PlayerProgressManager::MAX_STARS);
        EXPECT_LE(player->getCurrentXp(), PlayerProgressManager::MAX_XP);
        EXPECT_LE(player->getCurrentCredits(), PlayerProgressManager::MAX_CREDITS);
        EXPECT_FALSE(player->getValidBetsForPlayer().empty());
    }
}

}  // namespace
