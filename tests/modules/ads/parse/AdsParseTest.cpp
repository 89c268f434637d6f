// The ads classes read from the local Parse server of the ctest fixture: the seeded rows are
// the packaged defaults; rows changed with the master key reach the game at once.

#include <filesystem>
#include <set>

#include "engine/files/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "tests/modules/ads/AdsTestFixture.h"
#include "tests/support/parse/ParseServerEnvironment.h"

namespace {

// Runs the ads fixture against a real backend: class requests are answered instead of failing at
// once. Answers arrive through the director's main thread queue, so a test sees them only after
// waitForAnswers or a stepped frame. Classes a test changes are remembered and put back at the
// end, because the server outlives the test.
class AdsParseTest : public AdsTest {
protected:
    void SetUp() override {
        std::string error;
        auto settings =
            test_support::loadParseServerSettings(test_support::parseServerEnvFile(), &error);
        ASSERT_TRUE(settings) << error;
        m_server = *settings;
        AdsTest::SetUp();
        // Client, address and keys are set here because initializeAds, called later by each test,
        // sends the class requests.
        ParseHandler::setHttpClient(&m_client);
        ParseHandler::setRestRoot(m_server.restRoot);
        ParseHandler::initialize(m_server.appId, m_server.restApiKey);
    }

    void TearDown() override {
        // Other runs find the classes as seeded.
        for (const auto& className : m_changedClasses) {
            // replaceRows inserts the name into the very set this loop walks. That is harmless:
            // the name is already there, so nothing is added, and inserting into a std::set leaves
            // its iterators valid.
            replaceRows(className, seedRows(className));
        }
        AdsHandler::destroyInstance();
        ParseHandler::destroyInstance();
        // The client is a member of this fixture and is destroyed with it, so the handler must not
        // keep a pointer to it.
        ParseHandler::setHttpClient(nullptr);
        ParseHandler::setRestRoot("");
        AdsTest::TearDown();
    }

    // The class holds exactly `rows` (JSON objects).
    void replaceRows(const std::string& className, const std::vector<std::string>& rows) {
        // Noted before the request, so that a replacement failing halfway is still undone in
        // TearDown.
        m_changedClasses.insert(className);
        std::string error;
        ASSERT_TRUE(test_support::replaceClassRows(m_server, className, rows, &error)) << error;
    }

    std::vector<std::string> seedRows(const std::string& className) {
        std::string error;
        const auto rows = test_support::seededRows(className, &error);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(rows) << error;
        return rows.value_or(std::vector<std::string>{});
    }

    void waitForAnswers() {
        // Runs queued work until no request is in flight; the answers are handled on this queue,
        // so merely sleeping would never finish them.
        ASSERT_TRUE(test_support::drainUntil(m_director.getMainThreadQueue(), [] {
            return ParseHandler::getRequestsInFlight() == 0;
        })) << "no answer from the backend";
    }

    // The rows of a configuration file, without what the backend adds to each row.
    static engine::ValueVector rowsOf(const std::filesystem::path& file) {
        // An unreadable file fails the test, while a file without "results" gives an empty list
        // and leaves the verdict to the caller's size check.
        const auto map = engine::FileUtils::getInstance().getValueMapFromFile(file.string());
        EXPECT_TRUE(map) << file;
        engine::ValueVector rows;
        if (!map || !map->count("results")) {
            return rows;
        }
        for (const auto& row : map->at("results").asValueVector()) {
            engine::ValueMap kept = row.asValueMap();
            // The server sets these three on each stored row. The packaged files are compared
            // without them, or no row would ever match.
            for (const char* added : {"objectId", "createdAt", "updatedAt"}) {
                kept.erase(added);
            }
            rows.emplace_back(kept);
        }
        return rows;
    }

    test_support::ParseServerSettings m_server;
    // Uses the queue of m_director, which belongs to the base class and so is built before this
    // client and destroyed after it.
    engine::HttpClient m_client{m_director.getMainThreadQueue()};
    std::set<std::string> m_changedClasses;
};

TEST_F(AdsParseTest, TheSeededClassesAreThePackagedDefaults) {
    AdsHandler::initializeAds();
    waitForAnswers();
    // Each answer must have been written to the writable folder. Its rows are then compared with
    // the packaged file by position, so the order counts too.
    for (const char* className : {"Ads", "Videos", "OfferWalls", "AdLimit"}) {
        const std::string file = std::string("ModuleAdsConfiguration-") + className + ".plist";
        ASSERT_TRUE(std::filesystem::exists(m_folder / file)) << className << "\n" << logText();
        const auto served = rowsOf(m_folder / file);
        const auto packaged = rowsOf(std::string(SLOTS_SOURCE_DIR) +
                                     "/game/modules/resources/ModuleAdsResources/Configs/" + file);
        ASSERT_EQ(served.size(), packaged.size()) << className;
        for (std::size_t i = 0; i < served.size(); ++i) {
            EXPECT_EQ(served[i].describe(), packaged[i].describe()) << className << " row " << i;
        }
    }
    EXPECT_EQ(networkNames(Kind::video),
              (std::vector<std::string>{"applovin", "vungle", "chartboost"}));
    EXPECT_EQ(ads().getLimits().at("Placement Ads").getDaysWait(), 1);
    EXPECT_FALSE(logHas("failed")) << logText();
}

TEST_F(AdsParseTest, ChangedRowsTakeEffectAsSoonAsTheAnswerArrives) {
    // chartboost has 1 and goes first; vungle comes second whether its 3 or its Android value of 2
    // applies. applovin has no row and must vanish, since an answer replaces the whole network
    // list.
    replaceRows("Videos", {R"({"Network":"chartboost","all":1})",
                           R"({"Network":"vungle","all":3,"Android":2})"});
    // Limits behave differently from networks: a row replaces only the limit of its own type, so
    // "Offer Wall" keeps its packaged session limit of 3.
    replaceRows("AdLimit",
                {R"({"Type":"Rewarded Video","DaysWait":0,"LimitSession":1,"LimitDay":1})"});
    startHost({{"DESKTOP_ADS_READY", "ChartboostVideo,VungleVideo"}});
    AdsHandler::initializeAds();
    EXPECT_EQ(networkNames(Kind::video),
              (std::vector<std::string>{"applovin", "vungle", "chartboost"}))
        << "the packaged order until the backend answers";
    waitForAnswers();
    EXPECT_EQ(networkNames(Kind::video), (std::vector<std::string>{"chartboost", "vungle"}))
        << logText();
    // The limit row replaced its own type only.
    EXPECT_EQ(ads().getLimits().at("Rewarded Video").getLimitSession(), 1);
    EXPECT_EQ(ads().getLimits().at("Offer Wall").getLimitSession(), 3);

    // The new list still needs a readiness answer from the host before a video can be shown.
    advance(AdsHandler::CACHE_STATUS_INTERVAL_SECONDS + 0.1f);
    ASSERT_TRUE(AdsHandler::isRewardedVideoValidForDayLimit());
    int answers = 0;
    ASSERT_TRUE(AdsHandler::showVideoAd([&] { ++answers; }));
    // One recorded video reaches the LimitSession of 1, so the check below turns from valid to
    // invalid.
    AdsHandler::recordRewardedVideoForDayLimit();
    advance(0.2f);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(hostLogHas("showVideoAd: showing \"chartboost\""));
    EXPECT_FALSE(AdsHandler::isRewardedVideoValidForDayLimit()) << "one per session now";

    // The next start begins with what the backend said last.
    AdsHandler::destroyInstance();
    // The order is checked before waiting, so it has to come from the cached file and not from a
    // new answer.
    AdsHandler::initializeAds();
    EXPECT_EQ(networkNames(Kind::video), (std::vector<std::string>{"chartboost", "vungle"}));
    // The restart sent requests of its own; they are finished before TearDown puts the classes
    // back.
    waitForAnswers();
}

// The only row has no Network and is unusable. The packaged list stays in force, and nothing is
// cached, so the next start does not load the bad answer either.
TEST_F(AdsParseTest, AClassWithoutOneUsableRowKeepsWhatTheGameHad) {
    replaceRows("OfferWalls", {R"({"all":1})"});
    AdsHandler::initializeAds();
    waitForAnswers();
    EXPECT_EQ(networkNames(Kind::offerWall), (std::vector<std::string>{"fyber", "nativex"}));
    EXPECT_TRUE(
        logHas("backend class \"OfferWalls\": results[0].Network: expected a network "
               "name, found nothing"))
        << logText();
    EXPECT_FALSE(std::filesystem::exists(m_folder / "ModuleAdsConfiguration-OfferWalls.plist"));
}

}  // namespace
