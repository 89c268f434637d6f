// The per-level usage counters the in-level scene keeps for the analytics report: every spin
// counts and adds its bet, and the time in the machine is added when the scene is taken off,
// to the machine that was played.
#include <gtest/gtest.h>

#include <string>

#include "engine/storage/KeyValueStore.h"
#include "game/economy/PlayerActionsManager.h"
#include "tests/scene/SceneHarness.h"

namespace {

::testing::Environment* const kWritable =
    ::testing::AddGlobalTestEnvironment(new WritableFolderEnvironment);

int counter(const char* name, int level) {
    return engine::KeyValueStore::getInstance().getIntegerForKey(
        PlayerActionsManager::counterKey(name, level), 0);
}

void clearCounters() {
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    for (const char* name : {PlayerActionsManager::SPINS_KEY, PlayerActionsManager::TOTAL_BET_KEY,
                             PlayerActionsManager::TIME_SPENT_KEY}) {
        store.deleteValueForKey(PlayerActionsManager::counterKey(name, 0));
    }
}

TEST(UsageCountersTest, EverySpinCountsWithItsBetAndTheTimeGoesToThePlayedMachine) {
    clearCounters();
    SceneHarness game("level0", 3);
    ASSERT_TRUE(game.started);
    const long long bet = game.player().getPlayerCurrentBet();
    int spins = 0;
    for (; spins < 3; ++spins) {
        ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 60.0f));
        game.tapSpin();
    }
    ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 60.0f));
    EXPECT_EQ(counter(PlayerActionsManager::SPINS_KEY, 0), spins);
    EXPECT_EQ(counter(PlayerActionsManager::TOTAL_BET_KEY, 0), spins * bet);

    // The scene records when it was entered; one taken off a minute later adds that minute.
    game.scene().setEnterTimeForTesting(game.scene().getEnterTime() - 60);
    game.backKey();
    game.frames(5);
    game.app.reset();
    EXPECT_GE(counter(PlayerActionsManager::TIME_SPENT_KEY, 0), 60);
    EXPECT_LT(counter(PlayerActionsManager::TIME_SPENT_KEY, 0), 120);
}

}  // namespace
