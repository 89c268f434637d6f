/*
 * Checks how ViewManager's static calls find the popup layer and change scenes, using small scenes
 * built by hand. The tests rely on a timing rule: the first scene runs at once, while a later one
 * waits for the director's next step.
 */
#include "game/app/ViewManager.h"

#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

// A director of the test's own, with the frame loop stepped by hand.
class ViewManagerTest : public ::testing::Test {
protected:
    // The hook is static and outlives a test, while the lambdas set below capture a local counter
    // by reference. Clearing it keeps later tests from calling into a dead variable.
    ~ViewManagerTest() override { ViewManager::setBeforeSceneChange(nullptr); }

    engine::RefPtr<engine::Scene> sceneWithPopupLayer(const std::string& name) {
        auto scene = engine::Scene::create();
        scene->setName(name);
        scene->addChild(engine::Node::create());  // the scene's content comes first
        ViewManager::addPopupLayer(*scene);
        return scene;
    }

    // The fixture is built anew for each test, so every test starts with no running scene.
    engine::Director director;
};

TEST_F(ViewManagerTest, NoRunningSceneMeansNoPopupLayer) {
    EXPECT_EQ(ViewManager::getPopupLayer(), nullptr);
    EXPECT_FALSE(ViewManager::showPopup(engine::Node::create()));
    EXPECT_FALSE(ViewManager::isMainMenuSceneLoaded());
}

TEST_F(ViewManagerTest, PopupLayerIsTheNamedChildOfTheRunningScene) {
    auto scene = sceneWithPopupLayer("GameScene");
    ViewManager::showScene(scene);
    // No step is needed here, since nothing was running that had to finish its frame.
    ASSERT_EQ(director.getRunningScene(), scene.get());

    engine::Node* layer = ViewManager::getPopupLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getName(), ViewManager::POPUP_LAYER_NAME);
    EXPECT_EQ(layer->getParent(), scene.get());
    // Added after the content, so it is drawn above it.
    EXPECT_EQ(scene->getChildren().back().get(), layer);

    auto popup = engine::Node::create();
    EXPECT_TRUE(ViewManager::showPopup(popup));
    EXPECT_EQ(popup->getParent(), layer);
    EXPECT_TRUE(popup->isRunning());
}

TEST_F(ViewManagerTest, SceneWithoutPopupLayerHasNone) {
    auto bare = engine::Scene::create();
    // The scene does have a child, but under another name, so this shows that the lookup goes by
    // name and does not take just any child.
    bare->addChild(engine::Node::create(), 0, "NotThePopupLayer");
    ViewManager::showScene(bare);
    EXPECT_EQ(ViewManager::getPopupLayer(), nullptr);
    auto popup = engine::Node::create();
    EXPECT_FALSE(ViewManager::showPopup(popup));
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(ViewManagerTest, ShowSceneReplacesTheRunningSceneAtTheNextFrame) {
    int stops = 0;
    ViewManager::setBeforeSceneChange([&] { ++stops; });
    auto menu = sceneWithPopupLayer(ViewManager::MAIN_MENU_SCENE_NAME);
    ViewManager::showScene(menu);
    // The hook runs inside showScene, for the first scene too, and not later when the switch takes
    // effect.
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(ViewManager::isMainMenuSceneLoaded());

    auto game = sceneWithPopupLayer("GameScene");
    ViewManager::showScene(game);
    EXPECT_EQ(stops, 2);
    // The menu keeps running until the frame ends, so its own handlers finish safely.
    EXPECT_EQ(director.getRunningScene(), menu.get());
    director.step(1.0f / 60.0f);
    EXPECT_EQ(director.getRunningScene(), game.get());
    // A count of 1 shows that the menu was replaced, not left underneath the game scene.
    EXPECT_EQ(director.getSceneCount(), 1u);
    EXPECT_FALSE(ViewManager::isMainMenuSceneLoaded());
    EXPECT_EQ(ViewManager::getPopupLayer()->getParent(), game.get());
    EXPECT_FALSE(menu->isRunning());
}

TEST_F(ViewManagerTest, NullSceneIsRefused) {
    int stops = 0;
    ViewManager::setBeforeSceneChange([&] { ++stops; });
    ViewManager::showScene(nullptr);
    // The null scene is turned away before the hook runs, so a refused change has no side effects.
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(director.getRunningScene(), nullptr);
}

}  // namespace
