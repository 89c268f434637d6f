/*
 * Gives each test its own folder, store, clock and log, and puts the global hooks back afterwards.
 * The modules reach these through process-wide setters, so SetUp installs them before a handler
 * starts and TearDown removes them before the fixture's members die. Derived fixtures call SetUp
 * here first and TearDown here last.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/LocalNotificationHandler.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modules/ModuleEnvironment.h"

// The reward modules over a real store file in a fresh writable folder, their packaged
// resources, and a clock the test sets.
class ModuleTest : public ::testing::Test {
protected:
    // 2025-12-23 12:00:00 UTC.
    static constexpr std::int64_t NOON = 1766491200;
    static constexpr std::int64_t DAY = 86400;

    void SetUp() override {
        std::random_device device;
        // The random name keeps tests that run at the same time in separate folders.
        m_folder = std::filesystem::temp_directory_path() /
                   ("slots-modules-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(m_folder);
        auto& files = engine::FileUtils::getInstance();
        m_previousSearchPaths = files.getSearchPaths();
        m_previousRoot = files.getDefaultResourceRootPath();
        files.setDefaultResourceRootPath(std::string(SLOTS_SOURCE_DIR) + "/game/modules/resources");
        files.setSearchPaths({});
        files.setWritablePath(m_folder.string());
        LocalizationHandler::clear();
        LocalizationHandler::setCurrentLanguage("en");
        openStore();
        // Both clocks read m_now at each call, so adding to it moves the time for a running
        // handler as well.
        modules::setClock([this] { return m_now; });
        LocalNotificationHandler::setClock([this] { return static_cast<long>(m_now); });
        m_previousSink = modulecommon::setModuleLogSink(
            [this](const std::string& line) { m_log.push_back(line); });
    }

    void TearDown() override {
        // Destroyed while its clock still points at this fixture.
        LocalNotificationHandler::destroyInstance();
        LocalNotificationHandler::setClock(nullptr);
        modulecommon::setModuleLogSink(m_previousSink);
        modules::setClock(nullptr);
        // The modules hold a plain pointer, so it is withdrawn before the store is freed.
        modules::setStore(nullptr);
        m_store.reset();
        LocalizationHandler::clear();
        auto& files = engine::FileUtils::getInstance();
        files.setDefaultResourceRootPath(m_previousRoot);
        files.setSearchPaths(m_previousSearchPaths);
        std::error_code ignored;
        // The overload with an error code doesn't throw, so a folder that can't be removed does
        // not fail the test.
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path storePath() const { return m_folder / "UserDefault.json"; }

    // A process start: the store is read back from its file.
    void openStore() {
        modules::setStore(nullptr);
        // The old store is closed before the new one reads the file; a plain assignment would
        // build the new one first.
        m_store.reset();
        m_store = std::make_unique<engine::KeyValueStore>(storePath().string());
        modules::setStore(m_store.get());
    }

    void writeFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // module reads it. An existing file is replaced.
        std::ofstream(path) << text;
    }

    // Wraps the rows under "results", the same shape the tests use for a backend answer.
    void writeConfiguration(const std::filesystem::path& path, const engine::ValueVector& rows) {
        engine::ValueMap answer;
        answer["results"] = engine::Value(rows);
        writeFile(path, engine::serializePropertyList(engine::Value(answer),
                                                      engine::PropertyListFormat::Xml));
    }

    static engine::Value row(
        std::initializer_list<std::pair<const std::string, engine::Value>> fields) {
        return engine::Value(engine::ValueMap(fields));
    }

    bool logHas(const std::string& part) const {
        for (const auto& line : m_log) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::string logText() const {
        std::string text;
        for (const auto& line : m_log) {
            text += line + "\n";
        }
        return text;
    }

    // Returns null when nothing is scheduled under the key, which some tests expect. The shared
    // pointer keeps the reminder readable after the handler drops it.
    std::shared_ptr<LocalNotificationModel> notification(const std::string& key) const {
        for (const auto& item : LocalNotificationHandler::getInstance()->getNotifications()) {
            if (item->getKey() == key) {
                return item;
            }
        }
        return nullptr;
    }

    std::filesystem::path m_folder;
    std::unique_ptr<engine::KeyValueStore> m_store;
    std::int64_t m_now = NOON;
    std::vector<std::string> m_log;
    modulecommon::ModuleLogSink m_previousSink;
    std::vector<std::string> m_previousSearchPaths;
    std::string m_previousRoot;
};
