/*
 * Checks how often each type of ad may be shown: a count per session that lives in memory, a count
 * per day kept in the store under a key with the UTC date, and for placement ads a wait after the
 * install. configureLimits() writes the caps to the cached file, so it has to run before
 * initializeAds(). The tests then record shows, move the clock through m_now or end the session by
 * event, and ask whether the type is still valid.
 */
#include <cstdlib>
#include <ctime>

#include "AdsTestFixture.h"

namespace {

class AdsLimitsTest : public AdsTest {
protected:
    // Session and day caps are 2 and 4 for offer walls, 3 and 5 for videos, 4 and 6 for placement
    // ads. Each day cap lies above its session cap, so reaching it within the limits takes a
    // second session.
    void configureLimits(int daysWait = 0) {
        writeCachedClass("AdLimit",
                         {row({{"Type", "Offer Wall"}, {"LimitSession", 2}, {"LimitDay", 4}}),
                          row({{"Type", "Rewarded Video"},
                               {"DaysWait", 0},
                               {"LimitSession", 3},
                               {"LimitDay", 5}}),
                          row({{"Type", "Placement Ads"},
                               {"DaysWait", daysWait},
                               {"LimitSession", 4},
                               {"LimitDay", 6}})});
    }

    // Goes out on the director's dispatcher, which the handler listens to when initializeAds() is
    // given no other.
    void endSession() {
        m_director.getEventDispatcher().dispatchCustomEvent(events::ADS_LIMIT_SESSION_ENDED);
    }

    static void recordVideos(int count) {
        for (int i = 0; i < count; ++i) {
            AdsHandler::recordRewardedVideoForDayLimit();
        }
    }
};

// 2025-12-31 23:59:59 UTC.
constexpr std::int64_t LAST_SECOND_OF_2025 = 1767225599;

TEST_F(AdsLimitsTest, TheDateIsTheUtcDayMonthFromZeroAndYearsSince1900) {
    // Fourteen hours ahead of UTC: a local calendar would already be in the next day.
    const char* previous = std::getenv("TZ");
    // Copied before setenv(), which may invalidate the pointer from getenv(). Afterwards
    // `previous` only tells whether TZ was set.
    const std::string saved = previous ? previous : "";
    // POSIX counts the offset from local time to UTC, so -14 means 14 hours ahead. tzset() makes
    // the C library take up the change.
    setenv("TZ", "XST-14", 1);
    tzset();
    struct Case {
        std::int64_t time;
        const char* date;
    };
    // One second turns "31_11_125" into "1_0_126", changing all three parts. In the zone set
    // above, local time would already give "1_0_126" for the first of the two.
    const std::vector<Case> cases{
        {NOON, "23_11_125"},
        {LAST_SECOND_OF_2025, "31_11_125"},
        {LAST_SECOND_OF_2025 + 1, "1_0_126"},
        {1709208000, "29_1_124"},  // 2024-02-29 12:00 UTC
        {0, "1_0_70"},
    };
    for (const auto& c : cases) {
        m_now = c.time;
        EXPECT_EQ(AdsHandler::getCurrentDateString(), c.date) << c.time;
    }
    // TZ belongs to the whole process and would leak into later tests. An empty TZ is not the same
    // as none, hence the two branches. The loop uses EXPECT, so this part runs even after a
    // mismatch.
    if (previous) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(AdsLimitsTest, RewardedVideosStopAtTheSessionLimitUntilTheNextSession) {
    configureLimits();
    AdsHandler::initializeAds();
    recordVideos(2);
    EXPECT_TRUE(AdsHandler::isRewardedVideoValidForDayLimit());
    recordVideos(1);
    EXPECT_FALSE(AdsHandler::isRewardedVideoValidForDayLimit()) << "3 per session";
    EXPECT_TRUE(AdsHandler::isOfferWallValidForDayLimit()) << "each type counts on its own";
    endSession();
    EXPECT_EQ(ads().getSessionCount("Rewarded Video"), 0);
    // The day stands at 3 of 5, so clearing the session count is enough to allow videos again.
    EXPECT_TRUE(AdsHandler::isRewardedVideoValidForDayLimit());
}

TEST_F(AdsLimitsTest, RewardedVideosStopAtTheDayLimitUntilTheUtcDateChanges) {
    configureLimits();
    m_now = LAST_SECOND_OF_2025 - 3600;
    AdsHandler::initializeAds();
    // 3 + 2 fills the day cap of 5 in two sessions, neither above the session cap. The last
    // endSession() clears the session count, so only the day cap can refuse.
    recordVideos(3);
    endSession();
    recordVideos(2);
    endSession();
    EXPECT_FALSE(AdsHandler::isRewardedVideoValidForDayLimit()) << "5 per day, sessions aside";
    EXPECT_EQ(m_store->getIntegerForKey("REWARDED_VIDEO_LOGGED_DATE_31_11_125", 0), 5);
    m_now = LAST_SECOND_OF_2025;
    EXPECT_FALSE(AdsHandler::isRewardedVideoValidForDayLimit());
    m_now = LAST_SECOND_OF_2025 + 1;
    EXPECT_TRUE(AdsHandler::isRewardedVideoValidForDayLimit());
    // The new date means a new key without a count, so nothing has to be reset and yesterday's 5
    // stays in the store.
    AdsHandler::recordRewardedVideoForDayLimit();
    EXPECT_EQ(m_store->getIntegerForKey("REWARDED_VIDEO_LOGGED_DATE_1_0_126", 0), 1);
    EXPECT_EQ(m_store->getIntegerForKey("REWARDED_VIDEO_LOGGED_DATE_31_11_125", 0), 5);
}

TEST_F(AdsLimitsTest, TodaysCountSurvivesARestartButTheSessionCountDoesNot) {
    configureLimits();
    AdsHandler::initializeAds();
    for (int i = 0; i < 2; ++i) {
        AdsHandler::recordOfferWallForDayLimit();
    }
    EXPECT_FALSE(AdsHandler::isOfferWallValidForDayLimit()) << "2 per session";
    AdsHandler::destroyInstance();
    // Opens the store again, so that the count has to come from what was saved.
    openStore();
    AdsHandler::initializeAds();
    EXPECT_TRUE(AdsHandler::isOfferWallValidForDayLimit());
    for (int i = 0; i < 2; ++i) {
        AdsHandler::recordOfferWallForDayLimit();
    }
    // Clears the session cap, which these two shows had reached as well, so the refusal below is
    // due to 2 + 2 = 4 for the day.
    endSession();
    EXPECT_FALSE(AdsHandler::isOfferWallValidForDayLimit()) << "4 per day across both runs";
    EXPECT_EQ(m_store->getIntegerForKey("OFFERWALL_LOGGED_DATE_23_11_125", 0), 4);
}

TEST_F(AdsLimitsTest, PlacementAdsWaitTheirDaysAfterInstall) {
    configureLimits(2);
    CommonModule::initialize("1.0.0", *m_store, m_now);
    AdsHandler::initializeAds();
    const std::int64_t installed = m_now;
    // The wait ends exactly 2 * DAY after the install: one second earlier is refused, the moment
    // itself is allowed.
    m_now = installed + 2 * DAY - 1;
    EXPECT_FALSE(AdsHandler::isPlacementAdsValidForDayLimit()) << "still within 48 hours";
    m_now = installed + 2 * DAY;
    EXPECT_TRUE(AdsHandler::isPlacementAdsValidForDayLimit());
    for (int i = 0; i < 4; ++i) {
        AdsHandler::recordPlacementAdsForDayLimit();
    }
    EXPECT_FALSE(AdsHandler::isPlacementAdsValidForDayLimit()) << "and their session limit";
    // The key follows the moved clock: two days after the 23rd is the 25th.
    EXPECT_EQ(m_store->getIntegerForKey("PLACEMENT_ADS_LOGGED_DATE_25_11_125", 0), 4);
}

TEST_F(AdsLimitsTest, PlacementAdsWithoutDaysToWaitAreValidFromInstall) {
    configureLimits(0);
    CommonModule::initialize("1.0.0", *m_store, m_now);
    AdsHandler::initializeAds();
    // No time has passed since the install, so a wait of 0 days must accept an elapsed time of 0.
    EXPECT_TRUE(AdsHandler::isPlacementAdsValidForDayLimit());
}

TEST_F(AdsLimitsTest, ADamagedStoredCountIsReportedAndCountsAsNone) {
    configureLimits();
    m_store->setStringForKey("REWARDED_VIDEO_LOGGED_DATE_23_11_125", "lots");
    AdsHandler::initializeAds();
    EXPECT_TRUE(AdsHandler::isRewardedVideoValidForDayLimit());
    EXPECT_TRUE(logHas("REWARDED_VIDEO_LOGGED_DATE_23_11_125: \"lots\" is not a number"))
        << logText();
    EXPECT_TRUE(logHas(storePath().string())) << logText();
    // Counting starts from 0 and overwrites the damaged text, so the key holds a proper 1
    // afterwards.
    AdsHandler::recordRewardedVideoForDayLimit();
    EXPECT_EQ(m_store->getIntegerForKey("REWARDED_VIDEO_LOGGED_DATE_23_11_125", 0), 1);
}

TEST_F(AdsLimitsTest, TheSessionEndIsHeardOnTheDispatcherTheModuleWasStartedWith) {
    configureLimits();
    engine::EventDispatcher dispatcher;
    // Given a dispatcher, the handler no longer hears the director's, so the first session end
    // below leaves the count at 3 and videos stay refused.
    AdsHandler::initializeAds(&dispatcher);
    recordVideos(3);
    endSession();  // the director's dispatcher: not ours any more
    EXPECT_FALSE(AdsHandler::isRewardedVideoValidForDayLimit());
    dispatcher.dispatchCustomEvent(events::ADS_LIMIT_SESSION_ENDED);
    EXPECT_TRUE(AdsHandler::isRewardedVideoValidForDayLimit());
    AdsHandler::destroyInstance();  // before `dispatcher` goes
}

}  // namespace
