/*
 * Switches scenes through the director and looks the popup layer up by name in whichever scene is
 * running, so no scene or layer pointer is kept here. The only state is the hook called before a
 * switch. A scene needs addPopupLayer before showPopup can work on it.
 */
#include "game/app/ViewManager.h"

#include <cstdio>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace ViewManager {
namespace {

// A local static is built on first use, so the hook can be set at any point of start-up.
std::function<void()>& beforeSceneChange() {
    static std::function<void()> hook;
    return hook;
}

void logLine(const std::string& line) {
    std::fprintf(stderr, "[view] %s\n", line.c_str());
}

}  // namespace

void setBeforeSceneChange(std::function<void()> hook) {
    beforeSceneChange() = std::move(hook);
}

void showScene(const engine::RefPtr<engine::Scene>& scene) {
    if (!scene) {
        logLine("showScene without a scene ignored");
        return;
    }
    // Calling an empty std::function would throw, hence the test. The hook runs before the
    // director is told of the new scene.
    if (beforeSceneChange()) {
        beforeSceneChange()();
    }
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
}

// The returned pointer is borrowed and carries no ownership, since the local reference ends with
// this call.
engine::Node* addPopupLayer(engine::Scene& scene) {
    auto layer = engine::Node::create();
    engine::Node* raw = layer.get();
    scene.addChild(layer, 0, POPUP_LAYER_NAME);
    return raw;
}

engine::Node* getPopupLayer() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        logLine("no running scene: no popup layer");
        return nullptr;
    }
    engine::Node* layer = scene->getChildByName(POPUP_LAYER_NAME);
    if (!layer) {
        logLine("the running scene \"" + scene->getName() + "\" has no \"" + POPUP_LAYER_NAME +
                "\"");
    }
    return layer;
}

bool showPopup(const engine::RefPtr<engine::Node>& node) {
    if (!node) {
        logLine("showPopup without a node ignored");
        return false;
    }
    engine::Node* layer = getPopupLayer();
    if (!layer) {
        return false;
    }
    // The parent is compared afterwards, so true means that the node really hangs on this layer.
    layer->addChild(node);
    return node->getParent() == layer;
}

bool isMainMenuSceneLoaded() {
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene && scene->getName() == MAIN_MENU_SCENE_NAME;
}

}  // namespace ViewManager
