/*
 * Checks when the rate prompt is due and what each way out of it stores and reports. Every
 * `start()` replaces the module singleton while the store file stays, so a sequence of starts
 * plays the part of a player returning to the game. `configure()` writes the cached class that the
 * next start reads. Outcomes arrive as (type, coins) pairs in `m_closes`, some at once and some
 * only after `runDelayed()`. The last test checks the choice of a configuration row without the
 * fixture.
 */
#include "game/modulecommon/RateModule.h"

#include "host/RateService.h"
#include "tests/modulecommon/prompts/PromptTestFixture.h"

namespace {

class RateModuleTest : public PromptTest {
protected:
    // The presenter and the two RateUtils flags are static and would leak into the next test. The
    // module goes before the base class takes its store and hooks away.
    void TearDown() override {
        RateModule::setPopupPresenter(nullptr);
        RateModule::destroyInstance();
        RateUtils::isRatePopupScheduled = true;
        RateUtils::isBlackHatEnabled = false;
        PromptTest::TearDown();
    }

    // One start of the game.
    RateModule& start() {
        RateModule::destroyInstance();
        RateUtils::isRatePopupScheduled = true;
        RateModule::initialize();
        return *RateModule::getInstance();
    }

    // Has to run before `start()` to take effect there. `sessions` and `daysWait` become the row's
    // "Session" and "DaysWait".
    void configure(int sessions, int daysWait, bool blackHat = false) {
        cacheClass("M_Rate.plist", {row({{"Platform", engine::Value("all")},
                                         {"Session", engine::Value(sessions)},
                                         {"DaysWait", engine::Value(daysWait)},
                                         {"Test", engine::Value(1)},
                                         {"Blackhat", engine::Value(blackHat)}})});
    }

    std::vector<std::pair<int, int>> m_closes;
    RateModule::CloseCallback recordClose() {
        return [this](int type, int coins) { m_closes.emplace_back(type, coins); };
    }
};

TEST_F(RateModuleTest, FirstDueAtTheThirdStartOfThisVersion) {
    configure(3, 2);
    // The prompt is not shown in any run, so once due at the third start it is still due at the
    // fourth.
    std::vector<bool> due;
    for (int run = 0; run < 4; ++run) {
        due.push_back(start().isRatePromptDue());
    }
    EXPECT_EQ(due, (std::vector<bool>{false, false, true, true}));
    // The version's first start counts as 1, then every start adds one.
    EXPECT_EQ(m_store->getIntegerForKey("nSessionCount", 0), 5);
}

TEST_F(RateModuleTest, VersionChangeRearmsThePromptForAPlayerWhoRated) {
    configure(1, 2);
    start();
    EXPECT_TRUE(RateModule::getInstance()->isRatePromptDue());
    RateModule::getInstance()->rateButtonClicked();
    EXPECT_FALSE(start().isRatePromptDue()) << "rated this version";
    m_appVersion = "1.3";
    EXPECT_TRUE(start().isRatePromptDue());
    // The default is true, so this passes only if the version change really stored false; a
    // missing key would fail.
    EXPECT_FALSE(m_store->getBoolForKey("bIsRateDone", true));
    EXPECT_EQ(m_store->getStringForKey("nLastSessionVersion", ""), "1.3");
}

TEST_F(RateModuleTest, ShownPromptWaitsItsDaysFromThePutOff) {
    configure(1, 2);
    auto& module = start();
    bool presented = false;
    RateModule::setPopupPresenter([&](engine::Node*, bool, const RateModule::CloseCallback&) {
        // Returning true tells the module the popup is up. This presenter never calls the close
        // callback, so showing adds nothing to `m_closes`.
        presented = true;
        return true;
    });
    module.showRatePopup(nullptr, recordClose());
    EXPECT_TRUE(presented);
    EXPECT_TRUE(m_store->getBoolForKey("bHasRatePopupDisplayed", false));
    m_now += 60;
    module.putOff(recordClose());
    // The wait is counted from the putting off, 60 seconds after the prompt was shown, not from
    // the showing.
    EXPECT_EQ(m_store->getIntegerForKey("Rate_Time_", 0), START + 60);

    // Once shown, no second prompt in this run.
    presented = false;
    module.showRatePopup(nullptr, recordClose());
    EXPECT_FALSE(presented);

    // Two days are 172800 seconds. At 172799 after the put-off the prompt still waits, and at
    // exactly 172800 it is due.
    m_now = START + 60 + 2 * DAY - 1;
    EXPECT_FALSE(start().isRatePromptDue());
    m_now = START + 60 + 2 * DAY;
    EXPECT_TRUE(start().isRatePromptDue());
    // One pair comes from `putOff`, the other from the second `showRatePopup`, which closed
    // without presenting.
    EXPECT_EQ(m_closes, (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}));
}

TEST_F(RateModuleTest, PromptNotDueClosesAtOnceWithoutShowing) {
    // Five sessions are required and this is the first start, so the callback is answered
    // immediately with type 1 and no coins.
    configure(5, 2);
    auto& module = start();
    bool presented = false;
    RateModule::setPopupPresenter([&](engine::Node*, bool, const RateModule::CloseCallback&) {
        presented = true;
        return true;
    });
    module.showRatePopup(nullptr, recordClose());
    EXPECT_FALSE(presented);
    EXPECT_EQ(m_closes, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(RateModuleTest, RatingOpensTheStorePageAndClosesASecondLater) {
    // Both passes share one store and one `m_opened`, so closes and delays are cleared at the top
    // and the page is checked with `back()`.
    for (const bool blackHat : {false, true}) {
        m_closes.clear();
        m_delays.clear();
        configure(1, 2, blackHat);
        auto& module = start();
        EXPECT_EQ(RateUtils::isBlackHatEnabled, blackHat);
        module.rate(RateUtils::isBlackHatEnabled, recordClose());
        EXPECT_TRUE(m_store->getBoolForKey("bIsRateDone", false));
        EXPECT_EQ(m_opened.back(), "https://store.example/slots");
        EXPECT_TRUE(m_closes.empty());
        // Nothing may have closed yet: the close sits in the delayed work, asked for with one
        // second, until `runDelayed()`.
        ASSERT_EQ(m_delays, (std::vector<float>{1.0f}));
        runDelayed();
        // The rewarded review pays only in black-hat mode.
        EXPECT_EQ(m_closes,
                  (std::vector<std::pair<int, int>>{{blackHat ? 2 : 1, blackHat ? 100000 : 0}}));
    }
}

TEST_F(RateModuleTest, FeedbackGoesToTheHostAndClosesASecondLater) {
    configure(1, 2);
    auto& module = start();
    // The close does not wait for a reply from the host; like rating, it comes from the delayed
    // work.
    module.sendFeedback(recordClose());
    auto* service =
        dynamic_cast<host::RateService*>(m_host->findService(RateModule::RECEIVER_NAME));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->getFeedbackRequests(), 1);
    EXPECT_TRUE(m_closes.empty());
    runDelayed();
    EXPECT_EQ(m_closes, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(RateModuleTest, HostSayingRatedStopsThePrompt) {
    // The host has to be replaced before `start()`, which is when the module asks it.
    startHost({{"DESKTOP_RATE_DONE", "true"}});
    configure(1, 2);
    start();
    // The host's answer travels through the main-thread queue, so the stored flag changes only
    // once the queue is drained. The next start then reads it from the store.
    m_queue.drain();
    EXPECT_TRUE(m_store->getBoolForKey("bIsRateDone", false));
    EXPECT_FALSE(start().isRatePromptDue());
}

TEST_F(RateModuleTest, WithoutAnyConfigurationNoPromptWaitsOnSessions) {
    // No cache and no packaged default: nothing is required, so the prompt is due.
    auto& module = start();
    EXPECT_EQ(module.getRequiredSessions(), 0);
    EXPECT_TRUE(module.isRatePromptDue());
}

// The expected platform is spelled as in the row, so "ANDROID" is returned in capitals although
// the search asks for "android".
struct RowCase {
    const char* name;
    std::vector<std::string> platforms;  // in the order the rows come
    std::string expected;                // the chosen row's platform; empty for none
};

TEST(RateUtilsTest, ConfigurationRowForThisPlatform) {
    const RowCase cases[] = {
        {"all alone", {"all"}, "all"},
        {"own platform wins over all after it", {"all", "android"}, "android"},
        {"own platform ends the search", {"android", "all"}, "android"},
        {"case does not matter", {"All", "ANDROID"}, "ANDROID"},
        {"another platform only", {"ios"}, ""},
        {"the last all applies", {"all", "ios", "all"}, "all"},
    };
    for (const auto& testCase : cases) {
        engine::ValueVector rows;
        int index = 0;
        for (const auto& platform : testCase.platforms) {
            engine::ValueMap row;
            row["Platform"] = engine::Value(platform);
            row["Index"] = engine::Value(index++);
            rows.push_back(engine::Value(row));
        }
        engine::ValueMap configuration;
        configuration["results"] = engine::Value(rows);
        const auto chosen = RateUtils::selectConfigurationRow(configuration, {"android"});
        // No match gives an empty map. The count check turns that into "", which is how the table
        // writes "none", and keeps `at` from throwing.
        EXPECT_EQ(chosen.count("Platform") ? chosen.at("Platform").asString() : "",
                  testCase.expected)
            << testCase.name;
    }
    EXPECT_TRUE(RateUtils::selectConfigurationRow({}, {"android"}).empty());
}

}  // namespace
