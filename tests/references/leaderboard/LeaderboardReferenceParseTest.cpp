// The leaderboard dialog with rows from the real Parse server of the ctest fixture against its
// reference screenshot, shown to notice a missing row, closed by tap and by the back key.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include "engine/files/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/value/ValueJson.h"
#include "game/modulecommon/LeaderboardHandler.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/ParseQuery.h"
#include "game/modules/screens/LeaderboardScreens.h"
#include "tests/references/ReferenceCheck.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

// Shows the leaderboard dialog with rows fetched from a live Parse server, compares it with a
// reference picture and closes it in two ways. SetUp points ParseHandler at the server through the
// fixture's own HTTP client and adds a row for a player id unique to the run; TearDown looks that
// id up and deletes what it finds. Answers arrive through the main thread queue, so open() drains
// it while playing frames, and the dialog's callbacks report through loaded and closed.
class LeaderboardReferenceParseTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto settings =
            test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
        // A server that cannot be configured fails the test instead of skipping it, with the
        // loader's reason in the output.
        ASSERT_TRUE(settings) << error;
        server = *settings;
        auto& files = engine::FileUtils::getInstance();
        // Kept so that TearDown can put the process-wide resource root back for later tests.
        previousRoot = files.getDefaultResourceRootPath();
        files.setDefaultResourceRootPath(std::string(SLOTS_SOURCE_DIR) +
                                         "/game/modulecommon/resources");
        files.addSearchPath(ui(), false);
        ParseHandler::setHttpClient(&client);
        ParseHandler::setRestRoot(server.restRoot);
        ParseHandler::initialize(server.appId, server.restApiKey);
        LocalizationHandler::clear();
        LocalizationHandler::setCurrentLanguage("en");
        // Unique per run; the board shows its first 11 characters, the same every run.
        playerId = "test-refer-" + std::to_string(::getpid()) + "-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        // Written with the master key, past ParseHandler, and before the dialog asks for the
        // board. The 900000000 coins put this row above the seeded players.
        const auto made = test_support::masterKeyRequest(
            server, engine::HttpMethod::Post, "classes/Leaderboard",
            R"({"player_id":")" + playerId + R"(","coins":900000000,"stars":55})");
        ASSERT_TRUE(made.succeeded) << made.error << made.body;
    }
    void TearDown() override {
        screen.popupLayer->removeAllChildren();
        // Both handlers go before the client is unset, and the client is unset before the fixture
        // that owns it is destroyed.
        LeaderboardHandler::destroyInstance();
        ParseHandler::destroyInstance();
        ParseHandler::setHttpClient(nullptr);
        auto& files = engine::FileUtils::getInstance();
        files.removeSearchPath(ui());
        files.setDefaultResourceRootPath(previousRoot);
        LocalizationHandler::clear();
        // Goes straight to the server with the master key, so it still works with ParseHandler
        // gone. jsonString quotes the id for use inside the where clause.
        const auto response = test_support::masterKeyRequest(
            server, engine::HttpMethod::Get,
            ParseQuery::classQuery(
                "Leaderboard",
                {{"where", "{\"player_id\":" + ParseQuery::jsonString(playerId) + "}"}}));
        if (auto value = engine::valueFromJson(response.body)) {
            // Parse addresses an object by class and objectId, so the rows are looked up first and
            // then deleted one by one.
            for (const auto& row : value->asValueMap()["results"].asValueVector()) {
                test_support::masterKeyRequest(
                    server, engine::HttpMethod::Delete,
                    "classes/Leaderboard/" + row.asValueMap().at("objectId").asString());
            }
        }
    }
    static std::string ui() { return std::string(SLOTS_CONTENT_DIR) + "/gfx/HDR/ui"; }

    // Opens the dialog for the top `count` and plays the screen until it has answered.
    engine::RefPtr<LeaderboardDialog> open(int count) {
        LeaderboardHandler::initialize(playerId);
        EXPECT_TRUE(LeaderboardScreens::showLeaderboardPopup(
            screen.popupLayer, count, [this](bool ok, const std::string&) { loaded = ok; },
            [this] { ++closed; }));
        // The dialog is taken from the layer as its newest child; an empty layer or another type
        // gives null, which the test asserts on. The RefPtr keeps the dialog alive after it has
        // closed.
        engine::RefPtr<LeaderboardDialog> dialog(
            screen.popupLayer->getChildren().empty()
                ? nullptr
                : dynamic_cast<LeaderboardDialog*>(screen.popupLayer->getChildren().back().get()));
        // Plays one frame per poll, so the screen moves on while the request is under way. Closing
        // ends the wait as well as an answer does.
        EXPECT_TRUE(test_support::drainUntil(queue, [&] {
            screen.frames(1);
            return loaded || closed > 0;
        })) << "no answer within 20 s";
        screen.seconds(0.5f);
        return dialog;
    }

    GameScreen screen;
    test_support::ParseServerSettings server;
    // Declared before the client, which holds a reference to it: members are destroyed in reverse
    // order, so the client goes first.
    engine::MainThreadQueue queue;
    engine::HttpClient client{queue};
    std::string playerId;
    std::string previousRoot;
    bool loaded = false;
    int closed = 0;
};

TEST_F(LeaderboardReferenceParseTest, TheBoardWithItsRowsMatchesItsReferenceAndCloses) {
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "close button");
        // Both are reset before opening. A loaded left true from the first round would end the
        // second round's wait at once, before its rows were there.
        loaded = false;
        closed = 0;
        engine::RefPtr<LeaderboardDialog> dialog = open(5);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(loaded);
        const auto& items = dialog->getScrollView()->getInnerContainer()->getChildren();
        // Five rows were asked for: the test's own and four seeded ones. The exact count also
        // covers the access to items[1] below.
        ASSERT_EQ(items.size(), 5u);
        if (!byBackKey) {
            // The seeded players below the test's own row: the same board every run. One row
            // is a small share of the screen: held to a tighter match.
            expectReferenceWithElement(screen, "leaderboard", 0.004, items[1].get());
            screen.tapNode(dialog->getCloseButton());
        } else {
            screen.backKey();
        }
        screen.seconds(0.3f);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
        // The next round's open() initializes the handler anew, so the second board does not lean
        // on the first.
        LeaderboardHandler::destroyInstance();
    }
}

}  // namespace
