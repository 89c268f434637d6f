#include "game/app/GameSceneReplacer.h"

#include "engine/events/EventDispatcher.h"
#include "game/app/CommonLoadingLayer.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/CommonModuleUtils.h"

engine::RefPtr<GameSceneReplacer> GameSceneReplacer::create(PlayerProgressManager& playerProgress,
                                                            int levelId) {
    auto scene = engine::makeRef<GameSceneReplacer>(playerProgress, levelId);
    if (!scene->init()) {
        return nullptr;
    }
    return scene;
}

void GameSceneReplacer::onEnter() {
    engine::Scene::onEnter();
    // Entering again (a scene pushed over it and popped) must not build the level twice.
    if (m_posted) {
        return;
    }
    m_posted = true;
    // The next machine is built now and shown from the next frame; until then this is what
    // the player sees.
    if (auto loading = CommonModuleUtils::getLoadingLayer()) {
        addChild(loading);
    }
    m_playerProgress.setCurrentLevel(m_levelId);
    getEventDispatcher().dispatchCustomEvent(events::OPEN_INGAME_SCENE);
}
