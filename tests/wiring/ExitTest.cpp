#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/files/PropertyList.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/CommonModule.h"
#include "game/modules/ads/AdsHandler.h"
#include "game/modules/placement/PlacementHandler.h"
#include "tests/wiring/WiringHarness.h"

namespace {

::testing::Environment* const kWritable =
    ::testing::AddGlobalTestEnvironment(new WiringFolderEnvironment);

// The lifecycle and exit events in the order heard.
struct Heard {
    explicit Heard(engine::EventDispatcher& dispatcher) : events(dispatcher) {
        for (const std::string* name :
             {&events::LOCAL_NOTIFICATION_REGISTER, &events::BACKBUTTON_PRESSED_EVENT}) {
            ids.push_back(events.addCustomEventListener(
                *name, [this, name](engine::EventCustom&) { names.push_back(*name); }, 5));
        }
    }
    ~Heard() {
        for (auto id : ids) {
            events.removeEventListener(id);
        }
    }
    engine::EventDispatcher& events;
    std::vector<engine::ListenerId> ids;
    std::vector<std::string> names;
};

// Placement ads wait some days after the install: this install is two months old.
void installedLongAgo() {
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    const auto then = static_cast<std::int64_t>(std::time(nullptr)) - 60 * 86400;
    store.setDoubleForKey(CommonModule::INSTALL_TIME_KEY, static_cast<double>(then));
    store.flush();
}

// An "onLoad" placement that always plays an interstitial (the desktop host plays it and
// reports it closed a moment later), and the packaged "onExit".
void cacheAdOnLoad(const std::filesystem::path& folder) {
    engine::ValueMap row{{"Placement", engine::Value("onLoad")},
                         {"Probability", engine::Value(100)}};
    for (const char* kind : {"VideoAd", "ICP", "Rate", "Share", "FreeSpins", "EmailCollection"}) {
        row[kind] = engine::Value(std::string());
    }
    row["Ad"] = engine::Value("all");
    engine::ValueMap exitRow = row;
    exitRow["Placement"] = engine::Value("onExit");
    engine::ValueMap answer{{"results", engine::Value(engine::ValueVector{
                                            engine::Value(row), engine::Value(exitRow)})}};
    std::filesystem::create_directories(folder / "ModulePlacement");
    std::ofstream(folder / "ModulePlacement" / "PlacementConfig.plist")
        << engine::serializePropertyList(engine::Value(answer), engine::PropertyListFormat::Xml);
}

// The back key on the menu shows the exit placement (its ad plays on the host); a second press
// while it plays does nothing; when it is over the game hands its reminders to the host once
// and ends.
TEST(ExitTest, TheBackKeyShowsTheExitPlacementThenEndsAndAPressDuringItIsIgnored) {
    cacheAdOnLoad(std::getenv("SLOTS_WRITABLE_PATH"));
    installedLongAgo();
    WiringGame game(std::map<std::string, std::string>{});  // every network has an ad ready
    ASSERT_TRUE(game.started);
    Heard heard(game.director().getEventDispatcher());
    ASSERT_TRUE(game.closeQueuedPopups()) << game.currentTask();
    // The host reports which networks have an ad ready every few seconds.
    ASSERT_TRUE(game.runUntil([] { return AdsHandler::isInterstitialFill(); }, 15.0f));

    game.backKey();
    ASSERT_TRUE(game.runUntil([] { return PlacementHandler::isPlacementRunning(); }))
        << "the exit placement's ad plays";
    // Back again while it plays: ignored.
    game.backKey();
    game.frames(1);
    EXPECT_FALSE(game.director().isEndRequested());
    ASSERT_TRUE(game.runUntil([&] { return game.director().isEndRequested(); })) << game.err.str();
    EXPECT_EQ(heard.names, (std::vector<std::string>{events::BACKBUTTON_PRESSED_EVENT,
                                                     events::BACKBUTTON_PRESSED_EVENT,
                                                     events::LOCAL_NOTIFICATION_REGISTER}))
        << "one exit: the reminders are handed over once";
}

// A placement of the menu (its ad) is running when the back key comes: the key does nothing,
// and a press after it ends leaves the game.
TEST(ExitTest, ABackPressIgnoredDuringAnAdDoesNotKeepTheNextOneFromLeaving) {
    cacheAdOnLoad(std::getenv("SLOTS_WRITABLE_PATH"));
    installedLongAgo();
    WiringGame game(std::map<std::string, std::string>{});
    ASSERT_TRUE(game.started);
    ASSERT_TRUE(game.closeQueuedPopups()) << game.currentTask();
    // The host reports which networks have an ad ready every few seconds.
    ASSERT_TRUE(game.runUntil([] { return AdsHandler::isInterstitialFill(); }, 15.0f));
    bool placementOver = false;
    PlacementHandler::showPlacementAt("onLoad", game.popupLayer(),
                                      [&placementOver] { placementOver = true; });
    ASSERT_TRUE(PlacementHandler::isPlacementRunning()) << "the ad plays on the host";
    game.backKey();
    game.frames(1);
    EXPECT_FALSE(game.director().isEndRequested());
    ASSERT_TRUE(game.runUntil([&] { return placementOver; }));
    game.frames(5);
    EXPECT_FALSE(game.director().isEndRequested()) << "the ignored press left nothing behind";
    game.backKey();
    ASSERT_TRUE(game.runUntil([&] { return game.director().isEndRequested(); })) << game.err.str();
}

}  // namespace
