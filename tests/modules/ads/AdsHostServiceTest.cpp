// The desktop host's ads service on its own: what it answers for each setting, heard through
// the bridge the way the game hears it.
#include "AdsTestFixture.h"

namespace {

// Listens on the bridge for the messages the host's ads service sends and records them in order of
// arrival, so a test can compare a whole sequence and not just single calls.
class AdsHostServiceTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // Messages are matched by their text, so a spelling such as "interstatialAdClosedCallback"
        // must stay exactly as the host sends it.
        for (const char* name :
             {"setAdsCacheStatus", "interstatialAdClosedCallback", "videoAdClosedCallback",
              "offerWallClosedCallback", "offerWallRewardReceivedCallback", "stopSoundsBeforeAd",
              "startSoundsAfterAd"}) {
            // A callback gets a node and the parameters but not the message name, so each lambda
            // carries its own copy of the name.
            m_bridge.addCallback(
                "AdsHostServiceTest", name,
                [this, name = std::string(name)](engine::Node*, const engine::Value& p) {
                    m_heard.emplace_back(name, p);
                });
        }
    }

    void TearDown() override {
        // The callbacks capture `this`, so they are removed before the base is torn down and this
        // object goes away.
        m_bridge.removeCallbackGroup("AdsHostServiceTest");
        AdsTest::TearDown();
    }

    // Sends to the ads service and delivers at once, so the replies are in m_heard when this
    // returns.
    void send(const std::string& method, const engine::ValueMap& parameters = {}) {
        m_bridge.sendMessage(method, engine::Value(parameters), host::AdsService::RECEIVER_NAME);
        deliver();
    }

    std::vector<std::string> heardNames() const {
        std::vector<std::string> names;
        for (const auto& [name, parameters] : m_heard) {
            names.push_back(name);
        }
        return names;
    }

    // Tests clear this after startHost(), so that messages from the start are not counted as
    // replies.
    std::vector<std::pair<std::string, engine::Value>> m_heard;
};

TEST_F(AdsHostServiceTest, ReadinessFollowsTheReadySetting) {
    // In alphabetical order. The loop below collects the ready flags in this order, so each
    // expected list must follow it too, whatever order the setting uses.
    const std::vector<std::string> all{
        "AppLovinInterstitial", "AppLovinVideo",       "ChartboostInterstitial", "ChartboostVideo",
        "FlurryOfferWall",      "NativeXInterstitial", "NativeXOfferWall",       "VungleVideo"};
    struct Case {
        const char* what;
        // No value leaves the setting out, while an empty string sets it to nothing. The two have
        // opposite results: everything ready, or nothing.
        std::optional<std::string> setting;
        std::vector<std::string> ready;
    };
    const std::vector<Case> cases{
        {"unset: all ready", std::nullopt, all},
        {"empty: none ready", std::string(""), {}},
        {"a list with spaces",
         std::string(" VungleVideo ,FlurryOfferWall"),
         {"FlurryOfferWall", "VungleVideo"}},
    };
    for (const auto& c : cases) {
        engine::ValueMap settings;
        if (c.setting) {
            settings["DESKTOP_ADS_READY"] = *c.setting;
        }
        startHost(settings);
        m_heard.clear();
        send("updateAdsCacheStatus");
        ASSERT_EQ(heardNames(), std::vector<std::string>{"setAdsCacheStatus"}) << c.what;
        const auto& status = m_heard[0].second.asValueMap();
        std::vector<std::string> ready;
        for (const auto& flag : all) {
            // A flag that is not ready must still be sent, as false. The size check below rules
            // out extra flags.
            ASSERT_EQ(status.count(flag), 1u) << c.what << ": " << flag;
            if (status.at(flag).asBool()) {
                ready.push_back(flag);
            }
        }
        EXPECT_EQ(status.size(), all.size()) << c.what;
        EXPECT_EQ(ready, c.ready) << c.what;
    }
}

TEST_F(AdsHostServiceTest, UnknownReadyNamesAreReportedOnce) {
    startHost({{"DESKTOP_ADS_READY", "VungleVideo,IronSourceVideo"}});
    send("updateAdsCacheStatus");
    // The second request would raise the count to 2 if the name were reported each time.
    send("updateAdsCacheStatus");
    std::size_t reported = 0;
    for (const auto& line : m_hostLog) {
        // The comparison yields 0 or 1, so the sum is the number of matching lines.
        reported += line.find("\"IronSourceVideo\" is not a readiness flag") != std::string::npos;
    }
    EXPECT_EQ(reported, 1u);
    EXPECT_TRUE(m_heard.back().second.asValueMap().at("VungleVideo").asBool());
}

TEST_F(AdsHostServiceTest, AShownAdStopsSoundsClosesAndStartsThemAgain) {
    struct Case {
        const char* method;
        const char* network;
        std::vector<std::string> heard;
    };
    // Sounds stop before anything else and start again after the close. The offer wall hands out
    // its reward before it closes.
    const std::vector<Case> cases{
        {"showInterstitialAd",
         "applovin",
         {"stopSoundsBeforeAd", "interstatialAdClosedCallback", "startSoundsAfterAd"}},
        {"showVideoAd",
         "vungle",
         {"stopSoundsBeforeAd", "videoAdClosedCallback", "startSoundsAfterAd"}},
        {"showOfferWall",
         "fyber",
         {"stopSoundsBeforeAd", "offerWallRewardReceivedCallback", "offerWallClosedCallback",
          "startSoundsAfterAd"}},
    };
    startHost({{"DESKTOP_ADS_OFFERWALL_REWARD", "75"}});
    for (const auto& c : cases) {
        m_heard.clear();
        send(c.method, {{"network", c.network}});
        EXPECT_EQ(heardNames(), c.heard) << c.method;
    }
    // m_heard still holds the last case, the offer wall, whose second message is the reward, so
    // this line depends on the order of the cases. The setting is the text "75" and arrives as a
    // number.
    EXPECT_EQ(m_heard[1].second.asValueMap().at("reward").asInt(), 75);
}

TEST_F(AdsHostServiceTest, AFailedOrUnservableAdOnlyCloses) {
    struct Case {
        const char* what;
        engine::ValueMap settings;
        engine::ValueMap parameters;
        const char* logged;
    };
    // "vungle" is refused although no ready setting holds it back: it serves videos, not offer
    // walls. A network given as the number 3 is treated like a missing name, hence the same
    // message.
    const std::vector<Case> cases{
        {"failed by setting", {{"DESKTOP_ADS_RESULT", "failed"}}, {{"network", "fyber"}}, nullptr},
        {"unknown result",
         {{"DESKTOP_ADS_RESULT", "maybe"}},
         {{"network", "fyber"}},
         "\"maybe\" is not closed or failed"},
        {"network not ready",
         {{"DESKTOP_ADS_READY", "NativeXOfferWall"}},
         {{"network", "fyber"}},
         "network \"fyber\" has no ad ready"},
        {"network of another kind", {}, {{"network", "vungle"}}, "network \"vungle\""},
        {"no network", {}, {}, "network \"\" has no ad ready"},
        {"network not a text", {}, {{"network", 3}}, "network \"\" has no ad ready"},
    };
    for (const auto& c : cases) {
        engine::ValueMap settings = c.settings;
        // A reward is configured in each case, so an ad that failed but still paid would show up
        // as an extra message.
        settings["DESKTOP_ADS_OFFERWALL_REWARD"] = "75";
        startHost(settings);
        m_hostLog.clear();
        m_heard.clear();
        send("showOfferWall", c.parameters);
        // Sounds were never stopped for an ad that did not appear, so they must not be started
        // either; the close is the one message left.
        EXPECT_EQ(heardNames(), std::vector<std::string>{"offerWallClosedCallback"}) << c.what;
        if (c.logged) {
            EXPECT_TRUE(hostLogHas(c.logged)) << c.what;
        }
    }
}

TEST_F(AdsHostServiceTest, AnOfferWallRewardSettingThatIsNotCoinsGrantsNone) {
    // "-3" and "ten" are refused and logged. "0" is a valid amount that grants nothing, so it must
    // not be logged. In each case the wall itself still opens and closes as usual.
    for (const char* setting : {"-3", "ten", "0"}) {
        startHost({{"DESKTOP_ADS_OFFERWALL_REWARD", setting}});
        m_hostLog.clear();
        m_heard.clear();
        send("showOfferWall", {{"network", "nativex"}});
        EXPECT_EQ(heardNames(),
                  (std::vector<std::string>{"stopSoundsBeforeAd", "offerWallClosedCallback",
                                            "startSoundsAfterAd"}))
            << setting;
        EXPECT_EQ(hostLogHas("is not a number of coins"), std::string(setting) != "0") << setting;
    }
}

TEST_F(AdsHostServiceTest, UnknownMessagesAreLogged) {
    startHost();
    send("showBannerAd");
    EXPECT_TRUE(hostLogHas("does not know message \"showBannerAd\""));
    // An unknown message gets no reply at all, not even a close.
    EXPECT_TRUE(m_heard.empty());
}

}  // namespace
