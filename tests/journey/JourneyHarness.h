#pragma once

// One launch of the whole game in this process, headless, over the packaged content with one
// test economy (data/GameSettings.json of this test's data folder), stepped by hand at 1/60 s;
// touches and keys go through the director's input entry, as the window's would. The
// process-wide key/value store lives in SLOTS_WRITABLE_PATH, so each launch is a process of
// its own: a quit and a restart are two processes over the same folder.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "game/app/ContentLocator.h"
#include "game/app/GameLoop.h"
#include "game/app/MainMenuLayer.h"
#include "game/app/MainMenuScene.h"
#include "game/app/SlotsApplication.h"
#include "game/app/ViewManager.h"
#include "game/levels/LevelButton.h"
#include "game/popup/PopUpQue.h"

namespace journey {

namespace fs = std::filesystem;

constexpr float FRAME = 1.0f / 60.0f;

// The packaged content seen through links, with the test's economy in place of the packaged
// one; the service modules' files beside it as in the source tree.
inline fs::path makeContentWithTestEconomy(const fs::path& folder) {
    const fs::path source(SLOTS_SOURCE_DIR);
    const fs::path content = folder / "content";
    fs::create_directories(content / "data");
    for (const auto& entry : fs::directory_iterator(source / "content")) {
        if (entry.path().filename() != "data") {
            fs::create_symlink(entry.path(), content / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator(source / "content" / "data")) {
        if (entry.path().filename() != "GameSettings.json") {
            fs::create_symlink(entry.path(), content / "data" / entry.path().filename());
        }
    }
    fs::copy_file(fs::path(SLOTS_TEST_DATA_DIR) / "GameSettings.json",
                  content / "data" / "GameSettings.json");
    fs::create_symlink(source / "game", folder / "game");
    return content;
}

// The desktop host's build settings for the visit: no ad network has an ad ready (no
// placement covers a step), and the store sells the five coin bundles of the packaged shop
// catalogue at the packaged store catalogue's prices, every purchase succeeding.
inline fs::path writeHostSettings(const fs::path& folder) {
    const fs::path catalogue = fs::path(SLOTS_SOURCE_DIR) / "content/data/StoreCatalogue.plist";
    const fs::path settings = folder / "Settings.plist";
    std::ofstream(settings) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>DESKTOP_ADS_READY</key><string></string>
<key>DESKTOP_STORE_CATALOGUE</key><string>)"
                            << catalogue.string() << R"(</string>
<key>DESKTOP_STORE_PURCHASE_RESULT</key><string>success</string>
</dict></plist>)";
    return settings;
}

class Launch {
public:
    Launch(const fs::path& folder, std::uint32_t seed) {
        SlotsOptions options;
        options.headless = true;
        options.seed = seed;
        options.settingsFile = (folder / "Settings.plist").string();
        const fs::path content = folder / "content";
        ContentRoots roots;
        roots.packaged = content.string() + "/";
        roots.generated = std::string(SLOTS_CONTENT_DIR) + "/";
        app = std::make_unique<SlotsApplication>(options, roots, out, err);
        started = app->start(startError);
    }

    engine::Director& director() { return app->getDirector(); }

    // Steps frames, calling `each` after every one, until `done` answers true; false when it
    // never does within `seconds` of play.
    bool runUntil(const std::function<bool()>& done, float seconds,
                  const std::function<void()>& each = nullptr) {
        for (float t = 0.0f; t < seconds; t += FRAME) {
            if (done()) {
                return true;
            }
            director().step(FRAME);
            if (each) {
                each();
            }
        }
        return done();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director().step(FRAME);
        }
    }
    void backKey() {
        director().handleKeyPressed(engine::KeyCode::Back);
        director().handleKeyReleased(engine::KeyCode::Back);
    }
    bool menuShowing() {
        return app->getMainMenu() != nullptr && director().getRunningScene() == app->getMainMenu();
    }
    bool levelShowing() {
        return app->getGameScene() != nullptr &&
               director().getRunningScene() == app->getGameScene();
    }
    LevelButton* levelButton(int level) {
        MainMenuScene* menu = app->getMainMenu();
        if (menu == nullptr || menu->getMainMenuLayer() == nullptr) {
            return nullptr;
        }
        for (LevelButton* button : menu->getMainMenuLayer()->getLevelButtons()) {
            if (button != nullptr && button->getLevelIndex() == level) {
                return button;
            }
        }
        return nullptr;
    }
    engine::Node* popupLayer() { return ViewManager::getPopupLayer(); }

    // The only screen of this kind on the popup layer, or null.
    template <class T>
    T* shown() {
        engine::Node* layer = popupLayer();
        if (layer == nullptr) {
            return nullptr;
        }
        for (const auto& child : layer->getChildren()) {
            if (auto* screen = dynamic_cast<T*>(child.get())) {
                return screen;
            }
        }
        return nullptr;
    }
    // True while the popup queue has a popup or one is still leaving the popup layer.
    bool popupShown() {
        engine::Node* layer = popupLayer();
        return app->getPopUpQue()->isShowing() || (layer && !layer->getChildren().empty());
    }
    // A button of the main menu by its layout name, or null.
    engine::Node* menuButton(const std::string& name) {
        MainMenuScene* menu = app->getMainMenu();
        return menu && menu->getMainMenuLayer()
                   ? menu->getMainMenuLayer()->getDescendantByName(name)
                   : nullptr;
    }

    // A picture of the screen when SLOTS_SCREENSHOT_DIR names a folder.
    void screenshot(const std::string& name) {
        const char* dir = std::getenv("SLOTS_SCREENSHOT_DIR");
        if (dir == nullptr || *dir == '\0') {
            return;
        }
        fs::create_directories(dir);
        app->getView().renderFrame(director());
        app->getView().saveScreenshot(std::string(dir) + "/" + name);
    }

    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<SlotsApplication> app;
    bool started = false;
    std::string startError;
};

// The figures a player would notice changed, written and read as "key value" lines.
using Figures = std::map<std::string, std::string>;

inline void writeFigures(const fs::path& file, const Figures& figures) {
    std::ofstream stream(file);
    for (const auto& [key, value] : figures) {
        stream << key << " " << value << "\n";
    }
}

inline Figures readFigures(const fs::path& file) {
    Figures figures;
    std::ifstream stream(file);
    std::string key;
    std::string value;
    while (stream >> key && std::getline(stream >> std::ws, value)) {
        figures[key] = value;
    }
    return figures;
}

}  // namespace journey
