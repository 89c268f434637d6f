/*
 * Runs the analytics handler against a real HTTP collector while the test controls clock,
 * connection, device details and limits through plain fields. services() wires those fields into
 * the handler, startGame() builds the handler and starts a session, and settle() pumps the
 * main-thread queue until its requests are answered. A test then judges the outcome from the
 * collector's requests, the database rows and the log lines. Limits have to be set before
 * startGame(), while the clock and the connection flag may change at any time.
 */
#pragma once

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/HttpClient.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/threading/MainThreadQueue.h"
#include "game/modulecommon/GameAnalyticsHandler.h"
#include "tools/analytics-collector/AnalyticsCollector.h"

// A game-analytics handler wired to real parts: a loopback collector, the engine's HTTP
// client, a store file and a database in a fresh folder, with a clock the test moves.
class AnalyticsTest : public ::testing::Test {
protected:
    // Both ends use this pair: the collector takes it in its constructor and the handler through
    // configurationValue, so signatures agree unless a test swaps one side.
    static constexpr const char* GAME_KEY = "5c6bcb5402204249437fb5a7a80a4959";
    static constexpr const char* SECRET_KEY = "16cc472e91296c839529e85491535e7e48899a1d";
    static constexpr std::int64_t START_TIME = 1766491200;  // 2025-12-23 12:00:00 UTC

    // The random name keeps test runs from sharing a folder, and the folder is made here, before
    // the store or the database needs it.
    AnalyticsTest() : m_collector(GAME_KEY, SECRET_KEY) {
        std::random_device device;
        m_folder = std::filesystem::temp_directory_path() /
                   ("slots-analytics-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(m_folder);
    }

    // A fatal failure here makes googletest skip the test body, so no test runs without its
    // collector.
    void SetUp() override { ASSERT_TRUE(m_collector.start()); }

    // The handler goes first because it holds raw pointers to the client and the store. The log is
    // checked once the handler is gone, so lines written during its destruction count too, and the
    // store is released before its folder is deleted.
    void TearDown() override {
        m_handler.reset();
        m_http.reset();
        m_collector.stop();
        // Whatever happened, the secret and the signatures it makes stay out of the log.
        for (const auto& line : m_log) {
            EXPECT_EQ(line.find(SECRET_KEY), std::string::npos) << line;
            for (const auto& request : m_collector.requests()) {
                // An empty string is found at position 0 of any line, so a request without
                // authorization would fail the check for no reason.
                if (!request.authorization.empty()) {
                    EXPECT_EQ(line.find(request.authorization), std::string::npos) << line;
                }
            }
        }
        m_store.reset();
        // The error_code overload keeps a failed clean-up from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string databasePath() const { return (m_folder / "GA_events.db3").string(); }

    // Client and store are created on the first call and kept, so later runs within one test share
    // them. The result is a plain struct that a test may alter before building its own handler
    // from it.
    GameAnalyticsServices services() {
        if (!m_http) {
            engine::HttpClientSettings settings;
            settings.connectTimeout = std::chrono::milliseconds(2000);
            settings.totalTimeout = std::chrono::milliseconds(5000);
            m_http = std::make_unique<engine::HttpClient>(m_queue, settings);
        }
        if (!m_store) {
            m_store =
                std::make_unique<engine::KeyValueStore>((m_folder / "UserDefault.json").string());
        }
        GameAnalyticsServices services;
        services.http = m_http.get();
        services.store = m_store.get();
        services.databasePath = databasePath();
        // Read at each call, so moving m_now takes effect on a running handler.
        services.clock = [this] { return m_now; };
        services.isInternetAvailable = [this] { return m_online; };
        services.configurationValue = [this](const std::string& key) -> std::string {
            if (key == "GA_BASE_URL") {
                return m_collector.baseUrl();
            }
            if (key == "GA_KEY") {
                return GAME_KEY;
            }
            if (key == "GA_SECRET_KEY") {
                return SECRET_KEY;
            }
            return {};
        };
        services.deviceParams = [this] { return m_device; };
        services.log = [this](const std::string& line) { m_log.push_back(line); };
        services.limits = m_limits;
        return services;
    }

    // A new run of the game: a fresh handler over the same folder.
    GameAnalyticsHandler& startGame() {
        // Reset before make_unique, otherwise the new handler would be built while the old one
        // still existed over the same database. References returned by earlier calls end here.
        m_handler.reset();
        m_handler = std::make_unique<GameAnalyticsHandler>(services());
        m_handler->initGA("player-1");
        return *m_handler;
    }

    // Drains the main-thread queue until the handler has no request out.
    void settle(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // Uses the real clock, not m_now, which stands still while requests are under way.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        do {
            m_queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (m_handler && m_handler->getRequestsInFlight() > 0 &&
                 std::chrono::steady_clock::now() < deadline);
        m_queue.drain();
        // A fatal failure in a helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(!m_handler || m_handler->getRequestsInFlight() == 0) << "requests still out";
    }

    static rapidjson::Document parse(const std::string& json) {
        rapidjson::Document document;
        document.Parse(json.c_str(), json.size());
        return document;
    }

    std::vector<AnalyticsSessionRow> storedSessions() {
        // Opens the file through a database object of its own, so it reports what was really
        // written, not what the handler has in memory.
        AnalyticsDatabase database([](const std::string&) {});
        database.open(databasePath());
        return database.selectAllSessions().value_or(std::vector<AnalyticsSessionRow>{});
    }

    std::size_t logLinesContaining(const std::string& text) const {
        std::size_t count = 0;
        for (const auto& line : m_log) {
            // Adds 0 or 1, so a line that holds the text twice counts once.
            count += line.find(text) != std::string::npos;
        }
        return count;
    }

    std::filesystem::path m_folder;
    analytics_collector::AnalyticsCollector m_collector;
    // Declared before m_http, which is built on it: members are destroyed in reverse order, so the
    // queue outlives the client.
    engine::MainThreadQueue m_queue;
    std::unique_ptr<engine::HttpClient> m_http;
    std::unique_ptr<engine::KeyValueStore> m_store;
    std::unique_ptr<GameAnalyticsHandler> m_handler;
    std::int64_t m_now = START_TIME;
    bool m_online = true;
    GameAnalyticsRequestParams m_device{"android", 2, "rest api v2", "android 13", "Pixel 7",
                                        "Google",  1};
    std::vector<std::string> m_log;
    GameAnalyticsLimits m_limits;
};
