/*
 * Gives the prompt tests a throwaway world: a temporary folder with a store file, a desktop host
 * behind a bridge, and hooks that lead RateUtils back into the fixture's members. Time, delays,
 * opened pages and log lines all live in those members, so a test moves `m_now`, calls
 * `runDelayed()` and reads the vectors. Cached configuration files and host settings have to be
 * written before the module or host that reads them starts. The hooks are process-wide, so derived
 * fixtures destroy their modules first and then call this `TearDown`.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/bridge/HostBridge.h"
#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/RateUtils.h"
#include "host/DesktopHost.h"

// The prompts over a real store file, the desktop host and a clock and timers the test drives.
class PromptTest : public ::testing::Test {
protected:
    static constexpr long START = 1766491200;
    static constexpr long DAY = 86400;

    void SetUp() override {
        // Two random numbers in the name keep test processes running side by side out of each
        // other's store files.
        std::random_device device;
        m_folder = std::filesystem::temp_directory_path() /
                   ("slots-prompts-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(m_folder / "host");
        engine::FileUtils::getInstance().setWritablePath(m_folder.string());
        m_store = std::make_unique<engine::KeyValueStore>((m_folder / "UserDefault.json").string());
        RateUtils::setStore(m_store.get());
        // The hook reads `m_now` through `this` on every call, so a test moves time by assigning
        // the member, without registering the clock again.
        RateUtils::setClock([this] { return m_now; });
        RateUtils::setDelayRunner([this](float seconds, std::function<void()> work) {
            m_delays.push_back(seconds);
            m_delayed.push_back(std::move(work));
        });
        RateUtils::setStorePageOpener([this](const std::string& url) { m_opened.push_back(url); });
        RateUtils::setConfigurationSource([this](const std::string& key) -> std::string {
            if (key == "APP_VERSION") {
                return m_appVersion;
            }
            if (key == "STORE_URL") {
                return "https://store.example/slots";
            }
            return {};
        });
        m_previousSink = modulecommon::setModuleLogSink(
            [this](const std::string& line) { m_log.push_back(line); });
        startHost();
    }

    void TearDown() override {
        m_bridge.setHost(nullptr);
        modulecommon::setModuleLogSink(m_previousSink);
        // RateUtils was given a raw pointer to the store, so it is cleared before `m_store` is
        // released.
        RateUtils::setStore(nullptr);
        RateUtils::setClock(nullptr);
        RateUtils::setDelayRunner(nullptr);
        RateUtils::setStorePageOpener(nullptr);
        RateUtils::setConfigurationSource(nullptr);
        m_store.reset();
        // With an error code `remove_all` reports a failure instead of throwing, so leftover files
        // cannot fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The desktop host, with build settings for its answers.
    void startHost(const std::map<std::string, std::string>& settings = {}) {
        host::DesktopHostOptions options;
        options.writableDirectory = m_folder / "host";
        options.log = [this](const std::string& line) { m_hostLog.push_back(line); };
        if (!settings.empty()) {
            engine::ValueMap map;
            for (const auto& [key, value] : settings) {
                map[key] = engine::Value(value);
            }
            options.settingsFile = m_folder / "host" / "Settings.plist";
            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete before the host is created below.
            std::ofstream(options.settingsFile) << engine::serializePropertyList(
                engine::Value(map), engine::PropertyListFormat::Xml);
        }
        m_host = host::createDesktopHost(options, m_bridge.getCallbackChannel());
        m_bridge.setHost(m_host);
    }

    // A cached configuration class as the backend answered it earlier.
    void cacheClass(const std::string& fileName, const engine::ValueVector& rows) {
        engine::ValueMap answer;
        answer["results"] = engine::Value(rows);
        std::ofstream(m_folder / fileName) << engine::serializePropertyList(
            engine::Value(answer), engine::PropertyListFormat::Xml);
    }

    static engine::Value row(
        std::initializer_list<std::pair<const std::string, engine::Value>> fields) {
        return engine::Value(engine::ValueMap(fields));
    }

    void runDelayed() {
        // The list is taken out before it runs, because work may schedule more work. That lands in
        // the emptied `m_delayed` and waits for the next call instead of changing the vector being
        // iterated.
        auto work = std::move(m_delayed);
        m_delayed.clear();
        for (auto& item : work) {
            item();
        }
    }

    std::filesystem::path m_folder;
    engine::MainThreadQueue m_queue;
    // Built from `m_queue`, so the queue has to stay declared above it.
    engine::HostBridge m_bridge{m_queue};
    std::shared_ptr<host::DesktopHost> m_host;
    std::unique_ptr<engine::KeyValueStore> m_store;
    long m_now = START;
    std::string m_appVersion = "1.2";
    // Keeps the seconds of every request; `runDelayed()` does not clear it.
    std::vector<float> m_delays;
    std::vector<std::function<void()>> m_delayed;
    std::vector<std::string> m_opened;
    std::vector<std::string> m_log;
    std::vector<std::string> m_hostLog;
    modulecommon::ModuleLogSink m_previousSink;
};
