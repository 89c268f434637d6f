#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/bridge/HostBridge.h"
#include "engine/files/PropertyList.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "game/modulecommon/RateModule.h"
#include "game/modulecommon/RatePromptFlow.h"
#include "game/modulecommon/RateUtils.h"
#include "game/modules/ads/AdsHandler.h"
#include "game/modules/placement/PlacementHandler.h"
#include "host/DesktopHost.h"
#include "tests/modules/ModuleTestFixture.h"

// Placements over their real neighbours: the rate module with a prompt view that hands its
// flow to the test, the ads module over the real desktop host, a director whose frames the test
// steps, real store and configuration files in a fresh writable folder.
class PlacementTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        m_director = std::make_unique<engine::Director>();
        m_director->startAnimation();
        m_bridge = std::make_unique<engine::HostBridge>(m_director->getMainThreadQueue());
        RateUtils::setStore(m_store.get());
        RateUtils::setClock([this] { return static_cast<long>(m_now); });
        RateUtils::setDelayRunner([](float, std::function<void()> work) { work(); });
        RateUtils::setStorePageOpener([this](const std::string& url) { m_opened.push_back(url); });
        RateUtils::setConfigurationSource([](const std::string& key) -> std::string {
            return key == "APP_VERSION" ? "1.4" : key == "STORE_URL" ? "https://store.example" : "";
        });
        RateModule::setPopupPresenter(
            [this](engine::Node* parent, bool blackHat, const RateModule::CloseCallback& close) {
                m_promptParents.push_back(parent);
                m_prompts.push_back(std::make_shared<RatePromptFlow>(blackHat, close));
                m_promptCloses.push_back(close);
                return true;
            });
    }

    void TearDown() override {
        PlacementHandler::destroyInstance();
        PlacementHandler::setSkipAds(false);
        AdsHandler::destroyInstance();
        RateModule::destroyInstance();
        RateModule::setPopupPresenter(nullptr);
        RateUtils::isRatePopupScheduled = true;
        RateUtils::isBlackHatEnabled = false;
        RateUtils::setStore(nullptr);
        RateUtils::setClock(nullptr);
        RateUtils::setDelayRunner(nullptr);
        RateUtils::setStorePageOpener(nullptr);
        RateUtils::setConfigurationSource(nullptr);
        if (m_bridge) {
            m_bridge->setHost(nullptr);
        }
        m_host.reset();
        m_bridge.reset();
        m_director.reset();
        ModuleTest::TearDown();
    }

    // The desktop host with these build settings.
    void startHost(const std::map<std::string, std::string>& settings = {}) {
        host::DesktopHostOptions options;
        options.writableDirectory = m_folder / "host";
        std::filesystem::create_directories(options.writableDirectory);
        options.log = [this](const std::string& line) { m_hostLog.push_back(line); };
        engine::ValueMap map;
        for (const auto& [key, value] : settings) {
            map[key] = engine::Value(value);
        }
        options.settingsFile = m_folder / "host" / "Settings.plist";
        writeFile(options.settingsFile, engine::serializePropertyList(
                                            engine::Value(map), engine::PropertyListFormat::Xml));
        m_host = host::createDesktopHost(options, m_bridge->getCallbackChannel());
        m_bridge->setHost(m_host);
    }

    // The rate prompt is due once per run: a start of the rate module with one session asked.
    void startRateModule() {
        writeConfiguration(m_folder / "M_Rate.plist", {row({{"Platform", engine::Value("all")},
                                                            {"Session", engine::Value(1)},
                                                            {"DaysWait", engine::Value(3)},
                                                            {"Blackhat", engine::Value(false)}})});
        RateModule::destroyInstance();
        RateModule::initialize();
    }
    // Lets the prompt come again in this run (it otherwise shows once per run).
    static void rearmRatePrompt() { RateUtils::isRatePopupScheduled = false; }

    void cachePlacements(const engine::ValueVector& rows) {
        writeConfiguration(m_folder / PlacementHandler::PLACEMENTS_CACHE, rows);
    }
    void cacheOrder(const std::vector<std::pair<std::string, int>>& entries) {
        engine::ValueVector rows;
        for (const auto& [kind, priority] : entries) {
            rows.push_back(
                row({{"Placement", engine::Value(kind)}, {"all", engine::Value(priority)}}));
        }
        writeConfiguration(m_folder / PlacementHandler::ORDER_CACHE, rows);
    }
    // A placement row: the kinds it allows (on "all" platforms) and its probability.
    static engine::Value placementRow(const std::string& name,
                                      const std::vector<std::string>& kinds, int probability) {
        engine::ValueMap fields{{"Placement", engine::Value(name)},
                                {"Probability", engine::Value(probability)}};
        for (const char* kind :
             {"Ad", "VideoAd", "ICP", "Rate", "Share", "FreeSpins", "EmailCollection"}) {
            fields[kind] = engine::Value(std::string());
        }
        for (const auto& kind : kinds) {
            fields[kind] = engine::Value("all");
        }
        return engine::Value(fields);
    }

    static PlacementHandler& placements() { return *PlacementHandler::getInstance(); }

    // Runs `name`; the returned counter grows each time its done() is called.
    std::shared_ptr<int> show(const std::string& name, engine::Node* parent = nullptr) {
        auto calls = std::make_shared<int>(0);
        PlacementHandler::showPlacementAt(name, parent, [calls] { ++*calls; });
        return calls;
    }

    // Frames of `seconds` in total, so posted host answers and timers run.
    void runFor(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f) {
            m_director->step(0.05f);
        }
    }

    std::unique_ptr<engine::Director> m_director;
    std::unique_ptr<engine::HostBridge> m_bridge;
    std::shared_ptr<host::DesktopHost> m_host;
    std::vector<std::string> m_hostLog;
    std::vector<std::string> m_opened;
    std::vector<std::shared_ptr<RatePromptFlow>> m_prompts;
    std::vector<RateModule::CloseCallback> m_promptCloses;
    std::vector<engine::Node*> m_promptParents;
};
