#include "game/modules/ConsecutiveXDayBonusHandler.h"

#include "engine/scene/Node.h"
#include "game/modules/ConsecutiveDayBonusHelper.h"
#include "tests/modules/ModuleTestFixture.h"

namespace {

// One answer to a caller of showConsecutiveDayBonus. The defaulted comparison lets a test check a
// whole list of answers at once, which also catches an extra or missing one.
struct Collected {
    int amount;
    ConsecutiveDayReward reward;
    bool multiplier;
    bool operator==(const Collected&) const = default;
};

class ConsecutiveDayBonusTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // The lambda captures this fixture, so TearDown has to clear the presenter before the
        // fixture is destroyed.
        ConsecutiveXDayBonusHandler::setDialogPresenter(
            [this](engine::Node* parent, const ConsecutiveDayMap& days, int dayIndex,
                   ConsecutiveXDayBonusHandler::CompletionCallback complete) {
                // Copied, because the tests read the days after the showing has returned.
                m_shownDays = days;
                m_shownIndex = dayIndex;
                m_complete = std::move(complete);
                if (parent) {
                    auto dialog = engine::Node::create();
                    // The node hangs under the tag the handler defines for its dialog, so removing
                    // it from the parent plays a dialog that has left the screen.
                    parent->addChild(dialog, 0, ConsecutiveXDayBonusHandler::DIALOG_TAG);
                    m_dialog = dialog.get();
                }
                return true;
            });
    }

    void TearDown() override {
        ConsecutiveXDayBonusHandler::setDialogPresenter(nullptr);
        // The handler goes before the base class takes away the store and the clock it works with.
        ConsecutiveXDayBonusHandler::destroyInstance();
        ModuleTest::TearDown();
    }

    // Plays a process start. Both singletons are destroyed first, so the configuration is loaded
    // anew and a reminder found afterwards was scheduled by this start, not left over from the
    // previous one. A handler reference from an earlier start() must not be used after this call.
    ConsecutiveXDayBonusHandler& start() {
        ConsecutiveXDayBonusHandler::destroyInstance();
        LocalNotificationHandler::destroyInstance();
        ConsecutiveXDayBonusHandler::initialize();
        return *ConsecutiveXDayBonusHandler::getInstance();
    }

    ConsecutiveXDayBonusHandler::CompletionCallback record() {
        return [this](int amount, ConsecutiveDayReward reward, bool multiplier) {
            m_collected.push_back({amount, reward, multiplier});
        };
    }

    // Opens the dialog and collects the plain reward of the day it offers, as the view does.
    void collectToday() {
        // Cleared so that the assertion below proves this showing reached the presenter; a
        // callback left from an earlier day would pass it too.
        m_complete = nullptr;
        ConsecutiveXDayBonusHandler::showConsecutiveDayBonus(m_parent.get(), record());
        // A failed ASSERT leaves this helper but not the test that called it, so later failures in
        // the same test may just follow from this one.
        ASSERT_TRUE(m_complete) << "no dialog at " << m_now;
        // The index counts from 0 and the map from 1: index 6 offers day 7. An index of -1 would
        // look up day 0 and at() would throw.
        const auto& day = *m_shownDays.at(m_shownIndex + 1);
        m_complete(ConsecutiveXDayBonusHandler::rewardFor(day, m_installed),
                   day.isGems() ? CONSECUTIVE_DAY_REWARD_GEMS : CONSECUTIVE_DAY_REWARD_COINS,
                   false);
        if (m_dialog) {
            // The dialog is taken down after the callback, since a dialog still attached would
            // make the next showing count as a second one. The pointer is cleared because it owns
            // nothing and the node may be gone after removal.
            m_dialog->removeFromParent();
            m_dialog = nullptr;
        }
    }

    engine::RefPtr<engine::Node> m_parent = engine::Node::create();
    engine::Node* m_dialog = nullptr;
    ConsecutiveDayMap m_shownDays;
    // Differs from -1, which the handler uses for nothing to collect, so an index that was never
    // set can't pass for an answer.
    int m_shownIndex = -2;
    // No test here changes it, so a multiplier day pays its plain amount through collectToday():
    // the packaged 100000 of day 7 stays 100000.
    int m_installed = 0;
    ConsecutiveXDayBonusHandler::CompletionCallback m_complete;
    std::vector<Collected> m_collected;
};

TEST_F(ConsecutiveDayBonusTest, AWeekOfDailyCollectionsWalksTheCycleAndStartsAgain) {
    start();
    std::vector<int> offered;
    // Nine days are two more than the cycle, so the run passes the wrap: index 6 on the seventh
    // day, then 0 and 1 again.
    for (int day = 0; day < 9; ++day) {
        collectToday();
        offered.push_back(m_shownIndex);
        EXPECT_EQ(ConsecutiveXDayBonusHandler::getCurrentDayIndex(), -1) << "collected today";
        m_now += DAY;
    }
    EXPECT_EQ(offered, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 0, 1}));
    EXPECT_EQ(m_collected.front(), (Collected{10000, CONSECUTIVE_DAY_REWARD_COINS, false}));
    EXPECT_EQ(m_collected[6].amount, 100000) << "packaged seventh day";
    // The store holds the count of days collected, not the index: the ninth collection offered
    // index 1 and leaves 2. The login time is a day behind m_now because the loop moves the clock
    // once more after the last collection.
    EXPECT_EQ(m_store->getIntegerForKey(ConsecutiveDayBonusHelper::DAY_KEY, -1), 2);
    EXPECT_EQ(m_store->getIntegerForKey(ConsecutiveDayBonusHelper::LOGIN_TIME_KEY, -1),
              static_cast<int>(m_now - DAY));
}

TEST_F(ConsecutiveDayBonusTest, MissedDayStartsTheStreakAgain) {
    start();
    collectToday();
    m_now += DAY;
    collectToday();
    // Two days on, one whole calendar day has passed without a collection, so the streak falls
    // back to index 0 and the next collection stores 1 instead of 3.
    m_now += 2 * DAY;
    EXPECT_EQ(ConsecutiveXDayBonusHandler::getCurrentDayIndex(), 0);
    collectToday();
    EXPECT_EQ(m_store->getIntegerForKey(ConsecutiveDayBonusHelper::DAY_KEY, -1), 1);
}

// Two minutes across midnight are enough for the next day, because calendar dates in UTC count and
// not elapsed hours.
TEST_F(ConsecutiveDayBonusTest, StreakSurvivesARestartThroughTheStoreFile) {
    start();
    m_now = NOON - 12 * 3600 + DAY - 60;  // 23:59 UTC
    collectToday();
    ConsecutiveXDayBonusHandler::destroyInstance();
    openStore();
    m_now += 120;  // 00:01 UTC the next day
    start();
    EXPECT_EQ(ConsecutiveXDayBonusHandler::getCurrentDayIndex(), 1);
    collectToday();
    openStore();
    // The store was reopened without a new start(), so this answer comes from the saved values.
    EXPECT_EQ(ConsecutiveXDayBonusHandler::getCurrentDayIndex(), -1);
    EXPECT_EQ(m_store->getIntegerForKey(ConsecutiveDayBonusHelper::DAY_KEY, -1), 2);
}

TEST_F(ConsecutiveDayBonusTest, MultiplierDayPaysTimesTheInstalledGames) {
    ConsecutiveDayBonusModel day;
    day.setRewardAmount(100000);
    day.setMultiplierFlag(true);
    // An installed count of 0 is treated as not known and pays the amount once, so the player
    // never gets 0 for a multiplier day.
    EXPECT_EQ(ConsecutiveXDayBonusHandler::rewardFor(day, 0), 100000) << "count never arrived";
    EXPECT_EQ(ConsecutiveXDayBonusHandler::rewardFor(day, 3), 300000);
    day.setRewardAmount(2000000000);
    // 3 times 2000000000 is 6000000000, more than an int holds, so the result stops at the largest
    // int instead of wrapping to a wrong amount.
    EXPECT_EQ(ConsecutiveXDayBonusHandler::rewardFor(day, 3), 2147483647) << "no overflow";
    day.setMultiplierFlag(false);
    EXPECT_EQ(ConsecutiveXDayBonusHandler::rewardFor(day, 3), 2000000000);
}

// The button is offered while the first count exceeds the second: 4 against 3 leaves one game, 4
// against 4 and 0 against 0 leave none.
TEST(ConsecutiveDayMultiplierLayer, OffersTheMultiplierButtonWhileGamesAreLeftToInstall) {
    EXPECT_TRUE(ConsecutiveXDayBonusHandler::shouldOfferMultiplierButton(4, 3));
    EXPECT_FALSE(ConsecutiveXDayBonusHandler::shouldOfferMultiplierButton(4, 4));
    EXPECT_FALSE(ConsecutiveXDayBonusHandler::shouldOfferMultiplierButton(0, 0));
}

TEST_F(ConsecutiveDayBonusTest, SecondShowingWhileTheDialogIsUpAnswersAtOnceAndKeepsTheFirst) {
    start();
    std::vector<Collected> first;
    ConsecutiveXDayBonusHandler::showConsecutiveDayBonus(
        m_parent.get(), [&](int amount, ConsecutiveDayReward reward, bool multiplier) {
            first.push_back({amount, reward, multiplier});
        });
    // Copied so that the first dialog's callback stays at hand even if another showing were to
    // overwrite m_complete.
    auto firstComplete = m_complete;
    ASSERT_TRUE(firstComplete);
    ConsecutiveXDayBonusHandler::showConsecutiveDayBonus(m_parent.get(), record());
    // The second caller gets an amount of 0 during the call itself, so a caller waiting for its
    // answer is not left hanging.
    EXPECT_EQ(m_collected, (std::vector<Collected>{{0, CONSECUTIVE_DAY_REWARD_COINS, false}}));
    firstComplete(10000, CONSECUTIVE_DAY_REWARD_COINS, false);
    // The repeated call plays a double tap; the caller must be answered, and so paid, once.
    firstComplete(10000, CONSECUTIVE_DAY_REWARD_COINS, false);
    EXPECT_EQ(first, (std::vector<Collected>{{10000, CONSECUTIVE_DAY_REWARD_COINS, false}}))
        << "the reward reaches the caller of the dialog, once";
    EXPECT_EQ(m_collected.size(), 1u);
}

TEST_F(ConsecutiveDayBonusTest, DialogGoneWithoutCollectingCanBeShownAgain) {
    start();
    ConsecutiveXDayBonusHandler::showConsecutiveDayBonus(m_parent.get(), record());
    ASSERT_TRUE(m_complete);
    // The dialog disappears without its callback being called. The handler must notice this by
    // itself, or no bonus could be shown until the next start.
    m_dialog->removeFromParent();  // its scene went away
    m_dialog = nullptr;
    m_complete = nullptr;
    collectToday();
    // The list holds the collection alone, so the showing that was dropped gave its caller no
    // answer.
    EXPECT_EQ(m_collected, (std::vector<Collected>{{10000, CONSECUTIVE_DAY_REWARD_COINS, false}}));
}

TEST_F(ConsecutiveDayBonusTest, NothingToCollectAnswersAtOnce) {
    start();
    collectToday();
    m_complete = nullptr;
    ConsecutiveXDayBonusHandler::showConsecutiveDayBonus(m_parent.get(), record());
    // Still empty, so the presenter was not asked to open a dialog for a day already collected.
    EXPECT_FALSE(m_complete);
    EXPECT_EQ(m_collected.back(), (Collected{0, CONSECUTIVE_DAY_REWARD_COINS, false}));
}

TEST_F(ConsecutiveDayBonusTest, CollectionSchedulesTheReminderAndItsDailyRepeat) {
    start();
    EXPECT_EQ(notification(ConsecutiveXDayBonusHandler::NOTIFICATION_KEY), nullptr)
        << "nothing while a reward waits";
    collectToday();
    const auto once = notification(ConsecutiveXDayBonusHandler::NOTIFICATION_KEY);
    ASSERT_TRUE(once);
    // The delay runs 24 hours from the collection rather than to the next UTC midnight. The text
    // names day 2 because one day has been collected.
    EXPECT_DOUBLE_EQ(once->getDelay(), 86400);
    EXPECT_EQ(once->getBodyText(), "Come back for your day 2 bonus!");
}

TEST_F(ConsecutiveDayBonusTest, RemindersCarryTheNextDaysText) {
    start();
    collectToday();
    m_now += DAY;
    collectToday();
    const auto once = notification(ConsecutiveXDayBonusHandler::NOTIFICATION_KEY);
    const auto looping = notification(ConsecutiveXDayBonusHandler::LOOPING_NOTIFICATION_KEY);
    ASSERT_TRUE(once && looping);
    EXPECT_DOUBLE_EQ(once->getDelay(), 86400);
    EXPECT_FALSE(once->getShouldLoop());
    EXPECT_EQ(once->getBodyText(), "Your day 3 bonus is ready!");
    // The repeating reminder first fires 48 hours after the collection. By then a calendar day has
    // been missed and the streak is broken, so its text offers day 1 and not day 3.
    EXPECT_DOUBLE_EQ(looping->getDelay(), 2 * 86400);
    EXPECT_TRUE(looping->getShouldLoop());
    EXPECT_EQ(looping->getBodyText(), "Your daily bonus is waiting: collect day 1!");

    // At the next start the remaining time is what is left of the 24 hours.
    m_now += 5 * 3600;
    // The new start has no reminders of its own and works the delay out from the stored login
    // time: 24 hours less the 5 that passed leaves 19.
    start();
    EXPECT_DOUBLE_EQ(notification(ConsecutiveXDayBonusHandler::NOTIFICATION_KEY)->getDelay(),
                     19 * 3600);
}

TEST_F(ConsecutiveDayBonusTest, BrokenStoredValuesAreReportedAndRestartTheStreak) {
    struct Case {
        engine::Value day;
        const char* shown;
    };
    for (const auto& c : {Case{engine::Value("seven"), "\"seven\" is not a number"},
                          Case{engine::Value(12), "12 is not a day count 0 to 7"},
                          Case{engine::Value(-3), "-3 is not a day count 0 to 7"}}) {
        // The cases share the same store path and key in their messages, so a line from the case
        // before could satisfy the check.
        m_log.clear();
        if (c.day.getType() == engine::Value::Type::String) {
            m_store->setStringForKey(ConsecutiveDayBonusHelper::DAY_KEY, c.day.asString());
        } else {
            m_store->setIntegerForKey(ConsecutiveDayBonusHelper::DAY_KEY, c.day.asInt());
        }
        // Collected yesterday, so a valid count from 1 to 6 would carry the streak on. An index of
        // 0 can then be put down to the broken count alone.
        m_store->setIntegerForKey(ConsecutiveDayBonusHelper::LOGIN_TIME_KEY,
                                  static_cast<int>(m_now - DAY));
        EXPECT_EQ(ConsecutiveXDayBonusHandler::getCurrentDayIndex(), 0) << c.shown;
        EXPECT_TRUE(logHas(storePath().string() + ": ConsecutiveDayBonusDayKey: ")) << logText();
        EXPECT_TRUE(logHas(c.shown)) << logText();
    }
    m_store->setStringForKey(ConsecutiveDayBonusHelper::LOGIN_TIME_KEY, "yesterday");
    EXPECT_EQ(ConsecutiveDayBonusHelper::getStoredLoginTime(), 0);
    EXPECT_TRUE(logHas("ConsecutiveDayBonusLoginTimeKey: \"yesterday\" is not a number"));
}

TEST_F(ConsecutiveDayBonusTest, PackagedConfigurationWithoutBackend) {
    auto& handler = start();
    ASSERT_EQ(handler.getDays().size(), 7u);
    EXPECT_TRUE(handler.getDays().at(7)->getMultiplierFlag());
    EXPECT_EQ(handler.getDays().at(3)->getRewardAmount(), 30000);
    EXPECT_TRUE(logHas("backend request failed")) << logText();
}

// A broken row costs its own day and no other. Day 3 falls back to its default of 30000 rather
// than the 3000 the loop first gave it, day 9 is dropped, and the second row for day 5 wins over
// the first.
TEST_F(ConsecutiveDayBonusTest, BrokenCachedRowsAreReportedAndTheirDaysTakeDefaults) {
    const auto cache = m_folder / ConsecutiveXDayBonusHandler::CACHE_FILE;
    engine::ValueVector rows;
    for (int day = 1; day <= 7; ++day) {
        rows.push_back(row({{"Day", engine::Value(day)},
                            {"Amount", engine::Value(day * 1000)},
                            {"Multiplier", engine::Value(false)},
                            {"RewardType", engine::Value(day == 2 ? "Gems" : "Coins")}}));
    }
    rows[2] = row({{"Day", engine::Value(3)}, {"Amount", engine::Value("lots")}});
    rows.push_back(row({{"Day", engine::Value(9)}, {"Amount", engine::Value(5)}}));
    rows.push_back(row({{"Day", engine::Value(5)}, {"Amount", engine::Value(55555)}}));
    writeConfiguration(cache, rows);
    auto& handler = start();
    EXPECT_TRUE(logHas("ConsecutiveDayConfig.plist: results[2].Amount: expected a whole amount"))
        << logText();
    // Rows are numbered from 0 in the messages, so the eighth row, added after the seven from the
    // loop, is results[7].
    EXPECT_TRUE(logHas("results[7].Day: expected a day 1 to 7, found int 9")) << logText();
    EXPECT_TRUE(logHas("day 3 is not configured; using its default reward")) << logText();
    EXPECT_EQ(handler.getDays().at(3)->getRewardAmount(), 30000);
    EXPECT_EQ(handler.getDays().at(5)->getRewardAmount(), 55555) << "a later row replaces";
    EXPECT_TRUE(handler.getDays().at(2)->isGems());

    // The gems day answers with reward kind 2.
    collectToday();
    m_now += DAY;
    collectToday();
    EXPECT_EQ(m_collected.back(), (Collected{2000, CONSECUTIVE_DAY_REWARD_GEMS, false}));
}

TEST_F(ConsecutiveDayBonusTest, UnreadableCacheFallsBackToThePackagedFile) {
    // The XML breaks off inside a key, as a file would after an interrupted write.
    writeFile(m_folder / ConsecutiveXDayBonusHandler::CACHE_FILE, "<plist><dict><key>res");
    auto& handler = start();
    EXPECT_EQ(handler.getDays().at(1)->getRewardAmount(), 10000);
    EXPECT_TRUE(logHas("ConsecutiveDayConfig.plist")) << logText();
}

TEST_F(ConsecutiveDayBonusTest, BackendAnswerIsCachedAndUsedFromTheNextStart) {
    auto& handler = start();
    engine::ValueVector rows;
    for (int day = 1; day <= 7; ++day) {
        rows.push_back(row({{"Day", engine::Value(day)},
                            {"Amount", engine::Value(day * 7)},
                            {"Multiplier", engine::Value(day == 4)},
                            {"RewardType", engine::Value("Coins")}}));
    }
    engine::ValueMap answer;
    answer["results"] = engine::Value(rows);
    // Delivers the answer by hand, as there is no backend here. The rewards in use stay as they
    // are until the next start, so an amount can't change while the player is looking at it.
    handler.parseDataRetrievedSuccess("M_ConsecutiveXDayBonus", engine::Value(answer));
    EXPECT_EQ(handler.getDays().at(1)->getRewardAmount(), 10000) << "not under the player";
    EXPECT_TRUE(std::filesystem::exists(m_folder / ConsecutiveXDayBonusHandler::CACHE_FILE));

    // A broken answer never replaces the good cache.
    handler.parseDataRetrievedSuccess("M_ConsecutiveXDayBonus", engine::Value("oops"));
    auto& next = start();
    EXPECT_EQ(next.getDays().at(1)->getRewardAmount(), 7);
    EXPECT_TRUE(next.getDays().at(4)->getMultiplierFlag());
}

TEST_F(ConsecutiveDayBonusTest, WithoutADialogTheCallerStillHearsBack) {
    start();
    ConsecutiveXDayBonusHandler::setDialogPresenter(nullptr);
    ConsecutiveXDayBonusHandler::showConsecutiveDayBonus(m_parent.get(), record());
    EXPECT_EQ(m_collected, (std::vector<Collected>{{0, CONSECUTIVE_DAY_REWARD_COINS, false}}));
    // The answer of 0 must not count as a collection: the day stays open and can be collected once
    // a dialog is available.
    EXPECT_EQ(ConsecutiveXDayBonusHandler::getCurrentDayIndex(), 0) << "nothing was collected";
}

}  // namespace
