#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "engine/files/PropertyList.h"
#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/value/Value.h"
#include "game/app/ContentLocator.h"
#include "game/app/GameLoop.h"
#include "game/app/MainMenuScene.h"
#include "game/app/ModuleHandlers.h"
#include "game/app/SlotsApplication.h"
#include "game/app/ViewManager.h"
#include "game/popup/PopUpQue.h"
#include "tests/scene/TestGameStart.h"

// The test program's writable folder, fresh for each process, set before anything opens the
// process-wide store.
class WiringFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("slots-wiring-tests-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        ::setenv("SLOTS_WRITABLE_PATH", (m_dir.string() + "/").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

private:
    std::filesystem::path m_dir;
};

// The whole game on its main menu, headless, stepped by hand at 1/60 s, over the test
// program's writable folder and build settings the test writes: the desktop host reads them
// as the phone build reads its configuration. Touches and keys go through the director's input
// entry, as the window's would. The store is process-wide: each test is meant to run as a
// process of its own (as ctest runs them), a fresh player on a fresh install; games made one
// after another in a test are launches of the same install.
class WiringGame {
public:
    static constexpr float FRAME = 1.0f / 60.0f;

    // Settings every test starts from: no ad network has an ad ready, so no placement shows
    // an interstitial unless a test asks for one.
    static std::map<std::string, std::string> quietSettings() {
        return {{"DESKTOP_ADS_READY", ""}};
    }

    explicit WiringGame(const std::map<std::string, std::string>& settings = quietSettings()) {
        folder = std::filesystem::path(std::getenv("SLOTS_WRITABLE_PATH"));
        writeSettings(settings);
        options.headless = true;
        options.seed = 7;
        options.settingsFile = (folder / "Settings.plist").string();
        app = std::make_unique<SlotsApplication>(options, testContentRoots(), out, err);
        std::string error;
        started = app->start(error);
        EXPECT_TRUE(started) << error << err.str();
    }

    void writeSettings(const std::map<std::string, std::string>& settings) {
        engine::ValueMap map;
        for (const auto& [key, value] : settings) {
            map[key] = engine::Value(value);
        }
        std::ofstream(folder / "Settings.plist")
            << engine::serializePropertyList(engine::Value(map), engine::PropertyListFormat::Xml);
    }

    engine::Director& director() { return app->getDirector(); }
    PopUpQue& popups() { return *app->getPopUpQue(); }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director().step(FRAME);
        }
    }
    bool runUntil(const std::function<bool()>& done, float seconds = 10.0f) {
        for (float t = 0.0f; t < seconds; t += FRAME) {
            if (done()) {
                return true;
            }
            director().step(FRAME);
        }
        return done();
    }
    // For answers from the network, which come in real time: steps frames (a little apart)
    // until `done` holds; false after `seconds` of the wall clock.
    bool waitFor(const std::function<bool()>& done, double seconds = 20.0) {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(seconds));
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            director().step(FRAME);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void backKey() {
        director().handleKeyPressed(engine::KeyCode::Back);
        director().handleKeyReleased(engine::KeyCode::Back);
    }
    bool menuShowing() {
        return app->getMainMenu() && director().getRunningScene() == app->getMainMenu();
    }
    engine::Node* popupLayer() { return ViewManager::getPopupLayer(); }

    // What the popup queue has on screen now, by the task's class (e.g. "DailyBonusPopupLink").
    std::string currentTask() const {
        const PopUpTask* task = app->getPopUpQue()->getCurrentTask();
        if (!task) {
            return {};
        }
        std::string name = typeid(*task).name();
        // Itanium names: length then name.
        std::size_t i = 0;
        while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) {
            ++i;
        }
        return name.substr(i);
    }

    // True while the queue has a popup or one is still leaving the popup layer.
    bool popupShown() {
        engine::Node* layer = popupLayer();
        return popups().isShowing() || (layer && !layer->getChildren().empty());
    }
    // Closes the popup on screen with the back key, the way a player would, and waits until it
    // has left the screen (the queue may open the next one meanwhile). False when it stays.
    bool closeFrontPopup(float seconds = 10.0f) {
        const PopUpTask* before = popups().getCurrentTask();
        frames(30);
        backKey();
        return runUntil(
            [&] {
                engine::Node* layer = popupLayer();
                const bool gone = popups().getCurrentTask() != before;
                return gone && (popups().isShowing() || !layer || layer->getChildren().empty());
            },
            seconds);
    }
    // Closes every queued popup in turn, noting each one by its task; false when one stays.
    bool closeQueuedPopups(std::vector<std::string>* seen = nullptr, float seconds = 10.0f) {
        for (int guard = 0; guard < 20 && popupShown(); ++guard) {
            if (seen && popups().isShowing()) {
                seen->push_back(currentTask());
            }
            if (!closeFrontPopup(seconds)) {
                return false;
            }
        }
        return !popupShown();
    }

    void screenshot(const std::string& name) {
        const char* dir = std::getenv("SLOTS_SCREENSHOT_DIR");
        if (!dir) {
            return;
        }
        std::filesystem::create_directories(dir);
        app->getView().renderFrame(director());
        app->getView().saveScreenshot(std::string(dir) + "/" + name);
    }

    std::filesystem::path folder;
    SlotsOptions options;
    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<SlotsApplication> app;
    bool started = false;
};
