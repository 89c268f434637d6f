/*
 * Follows a player's credits, experience, stars and bet through play and across launches. Each
 * fixture test gets its own folder with a store file; the player manager takes its defaults from
 * the settings and its saved values from the storage wrapper around that store. Reopening the
 * store stands for a new launch, so tests can either play and read back, or plant a stored value
 * and see what the next manager makes of it. Experience feeds star levels, which in turn widen the
 * bet ladder and pay coins, so many expected numbers follow from the ladder in the settings below.
 */
#include "game/economy/PlayerProgressManager.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/storage/KeyValueStore.h"
#include "game/events/CustomEvents.h"
#include "game/economy/UserDefaultsDataStorageManager.h"

namespace {

// Ladder [100, 200, 500, 1000] + 500 per rung with [3, 4, 4, 5] rungs: bets below 5,000 earn no
// experience, so experience is added directly where a test needs it.
GameSettingsData testSettings() {
    GameSettingsData data;
    // Less than the lowest bet, so a fresh player cannot pay for a spin until a test adds credits.
    data.startingCredits = 5000;
    data.startingStars = 0;
    data.startingXp = 0.0f;
    // Star 0 has three rungs up to 50,000 and star 1 four up to 100,000. Changing these bets
    // shifts the experience limits and level-up rewards expected further down.
    data.validBets = {10000, 20000, 50000, 100000};
    data.betSequenceIncrement = 50000;
    data.allowedBetsCount = {3, 4, 4, 5};
    data.betIncrementAfterLevels = 2;
    return data;
}

class PlayerProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time apart; clearing the folder
        // first removes what an aborted run left behind.
        m_dir = std::filesystem::temp_directory_path() /
                ("progress-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        openStore();
    }
    void TearDown() override {
        // The wrapper was built on a reference to the store, so it goes first; the folder is
        // deleted once both are gone.
        m_storage.reset();
        m_store.reset();
        std::filesystem::remove_all(m_dir);
    }
    // A new store object reads what the previous one flushed, like a new launch.
    void openStore() {
        // Both old objects are released before the file is opened again, so what is read
        // afterwards comes from disk and not from memory.
        m_storage.reset();
        m_store.reset();
        m_store = std::make_unique<engine::KeyValueStore>((m_dir / "UserDefault.json").string());
        m_storage = std::make_shared<UserDefaultsDataStorageManager>(*m_store);
    }
    // The managers are locals of the tests, so they are destroyed before TearDown releases the
    // store. Without a dispatcher the player works the same but has nowhere to send events.
    std::unique_ptr<PlayerProgressManager> makeManager(engine::EventDispatcher* events = nullptr) {
        return std::make_unique<PlayerProgressManager>(m_settings, m_storage, true, events);
    }

    GameSettingsManager m_settings{testSettings(), SimulationSettings{}};
    std::filesystem::path m_dir;
    std::unique_ptr<engine::KeyValueStore> m_store;
    std::shared_ptr<UserDefaultsDataStorageManager> m_storage;
};

TEST_F(PlayerProgressTest, FirstLaunchStartsFromTheSettings) {
    auto player = makeManager();
    EXPECT_EQ(player->getCurrentCredits(), 5000);
    EXPECT_EQ(player->getCurrentStars(), 0);
    EXPECT_FLOAT_EQ(player->getCurrentXp(), 0.0f);
    EXPECT_EQ(player->getPlayerCurrentBetIndex(), 2);  // the highest of three rungs
    // Zero with a store but no saved count, unlike the player without persistence below, who
    // starts at 1.
    EXPECT_EQ(player->getTotalSessions(), 0u);
    EXPECT_EQ(player->getTotalSpins(), 0u);
    EXPECT_EQ(player->getCurrentLevel(), -1);
    EXPECT_TRUE(player->getLoadNotes().empty());
}

TEST_F(PlayerProgressTest, StateSurvivesANewLaunchInTheDocumentedFormat) {
    {
        // The block ends the first manager's life before the stored texts are checked.
        auto player = makeManager();
        player->addPurchasedProduct("coins_small");
        // The quote must be escaped inside the stored JSON list and come back unescaped.
        player->addPurchasedProduct("quote\"d");
        player->setTotalSpins(42);
        player->setTotalSessions(3);
        player->setPlayerCurrentBetIndex(1);
        player->addXp(12.5f);
        // 5,000 - 20,000 leaves -15,000: a negative balance is kept and stored, not raised to
        // zero.
        player->changeCreditsBy(-20000, true, false);
    }
    EXPECT_EQ(m_store->getStringForKey("player_xp_key", ""), "12.500000");
    EXPECT_EQ(m_store->getStringForKey("player_credits_key", ""), "-15000");
    EXPECT_EQ(m_store->getStringForKey("player_arrays", ""),
              R"({"purchases":["coins_small","quote\"d"]})");
    openStore();
    auto player = makeManager();
    EXPECT_EQ(player->getCurrentCredits(), -15000);
    EXPECT_FLOAT_EQ(player->getCurrentXp(), 12.5f);
    EXPECT_EQ(player->getPlayerCurrentBetIndex(), 1);
    EXPECT_EQ(player->getTotalSpins(), 42u);
    EXPECT_EQ(player->getTotalSessions(), 3u);
    EXPECT_EQ(player->getPurchasedProducts(),
              (std::vector<std::string>{"coins_small", "quote\"d"}));
    EXPECT_TRUE(player->hasPurchasedAnything());
}

TEST_F(PlayerProgressTest, StoredZeroExperienceIsZeroNotMissing) {
    m_store->setStringForKey("player_xp_key", "0.000000");
    m_store->flush();
    GameSettingsData data = testSettings();
    // Differs from the stored 0, so falling back to the default would be noticed.
    data.startingXp = 99.0f;
    GameSettingsManager settings(data, {});
    PlayerProgressManager player(settings, m_storage, true);
    EXPECT_FLOAT_EQ(player.getCurrentXp(), 0.0f);
}

// Each value fails in its own way: trailing letters, a float that is not a number, a negative star
// count, a word and broken JSON. One note per key is expected in the order set here, and the bet
// key, which was never stored, adds none.
TEST_F(PlayerProgressTest, BadStoredValuesAreNotedByKeyAndValueAndDefaultsUsed) {
    m_store->setStringForKey("player_credits_key", "12abc");
    m_store->setStringForKey("player_xp_key", "nan");
    m_store->setStringForKey("player_stars_key", "-4");
    m_store->setStringForKey("player_total_spins", "many");
    m_store->setStringForKey("player_arrays", "{not json");
    auto player = makeManager();
    EXPECT_EQ(player->getCurrentCredits(), 5000);
    EXPECT_FLOAT_EQ(player->getCurrentXp(), 0.0f);
    EXPECT_EQ(player->getCurrentStars(), 0);
    EXPECT_EQ(player->getTotalSpins(), 0u);
    EXPECT_FALSE(player->hasPurchasedAnything());
    const auto& notes = player->getLoadNotes();
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[0],
              "stored player state: player_credits_key: \"12abc\" is not a whole number of coins; "
              "using the default");
    EXPECT_NE(notes[1].find("player_xp_key: \"nan\""), std::string::npos);
    EXPECT_NE(notes[2].find("player_stars_key: \"-4\""), std::string::npos);
    EXPECT_NE(notes[4].find("player_arrays: \"{not json\""), std::string::npos);
}

TEST_F(PlayerProgressTest, StoredBetIndexOutsideTheLadderIsClampedAndNoted) {
    m_store->setStringForKey("player_bet_key", "17");
    auto player = makeManager();
    // Star 0 has three rungs, so 17 becomes the last index, 2.
    EXPECT_EQ(player->getPlayerCurrentBetIndex(), 2);
    EXPECT_EQ(player->getPlayerCurrentBet(), 50000);
    ASSERT_EQ(player->getLoadNotes().size(), 1u);
    EXPECT_EQ(player->getLoadNotes()[0],
              "stored player state: player_bet_key: \"17\" is outside the bet ladder of the "
              "stored star level; using bet index 2");
    m_store->setStringForKey("player_bet_key", "-1");
    // Reads the stored state again into the same manager; -1 is clamped to the other end of the
    // ladder.
    player->configUserFromBackup();
    EXPECT_EQ(player->getPlayerCurrentBetIndex(), 0);
}

TEST_F(PlayerProgressTest, LevelUpPaysOneAndAHalfNewMaxBetsAndKeepsTheSurplus) {
    engine::EventDispatcher events;
    int creditEvents = 0;
    events.addCustomEventListener(
        events::PLAYER_CREDITS_UPDATED, [&](engine::EventCustom&) { ++creditEvents; }, 0);
    auto player = makeManager(&events);
    // 7,300 - 7,200 leaves 100 towards the next star.
    player->addXp(7300.0f);  // limit of star 0 is 7,200
    EXPECT_EQ(player->getCurrentStars(), 1);
    EXPECT_FLOAT_EQ(player->getCurrentXp(), 100.0f);
    EXPECT_EQ(player->getValidBetsForPlayer().size(), 4u);
    EXPECT_EQ(player->getCurrentCredits(), 5000 + 150000);  // 1.5 x 100,000
    // The first number is the coins paid, and the second equals star 1's highest bet.
    EXPECT_EQ(player->getLevelUpReward(), (std::pair<long long, long long>{150000, 100000}));
    EXPECT_EQ(creditEvents, 0);  // level-up coins raise no event
    player->resetLevelUpReward();
    EXPECT_EQ(player->getLevelUpReward(), (std::pair<long long, long long>{0, 0}));
}

// The full 50,000 is held against each limit in turn: it passes 7,200 and then 43,200. If star 0's
// limit were taken off first, the remaining 42,800 would fall short of 43,200 and the player would
// stop at star 1.
TEST_F(PlayerProgressTest, ExperienceIsComparedWithEachFurtherStarsLimit) {
    auto player = makeManager();
    // Star 1's limit: 100,000 / 5,000 = 20 xp per spin, 6,000 per ruby, x 7.2 = 43,200.
    player->addXp(50000.0f);
    EXPECT_EQ(player->getCurrentStars(), 2);
    // Only the last crossed limit (star 1's) is taken off.
    EXPECT_FLOAT_EQ(player->getCurrentXp(), 50000.0f - 43200.0f);
}

// 8,000 passes star 0's 7,200, but star 1's limit is 0 because a bet of 1,000 earns nothing. A
// limit of 0 has to end the climb; if it counted as passed, the check would succeed again at each
// following star with the same limit.
TEST_F(PlayerProgressTest, StarsWhoseBetsEarnNoExperienceDoNotHang) {
    GameSettingsData data = testSettings();
    data.validBets = {100, 200, 500, 1000};  // every limit above star 0 is 0
    data.betSequenceIncrement = 500;
    GameSettingsManager settings(data, {});
    PlayerProgressManager player(settings, m_storage, true);
    player.addXp(8000.0f);
    EXPECT_EQ(player.getCurrentStars(), 1);
    player.addXp(1e9f);
    EXPECT_EQ(player.getCurrentStars(), 1);
}

TEST_F(PlayerProgressTest, CreditsEventCarriesTheAnimateFlag) {
    engine::EventDispatcher events;
    std::vector<bool> payloads;
    // The payload is a pointer to a bool, so the listener copies the value while the event is
    // being handled.
    events.addCustomEventListener(
        events::PLAYER_CREDITS_UPDATED,
        [&](engine::EventCustom& e) { payloads.push_back(*static_cast<bool*>(e.getUserData())); },
        0);
    auto player = makeManager(&events);
    // The second argument is the animate flag sent along, and the third decides whether an event
    // is sent at all. The third call below changes the credits without one, hence two payloads for
    // three changes.
    player->changeCreditsBy(-player->getPlayerCurrentBet(), true, true);
    player->changeCreditsBy(10, false, true);
    player->changeCreditsBy(10, true, false);
    EXPECT_EQ(payloads, (std::vector<bool>{true, false}));
    EXPECT_EQ(player->getCurrentCredits(), 5000 - 50000 + 20);
}

// The order of the steps matters, since each call moves the current bet that the next one starts
// from. A fresh player stands on the highest rung, 50,000, and stepping up from there stays put.
TEST_F(PlayerProgressTest, BetStepping) {
    auto player = makeManager();  // credits 5,000; bets 10,000 / 20,000 / 50,000
    EXPECT_FALSE(player->isNextBetAvailable());
    EXPECT_EQ(player->prevValidBet(), 20000);
    EXPECT_EQ(player->nextValidBet(), 50000);
    EXPECT_EQ(player->nextValidBet(), 50000);
    EXPECT_FALSE(player->haveEnoughCreditsForSpin());
    player->setPlayerCurrentBetIndex(0);
    player->changeCreditsBy(20000, false, false);       // 25,000: rung 0 is affordable
    EXPECT_FALSE(player->haveCreditsForAnyValidBet());  // the current rung does not count
    player->setPlayerCurrentBetIndex(2);
    // From rung 2, the 25,000 credits cover the other rungs of 10,000 and 20,000.
    EXPECT_TRUE(player->haveCreditsForAnyValidBet());
    player->setMaxPossibleBet();
    // The highest rung below 50,000 that 25,000 credits can pay for.
    EXPECT_EQ(player->getPlayerCurrentBet(), 20000);
    player->setMaxPossibleBet();  // steps down at least once even when affordable
    EXPECT_EQ(player->getPlayerCurrentBet(), 10000);
    // No lower rung is left, so the bet stays at the lowest.
    player->setMaxPossibleBet();
    EXPECT_EQ(player->getPlayerCurrentBet(), 10000);
}

TEST_F(PlayerProgressTest, StorageManagerForwardsEveryTypeToTheStoreOnDisk) {
    m_storage->saveIntegerForKey("int", -7);
    m_storage->saveBoolForKey("bool", true);
    m_storage->saveStringForKey("text", "a \"quoted\" text");
    // Written out before the store is reopened; the values read below then come from the file.
    m_storage->storeNow();
    openStore();
    EXPECT_EQ(m_storage->getIntegerForKey("int", 0), -7);
    EXPECT_TRUE(m_storage->getBoolForKey("bool", false));
    EXPECT_EQ(m_storage->getStringForKey("text", ""), "a \"quoted\" text");
    // A key that was never saved returns the default passed in.
    EXPECT_EQ(m_storage->getIntegerForKey("missing", 5), 5);
    EXPECT_EQ(m_storage->getStringForKey("missing", "d"), "d");
}

TEST(PlayerProgressWithoutPersistence, StartsFreshAndWritesNothing) {
    GameSettingsManager settings(testSettings(), {});
    // With persistence off the storage may be null: the state starts from the settings and credit
    // changes live in memory.
    PlayerProgressManager player(settings, nullptr, false);
    EXPECT_EQ(player.getTotalSessions(), 1u);
    player.changeCreditsBy(5, false, false);
    EXPECT_EQ(player.getCurrentCredits(), 5005);
}

}  // namespace
