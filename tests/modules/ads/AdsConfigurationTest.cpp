/*
 * Checks where the ad networks' order and the ad limits come from. At initializeAds() the handler
 * reads a cached plist for each class from m_folder and uses the packaged default where that file
 * is missing or unusable, so a test has to write its cached files before that call. A good backend
 * answer then replaces what is in memory and is written to the cache for the next start, while a
 * bad one leaves both alone. The log is checked along with the lists, since it tells which value
 * was refused and where it stood.
 */
#include <filesystem>

#include "AdsTestFixture.h"
#include "engine/files/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using AdsConfigurationTest = AdsTest;

// Takes the list by value because sortNetworks reorders it in place, and the cases are const.
std::vector<std::string> sortedNames(std::vector<AdNetworkModels> networks) {
    AdsHandler::sortNetworks(networks);
    std::vector<std::string> names;
    for (const auto& network : networks) {
        names.push_back(network.getNetworkName());
    }
    return names;
}

TEST(AdsNetworkOrder, RankedNetworksComeFirstInIncreasingPriorityAndUnrankedLast) {
    struct Case {
        const char* what;
        std::vector<AdNetworkModels> networks;
        std::vector<std::string> expected;
    };
    // A network is given as name, platform and priority. Priority 0 stands for unranked, so it
    // goes behind 100 and not ahead of 1. Networks with equal priority must keep their order,
    // which calls for a stable sort.
    const std::vector<Case> cases{
        {"unranked first in the list",
         {{"none", "", 0}, {"two", "all", 2}, {"one", "all", 1}},
         {"one", "two", "none"}},
        {"equal priorities keep their order",
         {{"b", "all", 3}, {"a", "all", 3}, {"c", "", 0}, {"d", "", 0}},
         {"b", "a", "c", "d"}},
        {"large numbers stay after small ones",
         {{"late", "all", 100}, {"early", "all", 5}},
         {"early", "late"}},
        {"nothing ranked", {{"x", "", 0}, {"y", "", 0}}, {"x", "y"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sortedNames(c.networks), c.expected) << c.what;
    }
}

TEST_F(AdsConfigurationTest, TheAndroidColumnWinsOverAllAndARowWithNeitherComesLast) {
    // The rows are written in the reverse of the expected order. If "all" won, "android" and
    // "allonly" would tie at 2 and "allonly" would stay ahead; the "Android" value of 1 is what
    // moves "android" to the front.
    writeCachedClass("Ads",
                     {row({{"Network", "neither"}}), row({{"Network", "allonly"}, {"all", 2}}),
                      row({{"Network", "android"}, {"all", 2}, {"Android", 1}})});
    AdsHandler::initializeAds();
    EXPECT_EQ(networkNames(Kind::interstitial),
              (std::vector<std::string>{"android", "allonly", "neither"}));
    const auto& networks = ads().getNetworks(Kind::interstitial);
    EXPECT_EQ(networks[0].getPriority(), 1);
    EXPECT_EQ(networks[0].getPlatform(), "Android");
    EXPECT_EQ(networks[1].getPriority(), 2);
    EXPECT_EQ(networks[1].getPlatform(), "all");
    EXPECT_EQ(networks[2].getPriority(), 0);
    EXPECT_FALSE(networks[0].getIsCached()) << "nothing is ready until the host says so";
}

TEST_F(AdsConfigurationTest, PackagedDefaultsConfigureEveryKindAndEveryLimit) {
    // No cached file has been written at this point, so the values below come from the packaged
    // defaults.
    AdsHandler::initializeAds();
    EXPECT_EQ(networkNames(Kind::interstitial),
              (std::vector<std::string>{"applovin", "chartboost", "nativex"}));
    // "applovin" has "Android" 1 over "vungle"'s "Android" 2.
    EXPECT_EQ(networkNames(Kind::video),
              (std::vector<std::string>{"applovin", "vungle", "chartboost"}));
    EXPECT_EQ(networkNames(Kind::offerWall), (std::vector<std::string>{"fyber", "nativex"}));
    const auto& limits = ads().getLimits();
    ASSERT_EQ(limits.size(), 3u) << logText();
    EXPECT_EQ(limits.at("Offer Wall").getLimitSession(), 3);
    EXPECT_EQ(limits.at("Offer Wall").getLimitDay(), 10);
    EXPECT_EQ(limits.at("Rewarded Video").getLimitSession(), 5);
    EXPECT_EQ(limits.at("Rewarded Video").getLimitDay(), 20);
    EXPECT_EQ(limits.at("Placement Ads").getLimitSession(), 4);
    EXPECT_EQ(limits.at("Placement Ads").getLimitDay(), 12);
    EXPECT_EQ(limits.at("Placement Ads").getDaysWait(), 1);
    EXPECT_FALSE(logHas("no usable")) << logText();
    // All four requests go nowhere for want of a client, yet the lists and limits above are
    // complete: the start does not depend on an answer.
    EXPECT_EQ(logCount("No backend client"), 4u) << "each class asked once: " << logText();
}

TEST_F(AdsConfigurationTest, AnUnreadableCachedFileIsReportedAndThePackagedDefaultServes) {
    // The XML breaks off inside its first key, so there is no row to rescue and the file is
    // refused as a whole.
    writeFile(m_folder / "ModuleAdsConfiguration-Videos.plist", "<plist><dict><key>results");
    AdsHandler::initializeAds();
    EXPECT_EQ(networkNames(Kind::video),
              (std::vector<std::string>{"applovin", "vungle", "chartboost"}));
    EXPECT_EQ(logCount("ModuleAdsConfiguration-Videos.plist"), 1u) << logText();
}

TEST_F(AdsConfigurationTest, ACachedFileWithoutOneUsableRowFallsBackToThePackagedDefault) {
    // One row has a number for its name and the other has no name at all. With rows present but
    // none usable, the file counts as broken, not as an empty list, and the default steps in.
    writeCachedClass("OfferWalls", {row({{"Network", 7}}), row({{"all", 1}})});
    AdsHandler::initializeAds();
    EXPECT_EQ(networkNames(Kind::offerWall), (std::vector<std::string>{"fyber", "nativex"}));
    EXPECT_TRUE(
        logHas("ModuleAdsConfiguration-OfferWalls.plist: results[0].Network: expected a "
               "network name, found int 7"))
        << logText();
    EXPECT_TRUE(logHas("results[1].Network: expected a network name, found nothing")) << logText();
}

TEST_F(AdsConfigurationTest, BadValuesInRowsAreReportedWithFileKeyAndValueAndTheRestIsUsed) {
    // A network row needs just its name to be usable, so a bad ranking value costs the row its
    // rank but not its place in the list. A limit row is stricter: one bad number drops the whole
    // row.
    writeCachedClass("Ads", {row({{"Network", "AppLovin"}, {"all", "first"}, {"Android", 2}}),
                             row({{"Network", "chartboost"}, {"all", 1.5}})});
    writeCachedClass(
        "AdLimit",
        {row({{"Type", "Offer Wall"}, {"LimitSession", 2}, {"LimitDay", 4}}),
         row({{"Type", "Rewarded Video"}, {"LimitSession", -1}, {"LimitDay", 9}}),
         row({{"Type", "Placement Ads"}, {"DaysWait", 3}, {"LimitSession", 1}, {"LimitDay", 2}})});
    AdsHandler::initializeAds();
    // Names are kept in lower case; a bad "all" is ignored, "Android" still ranks it.
    EXPECT_EQ(networkNames(Kind::interstitial),
              (std::vector<std::string>{"applovin", "chartboost"}));
    EXPECT_EQ(ads().getNetworks(Kind::interstitial)[0].getPriority(), 2);
    // The 1.5 is not rounded to a rank. With no "Android" value to step in, the network stays at 0
    // and sorts last.
    EXPECT_EQ(ads().getNetworks(Kind::interstitial)[1].getPriority(), 0);
    EXPECT_EQ(logCount("ModuleAdsConfiguration-Ads.plist: results[0].all: expected a whole "
                       "number, found string \"first\""),
              1u)
        << logText();
    EXPECT_TRUE(logHas("results[1].all: expected a whole number, found double 1.5")) << logText();

    // The broken limit row is left out: that type stays unconfigured, and is never valid.
    const auto& limits = ads().getLimits();
    EXPECT_EQ(limits.count("Rewarded Video"), 0u);
    EXPECT_TRUE(
        logHas("ModuleAdsConfiguration-AdLimit.plist: results[1].LimitSession: expected "
               "a whole number of at least 0, found int -1"))
        << logText();
    EXPECT_EQ(limits.at("Offer Wall").getDaysWait(), 0) << "DaysWait may be left out";
    EXPECT_EQ(limits.at("Placement Ads").getDaysWait(), 3);
    // Asks twice but expects one log line: a type without limits is reported on the first question
    // only.
    EXPECT_FALSE(AdsHandler::isRewardedVideoValidForDayLimit());
    EXPECT_FALSE(AdsHandler::isRewardedVideoValidForDayLimit());
    EXPECT_EQ(logCount("\"Rewarded Video\" is not configured"), 1u) << logText();
}

TEST_F(AdsConfigurationTest, ABackendAnswerTakesEffectAtOnceAndIsCachedForTheNextStart) {
    AdsHandler::initializeAds();
    // The rows carry "objectId" as an extra key, which must not make them unusable.
    const engine::ValueMap answer{
        {"results", engine::Value(engine::ValueVector{
                        row({{"Network", "chartboost"}, {"all", 1}, {"objectId", "a1"}}),
                        row({{"Network", "ironsource"}, {"all", 2}, {"objectId", "a2"}})})}};
    // An answer for networks replaces the whole list: the three packaged entries give way to these
    // two. Limits are merged by type instead, as the second answer shows.
    ads().parseDataRetrievedSuccess("Ads", engine::Value(answer));
    EXPECT_EQ(networkNames(Kind::interstitial),
              (std::vector<std::string>{"chartboost", "ironsource"}));
    ASSERT_TRUE(std::filesystem::exists(m_folder / "ModuleAdsConfiguration-Ads.plist"));

    const engine::ValueMap limits{
        {"results", engine::Value(engine::ValueVector{
                        row({{"Type", "Offer Wall"}, {"LimitSession", 1}, {"LimitDay", 1}})})}};
    ads().parseDataRetrievedSuccess("AdLimit", engine::Value(limits));
    // Only the row's own type is replaced.
    EXPECT_EQ(ads().getLimits().at("Offer Wall").getLimitDay(), 1);
    EXPECT_EQ(ads().getLimits().at("Rewarded Video").getLimitDay(), 20);

    // Destroying the instance drops what it held in memory. After the new start the lists can
    // match the answers only if they were read back from the cache, as the packaged defaults
    // differ.
    AdsHandler::destroyInstance();
    AdsHandler::initializeAds();
    EXPECT_EQ(networkNames(Kind::interstitial),
              (std::vector<std::string>{"chartboost", "ironsource"}));
    EXPECT_EQ(ads().getLimits().at("Offer Wall").getLimitSession(), 1);
}

TEST_F(AdsConfigurationTest, BrokenBackendAnswersKeepTheLastGoodStateAndTheCache) {
    writeCachedClass("Videos", {row({{"Network", "vungle"}, {"all", 1}})});
    AdsHandler::initializeAds();
    // Taken after the start, so a later time could only mean that a refused answer was written
    // over the good file.
    const auto before =
        std::filesystem::last_write_time(m_folder / "ModuleAdsConfiguration-Videos.plist");
    struct Case {
        const char* what;
        engine::Value answer;
        const char* logged;
    };
    // The first three answers have no list to read. The fourth has one, but its only row names no
    // network, so the message differs.
    const std::vector<Case> cases{
        {"not JSON (the backend client passes null)", engine::Value(), "has no \"results\" list"},
        {"no results", engine::Value(engine::ValueMap{{"error", "unauthorized"}}),
         "has no \"results\" list"},
        {"results not a list", engine::Value(engine::ValueMap{{"results", "many"}}),
         "has no \"results\" list"},
        {"no usable row",
         engine::Value(
             engine::ValueMap{{"results", engine::Value(engine::ValueVector{row({{"all", 1}})})}}),
         "no usable row"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the count of 1 belongs to this answer alone.
        m_log.clear();
        ads().parseDataRetrievedSuccess("Videos", c.answer);
        EXPECT_EQ(networkNames(Kind::video), std::vector<std::string>{"vungle"}) << c.what;
        EXPECT_EQ(logCount(c.logged), 1u) << c.what << "\n" << logText();
        EXPECT_TRUE(logHas("backend class \"Videos\"")) << c.what << "\n" << logText();
    }
    EXPECT_EQ(std::filesystem::last_write_time(m_folder / "ModuleAdsConfiguration-Videos.plist"),
              before);
    // A failed request arrives through its own callback with a single string. The class name has
    // to travel inside that string for the log to name "Videos".
    ads().parseDataRetrievedFailed(ParseHandler::formatFailure("timeout", "Videos"));
    EXPECT_EQ(networkNames(Kind::video), std::vector<std::string>{"vungle"});
    EXPECT_TRUE(logHas("class \"Videos\" failed")) << logText();
}

TEST_F(AdsConfigurationTest, AnEmptyClassFromTheBackendLeavesThatKindWithoutNetworks) {
    AdsHandler::initializeAds();
    // An empty list is a valid answer and switches the kind off. That sets it apart from a list
    // whose rows are all unusable, which is refused and changes nothing.
    ads().parseDataRetrievedSuccess(
        "OfferWalls",
        engine::Value(engine::ValueMap{{"results", engine::Value(engine::ValueVector{})}}));
    EXPECT_TRUE(ads().getNetworks(Kind::offerWall).empty());
    EXPECT_FALSE(AdsHandler::isOfferWallFill());
    // With nothing to show, the call returns false and must not run the close callback; the lambda
    // fails the test if it does.
    EXPECT_FALSE(AdsHandler::showOfferWall([] { FAIL() << "no offer wall to close"; }));
}

// The same answers over HTTP from a stand-in backend: a body that is not JSON, an error
// status, and a good answer for one class.
TEST_F(AdsConfigurationTest, AnswersOverHttpApplyOnlyWhenTheyAreGood) {
    test_support::LoopbackHttpServer server;
    ASSERT_TRUE(server.isRunning());
    // Each bad answer is wrong in one respect only: HTML with status 200, and well-formed JSON
    // with status 500. Neither the body check nor the status check can cover for the other.
    server.setRoute("/1/classes/Ads", {200, "<html>maintenance</html>", {}, {}, {}});
    server.setRoute("/1/classes/Videos", {500, "{\"error\":\"internal\"}", {}, {}, {}});
    server.setRoute("/1/classes/OfferWalls",
                    {200,
                     R"({"results":[{"Network":"nativex","all":1},{"Network":"fyber","all":2}]})",
                     {},
                     {},
                     {}});
    engine::HttpClient client(m_director.getMainThreadQueue());
    // The client, the root and the keys have to be in place before initializeAds(), because that
    // call sends the requests.
    ParseHandler::setHttpClient(&client);
    ParseHandler::setRestRoot(server.url("/1/"));
    ParseHandler::initialize("app", "key");
    AdsHandler::initializeAds();
    // Waits up to 400 rounds of 10 ms, about four seconds, and leaves early once no request is
    // open. Answers come in through the main thread's queue, so each round has to call deliver().
    for (int frame = 0; frame < 400 && ParseHandler::getRequestsInFlight() > 0; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        deliver();
    }
    ASSERT_EQ(ParseHandler::getRequestsInFlight(), 0u) << "no answer from the stand-in backend";
    EXPECT_EQ(networkNames(Kind::interstitial),
              (std::vector<std::string>{"applovin", "chartboost", "nativex"}));
    EXPECT_EQ(networkNames(Kind::video),
              (std::vector<std::string>{"applovin", "vungle", "chartboost"}));
    EXPECT_EQ(networkNames(Kind::offerWall), (std::vector<std::string>{"nativex", "fyber"}));
    EXPECT_TRUE(logHas("class \"Ads\" failed")) << logText();
    EXPECT_TRUE(logHas("class \"Videos\" failed")) << logText();
    // A refused answer must leave no file behind, or the next start would read it as the last good
    // state.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "ModuleAdsConfiguration-Ads.plist"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "ModuleAdsConfiguration-OfferWalls.plist"));
    // ParseHandler keeps a pointer to `client`, a local of this test, in static state that
    // outlasts it. The pointer is cleared here before the client is destroyed.
    AdsHandler::destroyInstance();
    ParseHandler::destroyInstance();
    ParseHandler::setHttpClient(nullptr);
    ParseHandler::setRestRoot("");
}

}  // namespace
