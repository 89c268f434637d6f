/*
 * Drives placements through the ads module down to the desktop host and checks which ads appear,
 * when the caller's done runs and what is counted. A test writes the placement and order caches
 * first, then calls start, which brings up the common, ads, rate and placement modules in that
 * order. The call to show starts a walk, and an ad answers only through posted host calls, so the
 * director must be stepped with runFor before the walk moves on. Results are read from the host
 * log, the prompts the fixture collected and the ad counters.
 */
#include <algorithm>

#include "game/modulecommon/CommonModule.h"
#include "tests/modules/placement/PlacementTestFixture.h"

namespace {

// Placements whose ads go through the ads module to the real desktop host, which reports which
// networks have an ad ready and ends each shown ad as its settings say.
class PlacementAdsTest : public PlacementTest {
protected:
    // The handlers go while the store, bridge and director still exist, because the fixture's own
    // TearDown resets those. That TearDown destroys the placement and ads handlers once more, so a
    // second destroyInstance has to be harmless. It does not destroy CommonModule, which start
    // sets up here.
    void TearDown() override {
        PlacementHandler::destroyInstance();
        AdsHandler::destroyInstance();
        CommonModule::destroyInstance();
        PlacementTest::TearDown();
    }

    // Installed ten days ago; one interstitial and one video network; placement ads
    // `placementSession` and rewarded videos `videoSession` per session.
    void start(const std::map<std::string, std::string>& hostSettings = {},
               int placementSession = 4, int videoSession = 5) {
        // Stored before CommonModule is given the same store and clock. Ten days is well past the
        // DaysWait of 1 in the placement ads row below.
        m_store->setDoubleForKey("GAME_COMMON_INSTALL_TIME", static_cast<double>(m_now - 10 * DAY));
        CommonModule::initialize("1.4", *m_store, m_now);
        writeConfiguration(
            m_folder / "ModuleAdsConfiguration-Ads.plist",
            {row({{"Network", engine::Value("applovin")}, {"all", engine::Value(1)}})});
        writeConfiguration(
            m_folder / "ModuleAdsConfiguration-Videos.plist",
            {row({{"Network", engine::Value("vungle")}, {"all", engine::Value(1)}})});
        // Session limits stay below the daily ones with the default arguments (4 of 10, 5 of 20),
        // so a test that lowers a session limit meets that one first.
        writeConfiguration(
            m_folder / "ModuleAdsConfiguration-AdLimit.plist",
            {limitRow("Placement Ads", 1, placementSession, 10),
             limitRow("Rewarded Video", 0, videoSession, 20), limitRow("Offer Wall", 0, 3, 10)});
        // The host has to be attached to the bridge before the ads module starts, or its first
        // calls would find nobody to answer them.
        startHost(hostSettings);
        AdsHandler::initializeAds();
        // The first readiness report.
        runFor(AdsHandler::CACHE_STATUS_INTERVAL_SECONDS + 0.2f);
        // The placement handler comes last, when the rate and ads modules it hands its entries to
        // are running. It reads the cached rows here, so a row written after start has no effect
        // on this run.
        startRateModule();
        PlacementHandler::initializePlacement(false);
        PlacementHandler::seedRandom(1);
    }

    static engine::Value limitRow(const std::string& type, int daysWait, int session, int day) {
        return row({{"Type", engine::Value(type)},
                    {"DaysWait", engine::Value(daysWait)},
                    {"LimitSession", engine::Value(session)},
                    {"LimitDay", engine::Value(day)}});
    }

    // Host log lines of ads shown, in order ("showInterstitialAd", "showVideoAd").
    std::vector<std::string> adsShown() const {
        // An ad counts when the host logs "showing" for it. A request that ends in a failure
        // leaves no entry, which the failed ad test relies on.
        std::vector<std::string> shown;
        for (const auto& line : m_hostLog) {
            for (const char* method : {"showInterstitialAd", "showVideoAd", "showOfferWall"}) {
                if (line.find(std::string("ads: ") + method + ": showing") != std::string::npos) {
                    shown.emplace_back(method);
                }
            }
        }
        return shown;
    }

    // The daily count lives in the store under a key that ends in the current date, so a new day
    // starts at 0. The session count below is held by the ads handler and has to be checked
    // separately.
    int placementAdsToday() const {
        return m_store->getIntegerForKey(std::string(AdsHandler::PLACEMENT_ADS_LOGGED_DATE_KEY) +
                                             AdsHandler::getCurrentDateString(),
                                         0);
    }

    int placementAdsThisSession() const {
        return AdsHandler::getInstance()->getSessionCount(AdsHandler::PLACEMENT_ADS_LIMIT);
    }
};

TEST_F(PlacementAdsTest, VideoEntryPassedOverWhenThePlacementAllowsOnlyTheInterstitial) {
    cachePlacements({placementRow("onLoad", {"Ad"}, 0)});
    cacheOrder({{"VideoAd", 1}, {"Ad", 2}, {"Rate", 3}});
    start();
    ASSERT_TRUE(AdsHandler::isInterstitialFill()) << logText();
    ASSERT_TRUE(AdsHandler::isVideoAdFill());
    const auto done = show("onLoad");
    // The index is a position in the sorted order and not a priority: VideoAd is 0 and Ad, with
    // priority 2, is 1.
    EXPECT_EQ(placements().getCurrentOrderIndex(), 1);
    EXPECT_EQ(*done, 0) << "the interstitial is on screen";
    // About ten frames of 0.05 seconds, enough for the host to show the ad, end it and post its
    // answer.
    runFor(0.5f);
    EXPECT_EQ(adsShown(), (std::vector<std::string>{"showInterstitialAd"}));
    EXPECT_EQ(*done, 1) << logText();
    EXPECT_FALSE(PlacementHandler::isPlacementRunning());
    EXPECT_TRUE(m_prompts.empty());
    EXPECT_EQ(placementAdsToday(), 1);
    EXPECT_EQ(placementAdsThisSession(), 1);
}

TEST_F(PlacementAdsTest, WalkGoesOnFromTheClosedAdToTheRatePrompt) {
    // The list of kinds only says what is allowed. The sequence seen below comes from the
    // priorities in the order cache.
    cachePlacements({placementRow("OnLevelUp", {"VideoAd", "Ad", "Rate"}, 0)});
    cacheOrder({{"VideoAd", 1}, {"Ad", 2}, {"Rate", 3}});
    start();
    const auto done = show("OnLevelUp");
    runFor(0.5f);
    EXPECT_EQ(adsShown(), (std::vector<std::string>{"showVideoAd", "showInterstitialAd"}));
    ASSERT_EQ(m_prompts.size(), 1u) << logText();
    // Both ads have closed, but the rate prompt is still open and holds the placement.
    EXPECT_EQ(*done, 0);
    m_prompts[0]->close();
    EXPECT_EQ(*done, 1);
    // Both ads were placement ads.
    EXPECT_EQ(placementAdsToday(), 2);
}

TEST_F(PlacementAdsTest, SkipAdsShowsOnlyTheRatePrompt) {
    cachePlacements({placementRow("onLoad", {"VideoAd", "Ad", "Rate"}, 0)});
    cacheOrder({{"VideoAd", 1}, {"Ad", 2}, {"Rate", 3}});
    start();
    // Set after start, which initializes the handler with ads not skipped. The flag is static, so
    // the fixture's TearDown turns it off for the next test.
    PlacementHandler::setSkipAds(true);
    const auto done = show("onLoad");
    runFor(0.5f);
    EXPECT_TRUE(adsShown().empty());
    ASSERT_EQ(m_prompts.size(), 1u);
    m_prompts[0]->close();
    EXPECT_EQ(*done, 1);
    EXPECT_EQ(placementAdsToday(), 0);
}

TEST_F(PlacementAdsTest, ExitAdIsNotCountedAgainstThePlacementAdLimits) {
    cachePlacements({placementRow("onExit", {"Ad"}, 100), placementRow("onLoad", {"Ad"}, 0)});
    cacheOrder({{"Ad", 1}});
    start();
    const auto exit = show("onExit");
    runFor(0.5f);
    EXPECT_EQ(adsShown().size(), 1u) << "probability 100 does not hold back the exit ad";
    EXPECT_EQ(*exit, 1);
    EXPECT_EQ(placementAdsToday(), 0);
    EXPECT_EQ(placementAdsThisSession(), 0);

    // The same ad kind from another placement does raise both counters, so the zeros above come
    // from the exit placement and not from counting that never works.
    const auto load = show("onLoad");
    runFor(0.5f);
    EXPECT_EQ(adsShown().size(), 2u);
    EXPECT_EQ(*load, 1);
    EXPECT_EQ(placementAdsToday(), 1);
    EXPECT_EQ(placementAdsThisSession(), 1);
}

TEST_F(PlacementAdsTest, PlacementAdLimitHoldsBackTheInterstitialButNotTheRest) {
    cachePlacements({placementRow("OnBigWin", {"Ad", "Rate"}, 0)});
    cacheOrder({{"Ad", 1}, {"Rate", 2}});
    // One placement ad per session while the daily limit stays at 10, so the session limit is what
    // stops the second ad.
    start({}, 1);
    auto first = show("OnBigWin");
    runFor(0.5f);
    ASSERT_EQ(m_prompts.size(), 1u);
    m_prompts[0]->close();
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(adsShown().size(), 1u);

    // The session's one placement ad is used up: the interstitial is not tried.
    rearmRatePrompt();
    const auto second = show("OnBigWin");
    // Checked before a frame is stepped: with no ad to wait for, the walk reaches the prompt
    // inside the call to show.
    EXPECT_EQ(m_prompts.size(), 2u) << "straight on to the rate prompt";
    runFor(0.5f);
    EXPECT_EQ(adsShown().size(), 1u);
    m_prompts[1]->close();
    EXPECT_EQ(*second, 1);
}

TEST_F(PlacementAdsTest, ParentLetGoDuringTheAdStillHostsTheRatePrompt) {
    cachePlacements({placementRow("OnLevelUp", {"Ad", "Rate"}, 0)});
    cacheOrder({{"Ad", 1}, {"Rate", 2}});
    start();
    auto parent = engine::Node::create();
    // Kept to compare addresses after the owning pointer is reset. The node outlives that reset
    // only if the running placement holds a reference of its own.
    engine::Node* raw = parent.get();
    const auto done = show("OnLevelUp", raw);
    // The level's layer goes while the interstitial is on screen.
    parent.reset();
    runFor(0.5f);
    ASSERT_EQ(m_prompts.size(), 1u);
    ASSERT_EQ(m_promptParents[0], raw);
    // Still alive for the prompt (the sanitizer build catches a freed node here).
    EXPECT_GE(m_promptParents[0]->getReferenceCount(), 1u);
    m_prompts[0]->close();
    EXPECT_EQ(*done, 1);
}

TEST_F(PlacementAdsTest, RewardedVideoLimitHoldsBackOnlyTheVideo) {
    cachePlacements({placementRow("OnLevelUp", {"VideoAd", "Ad"}, 0)});
    cacheOrder({{"VideoAd", 1}, {"Ad", 2}});
    // A session limit of 0 means no rewarded video at all, not an unlimited number. The placement
    // ad limit keeps its usual 4, so the interstitial still follows.
    start({}, 4, 0);
    const auto done = show("OnLevelUp");
    runFor(0.5f);
    EXPECT_EQ(adsShown(), (std::vector<std::string>{"showInterstitialAd"}));
    EXPECT_EQ(*done, 1);
}

TEST_F(PlacementAdsTest, NoAdReadyIsOverAtOnce) {
    cachePlacements({placementRow("onLoad", {"VideoAd", "Ad"}, 0)});
    cacheOrder({{"VideoAd", 1}, {"Ad", 2}});
    start({{"DESKTOP_ADS_READY", ""}});
    EXPECT_FALSE(AdsHandler::isInterstitialFill());
    const auto done = show("onLoad");
    // No frame has been stepped since show, so the walk ran past both entries and called done
    // within the call.
    EXPECT_EQ(*done, 1);
    EXPECT_FALSE(PlacementHandler::isPlacementRunning());
    EXPECT_EQ(placementAdsToday(), 0);
}

TEST_F(PlacementAdsTest, AdThatFailsToPlayStillEndsThePlacement) {
    cachePlacements({placementRow("onLoad", {"Ad"}, 0)});
    cacheOrder({{"Ad", 1}});
    // The ad is reported ready and is requested, but playing it ends in a failure. The walk has to
    // treat that answer like a closed ad, or the placement would stay running and block later
    // ones.
    start({{"DESKTOP_ADS_RESULT", "failed"}});
    const auto done = show("onLoad");
    runFor(0.5f);
    EXPECT_TRUE(adsShown().empty());
    EXPECT_EQ(*done, 1) << logText();
    EXPECT_FALSE(PlacementHandler::isPlacementRunning());
}

TEST_F(PlacementAdsTest, PlacementAskedForWhileAnAdShowsIsAnsweredAndTheFirstEndsWithItsAd) {
    cachePlacements({placementRow("OnBigWin", {"Ad"}, 0), placementRow("OnLevelUp", {"Ad"}, 0)});
    cacheOrder({{"Ad", 1}});
    start();
    const auto first = show("OnBigWin");
    const auto second = show("OnLevelUp");
    // The refused caller gets its answer at once, before a frame runs, and no ad is shown for it.
    // The first placement still waits for its own ad.
    EXPECT_EQ(*second, 1);
    EXPECT_EQ(*first, 0);
    runFor(0.5f);
    EXPECT_EQ(*first, 1);
    // Still 1: the end of the first placement must not answer the second caller again.
    EXPECT_EQ(*second, 1);
    EXPECT_EQ(adsShown().size(), 1u);
}

}  // namespace
