/*
 * Plays the launch and the leaderboard button against a running Parse server, then cleans up after
 * itself over the server's REST interface. The server's settings must load before the game is
 * built, because the game gets them through its build settings. The player id read while the game
 * runs links the two halves: it selects the row that is counted and deleted once the game is gone.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "engine/ui/Button.h"
#include "game/app/MainMenuLayer.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modules/screens/LeaderboardDialog.h"
#include "tests/support/parse/ParseServerEnvironment.h"
#include "tests/wiring/WiringHarness.h"

namespace {

::testing::Environment* const kWritable =
    ::testing::AddGlobalTestEnvironment(new WiringFolderEnvironment);

// Depth-first search by dynamic type, so it finds the dialog at whatever depth of the popup layer
// it sits; null when there is none.
LeaderboardDialog* findDialog(engine::Node& node) {
    if (auto* dialog = dynamic_cast<LeaderboardDialog*>(&node)) {
        return dialog;
    }
    for (const auto& child : node.getChildren()) {
        if (LeaderboardDialog* found = findDialog(*child)) {
            return found;
        }
    }
    return nullptr;
}

engine::Node* findNamed(engine::Node& root, const std::string& name) {
    if (root.getName() == name) {
        return &root;
    }
    for (const auto& child : root.getChildren()) {
        if (engine::Node* found = findNamed(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The game against the local Parse server (its address and keys in the build settings): the
// launch posts the player's row, and the menu's leaderboard button opens the board with the
// seeded players and this one ranked among them.
TEST(LiveBackendParseTest, TheLeaderboardButtonOpensTheBoardOfTheRunningBackend) {
    std::string error;
    const auto server =
        test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
    ASSERT_TRUE(server) << error;
    auto settings = WiringGame::quietSettings();
    settings["PARSE_SERVER_URL"] = server->restRoot;
    settings["PARSE_APP_ID_DEVELOP"] = server->appId;
    settings["PARSE_REST_API_KEY_DEVELOP"] = server->restApiKey;
    // Lives outside the block because the game is destroyed at its end, while the row query below
    // still needs the id.
    std::string playerId;
    {
        WiringGame game(settings);
        ASSERT_TRUE(game.started);
        playerId = CommonModuleUtils::getDeviceUniqueIdentifier();
        ASSERT_FALSE(playerId.empty());
        ASSERT_TRUE(game.closeQueuedPopups()) << game.currentTask();
        engine::Node* button =
            findNamed(*game.app->getMainMenu()->getMainMenuLayer(), "leaderboardButton");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(tapNode(game.director(), *button));
        LeaderboardDialog* dialog = nullptr;
        // The rows arrive over the network in real time, so this waits by the wall clock. The
        // dialog is looked up again on each pass, since it may not be on the layer yet.
        ASSERT_TRUE(game.waitFor([&] {
            dialog = game.popupLayer() ? findDialog(*game.popupLayer()) : nullptr;
            return dialog && dialog->isLoaded();
        })) << "on screen: "
            << game.currentTask() << "\n"
            << game.err.str();
        EXPECT_EQ(game.currentTask(), "LeaderboardPopupLink");
        EXPECT_GE(dialog->getRows().size(), 5u) << "the seeded players and this one";
        EXPECT_GE(dialog->getOwnRank(), 1);
        game.frames(30);
        EXPECT_EQ(game.popupLayer()->getChildren().size(), 1u) << "the loading layer is gone";
        game.screenshot("live_leaderboard.png");
        ASSERT_TRUE(tapNode(game.director(), *dialog->getCloseButton()));
        EXPECT_TRUE(game.runUntil([&] { return !game.popupShown(); }));
    }
    // The player's row is on the server; it goes again so the seeded board stays as it was.
    const engine::HttpResponse rows = test_support::masterKeyRequest(
        *server, engine::HttpMethod::Get,
        "classes/Leaderboard?where=%7B%22player_id%22%3A%22" + playerId + "%22%7D");
    ASSERT_TRUE(rows.succeeded) << rows.error;
    rapidjson::Document json;
    json.Parse(rows.body.c_str());
    // RapidJSON asserts on reading a missing member or one of the wrong type, so the shape is
    // checked before the rows are touched.
    ASSERT_TRUE(json.IsObject() && json.HasMember("results") && json["results"].IsArray());
    // An EXPECT, so that the deletion below still runs for whatever rows came back when the count
    // is wrong.
    EXPECT_EQ(json["results"].Size(), 1u) << "one row per player, posted at the launch";
    for (const auto& row : json["results"].GetArray()) {
        test_support::masterKeyRequest(
            *server, engine::HttpMethod::Delete,
            std::string("classes/Leaderboard/") + row["objectId"].GetString());
    }
}

}  // namespace
