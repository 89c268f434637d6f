/*
 * Checks that queued popups open one at a time and that each finished task moves the queue on
 * exactly once. Adding a task to an idle queue runs its process() at once; later tasks wait until
 * the one in front calls complete(). Some tests use real popup links and close their boxes by
 * tapping, others use ProbeTask, which only notes that it was opened and leaves completion to the
 * test. VersionUpdatePopupLink is tried both with and without something to show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/VersionUpdateModule.h"
#include "game/popup/MessagePopupLinks.h"
#include "game/popup/NormalPopup.h"
#include "game/popup/PopUpQue.h"
#include "game/popup/VersionUpdatePopupLink.h"
#include "tests/prompts/PromptScreenFixture.h"

namespace {

// A task the test finishes by hand.
struct ProbeTask : PopUpTask {
    // The task keeps a reference to the caller's list, which therefore has to outlive it.
    explicit ProbeTask(std::vector<std::string>& opened, std::string name)
        : opened(opened), name(std::move(name)) {}
    // Nothing is completed here, so the queue stays on this task until the test calls complete().
    void process() override { opened.push_back(name); }
    std::vector<std::string>& opened;
    std::string name;
};

class PopupQueueTest : public PromptScreenTest {
protected:
    void TearDown() override {
        // Probes still queued refer to m_openedProbes, and that member is destroyed before queue
        // because it is declared after it. Emptying the queue here drops them while both exist.
        queue.clearAllTasks();
        VersionUpdateModule::setAlertPresenter(nullptr);
        VersionUpdateModule::destroyInstance();
        PromptScreenTest::TearDown();
    }
    std::shared_ptr<ProbeTask> probe(const std::string& name) {
        return std::make_shared<ProbeTask>(m_openedProbes, name);
    }
    // Other children of the layer are skipped, so the size of the result is the number of message
    // boxes on screen.
    std::vector<NormalPopup*> boxes() const {
        std::vector<NormalPopup*> found;
        for (const auto& child : screen.popupLayer->getChildren()) {
            if (auto* box = dynamic_cast<NormalPopup*>(child.get())) {
                found.push_back(box);
            }
        }
        return found;
    }
    // A null popup and a missing label both read as an empty text.
    static std::string textOf(engine::Node* popup, const char* name) {
        auto* text = popup ? popup->getDescendantByName<engine::Text>(name) : nullptr;
        return text ? text->getString() : "";
    }
    // The row is cached before the module is restarted, so that the new instance works with the
    // given version.
    void startUpdate(const std::string& version) {
        cacheClass("UpdateVersion.plist", {row({{"Platform", engine::Value("all")},
                                                {"Version", engine::Value(version)},
                                                {"Force", engine::Value(false)}})});
        VersionUpdateModule::destroyInstance();
        VersionUpdateModule::initialize(true);
    }

    PopUpQue queue;
    std::vector<std::string> m_openedProbes;
};

TEST_F(PopupQueueTest, SeveralDueAtOnceOpenOneAfterAnotherFirstInFirstOut) {
    queue.addTask(std::make_shared<UnsupportedLevelPopupLink>());
    queue.addTask(std::make_shared<LeaderboardLoadFailPopupLink>(
        "Leaderboard failed!\nCheck internet connection"));
    queue.addTask(std::make_shared<DownloadFailPopupLink>(7));
    std::vector<std::string> seen;
    for (int step = 0; step < 3; ++step) {
        screen.frames(2);
        const std::vector<NormalPopup*> shown = boxes();
        ASSERT_EQ(shown.size(), 1u) << "one at a time, step " << step;
        // Title and message are joined by a bar so that one comparison covers both. The first box
        // has no title, hence the bar at the start of its text.
        seen.push_back(textOf(shown[0], "common_popup_title") + "|" +
                       shown[0]->getMessageDescription());
        // The task being shown still counts until its box is closed, so the counts run 3, 2, 1.
        EXPECT_EQ(queue.getTaskCount(), 3u - step);
        if (step == 2) {
            expectLooksLikeReference(screen.draw(), "queue_download_failed", 0.02);
        }
        // A box that hides its OK button is closed with No, which for the download box means no
        // retry.
        engine::Button* button = shown[0]->getOkButton()->isVisible() ? shown[0]->getOkButton()
                                                                      : shown[0]->getNoButton();
        screen.tapNode(button);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "|This level is not currently supported by this game",
                        "Leaderboard error!|Leaderboard failed!\nCheck internet connection",
                        "Download Failed!|Error Downloading Level. Check your Internet "
                        "Connectivity. Try and Download again?"}));
    EXPECT_FALSE(queue.isShowing());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(PopupQueueTest, DownloadRetryCarriesTheLevelOnlyOnYes) {
    std::vector<long> posted;
    screen.director.getEventDispatcher().addCustomEventListener(
        events::LEVEL_BUNDLE_RETRY_DOWNLOAD_EVENT,
        [&](engine::EventCustom& event) {
            posted.push_back(engine::payloadToValue(event.getUserData()));
        },
        1);
    // Each way of closing the box is paired with the levels expected in the event: Yes posts the 7
    // given to the link, the other three post nothing.
    const std::pair<const char*, std::vector<long>> cases[] = {
        {"yes", {7}}, {"no", {}}, {"cross", {}}, {"back", {}}};
    for (const auto& [how, expected] : cases) {
        SCOPED_TRACE(how);
        posted.clear();
        // The queue is idle at the start of each round, so the box is on screen as soon as addTask
        // returns.
        queue.addTask(std::make_shared<DownloadFailPopupLink>(7));
        ASSERT_EQ(boxes().size(), 1u);
        NormalPopup* box = boxes()[0];
        // The comparisons below need a std::string; comparing two const char pointers would
        // compare addresses, not letters.
        const std::string path = how;
        if (path == "yes") {
            screen.tapNode(box->getYesButton());
        } else if (path == "no") {
            screen.tapNode(box->getNoButton());
        } else if (path == "cross") {
            screen.tapNode(box->getCloseButton());
        } else {
            screen.backKey();
        }
        EXPECT_EQ(posted, expected);
        EXPECT_FALSE(queue.isShowing());
    }
}

TEST_F(PopupQueueTest, ClearedQueueIsNotAdvancedByThePopupLeftOnScreen) {
    queue.addTask(std::make_shared<UnsupportedLevelPopupLink>());
    queue.addTask(std::make_shared<DownloadFailPopupLink>(3));
    ASSERT_EQ(boxes().size(), 1u);
    // Clearing the queue leaves this box on the layer, so the pointer is still good for the tap
    // below.
    NormalPopup* left = boxes()[0];
    queue.clearAllTasks();  // the scene switch, before its scene goes
    EXPECT_EQ(queue.getTaskCount(), 0u);
    screen.tapNode(left->getOkButton());  // its task is gone: nothing may reach it
    EXPECT_TRUE(boxes().empty()) << "the second task is never shown";

    // The queue works on afterwards.
    queue.addTask(probe("after"));
    // The probe opens at once, which shows that neither the clearing nor the late tap left the
    // queue believing something is still on screen.
    EXPECT_EQ(m_openedProbes, (std::vector<std::string>{"after"}));
}

TEST_F(PopupQueueTest, EachTaskAdvancesTheQueueOnceAndOneDoneEarlyIsSkipped) {
    auto first = probe("first");
    auto second = probe("second");
    auto third = probe("third");
    auto fourth = probe("fourth");
    for (const auto& task : {first, second, third, fourth}) {
        queue.addTask(task);
    }
    queue.addTask(second);  // already queued: refused
    queue.addTask(nullptr);
    // Six calls to addTask leave four tasks, since the repeated one and the null one do not count.
    EXPECT_EQ(queue.getTaskCount(), 4u);
    EXPECT_EQ(m_openedProbes, (std::vector<std::string>{"first"})) << "the others wait";
    third->complete();  // finished before its turn: never shown
    first->complete();
    // If this second call moved the queue again, second would be passed over while still open.
    first->complete();  // a second close of the same popup
    EXPECT_EQ(m_openedProbes, (std::vector<std::string>{"first", "second"}));
    second->complete();
    // Completing second goes past third, which is already done, and opens fourth in the same step.
    EXPECT_EQ(m_openedProbes, (std::vector<std::string>{"first", "second", "fourth"}));
    fourth->complete();
    EXPECT_FALSE(queue.isShowing());
    // Completion is final: a finished task cannot be queued again for another showing.
    queue.addTask(first);  // done: refused
    EXPECT_EQ(queue.getTaskCount(), 0u);
}

TEST_F(PopupQueueTest, VersionUpdateWithoutAnUpdateEndsAtOnceAndTheNextOpens) {
    // countEvent hands back a pointer to a running counter, so each later read sees the events
    // posted up to then.
    int* ended = screen.countEvent(events::ON_VERSION_UPDATE_ENDED);
    startUpdate("1.2");  // this version: nothing to show
    queue.addTask(std::make_shared<VersionUpdatePopupLink>());
    queue.addTask(probe("next"));
    // The link ended inside addTask, before the probe was added. The one task left in the count is
    // therefore the open probe.
    EXPECT_EQ(*ended, 1);
    EXPECT_EQ(m_openedProbes, (std::vector<std::string>{"next"}));
    EXPECT_EQ(queue.getTaskCount(), 1u);
}

TEST_F(PopupQueueTest, VersionUpdateAlertHoldsTheQueueUntilItIsAnswered) {
    int* ended = screen.countEvent(events::ON_VERSION_UPDATE_ENDED);
    // 1.10 is newer than 1.2 because the parts compare as numbers, 10 against 2. Compared as text
    // it would come first and no alert would show.
    startUpdate("1.10");
    queue.addTask(std::make_shared<VersionUpdatePopupLink>());
    queue.addTask(probe("next"));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(textOf(boxes()[0], "common_popup_title"), "Update Available");
    // Half a minute's worth of nothing is not needed: these frames only show that passing time
    // alone neither ends the alert nor opens the next task.
    screen.frames(30);
    EXPECT_TRUE(m_openedProbes.empty()) << "the queue waits while the alert shows";
    EXPECT_EQ(*ended, 0);
    // Declining is an answer too: it posts the end event once and frees the queue for the probe.
    screen.tapNode(boxes()[0]->getNoButton());
    EXPECT_EQ(*ended, 1);
    EXPECT_EQ(m_openedProbes, (std::vector<std::string>{"next"}));
}

}  // namespace
