#pragma once

#include <functional>
#include <string>

#include "engine/base/RefPtr.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

// Scene switching and the popup layer of the running scene, for every screen of the game.
namespace ViewManager {

// Every scene of the game has one plain child of this name, added after its content, on
// which popups are shown.
inline const std::string POPUP_LAYER_NAME = "PopupLayer";
// The name the main menu scene carries, so that the shell can tell it is showing.
inline const std::string MAIN_MENU_SCENE_NAME = "MainMenuScene";

// Runs before every scene change; the composition root sets it to stop the sound effects
// (SoundsHandler::stopAllSfxs(false)), which the shell cannot reach by itself.
void setBeforeSceneChange(std::function<void()> hook);

// Replaces the running scene without transition (from the next frame on), or starts the
// engine with the scene when none runs yet. A null scene is refused with a log line.
void showScene(const engine::RefPtr<engine::Scene>& scene);

// Adds the popup layer to `scene` as its last child; call after the scene's content.
engine::Node* addPopupLayer(engine::Scene& scene);

// The child "PopupLayer" of the running scene; null (with a log line) when there is no running
// scene or it has no such child.
engine::Node* getPopupLayer();

// Adds `node` to the popup layer; false (and logged) when there is none to add it to.
bool showPopup(const engine::RefPtr<engine::Node>& node);

// True when the running scene is the main menu.
bool isMainMenuSceneLoaded();

}  // namespace ViewManager
