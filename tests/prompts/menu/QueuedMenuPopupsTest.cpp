/*
 * Runs the settings and free coins popups through the popup queue and checks that they take turns.
 * Adding a task to an idle queue opens it at once; later tasks wait until the popup before them
 * has closed. The test closes one by the back key and the other by its cross, running a frame
 * after each so that the next task can take its turn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modules/ads/AdsHandler.h"
#include "game/popup/FreeCoinsPopup.h"
#include "game/popup/MenuPopupLinks.h"
#include "game/popup/PopUpQue.h"
#include "game/popup/SettingsPopup.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

// Counts its turn and does nothing more. It shows no popup and does not report an end, so it stays
// in the queue as the current task.
struct ProbeTask : PopUpTask {
    explicit ProbeTask(int& opened) : opened(opened) {}
    void process() override { ++opened; }
    int& opened;
};

class QueuedMenuPopupsTest : public ::testing::Test {
protected:
    // The player is built from the settings and the screen's dispatcher, so both members must stay
    // declared above it.
    QueuedMenuPopupsTest()
        : settings(std::string(SLOTS_SOURCE_DIR) + "/content/data/GameSettings.json"),
          player(settings, nullptr, false, &screen.director.getEventDispatcher()) {
        LocalizationHandler::clear();
        LocalizationHandler::setCurrentLanguage("en");
        LocalizationHandler::loadCurrentLanguageFile(
            std::string(SLOTS_SOURCE_DIR) + "/content/data/", "GameText");
    }
    // The queue is emptied before the popups are removed, so that taking one away leaves no
    // waiting task to open.
    ~QueuedMenuPopupsTest() override {
        queue.clearAllTasks();
        screen.popupLayer->removeAllChildren();
        AdsHandler::destroyInstance();
        LocalizationHandler::clear();
    }
    // Searches the whole layer and returns the last match, so a popup is found even with something
    // else above it.
    template <class T>
    T* shown() const {
        T* found = nullptr;
        for (const auto& child : screen.popupLayer->getChildren()) {
            if (auto* node = dynamic_cast<T*>(child.get())) {
                found = node;
            }
        }
        return found;
    }

    GameScreen screen;
    GameSettingsManager settings;
    PlayerProgressManager player;
    PopUpQue queue;
    int probes = 0;
};

TEST_F(QueuedMenuPopupsTest, SettingsThenFreeCoinsThenTheNextEachAfterTheOtherCloses) {
    queue.addTask(std::make_shared<SettingsPopupLink>());
    queue.addTask(std::make_shared<FreeCoinsPopupLink>(player));
    queue.addTask(std::make_shared<ProbeTask>(probes));
    ASSERT_TRUE(shown<SettingsPopup>());
    EXPECT_FALSE(shown<FreeCoinsPopup>());
    screen.backKey();
    screen.frames(1);
    EXPECT_FALSE(shown<SettingsPopup>());
    FreeCoinsPopup* freeCoins = shown<FreeCoinsPopup>();
    ASSERT_TRUE(freeCoins);
    EXPECT_EQ(probes, 0);
    engine::Node* cross = freeCoins->getDescendantByName("closeButton");
    ASSERT_TRUE(cross);
    screen.tapNode(cross);
    screen.frames(1);
    EXPECT_FALSE(shown<FreeCoinsPopup>());
    EXPECT_EQ(probes, 1);
    // The two popups have left the queue; the 1 is the probe, which does not finish.
    EXPECT_EQ(queue.getTaskCount(), 1u);
}

}  // namespace
