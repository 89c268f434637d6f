/*
 * Checks the list of the maker's other games, from raw entries to the popup. The first test covers
 * the functions that filter the entries and word them. The others queue a MoreGamesPopupLink,
 * which first waits for the host to say what is installed; draining m_queue delivers that answer,
 * and only then does the popup open or the task end without one. A test that needs its own list
 * must write it before start().
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/PropertyList.h"
#include "engine/ui/Button.h"
#include "engine/value/ValueJson.h"
#include "game/modulecommon/InstallationDetectionHandler.h"
#include "game/popup/MoreGamesEntries.h"
#include "game/popup/MoreGamesPopupLink.h"
#include "game/popup/NormalPopup.h"
#include "game/popup/PopUpQue.h"
#include "tests/prompts/PromptScreenFixture.h"

namespace {

// Unparsable JSON is recorded as a failure and becomes an empty list, so the test carries on to
// its comparisons.
engine::ValueVector gamesOf(const std::string& json) {
    auto value = engine::valueFromJson(json);
    EXPECT_TRUE(value) << json;
    return value ? value->asValueVector() : engine::ValueVector{};
}

TEST(MoreGamesEntriesTest, BrokenGamesAreNamedAndLeftOut) {
    const auto games = gamesOf(R"([
        {"kGameName": "Bingo Blast", "kGameUrlScheme": "com.maker.bingo"},
        "just a text",
        {"kGameName": "No Package"},
        {"kGameUrlScheme": 42},
        {"kGameUrlScheme": "com.maker.poker"}])");
    std::vector<std::string> problems;
    // Bingo Blast is not in the installed map and counts as not installed. "com.other" is in the
    // map but not in the list, and adds no entry.
    const auto entries =
        moregames::buildEntries(games, {{"com.maker.poker", true}, {"com.other", true}}, &problems);
    ASSERT_EQ(entries.size(), 2u);
    // The last game has no name, so its package stands in for the name in the text.
    EXPECT_EQ(moregames::describe(entries),
              "Bingo Blast: get it in the store\ncom.maker.poker: installed");
    EXPECT_EQ(moregames::packagesOf(games),
              (std::vector<std::string>{"com.maker.bingo", "com.maker.poker"}));
    // Each message gives the position in the list as read, counted from 0 and including the
    // entries left out, so list[3] is the fourth entry of the file.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "AllAppsAndroid.plist: list[1] is not a map: \"just a text\"; left out",
                            "AllAppsAndroid.plist: list[2].kGameUrlScheme is missing; left out",
                            "AllAppsAndroid.plist: list[3].kGameUrlScheme is 42; left out"}));
}

class MoreGamesPopupTest : public PromptScreenTest {
protected:
    // The queue is emptied while the handler still exists, so no waiting task outlives the module
    // it asked.
    void TearDown() override {
        queue.clearAllTasks();
        InstallationDetectionHandler::destroyInstance();
        PromptScreenTest::TearDown();
    }
    // The module over the packaged games list (4 games), nothing downloaded.
    void start() {
        InstallationDetectionHandler::destroyInstance();
        InstallationDetectionManager::Services services;
        services.writableFolder = m_folder.string() + "/";
        services.deviceType = "HD";
        InstallationDetectionHandler::initialize(services);
    }
    // The file goes to the folder that start() hands over as writableFolder.
    void writeList(const engine::Value& list) {
        std::ofstream(m_folder / "AllAppsAndroid.plist")
            << engine::serializePropertyList(list, engine::PropertyListFormat::Xml);
    }
    // The newest child is the one looked at. The result is null both for an empty layer and for a
    // popup of another type.
    NormalPopup* shown() const {
        const auto& children = screen.popupLayer->getChildren();
        return children.empty() ? nullptr : dynamic_cast<NormalPopup*>(children.back().get());
    }
    PopUpQue queue;
};

TEST_F(MoreGamesPopupTest, ListsTheMakersGamesWithWhatIsInstalled) {
    // The host names Poker Party before Bingo Blast, yet the text below follows the order of the
    // games list.
    startHost({{"DESKTOP_INSTALLED_GAMES", "com.tovalune.pokerparty,com.tovalune.bingoblast"}});
    start();
    ASSERT_EQ(InstallationDetectionHandler::getInstance()->getTotalNumberOfGame(), 4);
    queue.addTask(std::make_shared<MoreGamesPopupLink>());
    EXPECT_TRUE(queue.isShowing());
    EXPECT_EQ(shown(), nullptr) << "waits for the host's answer";
    m_queue.drain();
    NormalPopup* popup = shown();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->getMessageDescription(),
              "Bingo Blast: installed\nSolitaire Cruise: get it in the store\n"
              "Poker Party: installed\nMahjong Journey: get it in the store");
    screen.frames(2);
    expectLooksLikeReference(screen.draw(), "more_games", 0.02);
    // Closing the popup is what completes the task and lets the queue go idle.
    screen.tapNode(popup->getCloseButton());
    EXPECT_FALSE(queue.isShowing());
}

TEST_F(MoreGamesPopupTest, LeftOutWhenTheListSaysSoOrHasNoGame) {
    // The first list has a usable game but switches the popup off; the second switches it on but
    // holds no usable game, one entry lacking its package and the other being a number.
    const char* const lists[] = {
        R"({"list": [{"kGameUrlScheme": "com.maker.a"}], "showMoreGames": false})",
        R"({"list": [{"kGameName": "No package"}, 7], "showMoreGames": true})",
    };
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        writeList(*engine::valueFromJson(list));
        start();
        queue.addTask(std::make_shared<MoreGamesPopupLink>());
        m_queue.drain();
        // The task has to finish by itself when there is nothing to show, or it would block the
        // popups queued behind it.
        EXPECT_FALSE(queue.isShowing());
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    }
}

TEST_F(MoreGamesPopupTest, LateAnswerAfterTheQueueWasClearedShowsNothing) {
    start();
    queue.addTask(std::make_shared<MoreGamesPopupLink>());
    // The host's answer is still pending at this point. The drain that follows delivers it to a
    // task the queue has already dropped, and no popup may come of it.
    queue.clearAllTasks();
    m_queue.drain();
    EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
}

}  // namespace
