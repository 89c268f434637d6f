#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/VersionUpdateModule.h"
#include "game/modules/ModuleEnvironment.h"
#include "game/modules/ads/AdsHandler.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/wiring/WiringHarness.h"

namespace {

::testing::Environment* const kWritable =
    ::testing::AddGlobalTestEnvironment(new WiringFolderEnvironment);

// A configuration as the modules cache a backend answer: {"results": [rows]}.
void cacheConfiguration(const std::filesystem::path& file, const engine::ValueVector& rows) {
    std::filesystem::create_directories(file.parent_path());
    engine::ValueMap answer{{"results", engine::Value(rows)}};
    std::ofstream(file) << engine::serializePropertyList(engine::Value(answer),
                                                         engine::PropertyListFormat::Xml);
}

engine::Value placementRow(const std::string& name, const std::vector<std::string>& kinds,
                           int probability) {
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

// The placements a test wants: "onLoad" offers the rate prompt (or an ad), "onExit" an ad.
void cachePlacements(const std::filesystem::path& folder, const std::string& onLoadKind) {
    cacheConfiguration(
        folder / "ModulePlacement" / "PlacementConfig.plist",
        {placementRow("onLoad", {onLoadKind}, 100), placementRow("onExit", {"Ad"}, 100)});
}

// The rate prompt is due at the first start.
void cacheRatePromptDue(const std::filesystem::path& folder) {
    cacheConfiguration(folder / "M_Rate.plist",
                       {engine::Value(engine::ValueMap{{"Platform", engine::Value("all")},
                                                       {"Session", engine::Value(1)},
                                                       {"DaysWait", engine::Value(3)},
                                                       {"Blackhat", engine::Value(false)}})});
}

// Counts the "onLoad" placements that ended (every queued placement posts its end).
struct PlacementEnds {
    explicit PlacementEnds(engine::EventDispatcher& dispatcher) : events(dispatcher) {
        id = events.addCustomEventListener(
            events::ON_PLACEMENT_ENDED,
            [this](engine::EventCustom& event) {
                if (const auto* name = static_cast<const std::string*>(event.getUserData())) {
                    names.push_back(*name);
                }
            },
            5);
    }
    ~PlacementEnds() { events.removeEventListener(id); }
    engine::EventDispatcher& events;
    engine::ListenerId id{};
    std::vector<std::string> names;
};

// A backend on the loopback that knows one class: a newer version of the game is out. Every
// other class is not found, so those modules keep their packaged configuration.
class UpdateBackend {
public:
    UpdateBackend() {
        test_support::HttpRoute route;
        route.headers = {{"Content-Type", "application/json"}};
        route.body = R"({"results":[{"Platform":"all","Version":"9.0.0","Force":false,)"
                     R"("StoreUrl":"https://store.example/slots"}]})";
        server.setRoute("/1/classes/UpdateVersion", route);
    }
    std::map<std::string, std::string> settings() const {
        auto settings = WiringGame::quietSettings();
        settings["PARSE_SERVER_URL"] = server.url("/1/");
        settings["PARSE_APP_ID_DEVELOP"] = "wiring-app";
        settings["PARSE_REST_API_KEY_DEVELOP"] = "wiring-rest-key";
        return settings;
    }
    test_support::LoopbackHttpServer server;
};

// A launch with the "onLoad" placement's rate prompt, the daily bonus and a version update all
// due: the player sees them one after another, in that order, each closed with the back key.
TEST(LaunchPopupsTest, PlacementDailyBonusAndVersionUpdateComeOneAfterAnother) {
    const std::filesystem::path folder(std::getenv("SLOTS_WRITABLE_PATH"));
    cachePlacements(folder, "Rate");
    cacheRatePromptDue(folder);
    UpdateBackend backend;
    WiringGame game(backend.settings());
    ASSERT_TRUE(game.started);
    ASSERT_TRUE(game.waitFor([] {
        return VersionUpdateModule::getInstance()->isUpdateAlertAvailable();
    })) << "the backend's answer names a newer version\n"
        << game.err.str();
    game.frames(5);
    EXPECT_EQ(game.popups().getTaskCount(), 3u) << "all three wait in the queue";
    EXPECT_EQ(game.popupLayer()->getChildren().size(), 1u) << "one popup on screen at a time";
    game.screenshot("launch_placement_rate_prompt.png");
    std::vector<std::string> seen;
    ASSERT_TRUE(game.closeQueuedPopups(&seen)) << "on screen: " << game.currentTask();
    EXPECT_EQ(seen, (std::vector<std::string>{"PlacementPopupLink", "DailyBonusPopupLink",
                                              "VersionUpdatePopupLink"}));
    EXPECT_TRUE(game.app->getModuleHandlers()->isVersionUpdateHandled());
    EXPECT_FALSE(game.app->getModuleHandlers()->isPlacementPending());
    EXPECT_FALSE(game.director().isEndRequested());
}

// Coming back to the menu from the background: after a plain trip away the "onLoad" placement
// and the daily bonus are queued again; after an offer wall of the game itself (a managed
// background task) no placement comes, but the daily bonus does, and the coins the wall
// granted are added at once. Each case is a fresh install (its own test process).
void returnToTheMenu(bool offerWall) {
    const std::size_t placementsAfterReturn = offerWall ? 0 : 1;
    const long long coinsAwarded = offerWall ? 2500 : 0;
    // Ads ready everywhere; an offer wall grants 2500 coins.
    std::map<std::string, std::string> settings{{"DESKTOP_ADS_OFFERWALL_REWARD", "2500"}};
    const std::filesystem::path folder(std::getenv("SLOTS_WRITABLE_PATH"));
    cachePlacements(folder, "Ad");
    WiringGame game(settings);
    ASSERT_TRUE(game.started);
    PlacementEnds ends(game.director().getEventDispatcher());
    game.frames(5);
    // (The launch's own placement ran as the menu first showed, inside start().)
    ASSERT_TRUE(game.closeQueuedPopups()) << "on screen: " << game.currentTask();
    ends.names.clear();

    if (offerWall) {
        // The host reports which networks have an ad ready every few seconds.
        ASSERT_TRUE(game.runUntil([] { return AdsHandler::isOfferWallFill(); }, 15.0f));
        bool closed = false;
        ASSERT_TRUE(AdsHandler::showOfferWall([&closed] { closed = true; }));
        ASSERT_TRUE(game.runUntil([&] { return closed; }));
        ASSERT_EQ(AdsHandler::getPendingOffersReward(), 2500);
        EXPECT_TRUE(game.app->getModuleHandlers()->hasManagedBackgroundTask());
    }
    const long long before = game.app->getPlayerProgress().getCurrentCredits();
    // A day later, so the next day of the daily bonus can be collected.
    const std::int64_t tomorrow = static_cast<std::int64_t>(std::time(nullptr)) + 86400;
    modules::setClock([tomorrow] { return tomorrow; });
    engine::PlatformView& view = game.app->getView();
    view.enterBackground(game.director());
    view.enterForeground(game.director());
    game.frames(2);
    EXPECT_EQ(game.app->getPlayerProgress().getCurrentCredits(), before + coinsAwarded);
    EXPECT_EQ(AdsHandler::getPendingOffersReward(), 0);
    EXPECT_FALSE(game.app->getModuleHandlers()->hasManagedBackgroundTask());

    std::vector<std::string> seen;
    ASSERT_TRUE(game.closeQueuedPopups(&seen)) << "on screen: " << game.currentTask();
    EXPECT_EQ(ends.names.size(), placementsAfterReturn);
    EXPECT_EQ(seen, (std::vector<std::string>(1, "DailyBonusPopupLink")))
        << "the placement's ad plays on the host, the daily bonus on the menu";
    modules::setClock(nullptr);
}

TEST(LaunchPopupsTest, ReturningFromAPlainTripAwayQueuesThePlacementAndTheDailyBonus) {
    returnToTheMenu(false);
}

TEST(LaunchPopupsTest, ReturningFromAnOfferWallQueuesNoPlacementButTheDailyBonusAndItsCoins) {
    returnToTheMenu(true);
}

}  // namespace
