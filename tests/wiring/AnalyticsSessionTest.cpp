#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui/Button.h"
#include "game/app/MainMenuLayer.h"
#include "game/flow/GameScene.h"
#include "game/hud/HudLayer.h"
#include "game/levels/LevelButton.h"
#include "game/modulecommon/AnalyticsHandler.h"
#include "game/modulecommon/GameAnalyticsHandler.h"
#include "tests/wiring/WiringHarness.h"
#include "tools/analytics-collector/AnalyticsCollector.h"

namespace {

::testing::Environment* const kWritable =
    ::testing::AddGlobalTestEnvironment(new WiringFolderEnvironment);

constexpr const char* kGameKey = "wiring-game-key";
constexpr const char* kSecretKey = "wiring-secret-key";

struct Event {
    int number = 0;  // "session_num"
    std::string session;
    std::string category;
    std::string id;  // "event_id" of design events
};

std::vector<Event> parse(const std::vector<std::string>& texts) {
    std::vector<Event> events;
    for (const std::string& text : texts) {
        rapidjson::Document json;
        json.Parse(text.c_str());
        if (!json.IsObject()) {
            ADD_FAILURE() << "not an event: " << text;
            continue;
        }
        Event event;
        event.number = json["session_num"].GetInt();
        event.session = json["session_id"].GetString();
        event.category = json["category"].GetString();
        if (json.HasMember("event_id") && json["event_id"].IsString()) {
            event.id = json["event_id"].GetString();
        }
        events.push_back(event);
    }
    return events;
}

// "user", "design:Spins:Level0", ..., "session_end" for one session, in arrival order.
std::vector<std::string> namesOf(const std::vector<Event>& events, const std::string& session) {
    std::vector<std::string> names;
    for (const Event& event : events) {
        if (event.session == session) {
            names.push_back(event.id.empty() ? event.category : event.category + ":" + event.id);
        }
    }
    return names;
}

// Each of `wanted` comes once in `names`, in this order (other names may come between).
bool inOrderOnce(const std::vector<std::string>& names, const std::vector<std::string>& wanted) {
    std::size_t at = 0;
    for (const std::string& want : wanted) {
        if (std::count(names.begin(), names.end(), want) != 1) {
            return false;
        }
        const auto found =
            std::find(names.begin() + static_cast<std::ptrdiff_t>(at), names.end(), want);
        if (found == names.end()) {
            return false;
        }
        at = static_cast<std::size_t>(found - names.begin()) + 1;
    }
    return true;
}

LevelButton* firstPlayableLevel(WiringGame& game) {
    for (LevelButton* button : game.app->getMainMenu()->getMainMenuLayer()->getLevelButtons()) {
        if (button && !button->isLocked() && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

// A short visit with the analytics collector configured: the game starts on its menu, a level
// is opened and spun once, the game goes to the background and comes back, returns to the
// menu and quits by the back key. The collector refuses the first batch of events (a server
// error) and takes the second: every event of both sessions arrives once, each session in the
// order the game made its events.
TEST(AnalyticsSessionTest, AShortSessionsEventsReachTheCollectorInOrderAfterAFailedSend) {
    analytics_collector::AnalyticsCollector collector(kGameKey, kSecretKey);
    ASSERT_TRUE(collector.start());
    analytics_collector::CollectorAnswer failure;
    failure.status = 500;
    collector.queueEventsAnswer(failure);
    auto settings = WiringGame::quietSettings();
    settings["GA_BASE_URL"] = collector.baseUrl();
    settings["GA_KEY"] = kGameKey;
    settings["GA_SECRET_KEY"] = kSecretKey;
    settings["CONNECTIVITY_PROBE_URL"] = collector.baseUrl();

    WiringGame game(settings);
    ASSERT_TRUE(game.started);
    ASSERT_TRUE(game.closeQueuedPopups()) << game.currentTask();
    LevelButton* level = firstPlayableLevel(game);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(tapNode(game.director(), *level));
    ASSERT_TRUE(game.runUntil([&] { return game.app->getGameScene() != nullptr; }));
    game.frames(30);
    GameScene* scene = game.app->getGameScene();
    ASSERT_TRUE(scene->isSpinAvailable());
    ASSERT_TRUE(tapNode(game.director(), *scene->getHudLayer()->getSpinButton()));
    ASSERT_TRUE(game.runUntil([&] { return !scene->isSpinAvailable(); }));
    ASSERT_TRUE(game.runUntil([&] { return scene->isSpinAvailable(); }, 30.0f));

    engine::PlatformView& view = game.app->getView();
    view.enterBackground(game.director());
    // The first session goes out as the game leaves, and is refused.
    // (Counted by the events endpoint: the connectivity probe's requests come to the
    // collector too.)
    const auto eventsRequests = [&collector] { return collector.requests("events").size(); };
    ASSERT_TRUE(game.waitFor([&] { return eventsRequests() >= 1; }));
    view.enterForeground(game.director());
    // The refusal reaches the game before it goes on (on a loaded machine that takes more than
    // a few frames), so the refused session is still stored to go out at the end.
    for (int wait = 0; wait < 6000 && AnalyticsHandler::getGameAnalyticsHandler() &&
                       AnalyticsHandler::getGameAnalyticsHandler()->getRequestsInFlight() > 0;
         ++wait) {
        game.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    game.frames(5);

    // Back to the menu, then the back key leaves the game.
    game.backKey();
    ASSERT_TRUE(game.runUntil([&] { return game.menuShowing(); }, 30.0f)) << game.err.str();
    ASSERT_TRUE(game.closeQueuedPopups()) << game.currentTask();
    game.backKey();
    ASSERT_TRUE(game.runUntil([&] { return game.director().isEndRequested(); }));
    // Both stored sessions go out at the end, each its own request.
    ASSERT_TRUE(game.waitFor([&] { return eventsRequests() >= 3; }));
    game.frames(10);  // their answers reach the game
    game.app.reset();

    const auto events = collector.requests("events");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].status, 500);
    EXPECT_EQ(events[1].status, 200);
    EXPECT_EQ(events[2].status, 200);
    for (const char* endpoint : {"init", "events"}) {
        for (const auto& request : collector.requests(endpoint)) {
            EXPECT_TRUE(request.signatureValid) << request.path;
            for (const std::string& problem : request.problems) {
                ADD_FAILURE() << request.path << ": " << problem;
            }
        }
    }
    const std::vector<Event> collected = parse(collector.collectedEvents());
    ASSERT_FALSE(collected.empty());
    // The two sessions' requests go out together at the end and may arrive in either order;
    // their numbers tell them apart.
    std::string first;
    std::string second;
    for (const Event& event : collected) {
        (event.number == 1 ? first : second) = event.session;
        EXPECT_TRUE(event.number == 1 || event.number == 2) << event.number;
    }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty()) << "the return to the foreground opened a second session";
    EXPECT_NE(first, second);
    // The first session: opened at the start, the load time (once the host has said when the
    // load started), the first spin's time, then as the game leaves
    // the session length and the usage report (the first report of a version names every
    // level), and its end.
    const std::vector<std::string> earlier = namesOf(collected, first);
    ASSERT_GE(earlier.size(), 2u);
    EXPECT_EQ(earlier.front(), "user");
    EXPECT_EQ(earlier.back(), "session_end");
    EXPECT_TRUE(
        inOrderOnce(earlier, {"user", "design:FirstRunLoadTime", "design:FirstRunTimeToSpin",
                              "design:FirstRunSessionLength", "design:FirstRunNoOfSpins:Level0",
                              "design:FirstRunNoOfSpins:Level1", "session_end"}))
        << testing::PrintToString(earlier);
    // The second: no first-run event again in this version.
    const std::vector<std::string> later = namesOf(collected, second);
    ASSERT_GE(later.size(), 2u);
    EXPECT_EQ(later.front(), "user");
    EXPECT_EQ(later.back(), "session_end");
    for (const std::string& name : later) {
        EXPECT_EQ(name.find("FirstRun"), std::string::npos) << name;
    }
    std::size_t sessions = 0;
    for (const Event& event : collected) {
        sessions += event.category == "session_end" ? 1 : 0;
    }
    EXPECT_EQ(sessions, 2u) << "nothing sent twice";
}

}  // namespace
