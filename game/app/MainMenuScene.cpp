/*
 * Puts the menu screen together from the menu layer and the popup layer and ties the music and the
 * loaded event to the scene's life. init builds everything, while onEnter and onExit handle what
 * depends on being shown.
 */
#include "game/app/MainMenuScene.h"

#include <utility>

#include "game/app/MainMenuLayer.h"
#include "game/app/ViewManager.h"
#include "game/events/CustomEvents.h"
#include "game/sound/SoundsHandler.h"

engine::RefPtr<MainMenuScene> MainMenuScene::create(PlayerProgressManager& playerProgress,
                                                    MainMenuSources sources) {
    return engine::createInitialized<MainMenuScene>(playerProgress, std::move(sources));
}

engine::RefPtr<MainMenuScene> MainMenuScene::create(PlayerProgressManager& playerProgress,
                                                    BundleManager& bundleManager) {
    // Wraps the bundles as sources, so both create overloads share one path through init.
    return create(playerProgress, MainMenuSources::fromBundleManager(bundleManager));
}

bool MainMenuScene::init(PlayerProgressManager& playerProgress, MainMenuSources sources) {
    if (!engine::Scene::init()) {
        return false;
    }
    setName(ViewManager::MAIN_MENU_SCENE_NAME);
    engine::RefPtr<MainMenuLayer> layer = MainMenuLayer::create(playerProgress, std::move(sources));
    if (!layer) {
        return false;
    }
    m_layer = layer.get();
    addChild(layer, 0);
    ViewManager::addPopupLayer(*this);
    // Started last, so a menu layer that could not be made leaves no music playing.
    SoundsHandler::getInstance().playMusic(MUSIC, true);
    return true;
}

void MainMenuScene::onEnter() {
    engine::Scene::onEnter();
    // Posted after the base class has entered, so listeners meet a scene already on the screen.
    getEventDispatcher().dispatchCustomEvent(events::MAINMENU_LOADED_EVENT);
}

void MainMenuScene::onExit() {
    SoundsHandler::getInstance().stopMusic(MUSIC, false);
    engine::Scene::onExit();
}
