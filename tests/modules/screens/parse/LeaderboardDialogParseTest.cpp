// The leaderboard dialog against the local Parse server of the ctest fixture, on a
// phone-sized screen with taps and keys sent the way the platform sends them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <optional>

#include "engine/files/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/value/ValueJson.h"
#include "game/modulecommon/LeaderboardHandler.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/ParseQuery.h"
#include "game/modules/screens/LeaderboardItem.h"
#include "game/modules/screens/LeaderboardScreens.h"
#include "tests/hud/ScreenTestSupport.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

using test_support::drainUntil;

// Each test prepares rows on the server, opens the dialog and checks both its labels and its
// callbacks. Two HTTP paths are in use: the game's handlers go through the client below, while the
// helpers send master key requests with the server settings. The helpers thus keep working when a
// test points the game at a dead backend.
class LeaderboardDialogParseTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto settings =
            test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
        // A fatal failure in SetUp makes the test framework skip the test body, though TearDown
        // still runs.
        ASSERT_TRUE(settings) << error;
        server = *settings;
        auto& files = engine::FileUtils::getInstance();
        // The file utilities are shared by the whole process, so the old root is kept and put back
        // in TearDown.
        previousRoot = files.getDefaultResourceRootPath();
        files.setDefaultResourceRootPath(std::string(SLOTS_SOURCE_DIR) +
                                         "/game/modulecommon/resources");
        files.addSearchPath(std::string(SLOTS_CONTENT_DIR) + "/gfx/HDR/ui", false);
        // The sink writes into this fixture's log. The previous one is kept because TearDown has
        // to restore it before the fixture is gone.
        previousSink = modulecommon::setModuleLogSink(
            [this](const std::string& line) { log.push_back(line); });
        ParseHandler::setHttpClient(&client);
        ParseHandler::setRestRoot(server.restRoot);
        ParseHandler::initialize(server.appId, server.restApiKey);
        LocalizationHandler::clear();
        LocalizationHandler::setCurrentLanguage("en");
        // Unique per run; the name is longer than 11 characters so the board cuts it.
        playerId = "test-screen-" + std::to_string(::getpid()) + "-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    }

    // The dialog goes before the handlers it works with. The client and the log sink are then
    // detached because both belong to this fixture and would otherwise leave dangling references
    // in global state.
    void TearDown() override {
        screen.popupLayer->removeAllChildren();
        LeaderboardHandler::destroyInstance();
        ParseHandler::destroyInstance();
        ParseHandler::setHttpClient(nullptr);
        modulecommon::setModuleLogSink(previousSink);
        auto& files = engine::FileUtils::getInstance();
        files.removeSearchPath(std::string(SLOTS_CONTENT_DIR) + "/gfx/HDR/ui");
        files.setDefaultResourceRootPath(previousRoot);
        LocalizationHandler::clear();
        removeRows();
    }

    // The body is joined as plain text, for example with "coins":3000,"stars":3. That works
    // unescaped because the player id consists of letters, digits and hyphens.
    void makeRow(std::int64_t coins, int stars) {
        const auto made = test_support::masterKeyRequest(
            server, engine::HttpMethod::Post, "classes/Leaderboard",
            R"({"player_id":")" + playerId + R"(","coins":)" + std::to_string(coins) +
                R"(,"stars":)" + std::to_string(stars) + "}");
        ASSERT_TRUE(made.succeeded) << made.error << made.body;
    }

    // Rows are found by player id and not by remembered object ids, so this also works for a test
    // that made no row: the result list is then empty and nothing is deleted.
    void removeRows() {
        const auto response = test_support::masterKeyRequest(
            server, engine::HttpMethod::Get,
            ParseQuery::classQuery(
                "Leaderboard",
                {{"where", "{\"player_id\":" + ParseQuery::jsonString(playerId) + "}"}}));
        auto value = engine::valueFromJson(response.body);
        // A reply that is not JSON ends the clean-up quietly, so a server failure here does not
        // add a failure to the test.
        if (!value) {
            return;
        }
        for (const auto& row : value->asValueMap()["results"].asValueVector()) {
            test_support::masterKeyRequest(
                server, engine::HttpMethod::Delete,
                "classes/Leaderboard/" + row.asValueMap().at("objectId").asString());
        }
    }

    // How many rows have more coins, read behind the game's back.
    int rowsAbove(std::int64_t coins) {
        // A limit of 0 together with count asks Parse for the number of matches without the rows
        // themselves. An unreadable reply gives -1, which turns the expected rank into 0 and fails
        // the caller's check that it is above 3.
        const auto response = test_support::masterKeyRequest(
            server, engine::HttpMethod::Get,
            ParseQuery::classQuery(
                "Leaderboard", {{"where", "{\"coins\":{\"$gt\":" + std::to_string(coins) + "}}"},
                                {"limit", "0"},
                                {"count", "1"}}));
        auto value = engine::valueFromJson(response.body);
        return value ? value->asValueMap()["count"].asInt() : -1;
    }

    // Opens the dialog and plays the screen until it has answered.
    // Held here: a dialog that fails removes itself before the answer is seen.
    engine::RefPtr<LeaderboardDialog> open(int count) {
        // The handler is initialized here and not in SetUp, so rows and a changed REST root are
        // already in place when the first request goes out.
        LeaderboardHandler::initialize(playerId);
        const bool shown = LeaderboardScreens::showLeaderboardPopup(
            screen.popupLayer, count,
            [this](bool ok, const std::string& message) {
                // Every answer is appended, not just the last one kept, so tests can check that
                // the dialog answered exactly once.
                done.push_back({ok, message});
            },
            [this] { ++closed; });
        EXPECT_TRUE(shown);
        // The new dialog is taken as the last child of the popup layer. An empty layer or a child
        // of another type gives a null reference, which the callers that need the dialog assert
        // on.
        engine::RefPtr<LeaderboardDialog> dialog(
            dynamic_cast<LeaderboardDialog*>(screen.popupLayer->getChildren().empty()
                                                 ? nullptr
                                                 : screen.popupLayer->getChildren().back().get()));
        // Network answers arrive through the queue while the dialog needs frames, so each check of
        // the condition also plays one frame. A close counts as an end too, otherwise an early
        // close would wait for the full time.
        EXPECT_TRUE(drainUntil(queue, [&] {
            screen.frames(1);
            return !done.empty() || closed > 0;
        })) << "no answer within 20 s";
        // The extra half second lets the aftermath of the answer play out, such as a failed dialog
        // leaving the popup layer.
        screen.seconds(0.5f);
        return dialog;
    }

    std::string ownLine(LeaderboardDialog& dialog, const char* name) {
        // The own line sits on the background; the rows below have labels of the same names.
        auto* background = dialog.getDescendantByName("imgBackground");
        auto* label = background ? background->getChildByName<engine::Text>(name) : nullptr;
        return label ? label->getString() : "?";
    }

    void look(const std::string& name) {
        if (const char* dir = std::getenv("SLOTS_SCREENSHOT_DIR")) {
            engine::saveImagePng(screen.draw(), std::string(dir) + "/" + name + ".png");
        }
    }

    GameScreen screen;
    test_support::ParseServerSettings server;
    // The queue is declared before the client because the client is built on it. Members are
    // destroyed in reverse order, so the client also goes first.
    engine::MainThreadQueue queue;
    engine::HttpClient client{queue};
    std::string playerId;
    std::string previousRoot;
    std::vector<std::string> log;
    modulecommon::ModuleLogSink previousSink;
    std::vector<std::pair<bool, std::string>> done;
    int closed = 0;
};

TEST_F(LeaderboardDialogParseTest, TheTopPlayersAndTheOwnRankFromTheListCloseByTap) {
    // Far above the seeded players: first on the board.
    makeRow(900000000, 55);
    engine::RefPtr<LeaderboardDialog> dialog = open(20);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].first) << done[0].second;
    ASSERT_TRUE(dialog->isLoaded());
    // The player's own row and at least five seeded ones must be there.
    ASSERT_GE(dialog->getRows().size(), 6u);
    EXPECT_EQ(dialog->getRows()[0].playerId, playerId);
    EXPECT_EQ(dialog->getOwnRank(), 1);
    EXPECT_EQ(ownLine(*dialog, "lblPlayerRank"), "1");
    // The first 11 characters are "test-screen", so the label reads "test-screen..." whatever
    // process id and time follow.
    EXPECT_EQ(ownLine(*dialog, "lblPlayerName"), playerId.substr(0, 11) + "...");
    EXPECT_EQ(ownLine(*dialog, "lblPlayerScore"), "900,000,000");
    EXPECT_EQ(ownLine(*dialog, "lblPlayerStars"), "55");
    // The rows, best first, the own one highlighted.
    const auto& items = dialog->getScrollView()->getInnerContainer()->getChildren();
    ASSERT_EQ(items.size(), dialog->getRows().size());
    EXPECT_TRUE(items[0]->getDescendantByName("imgHighlight")->isVisible());
    EXPECT_FALSE(items[1]->getDescendantByName("imgHighlight")->isVisible());
    // Rows are laid out downwards, so a better rank has the larger y.
    EXPECT_GT(items[0]->getPositionY(), items[1]->getPositionY());
    EXPECT_EQ(items[1]->getDescendantByName<engine::Text>("lblPlayerName")->getString(),
              "seed-player...");
    EXPECT_EQ(items[1]->getDescendantByName<engine::Text>("lblPlayerCoins")->getString(),
              "900,000");
    look("leaderboard");
    screen.tapNode(dialog->getCloseButton());
    // The second tap must not report another close. The button still exists because the test holds
    // the dialog.
    screen.tapNode(dialog->getCloseButton());
    screen.seconds(0.3f);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(dialog->getParent());
    // Closing goes through its own callback and must not add a second answer to the first.
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(LeaderboardDialogParseTest, APlayerBelowTheListGetsItsRankAskedAndTheBackKeyCloses) {
    makeRow(3000, 3);
    engine::RefPtr<LeaderboardDialog> dialog = open(3);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].first) << done[0].second;
    EXPECT_EQ(dialog->getRows().size(), 3u);
    // A rank is the number of rows with strictly more coins plus one: five richer rows give rank
    // 6. The check that it is above 3 proves that the player is outside the three listed rows, so
    // the rank cannot have come from the list.
    const int expected = rowsAbove(3000) + 1;
    EXPECT_GT(expected, 3);
    EXPECT_EQ(dialog->getOwnRank(), expected);
    EXPECT_EQ(ownLine(*dialog, "lblPlayerRank"), std::to_string(expected));
    EXPECT_EQ(ownLine(*dialog, "lblPlayerScore"), "3,000");
    screen.backKey();
    screen.seconds(0.3f);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(dialog->getParent());
}

TEST_F(LeaderboardDialogParseTest, APlayerWithoutARowIsToldTheRankIsNotThereYet) {
    // No row is made for this player. The missing rank fails the dialog as a whole: it answers
    // false and removes itself, and that is not reported as a close.
    engine::RefPtr<LeaderboardDialog> dialog = open(3);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].first);
    EXPECT_EQ(done[0].second,
              LocalizationHandler::getLocalizedValue("LEADERBOARD/ERRORS/CANT_REQUEST_OWN_RANK"));
    // If the key had no text, both sides of the comparison above could be empty and still match.
    EXPECT_FALSE(done[0].second.empty());
    EXPECT_TRUE(screen.popupLayer->getChildren().empty());
    EXPECT_EQ(closed, 0);
}

TEST_F(LeaderboardDialogParseTest, AnUnreachableBackendFailsTheListWithItsMessage) {
    // The root is replaced after SetUp and before the handler's first request. The next test's
    // SetUp sets the real one again.
    ParseHandler::setRestRoot("http://127.0.0.1:9/1/");
    engine::RefPtr<LeaderboardDialog> dialog = open(10);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].first);
    EXPECT_EQ(done[0].second,
              LocalizationHandler::getLocalizedValue("LEADERBOARD/ERRORS/CANT_LOAD_LEADERBOARD"));
    EXPECT_TRUE(screen.popupLayer->getChildren().empty());
}

}  // namespace
