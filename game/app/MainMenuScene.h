#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "game/app/MainMenuSources.h"

class BundleManager;
class MainMenuLayer;
class PlayerProgressManager;

// The main menu: its layer at z-order 0 and the popup layer after it. Plays the home-screen
// music while it lives and posts "MAINMENU_LOADED_EVENT" each time it enters the screen.
class MainMenuScene : public engine::Scene {
public:
    static constexpr const char* MUSIC = "homescreen-music";

    static engine::RefPtr<MainMenuScene> create(PlayerProgressManager& playerProgress,
                                                MainMenuSources sources);

    // The game's menu over its level bundles (which must outlive the scene).
    static engine::RefPtr<MainMenuScene> create(PlayerProgressManager& playerProgress,
                                                BundleManager& bundleManager);

    MainMenuLayer* getMainMenuLayer() const { return m_layer; }

    void onEnter() override;
    void onExit() override;

    MainMenuScene() = default;
    using engine::Scene::init;
    bool init(PlayerProgressManager& playerProgress, MainMenuSources sources);

protected:
    ~MainMenuScene() override = default;

private:
    MainMenuLayer* m_layer = nullptr;  // a child
};
