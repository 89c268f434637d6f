/*
 * Gives the level tests an isolated world and records what the level code does in it. The fixture
 * builds a writable folder and a store on disk, starts CommonModule and then hands the store,
 * dispatcher, clock and notification callback to LevelConfigHandler through its static setters.
 * Download events, scheduled notifications and log lines flow back through lambdas into vectors
 * that a test reads afterwards. The handler, the module and the log sink are process-wide, so
 * TearDown has to undo what SetUp installed. A separate helper turns name and content pairs into
 * the bytes of a zip archive.
 */
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/value/ValueJson.h"
#include "game/events/CustomEvents.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/CommonModule.h"
#include "game/modulecommon/ModuleLog.h"
#include "tests/support/TestFiles.h"

namespace level_tests {

namespace fs = std::filesystem;

using test_files::readText;
using test_files::writeText;

// An archive made by the real `zip` tool from `files` (path in the archive, content).
inline std::string zipOf(const fs::path& work,
                         const std::vector<std::pair<std::string, std::string>>& files) {
    // The count lasts for the whole process, so two archives built in one work folder get separate
    // source folders and names. With a shared name, zip would add to the earlier archive.
    static int counter = 0;
    const fs::path folder = work / ("zip-" + std::to_string(++counter));
    for (const auto& [name, content] : files) {
        writeText(folder / name, content);
    }
    const fs::path archive = work / ("archive-" + std::to_string(counter) + ".zip");
    // Changing into the folder keeps the names in the archive relative to it. The archive path is
    // resolved after that cd, so work should be absolute, and neither path may hold a single
    // quote.
    const std::string command =
        "cd '" + folder.string() + "' && zip -q -r '" + archive.string() + "' . >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readText(archive);
}

struct PostedEvent {
    std::string name;
    int level;
    bool success;
};

// A writable folder, key/value store, event bus and install time of their own for each test.
class LevelFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t INSTALL_TIME = 1766000000;

    void SetUp() override {
        m_root = test_files::folderForTest("levels");
        // Clears what an earlier run left behind if it ended before its TearDown.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "writable");
        fs::create_directories(m_root / "work");
        auto& files = engine::FileUtils::getInstance();
        files.setWritablePath((m_root / "writable").string() + "/");
        m_store = std::make_unique<engine::KeyValueStore>(
            (m_root / "writable/UserDefault.json").string());
        CommonModule::initialize("1.5.0", *m_store, INSTALL_TIME);
        m_previousSink = modulecommon::setModuleLogSink(
            [this](const std::string& line) { m_logLines.push_back(line); });
        wireHandler();
        for (const auto* name :
             {&events::LEVEL_BUNDLE_DOWNLOAD_EVENT, &events::LEVEL_BUTTON_DOWNLOAD_EVENT}) {
            m_dispatcher.addCustomEventListener(
                *name,
                [this](engine::EventCustom& event) {
                    // The payload belongs to the sender, so its values are copied during the
                    // dispatch and can be checked after it is gone.
                    auto* payload = static_cast<engine::ValueMap*>(event.getUserData());
                    m_events.push_back({event.getEventName(), payload->at("level").asInt(),
                                        payload->at("success").asBool()});
                },
                1);
        }
    }

    // A fresh handler (as after a restart) wired to this test's store, bus and clock.
    void wireHandler() {
        LevelConfigHandler::destroyInstance();
        LevelConfigHandler::setKeyValueStore(m_store.get());
        LevelConfigHandler::setEventDispatcher(&m_dispatcher);
        // The clock reads m_now on each call, so a test moves time on by assigning to m_now.
        LevelConfigHandler::setClock([this] { return m_now; });
        LevelConfigHandler::setNotificationScheduler([this](const std::string& key,
                                                            const std::string& text,
                                                            std::int64_t delay, bool repeating) {
            m_notifications.push_back({key, text, delay, repeating});
        });
        wireTransport();
    }

    // Hook for fixtures that need a transport. It runs again with each wireHandler call, so an
    // override also covers a simulated restart.
    virtual void wireTransport() {}

    void TearDown() override {
        // The handler and the module were given the store, so they are destroyed before it is
        // reset.
        LevelConfigHandler::destroyInstance();
        CommonModule::destroyInstance();
        modulecommon::setModuleLogSink(m_previousSink);
        m_store.reset();
        fs::remove_all(m_root);
    }

    // Parses a catalogue written as JSON (the backend answer's shape).
    void loadCatalogue(const std::string& json) {
        std::string error;
        const auto value = engine::valueFromJson(json, &error);
        // A failed ASSERT here leaves just this helper; the calling test carries on with no
        // catalogue parsed.
        ASSERT_TRUE(value) << error;
        LevelConfigHandler::initializeLevelConfigKeys("HD");
        LevelConfigHandler::parseLevelConfig(value->asValueMap());
    }

    fs::path levelFolder(int level) const {
        return m_root / "writable" / "ModuleLevelConfig" / ("Level" + std::to_string(level));
    }

    struct Notification {
        std::string key, text;
        std::int64_t delay;
        bool repeating;
    };

    fs::path m_root;
    std::unique_ptr<engine::KeyValueStore> m_store;
    engine::EventDispatcher m_dispatcher;
    std::int64_t m_now = INSTALL_TIME + 60;
    std::vector<PostedEvent> m_events;
    std::vector<Notification> m_notifications;
    std::vector<std::string> m_logLines;
    modulecommon::ModuleLogSink m_previousSink;
};

}  // namespace level_tests
