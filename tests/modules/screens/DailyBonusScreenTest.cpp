/*
 * Plays the daily bonus as a player would: a stored streak is prepared, the handler is asked to
 * show the dialog, and taps, back keys and elapsed time drive it to the payout. Results are read
 * in three places: the callback calls gathered in `collected`, the counter of coin animation
 * events, and the day and time kept in the store. The presenter has to be installed before the
 * handler is asked to show anything, and the clock is the fixture's m_now. Repeated input runs
 * through the tests because a day must be paid exactly once.
 */
#include <gtest/gtest.h>

#include <optional>

#include "../ModuleTestFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/TextUtils.h"
#include "game/events/CustomEvents.h"
#include "game/modules/ConsecutiveXDayBonusHandler.h"
#include "game/modules/screens/ConsecutiveDayBonusDialog.h"
#include "game/modules/screens/ConsecutiveDayBonusScreens.h"
#include "game/modules/screens/TovaluneMultiplierLayer.h"
#include "tests/hud/ScreenTestSupport.h"

namespace {

// One call of the collect callback. Comparing whole vectors of these checks the number of calls as
// well as their values, so a second payout fails a test even if its amount is right.
struct Collected {
    int amount;
    ConsecutiveDayReward reward;
    bool multiplier;
    bool operator==(const Collected&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Collected& c) {
    return out << "(" << c.amount << ", " << c.reward << ", " << c.multiplier << ")";
}

// Holds how many days of the streak are collected, so it is also the zero-based index of the next
// day: 2 stored means box 2, the third day.
constexpr const char* DAY_KEY = "ConsecutiveDayBonusDayKey";
// Time of the last collection in seconds, on the same clock as m_now.
constexpr const char* TIME_KEY = "ConsecutiveDayBonusLoginTimeKey";

// The daily bonus dialog on a phone-sized screen over the packaged seven days (10,000 to
// 75,000 coins, day 7 a 100,000 multiplier day), with the installed games counted by the test.
class DailyBonusScreenTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        screen.emplace();
        engine::FileUtils::getInstance().addSearchPath(gfx(), false);
        engine::FileUtils::getInstance().addSearchPath(gfx() + "/ui", false);
        InstalledGamesQuery query;
        // The answer function is kept instead of called, so a test decides when the count of
        // installed games arrives and what it is.
        query.countInstalled = [this](std::function<void(int)> answer) {
            installedAnswer = std::move(answer);
        };
        // Read at the moment of the question, so a test can change knownGames between two
        // showings.
        query.knownGames = [this] { return knownGames; };
        ConsecutiveDayBonusScreens::installDialogPresenter(query);
        // Points at a live counter of the event; tests read it and write 0 through it to start a
        // new round.
        coinFlights = screen->countEvent(events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT);
        LocalNotificationHandler::destroyInstance();
        ConsecutiveXDayBonusHandler::initialize();
    }

    void TearDown() override {
        // Removing an open dialog pays its day through the callback, so this happens first, while
        // the handler, the screen and `collected` still exist.
        screen->popupLayer->removeAllChildren();
        engine::FileUtils::getInstance().removeSearchPath(gfx());
        engine::FileUtils::getInstance().removeSearchPath(gfx() + "/ui");
        ConsecutiveXDayBonusHandler::setDialogPresenter(nullptr);
        ConsecutiveXDayBonusHandler::destroyInstance();
        screen.reset();
        ModuleTest::TearDown();
    }

    static std::string gfx() { return std::string(SLOTS_CONTENT_DIR) + "/gfx/HDR"; }

    // The streak as a collection of `days` at `when` left it.
    void collectedBefore(int days, std::int64_t when) {
        modules::store().setIntegerForKey(DAY_KEY, days);
        modules::store().setIntegerForKey(TIME_KEY, static_cast<int>(when));
    }

    // The callback may run inside this call, with amount 0, when there is nothing to show;
    // otherwise it runs once the dialog has been collected or removed.
    void open() {
        ConsecutiveXDayBonusHandler::showConsecutiveDayBonus(
            screen->popupLayer, [this](int amount, ConsecutiveDayReward reward, bool multiplier) {
                collected.push_back({amount, reward, multiplier});
            });
        screen->frames(1);
    }

    // Looks at the direct children of the popup layer and returns the last match, or null if there
    // is none.
    template <class T>
    T* shown() const {
        T* found = nullptr;
        for (const auto& child : screen->popupLayer->getChildren()) {
            if (auto* node = dynamic_cast<T*>(child.get())) {
                found = node;
            }
        }
        return found;
    }

    // A null parent gives null instead of a crash in the lookup, so nested calls can report each
    // missing name.
    template <class T>
    T* widget(engine::Node* parent, const std::string& name) {
        T* found = parent ? parent->getDescendantByName<T>(name) : nullptr;
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Pictures are written only if SLOTS_SCREENSHOT_DIR is set; otherwise this does nothing.
    void look(const std::string& name) {
        if (const char* dir = std::getenv("SLOTS_SCREENSHOT_DIR")) {
            engine::saveImagePng(screen->draw(), std::string(dir) + "/" + name + ".png");
        }
    }

    // Optional so that it can be built after the base SetUp and destroyed before the base
    // TearDown.
    std::optional<GameScreen> screen;
    std::function<void(int)> installedAnswer;
    int knownGames = 0;
    int* coinFlights = nullptr;
    std::vector<Collected> collected;
};

TEST_F(DailyBonusScreenTest, TheFirstDayIsCollectedOnceByTheCollectButton) {
    open();
    auto* dialog = shown<ConsecutiveDayBonusDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getTag(), ConsecutiveXDayBonusHandler::DIALOG_TAG);
    screen->seconds(0.5f);
    EXPECT_EQ(
        widget<engine::Text>(widget<engine::Node>(dialog, "Button_0"), "TextCoins")->getString(),
        "10,000");
    EXPECT_EQ(
        widget<engine::Text>(widget<engine::Node>(dialog, "Button_6"), "TextCoins")->getString(),
        "100,000");
    look("daily_bonus_day1");
    // The boxes only click.
    screen->tapNode(widget<engine::Node>(dialog, "Button_3"));
    EXPECT_EQ(*coinFlights, 0);
    // A second showing while this one is up answers nothing at once.
    open();
    EXPECT_EQ(collected, (std::vector<Collected>{{0, CONSECUTIVE_DAY_REWARD_COINS, false}}));
    collected.clear();
    // Two taps and a back key in a row must start one coin flight; the callback follows only when
    // the flight is over.
    screen->tapNode(dialog->getCollectButton());
    screen->tapNode(dialog->getCollectButton());
    screen->backKey();
    EXPECT_EQ(*coinFlights, 1);
    EXPECT_TRUE(collected.empty()) << "the coins fly first";
    screen->seconds(0.8f);
    EXPECT_EQ(collected, (std::vector<Collected>{{10000, CONSECUTIVE_DAY_REWARD_COINS, false}}));
    EXPECT_EQ(shown<ConsecutiveDayBonusDialog>(), nullptr);
    EXPECT_EQ(modules::store().getIntegerForKey(DAY_KEY, 0), 1);
    // Collected today: the next showing answers at once.
    collected.clear();
    open();
    EXPECT_EQ(shown<ConsecutiveDayBonusDialog>(), nullptr);
    EXPECT_EQ(collected, (std::vector<Collected>{{0, CONSECUTIVE_DAY_REWARD_COINS, false}}));
}

TEST_F(DailyBonusScreenTest, TheBackKeyCollectsTheNextDayOfTheStreak) {
    // Two days collected, the last one yesterday, continue the streak at index 2, which pays
    // 30,000.
    collectedBefore(2, m_now - DAY);
    open();
    auto* dialog = shown<ConsecutiveDayBonusDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getDayIndex(), 2);
    // Days already collected are gold.
    for (int i = 0; i < 7; ++i) {
        auto* box = widget<engine::Button>(dialog, "Button_" + std::to_string(i));
        // Comparing with i < 2 checks both directions: boxes 0 and 1 are gold, boxes 2 to 6 are
        // not.
        EXPECT_EQ(box->getNormalPicture() == "daily_bonus_info_block_gold.png", i < 2) << i;
    }
    screen->seconds(0.5f);
    look("daily_bonus_day3");
    screen->backKey();
    screen->backKey();
    screen->seconds(0.8f);
    EXPECT_EQ(collected, (std::vector<Collected>{{30000, CONSECUTIVE_DAY_REWARD_COINS, false}}));
    EXPECT_EQ(modules::store().getIntegerForKey(DAY_KEY, 0), 3);
}

TEST_F(DailyBonusScreenTest, AMidnightPassingWhileOpenPaysTheDayShownOnce) {
    // NOON plus half a day is the next midnight, and the dialog opens 30 seconds before it. At the
    // tap the stored collection is two calendar dates back, yet the 40,000 on show are still paid
    // and the streak goes from 3 to 4.
    const std::int64_t midnight = NOON + DAY / 2;
    m_now = midnight - 30;
    collectedBefore(3, m_now - DAY);
    open();
    auto* dialog = shown<ConsecutiveDayBonusDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getPendingAmount(), 40000);
    screen->seconds(0.5f);
    // 00:00:30 UTC of the next day.
    m_now = midnight + 30;
    screen->tapNode(dialog->getCollectButton());
    screen->seconds(0.8f);
    EXPECT_EQ(collected, (std::vector<Collected>{{40000, CONSECUTIVE_DAY_REWARD_COINS, false}}));
    EXPECT_EQ(modules::store().getIntegerForKey(DAY_KEY, 0), 4);
    EXPECT_EQ(modules::store().getIntegerForKey(TIME_KEY, 0), midnight + 30);
    // The collection counts for the day it was made: nothing more today, day 5 tomorrow.
    EXPECT_EQ(ConsecutiveXDayBonusHandler::getCurrentDayIndex(), -1);
    // One day on, the 4 stored days make index 4, the fifth day. Before that the index was -1, as
    // the collection was dated after midnight.
    m_now += DAY;
    EXPECT_EQ(ConsecutiveXDayBonusHandler::getCurrentDayIndex(), 4);
}

TEST_F(DailyBonusScreenTest, TheMultiplierDayCountsUpAndPaysTheTotalOnce) {
    struct Case {
        int installed;
        int known;
        bool multiplierButton;
        bool chooseMultiplier;
        int total;
    };
    // With 2 installed games the 100,000 become 200,000; with none they stay 100,000 and do not
    // drop to 0. The multiplier button appears when more games are known than installed: 3 against
    // 2, but not 2 against 2 or 0 against 0.
    for (const Case& c : {Case{2, 3, true, true, 200000}, Case{2, 2, false, false, 200000},
                          Case{0, 0, false, false, 100000}}) {
        SCOPED_TRACE(c.installed * 10 + c.known);
        collected.clear();
        knownGames = c.known;
        // Six collected days bring up index 6, the multiplier day. Writing the streak anew also
        // undoes the collection of the previous round, which would otherwise block today's.
        collectedBefore(6, m_now - DAY);
        open();
        auto* dialog = shown<ConsecutiveDayBonusDialog>();
        ASSERT_TRUE(dialog);
        // Proves that opening the dialog asked for the installed games; the count has to be in
        // before the collect tap, since the layer's total is built from it.
        ASSERT_TRUE(installedAnswer);
        installedAnswer(c.installed);
        screen->tapNode(dialog->getCollectButton());
        auto* layer = shown<TovaluneMultiplierLayer>();
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->getTotal(), c.total);
        EXPECT_EQ(layer->getMultiplierButton() != nullptr, c.multiplierButton);
        screen->seconds(1.0f);
        EXPECT_EQ(shown<ConsecutiveDayBonusDialog>(), nullptr) << "the dialog hands over";
        // Counting: the buttons sleep.
        screen->tapNode(layer->getCollectButton());
        screen->backKey();
        EXPECT_EQ(*coinFlights, 0);
        screen->seconds(3.2f);
        // The total is the pop-up's own "WinAmount" (each box has one too).
        auto* total =
            widget<engine::Node>(layer, "popBg")->getChildByName<engine::Text>("WinAmount");
        ASSERT_TRUE(total);
        EXPECT_EQ(total->getString(), TextUtils::formatWithCommas(c.total, -1));
        if (c.multiplierButton) {
            look("daily_bonus_multiplier");
        }
        if (c.installed == 0) {
            // Once awake, the back key taps the close button.
            screen->backKey();
        } else {
            // The cast gives both branches of the conditional a common node type.
            screen->tapNode(c.chooseMultiplier
                                ? static_cast<engine::Node*>(layer->getMultiplierButton())
                                : layer->getCollectButton());
        }
        // One more tap after the choice: it must neither start a second flight nor change the
        // reported choice.
        screen->tapNode(layer->getCloseButton());
        EXPECT_EQ(*coinFlights, 1);
        screen->seconds(0.8f);
        EXPECT_EQ(shown<TovaluneMultiplierLayer>(), nullptr);
        EXPECT_EQ(
            collected,
            (std::vector<Collected>{{c.total, CONSECUTIVE_DAY_REWARD_COINS, c.chooseMultiplier}}));
        EXPECT_EQ(modules::store().getIntegerForKey(DAY_KEY, 0), 7);
        *coinFlights = 0;
        // Cleared so that the next round's check sees a fresh question and not this round's answer
        // function.
        installedAnswer = nullptr;
    }
}

TEST_F(DailyBonusScreenTest, ADialogTakenAwayStillPaysTheDayOnce) {
    open();
    ASSERT_TRUE(shown<ConsecutiveDayBonusDialog>());
    // No tap and no waiting: taking the node off the layer is enough to report the amount and
    // store the day.
    screen->popupLayer->removeAllChildren();
    EXPECT_EQ(collected, (std::vector<Collected>{{10000, CONSECUTIVE_DAY_REWARD_COINS, false}}));
    EXPECT_EQ(modules::store().getIntegerForKey(DAY_KEY, 0), 1);
}

}  // namespace
