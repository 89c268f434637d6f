/*
 * Drives the ads module through its static calls and through the callbacks the host sends over the
 * bridge, and checks readiness, caller answers, sounds, stored coins and log lines. With startHost
 * the desktop host answers according to its DESKTOP_ADS settings; the other cases play the host
 * themselves by invoking a bridge callback. Time moves only when a test steps the director:
 * deliver lets queued host answers in without time passing, while advance is needed for the
 * readiness refresh and the delayed answer to the caller. Settings and cached configuration files
 * must be written before the module starts.
 */
#include "AdsTestFixture.h"

namespace {

using AdsShowTest = AdsTest;

// Seconds between the host reporting an ad closed and the caller being answered. Tests wait in
// multiples of it, so they follow the constant when it changes.
constexpr float CLOSED_DELAY = AdsHandler::CLOSED_CALLBACK_DELAY_SECONDS;

// Builds the map a host callback takes as its parameter. The values need not be bools: the reward
// tests pass numbers and strings through it as well.
engine::Value flags(std::initializer_list<std::pair<const std::string, engine::Value>> entries) {
    return engine::Value(engine::ValueMap(entries));
}

TEST_F(AdsShowTest, ReadinessArrivesWithTheFiveSecondRefresh) {
    // The list has a space after its comma, so the vungle check below also shows that the space
    // does not spoil the second name.
    startHost({{"DESKTOP_ADS_READY", "ChartboostInterstitial, VungleVideo"}});
    AdsHandler::initializeAds();
    // With an interval of 5 s this stops at 4.8 s, and the next step ends at 5.1 s. The question
    // and its answer both have to fit into that last 0.3 s.
    advance(AdsHandler::CACHE_STATUS_INTERVAL_SECONDS - 0.2f);
    EXPECT_FALSE(AdsHandler::isInterstitialFill()) << "not asked yet";
    advance(0.3f);
    EXPECT_TRUE(AdsHandler::isInterstitialFill());
    EXPECT_TRUE(AdsHandler::isVideoAdFill());
    EXPECT_FALSE(AdsHandler::isOfferWallFill());
    EXPECT_TRUE(isCached(Kind::interstitial, "chartboost"));
    EXPECT_FALSE(isCached(Kind::interstitial, "applovin"));
    EXPECT_TRUE(isCached(Kind::video, "vungle"));
    EXPECT_FALSE(isCached(Kind::video, "chartboost"));
    EXPECT_TRUE(m_host->startModule(AdsHandler::HOST_MODULE, "initialize", false));
}

// Which flag sets which network of which kind; names without a flag keep their state.
TEST_F(AdsShowTest, EachReadinessFlagReachesOnlyItsOwnNetworkAndKind) {
    // Written before initializeAds, which loads these files. Each kind also gets a network that
    // has no flag for that kind: vungle among the interstitials, nativex among the videos,
    // applovin among the offer walls. Those must stay not cached in every round.
    writeCachedClass("Ads", {row({{"Network", "applovin"}}), row({{"Network", "chartboost"}}),
                             row({{"Network", "nativex"}}), row({{"Network", "vungle"}})});
    writeCachedClass("Videos", {row({{"Network", "applovin"}}), row({{"Network", "chartboost"}}),
                                row({{"Network", "vungle"}}), row({{"Network", "nativex"}})});
    writeCachedClass("OfferWalls", {row({{"Network", "nativex"}}), row({{"Network", "fyber"}}),
                                    row({{"Network", "applovin"}})});
    AdsHandler::initializeAds();
    struct Case {
        const char* flag;
        Kind kind;
        const char* network;
    };
    // Flag and network are separate columns because one cannot be derived from the other:
    // FlurryOfferWall sets the network named fyber.
    const std::vector<Case> cases{
        {"AppLovinInterstitial", Kind::interstitial, "applovin"},
        {"ChartboostInterstitial", Kind::interstitial, "chartboost"},
        {"NativeXInterstitial", Kind::interstitial, "nativex"},
        {"AppLovinVideo", Kind::video, "applovin"},
        {"ChartboostVideo", Kind::video, "chartboost"},
        {"VungleVideo", Kind::video, "vungle"},
        {"NativeXOfferWall", Kind::offerWall, "nativex"},
        {"FlurryOfferWall", Kind::offerWall, "fyber"},
    };
    // Each round sends all eight flags with a single one true. The explicit false values matter: a
    // flag left out keeps its state, so the network set in round one would still be cached in
    // round two.
    for (const auto& c : cases) {
        engine::ValueMap status;
        for (const auto& other : cases) {
            // Going through std::string compares the texts; two const char pointers would only
            // compare addresses.
            status[other.flag] = engine::Value(std::string(other.flag) == c.flag);
        }
        // No frame is stepped before the checks, so the handler has to apply the answer within
        // this call.
        m_bridge.invokeCallback("setAdsCacheStatus", engine::Value(status));
        for (const Kind kind : {Kind::interstitial, Kind::video, Kind::offerWall}) {
            for (const auto& network : ads().getNetworks(kind)) {
                // Kind and name must both match, as applovin and chartboost appear under more than
                // one kind.
                const bool expected = kind == c.kind && network.getNetworkName() == c.network;
                EXPECT_EQ(network.getIsCached(), expected)
                    << c.flag << ": " << network.getNetworkName() << " of kind "
                    << static_cast<int>(kind);
            }
        }
    }
    // All eight flags were present and were bools in each round, so there was nothing to report.
    EXPECT_FALSE(logHas("setAdsCacheStatus")) << logText();
}

TEST_F(AdsShowTest, OfTwoReadyInterstitialsTheLowerPriorityNumberIsShown) {
    // The losing network comes first both in the file and in the host's ready list. Only the
    // number under "all", 1 against 2, can make chartboost the choice.
    writeCachedClass("Ads", {row({{"Network", "applovin"}, {"all", 2}}),
                             row({{"Network", "chartboost"}, {"all", 1}})});
    startHost({{"DESKTOP_ADS_READY", "AppLovinInterstitial,ChartboostInterstitial"}});
    startAds();
    int answers = 0;
    ASSERT_TRUE(AdsHandler::showInterstitialAd([&] { ++answers; }));
    // The background task event is raised inside the show call, before any frame runs.
    EXPECT_EQ(m_backgroundTasks, 1);
    advance(0.2f);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(hostLogHas("showInterstitialAd: showing \"chartboost\"")) << m_hostLog.size();
    EXPECT_FALSE(hostLogHas("showing \"applovin\""));
}

// The showing state ends when the host's report arrives, while the caller is answered only after
// the delay. The two steps are checked separately.
TEST_F(AdsShowTest, TheClosedCallbackRunsOnceATenthOfASecondAfterTheHostClosed) {
    startHost();
    startAds();
    int answers = 0;
    ASSERT_TRUE(AdsHandler::showInterstitialAd([&] { ++answers; }));
    EXPECT_TRUE(ads().isShowing(Kind::interstitial));
    deliver();  // the host plays the ad and reports it closed
    EXPECT_FALSE(ads().isShowing(Kind::interstitial));
    // Two waits of 0.6 of the delay: the first ends short of it, the second at 1.2 times the
    // delay.
    advance(CLOSED_DELAY * 0.6f);
    EXPECT_EQ(answers, 0) << "too early";
    advance(CLOSED_DELAY * 0.6f);
    EXPECT_EQ(answers, 1);
    // A repeated closing from the host has nobody to answer.
    m_bridge.invokeCallback("interstatialAdClosedCallback", engine::Value());
    advance(1.0f);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(logCount("interstatialAdClosedCallback: no ad of this kind is showing"), 1u)
        << logText();
}

TEST_F(AdsShowTest, WithoutAReadyNetworkNothingIsShownAndTheCallbackNeverRuns) {
    startHost({{"DESKTOP_ADS_READY", ""}});
    startAds();
    bool answered = false;
    EXPECT_FALSE(AdsHandler::showInterstitialAd([&] { answered = true; }));
    EXPECT_FALSE(AdsHandler::showVideoAd([&] { answered = true; }));
    EXPECT_FALSE(AdsHandler::showOfferWall([&] { answered = true; }));
    // Long enough for the closed delay and, at a 5 s interval, for two more readiness refreshes,
    // so a callback that was kept by mistake would have run.
    advance(12.0f);
    EXPECT_FALSE(answered);
    // A refused show must not announce a background task either.
    EXPECT_EQ(m_backgroundTasks, 0);
    EXPECT_FALSE(hostLogHas("showing"));
}

TEST_F(AdsShowTest, AVideoMarksItsNetworkNotReadyAsksAgainAndPausesSoundsUntilItCloses) {
    startHost({{"DESKTOP_ADS_READY", "AppLovinVideo"}});
    startAds();
    const int music = playMusic();
    // Without a valid audio id the state checks below would say nothing about the pause.
    ASSERT_NE(music, engine::INVALID_AUDIO_ID);
    ASSERT_TRUE(AdsHandler::isVideoAdFill());
    int answers = 0;
    ASSERT_TRUE(AdsHandler::showVideoAd([&] { ++answers; }));
    // Until the host answers again, the network just used counts as empty.
    EXPECT_FALSE(isCached(Kind::video, "applovin"));
    EXPECT_FALSE(AdsHandler::isVideoAdFill());
    // For a video the game itself pauses the sounds during the show call; no host message has been
    // delivered yet.
    EXPECT_EQ(audioState(music), engine::AudioState::Paused);
    // The application coming back (level 0) does not undo the ad's pause.
    SoundsHandler::getInstance().resumeAll(0);
    EXPECT_EQ(audioState(music), engine::AudioState::Paused);
    deliver();
    // The immediate readiness question has been answered, without waiting for the refresh.
    EXPECT_TRUE(isCached(Kind::video, "applovin"));
    advance(CLOSED_DELAY + 0.05f);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(audioState(music), engine::AudioState::Playing);
}

// The counterpart of the video case: here sounds stop and start on the host's two messages, and
// showing the interstitial leaves the music alone.
TEST_F(AdsShowTest, TheHostPausesAndResumesSoundsAroundAnInterstitial) {
    startHost();
    startAds();
    const int music = playMusic();
    ASSERT_NE(music, engine::INVALID_AUDIO_ID);
    m_bridge.invokeCallback("stopSoundsBeforeAd", engine::Value());
    EXPECT_EQ(audioState(music), engine::AudioState::Paused);
    m_bridge.invokeCallback("startSoundsAfterAd", engine::Value());
    EXPECT_EQ(audioState(music), engine::AudioState::Playing);

    // A show without a callback is allowed, and its closing must then cope with having nobody to
    // answer.
    ASSERT_TRUE(AdsHandler::showInterstitialAd(nullptr));
    EXPECT_EQ(audioState(music), engine::AudioState::Playing) << "the host pauses, not the game";
    deliver();
    EXPECT_EQ(audioState(music), engine::AudioState::Playing);
}

TEST_F(AdsShowTest, ASecondShowWhileTheFirstIsOnScreenIsRefusedAndTheFirstCallerIsAnswered) {
    startHost();
    startAds();
    std::vector<std::string> answers;
    ASSERT_TRUE(AdsHandler::showOfferWall([&] { answers.push_back("first"); }));
    // The refused caller learns it from the return value alone. Its callback is dropped, which is
    // why "second" is absent from the answers below.
    EXPECT_FALSE(AdsHandler::showOfferWall([&] { answers.push_back("second"); }));
    // Another kind has a caller slot of its own.
    EXPECT_TRUE(AdsHandler::showInterstitialAd([&] { answers.push_back("interstitial"); }));
    advance(0.2f);
    EXPECT_EQ(answers, (std::vector<std::string>{"first", "interstitial"}));
    // Two, not three: the refused offer wall raised no event.
    EXPECT_EQ(m_backgroundTasks, 2);
    // Once closed, the kind can be shown again.
    EXPECT_TRUE(AdsHandler::showOfferWall([&] { answers.push_back("third"); }));
    advance(0.2f);
    EXPECT_EQ(answers.back(), "third");
}

// An interstitial can be shown again as soon as the first is reported closed, even though the
// first caller is still waiting out the delay. Both callbacks are then pending at once, so a
// waiting callback must not be overwritten by the next one.
TEST_F(AdsShowTest, ClosingsWithinTheDelayEachAnswerTheirOwnCaller) {
    startHost();
    startAds();
    std::vector<int> answers;
    ASSERT_TRUE(AdsHandler::showInterstitialAd([&] { answers.push_back(1); }));
    deliver();
    ASSERT_TRUE(AdsHandler::showInterstitialAd([&] { answers.push_back(2); }));
    deliver();
    // Both closings arrived in frames of zero length, so both delays end together and the answers
    // must still come in the order of the shows.
    advance(CLOSED_DELAY + 0.05f);
    EXPECT_EQ(answers, (std::vector<int>{1, 2}));
}

TEST_F(AdsShowTest, AFailedAdStillClosesSoTheCallerGoesOn) {
    // A reward is configured on purpose: the 0 checked below then comes from the failure and not
    // from a lack of coins to grant.
    startHost({{"DESKTOP_ADS_RESULT", "failed"}, {"DESKTOP_ADS_OFFERWALL_REWARD", "500"}});
    startAds();
    int answers = 0;
    ASSERT_TRUE(AdsHandler::showOfferWall([&] { ++answers; }));
    advance(0.2f);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(AdsHandler::getPendingOffersReward(), 0) << "a failed offer wall grants nothing";
}

TEST_F(AdsShowTest, AShowTheHostCannotServeFailsOnTheHostAndTheCallerIsStillAnswered) {
    // The game still believes the network ready (its last answer), the host has nothing.
    startHost({{"DESKTOP_ADS_READY", ""}});
    // Not startAds, because waiting for the refresh would let the host's own answer replace the
    // flag set by hand on the next line.
    AdsHandler::initializeAds();
    m_bridge.invokeCallback("setAdsCacheStatus", flags({{"NativeXInterstitial", true}}));
    int answers = 0;
    // The show is accepted on the game's own record of readiness; the host finds out later that it
    // cannot serve it.
    ASSERT_TRUE(AdsHandler::showInterstitialAd([&] { ++answers; }));
    advance(0.2f);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(hostLogHas("network \"nativex\" has no ad ready")) << m_hostLog.size();
}

TEST_F(AdsShowTest, WithoutAHostNothingIsShownRatherThanWaitingForever) {
    AdsHandler::initializeAds();
    // The flag is set over the bridge directly, so readiness is not the reason for the refusal
    // below.
    m_bridge.invokeCallback("setAdsCacheStatus", flags({{"AppLovinInterstitial", true}}));
    ASSERT_TRUE(AdsHandler::isInterstitialFill());
    bool answered = false;
    EXPECT_FALSE(AdsHandler::showInterstitialAd([&] { answered = true; }));
    // Had the kind stayed marked as showing, later shows of it would be refused with no closing
    // ever to end that.
    EXPECT_FALSE(ads().isShowing(Kind::interstitial));
    advance(1.0f);
    EXPECT_FALSE(answered);
}

// Two offer walls at 150 coins give 300, which must come back from the store file after the
// handler is gone; 25 more reported after the restart make 325.
TEST_F(AdsShowTest, OfferWallCoinsAddUpAndSurviveARestart) {
    startHost({{"DESKTOP_ADS_OFFERWALL_REWARD", "150"}});
    startAds();
    ASSERT_TRUE(AdsHandler::showOfferWall(nullptr));
    advance(0.2f);
    ASSERT_TRUE(AdsHandler::showOfferWall(nullptr));
    advance(0.2f);
    EXPECT_EQ(AdsHandler::getPendingOffersReward(), 300);

    AdsHandler::destroyInstance();
    openStore();  // the next process reads the store file
    AdsHandler::initializeAds();
    EXPECT_EQ(AdsHandler::getPendingOffersReward(), 300);
    m_bridge.invokeCallback("offerWallRewardReceivedCallback", flags({{"reward", 25}}));
    EXPECT_EQ(AdsHandler::getPendingOffersReward(), 325);
    // The store is opened once more afterwards to check that the clearing reached the file too.
    AdsHandler::clearPendingOffersReward();
    openStore();
    EXPECT_EQ(AdsHandler::getPendingOffersReward(), 0);
}

TEST_F(AdsShowTest, OfferWallRewardsThatAreNotCoinsAreRefused) {
    AdsHandler::initializeAds();
    // Starts from 40 so that a wrong step shows: taking -500 would change the total, and cutting
    // 2.5 down to 2 would give 42.
    m_bridge.invokeCallback("offerWallRewardReceivedCallback", flags({{"reward", 40}}));
    struct Case {
        const char* what;
        engine::Value parameters;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"negative", flags({{"reward", -500}}), "found int -500"},
        {"missing", flags({{"amount", 10}}), "found nothing"},
        {"not a number", flags({{"reward", "lots"}}), "found string \"lots\""},
        {"fraction", flags({{"reward", 2.5}}), "found double 2.5"},
        {"no parameters", engine::Value(), "found nothing"},
    };
    for (const auto& c : cases) {
        // Two cases log the same "found nothing" text. Clearing the log lets each expect exactly
        // one line of its own, and shows that a repeated bad reward is reported again.
        m_log.clear();
        m_bridge.invokeCallback("offerWallRewardReceivedCallback", c.parameters);
        EXPECT_EQ(AdsHandler::getPendingOffersReward(), 40) << c.what;
        EXPECT_EQ(
            logCount(std::string("reward: expected a whole number of at least 0, ") + c.logged), 1u)
            << c.what << "\n"
            << logText();
    }
}

TEST_F(AdsShowTest, OfferWallCoinsStopAtTheLargestStorableAmount) {
    AdsHandler::initializeAds();
    // Put into the store behind the handler's back, which works because the handler reads the
    // stored amount when it adds. INT_MAX - 10 plus 100 would pass the int range by 90, so the sum
    // must be capped before it overflows.
    m_store->setIntegerForKey(AdsHandler::OFFERWALL_REWARD_KEY, INT_MAX - 10);
    m_bridge.invokeCallback("offerWallRewardReceivedCallback", flags({{"reward", 100}}));
    EXPECT_EQ(AdsHandler::getPendingOffersReward(), INT_MAX);
    EXPECT_TRUE(logHas("is capped at")) << logText();
}

TEST_F(AdsShowTest, ReadinessAnswersWithMissingOrBadFlagsKeepTheStateAndAreReportedOnce) {
    AdsHandler::initializeAds();
    // VungleVideo is present here, so its "found nothing" line counted below can only come from
    // the loop.
    m_bridge.invokeCallback("setAdsCacheStatus",
                            flags({{"AppLovinInterstitial", true}, {"VungleVideo", true}}));
    ASSERT_TRUE(isCached(Kind::interstitial, "applovin"));
    // Three identical bad answers must leave one line per faulty flag, as the host answers at each
    // refresh and would otherwise fill the log.
    for (int repeat = 0; repeat < 3; ++repeat) {
        m_bridge.invokeCallback("setAdsCacheStatus",
                                flags({{"AppLovinInterstitial", "yes"}, {"AppLovinVideo", false}}));
    }
    // Neither a string in place of a bool nor an absent flag counts as false: both networks keep
    // the true from the first answer.
    EXPECT_TRUE(isCached(Kind::interstitial, "applovin"));
    EXPECT_TRUE(isCached(Kind::video, "vungle"));
    EXPECT_EQ(
        logCount("setAdsCacheStatus: AppLovinInterstitial: expected a bool, found string \"yes\""),
        1u)
        << logText();
    EXPECT_EQ(logCount("setAdsCacheStatus: VungleVideo: expected a bool, found nothing"), 1u)
        << logText();

    // Here the whole parameter has the wrong type, not a single flag; the state must survive that
    // as well.
    m_bridge.invokeCallback("setAdsCacheStatus", engine::Value("ready"));
    m_bridge.invokeCallback("setAdsCacheStatus", engine::Value());
    EXPECT_TRUE(isCached(Kind::interstitial, "applovin"));
    EXPECT_TRUE(logHas("setAdsCacheStatus: expected a map of flags")) << logText();
}

TEST_F(AdsShowTest, TheHostCallbacksEndWithTheHandler) {
    AdsHandler::initializeAds();
    EXPECT_EQ(m_bridge.getCallbackCount("setAdsCacheStatus"), 1u);
    EXPECT_EQ(m_bridge.getCallbackCount("offerWallRewardReceivedCallback"), 1u);
    AdsHandler::destroyInstance();
    // Every name must be back at zero. A callback left registered would still run after its
    // handler was destroyed.
    for (const char* name :
         {"setAdsCacheStatus", "interstatialAdClosedCallback", "videoAdClosedCallback",
          "offerWallClosedCallback", "offerWallRewardReceivedCallback", "stopSoundsBeforeAd",
          "startSoundsAfterAd"}) {
        EXPECT_EQ(m_bridge.getCallbackCount(name), 0u) << name;
    }
    // A late host answer reaches nobody.
    EXPECT_EQ(m_bridge.invokeCallback("offerWallRewardReceivedCallback", flags({{"reward", 5}})),
              0u);
    // The reward of 5 must not have reached the store either; 0 is also the default for a key
    // never written.
    EXPECT_EQ(m_store->getIntegerForKey(AdsHandler::OFFERWALL_REWARD_KEY, 0), 0);
}

TEST_F(AdsShowTest, AShowingAdWhoseHandlerGoesAwayNeverCallsIntoIt) {
    startHost();
    startAds();
    bool answered = false;
    ASSERT_TRUE(AdsHandler::showInterstitialAd([&] { answered = true; }));
    // The closing is in and the answer is now waiting out its delay. Destroying the handler at
    // this point must cancel the wait, since the director keeps stepping.
    deliver();
    AdsHandler::destroyInstance();
    advance(1.0f);
    EXPECT_FALSE(answered);
}

}  // namespace

namespace {

// A limit check can make the handler before the composition root made the bridge.
class AdsBeforeTheBridgeTest : public ModuleTest {
protected:
    // The handler goes before the base fixture is taken down. The test has already destroyed it,
    // so destroyInstance must accept that there is none.
    void TearDown() override {
        AdsHandler::destroyInstance();
        ModuleTest::TearDown();
    }
    engine::Director m_director;
};

TEST_F(AdsBeforeTheBridgeTest, TheHostCallbacksAreRegisteredAtStartWhenTheBridgeCameLater) {
    // This query alone creates the handler. With no bridge yet it cannot register its callbacks
    // and only logs that.
    EXPECT_FALSE(AdsHandler::isPlacementAdsValidForDayLimit());
    EXPECT_TRUE(logHas("no host bridge")) << logText();
    // Declared inside the test, so it is destroyed before m_director, whose queue it uses.
    engine::HostBridge bridge(m_director.getMainThreadQueue());
    // The start has to make up for the registration missed earlier, and exactly once, as the count
    // of 1 checks.
    AdsHandler::initializeAds();
    EXPECT_EQ(bridge.getCallbackCount("setAdsCacheStatus"), 1u);
    bridge.invokeCallback("setAdsCacheStatus",
                          engine::Value(engine::ValueMap{{"AppLovinInterstitial", true}}));
    EXPECT_TRUE(AdsHandler::isInterstitialFill());
    AdsHandler::destroyInstance();  // before the bridge goes
    EXPECT_EQ(bridge.getCallbackCount("setAdsCacheStatus"), 0u);
}

}  // namespace
