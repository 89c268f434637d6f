/*
 * Checks that a GameSceneReplacer sets the player's level and then asks for the in-level scene
 * through an event, exactly once and not before it is on screen. A listener counts the requests
 * and reads the level at the moment of each one, which proves that the level is set before the
 * event goes out.
 */
#include "game/app/GameSceneReplacer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/IDataStorageManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "tests/support/StorageDoubles.h"

namespace {

using storage_doubles::NoStorage;

TEST(GameSceneReplacerTest, EnteringSetsTheLevelAndAsksForTheInLevelSceneOnce) {
    engine::Director director;
    GameSettingsManager settings(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json");
    PlayerProgressManager player(settings, std::make_shared<NoStorage>(), false);
    // Starts on a level other than 2, so the 2 seen later can only come from the replacer.
    player.setCurrentLevel(0);
    int requests = 0;
    int levelSeen = -1;
    director.getEventDispatcher().addCustomEventListener(
        events::OPEN_INGAME_SCENE,
        [&](engine::EventCustom&) {
            ++requests;
            levelSeen = player.getCurrentLevel();
        },
        1);

    auto replacer = GameSceneReplacer::create(player, 2);
    ASSERT_NE(replacer, nullptr);
    EXPECT_EQ(requests, 0) << "nothing happens before it is on screen";
    director.runWithScene(replacer);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(levelSeen, 2);
    // Leaving and entering again by hand must not send a second request.
    replacer->onExit();
    replacer->onEnter();
    EXPECT_EQ(requests, 1);
}

}  // namespace
