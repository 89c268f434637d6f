/*
 * Checks how one storage object turns win records into coins, messages, per-mode totals and tile
 * positions. The bet passed to spinIsStarting() scales the reward units handed over by addWin(),
 * so a test that expects coins starts a spin first. Each test gets a fresh fixture and storage,
 * while the localisation tables are static state that is cleared before and after the test.
 */
#include "game/outcome/GameOutcomeStorage.h"

#include <gtest/gtest.h>

#include "game/modulecommon/LocalizationHandler.h"
#include "game/slot/LevelData.h"

namespace {

class GameOutcomeStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalizationHandler::clear();
        LocalizationHandler::setCurrentLanguage("en");
        std::vector<std::string> errors;
        // A fatal failure here also keeps the test body from running, so no test compares messages
        // against missing tables.
        ASSERT_TRUE(LocalizationHandler::loadCurrentLanguageFile(
            std::string(SLOTS_TEST_DATA_DIR) + "/", "GameText", &errors));
        cherry.id = 4;
        cherry.name = "Cherry";
    }
    void TearDown() override { LocalizationHandler::clear(); }

    // Builds a record covering reels 0 to matchCount - 1 at second coordinate 1. The record points
    // at the fixture's cherry instead of owning a tile, so it must not outlive the fixture. The
    // credits are taken as already multiplied: the multiplier is only stored beside them.
    WinData win(long long credits, int matchCount, int multiplier = 1, int winlineId = 0) {
        WinData data;
        data.credits = credits;
        data.multiplier = multiplier;
        data.tile = &cherry;
        data.winlineId = winlineId;
        data.matchCount = matchCount;
        for (int reel = 0; reel < matchCount; ++reel) {
            data.positions.push_back({reel, 1});
        }
        return data;
    }

    SlotTile cherry;
    GameOutcomeStorage storage;
};

TEST_F(GameOutcomeStorageTest, CoinsAreRewardTimesBetInTenthsTruncated) {
    storage.spinIsStarting(40);
    storage.addWin({win(25, 3)});
    EXPECT_EQ(storage.getCurrentSpinWinCredits(), 100);
    // A new spin drops the previous win, so the result is 7 and not 107: 25 * 3 / 10 = 7.5, cut to
    // 7. The ratio below divides these truncated coins by the bet.
    storage.spinIsStarting(3);
    storage.addWin({win(25, 3)});
    EXPECT_EQ(storage.getCurrentSpinWinCredits(), 7);
    EXPECT_FLOAT_EQ(storage.getTotalWinPerBet(), 7.0f / 3.0f);
    // Stored records keep their reward units.
    EXPECT_EQ(storage.getWinDataArray()[0].credits, 25);
}

TEST_F(GameOutcomeStorageTest, ZeroCreditWinsAreNotStored) {
    storage.spinIsStarting(100);
    storage.addWin({win(0, 3), win(10, 3)});
    EXPECT_EQ(storage.getWinDataCount(), 1);
    EXPECT_EQ(storage.getWonWinlineIds(), std::vector<int>{0});
}

TEST_F(GameOutcomeStorageTest, WinMessagesUseTheLocalisedTablesWithSeparators) {
    storage.spinIsStarting(100000);
    storage.addWin({win(10, 3), win(30, 3, 3)});
    EXPECT_EQ(storage.getTextMessageForWin(0), "3 x Cherry pays 100,000");
    EXPECT_EQ(storage.getTextMessageForWin(1), "3 x Cherry with x3 pays 300,000");
    // Indexes past the last win or below zero give an empty string.
    EXPECT_EQ(storage.getTextMessageForWin(2), "");
    EXPECT_EQ(storage.getTextMessageForWin(-1), "");
}

TEST_F(GameOutcomeStorageTest, MultiplierWinAtBetHundred) {
    storage.spinIsStarting(100);
    storage.addWin({win(30, 3, 3)});
    // 30 * 100 / 10 = 300. Applying the multiplier again would give 900.
    EXPECT_EQ(storage.getCurrentSpinWinCredits(), 300);
    EXPECT_NE(storage.getTextMessageForWin(0).find("with x3"), std::string::npos);
}

TEST_F(GameOutcomeStorageTest, FiveOfAKindFromLineOrScatter) {
    storage.spinIsStarting(10);
    storage.addWin({win(10, 4)});
    EXPECT_FALSE(storage.is5OfaKindWinOccurred());
    // A winline id of -1 stands for a win off any line; five matches must set the flag there too.
    WinData scatter = win(10, 5, 1, -1);
    storage.addWin({scatter});
    EXPECT_TRUE(storage.is5OfaKindWinOccurred());
    storage.spinIsStarting(10);
    EXPECT_FALSE(storage.is5OfaKindWinOccurred());
}

TEST_F(GameOutcomeStorageTest, ModeTotalsRestartWhenAModeIsEntered) {
    storage.setCurrentGameMode(GameMode::FreeSpin);
    for (int spin = 0; spin < 3; ++spin) {
        storage.spinIsStarting(10);
        storage.addWin({win(20, 3)});
    }
    // Each spin adds 20 * 10 / 10 = 20 coins, and the total survives the spin starts within the
    // mode.
    EXPECT_EQ(storage.getGameModeCredits(GameMode::FreeSpin), 60);
    storage.setCurrentGameMode(GameMode::BonusGame);
    storage.setBonusGameResults(500);
    // A second bonus result replaces the first, so the total is 700 and not 1200.
    storage.setBonusGameResults(700);
    EXPECT_EQ(storage.getGameModeCredits(GameMode::BonusGame), 700);
    storage.setCurrentGameMode(GameMode::FreeSpin);
    EXPECT_EQ(storage.getGameModeCredits(GameMode::FreeSpin), 0);
    EXPECT_EQ(storage.getGameModeCredits(GameMode::BonusFreeSpin), 0);
}

TEST_F(GameOutcomeStorageTest, WonTilePositionsAreUniqueAndSorted) {
    storage.spinIsStarting(10);
    WinData a = win(10, 3);  // (0,1) (1,1) (2,1)
    WinData b = win(10, 2);  // (0,1) (1,1)
    b.positions.push_back({0, 0});
    storage.addWin({a, b});
    TriggerData trigger;
    trigger.positions = {{2, 1}, {1, 2}};
    storage.addTriggers({trigger});
    // Eight positions from two wins and a trigger shrink to five, ordered by first coordinate and
    // then by second.
    const std::vector<TilePosition> expected{{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 1}};
    EXPECT_EQ(storage.getWonTilePositions(), expected);
}

TEST_F(GameOutcomeStorageTest, RubiesReplaceAndSpinStartClears) {
    storage.spinIsStarting(10);
    storage.addRubies({{0, 0}, {1, 1}});
    storage.addRubies({{2, 2}});
    EXPECT_EQ(storage.getCurrentSpinRubiesCount(), 1);
    storage.reset();
    EXPECT_EQ(storage.getCurrentSpinRubiesCount(), 0);
    EXPECT_EQ(storage.getCurrentBet(), 0);
    storage.addWin({win(10, 3)});  // no bet: no coins and no division by zero
    EXPECT_EQ(storage.getCurrentSpinWinCredits(), 0);
    EXPECT_FLOAT_EQ(storage.getTotalWinPerBet(), 0.0f);
}

}  // namespace
