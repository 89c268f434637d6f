/*
 * Feeds three modules configuration rows holding a value they cannot use, and checks both the
 * logged message and the value that takes effect. Each test caches a row, destroys the module's
 * instance and initializes it again, so that the module starts from that row. The rate test then
 * reads the settings directly, while the share and update tests ask for the popup and look at what
 * reaches the screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/value/ValueJson.h"
#include "game/modulecommon/RateModule.h"
#include "game/modulecommon/VersionUpdateModule.h"
#include "game/modulecommon/XPlatformShareHandler.h"
#include "game/popup/ExcitingPopup.h"
#include "tests/prompts/PromptScreenFixture.h"

namespace {

// A cached class with one broken value: the message names the class, the key and the value,
// and the packaged default (game/modulecommon/resources) stands in for that value only.
class BrokenConfigurationTest : public PromptScreenTest {
protected:
    // The module instances, the presenters and the RateUtils flags are static and would carry over
    // into the next test. They are put back before the base class takes down the surroundings it
    // set up.
    void TearDown() override {
        RateModule::destroyInstance();
        RateUtils::isRatePopupScheduled = true;
        RateUtils::isBlackHatEnabled = false;
        XPlatformShareHandler::setPresenters(nullptr, nullptr);
        XPlatformShareHandler::destroyInstance();
        VersionUpdateModule::setAlertPresenter(nullptr);
        VersionUpdateModule::destroyInstance();
        PromptScreenTest::TearDown();
    }
};

TEST_F(BrokenConfigurationTest, RateRowTakesThePackagedValueOfEachBrokenKey) {
    struct Case {
        engine::Value session;
        engine::Value daysWait;
        int expectedSession;
        int expectedDays;
        std::string message;
    };
    // A text, a negative number, a fraction and an absent key are tried in turn. A bad Session
    // becomes 5 and a bad DaysWait becomes 3, while the other key keeps its cached value: in the
    // second row Session stays 4 though DaysWait was -1.
    const Case cases[] = {
        {engine::Value("three"), engine::Value(2), 5, 2,
         "M_Rate: \"Session\" is broken: \"three\"; the packaged default is used"},
        {engine::Value(4), engine::Value(-1), 4, 3,
         "M_Rate: \"DaysWait\" is broken: -1; the packaged default is used"},
        {engine::Value(2.5), engine::Value(1), 5, 1, "\"Session\" is broken: 2.5"},
        {engine::Value(), engine::Value(1), 5, 1, "M_Rate: \"Session\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The log is emptied for each case, so a message left by an earlier one cannot satisfy the
        // check.
        m_log.clear();
        engine::ValueMap fields{{"Platform", engine::Value("all")},
                                {"DaysWait", c.daysWait},
                                {"Blackhat", engine::Value(false)}};
        // A null session stands for a row without the key at all, which has to be reported as
        // missing and not as broken.
        if (!c.session.isNull()) {
            fields["Session"] = c.session;
        }
        cacheClass("M_Rate.plist", {engine::Value(fields)});
        // The instance of the previous case has to go first, so that the settings read below come
        // from the row just cached.
        RateModule::destroyInstance();
        RateModule::initialize();
        EXPECT_EQ(RateModule::getInstance()->getRequiredSessions(), c.expectedSession);
        EXPECT_EQ(RateModule::getInstance()->getDaysToWait(), c.expectedDays);
        EXPECT_TRUE(logged(c.message));
    }
}

TEST_F(BrokenConfigurationTest, ShareWithABrokenAmountOffersThePackagedOne) {
    cacheClass("M_XPlatformShare.plist",
               {row({{"Platform", engine::Value("android")},
                     {"DaysWait", engine::Value(1)},
                     {"Value", engine::Value("lots")},
                     {"Rewarded", engine::Value(true)},
                     {"Reward", engine::Value("Coins")},
                     {"ShareURL", engine::Value("https://slots.example/share")}})});
    XPlatformShareHandler::destroyInstance();
    // The callback group is a name shared by successive instances, so it is cleared from the
    // bridge before the handler is initialized anew.
    m_bridge.removeCallbackGroup(XPlatformShareHandler::CALLBACK_GROUP);
    XPlatformShareHandler::initialize(&screen.director.getEventDispatcher());
    EXPECT_TRUE(logged("M_XPlatformShare: \"Value\" is broken: \"lots\""));
    XPlatformShareHandler::getInstance()->showSharePopup(screen.popupLayer,
                                                         [](int, const std::string&) {});
    ASSERT_EQ(screen.popupLayer->getChildrenCount(), 1u);
    auto* popup = dynamic_cast<ExcitingPopup*>(screen.popupLayer->getChildren()[0].get());
    ASSERT_TRUE(popup);
    // The cached row says "lots", so the 25,000 shown here can only be the packaged amount.
    EXPECT_EQ(popup->getDescriptionString(),
              "Share the App with your friends to receive \n25,000 Coins!");
}

TEST_F(BrokenConfigurationTest, UpdateWithABrokenVersionIsLeftOut) {
    // Four ways to be no version: a part that is not a number, a number instead of a text, an
    // empty part before the dot, and an empty part between two dots.
    for (const engine::Value& version :
         {engine::Value("2.x"), engine::Value(2.0), engine::Value(".5"), engine::Value("1..2")}) {
        SCOPED_TRACE(engine::valueToJson(version));
        m_log.clear();
        cacheClass("UpdateVersion.plist", {row({{"Platform", engine::Value("all")},
                                                {"Version", version},
                                                {"Force", engine::Value(true)},
                                                {"StoreUrl", engine::Value("")}})});
        VersionUpdateModule::destroyInstance();
        VersionUpdateModule::initialize(true);
        // The message quotes the value as JSON, so texts appear in quotation marks and the number
        // without them; valueToJson builds the expected form for both.
        EXPECT_TRUE(
            logged("UpdateVersion: \"Version\" is broken: " + engine::valueToJson(version)));
        int done = 0;
        VersionUpdateModule::getInstance()->showUpdateAlert(screen.popupLayer, [&] { ++done; });
        // The callback must still run, once and before showUpdateAlert returns, or a caller
        // waiting for the answer would hang. Force is true in the cached row, and even so no alert
        // appears.
        EXPECT_EQ(done, 1) << "the packaged version is this one's: no alert";
        EXPECT_EQ(screen.popupLayer->getChildrenCount(), 0u);
    }
}

}  // namespace
