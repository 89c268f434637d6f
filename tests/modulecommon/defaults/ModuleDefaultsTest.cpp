// A first start without a network: every service module comes up on the configuration and texts
// packaged with the game, finds them through the search paths its own start-up adds, and
// reports nothing but the missing backend.
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

#include "engine/value/ValueJson.h"
#include "game/modulecommon/LeaderboardData.h"
#include "tests/modulecommon/defaults/PackagedDefaultsFixture.h"

namespace defaults_test {
namespace {

// The STORE_URL setting and the share module's link are both compared with this, so the two
// packaged files have to change together.
constexpr const char* STORE_PAGE =
    "https://play.google.com/store/apps/details?id=com.tovalune.slots";

// Only emptiness is tested here; the wording of a text is left to the checks that compare it. The
// expectation is not fatal, so one run names every key that lacks a text.
void expectTexts(const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        EXPECT_FALSE(LocalizationHandler::getLocalizedValue(key).empty()) << "no text for " << key;
    }
}

// The notification rules the local backend is seeded with, as the leaderboard reads them.
std::vector<engine::ValueMap> seededLeaderboardRules() {
    // This path leads into the source tree, not the staged package, so the read does not depend on
    // the search paths the modules add.
    const std::string path =
        std::string(SLOTS_SOURCE_DIR) + "/scripts/parse-server/seed/LocalNotifications.json";
    std::string error;
    const auto text = engine::FileUtils::getInstance().getStringFromFile(path, &error);
    EXPECT_TRUE(text) << error;
    // A file that could not be read leaves `text` empty, and the conditional then skips the parser
    // instead of dereferencing it. The checks are EXPECT because GoogleTest's ASSERT macros cannot
    // be used in a function that returns a value.
    const auto seed = text ? engine::valueFromJson(*text, &error, path) : std::nullopt;
    EXPECT_TRUE(seed) << error;
    std::vector<engine::ValueMap> rules;
    // A seed that did not parse, or whose top level is not a map, gives an empty list. The caller
    // has to check for that, or its loop would pass without looking at a rule.
    if (seed && seed->getType() == engine::Value::Type::Map) {
        for (const auto& row : seed->asValueMap().at("rows").asValueVector()) {
            if (row.asValueMap().at("module").asString() == "Leaderboard") {
                rules.push_back(row.asValueMap());
            }
        }
    }
    return rules;
}

// One parameter of the test below. `module` becomes the end of the test's name, so it must be
// unique and hold only letters, digits and underscores. `check` runs after all modules have
// started and the queue has been drained.
struct ModuleDefaults {
    std::string module;
    std::vector<std::string> lookups;  // names from packagedLookups()
    std::function<void(engine::KeyValueStore& store)> check;
};

// GoogleTest builds this list while registering tests, before any SetUp has run. Each lambda
// therefore fetches its module instance inside its own body; fetching it out here would create the
// module before the fixture has set up paths and stores.
std::vector<ModuleDefaults> moduleDefaults() {
    return {
        {"ConfigurationStorageHandler",
         {"Configurations.plist"},
         [](engine::KeyValueStore&) {
             auto* settings = ConfigurationStorageHandler::getInstance();
             EXPECT_EQ(settings->getValueForKey("APP_VERSION"), "0.1.0");
             EXPECT_EQ(settings->getValueForKey("STORE_URL"), STORE_PAGE);
             EXPECT_EQ(settings->getValueForKey(ParseHandler::REST_ROOT_KEY), "");
         }},
        {"CommonModule",
         {"localizable_en.json"},
         [](engine::KeyValueStore&) {
             EXPECT_EQ(CommonModule::getVersionManager().getVersion(), "0.1.0");
             // A version equal to the running one, 0.1.0, is compatible, while the later 0.2.0 is
             // not.
             EXPECT_TRUE(CommonModule::isVersionCompatible("0.1.0"));
             EXPECT_FALSE(CommonModule::isVersionCompatible("0.2.0"));
             // The install time lives in the engine's store, which outlasts a single test, so it
             // can only be checked as set and not compared with the fixture's NOW.
             EXPECT_GT(CommonModule::getGameInstallTime(), 0);
             EXPECT_EQ(LocalizationHandler::getLocalizedValue("COMMON/LOADING"), "Loading...");
             expectTexts({"COMMON/OK", "COMMON/CANCEL", "COMMON/CLOSE",
                          "COMMON/NO_CONNECTION_TITLE", "COMMON/NO_CONNECTION_MESSAGE"});
         }},
        {"LevelConfigHandler",
         {"LevelsConfig.plist"},
         [](engine::KeyValueStore&) {
             EXPECT_EQ(LevelConfigHandler::getTotalLevelCount(), 4);
             EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), (std::vector<int>{0, 1, 2, 3}));
             const int stars[] = {0, 4, 8, 12};
             // Each level number selects both its star threshold and its folder: level 2 needs 8
             // stars, and its path must resolve to levels/level2/LevelConfig.json.
             for (int level = 0; level < 4; ++level) {
                 SCOPED_TRACE("level " + std::to_string(level));
                 EXPECT_TRUE(LevelConfigHandler::isLevelLocal(level));
                 EXPECT_FALSE(LevelConfigHandler::isComingSoonEnabled(level));
                 EXPECT_FALSE(LevelConfigHandler::isLevelBundleDownloadNeeded(level));
                 EXPECT_EQ(LevelConfigHandler::getUnlockStarsRequired(level), stars[level]);
                 // Each catalogue entry is a machine the game ships.
                 EXPECT_EQ(
                     PackagedDefaultsTest::resolvedInPackage(
                         LevelConfigHandler::getLocalLevelPathByIndex(level) + "LevelConfig.json"),
                     "levels/level" + std::to_string(level) + "/LevelConfig.json");
             }
             // These two calls sit at the edges of the table above: level 0 opens with 0 stars,
             // and level 1 stays locked with 3 because it needs 4.
             EXPECT_TRUE(LevelConfigHandler::isLevelUnlocked(0, 0));
             EXPECT_FALSE(LevelConfigHandler::isLevelUnlocked(1, 3));
         }},
        {"XPlatformShareHandler",
         {"M_XPlatformShare.plist"},
         [](engine::KeyValueStore&) {
             auto* share = XPlatformShareHandler::getInstance();
             EXPECT_TRUE(share->isShareEnabled());
             EXPECT_TRUE(share->isRewarded());
             EXPECT_EQ(share->getShareReward(), 25000);
             EXPECT_EQ(share->getRewardName(), "Coins");
             EXPECT_EQ(share->getShareUrl(), STORE_PAGE);
             // The reward checked as 25000 above appears here with a thousands separator, so a new
             // amount changes both expectations.
             EXPECT_EQ(share->getRewardedPromptText(),
                       "Share the App with your friends to receive \n25,000 Coins!");
         }},
        {"PurchaseShopHandler",
         {"InAppPurchase.plist", "InappData/localizable_en.json"},
         [](engine::KeyValueStore&) {
             const auto& shop = *PurchaseShopHandler::getInstance();
             // This has to be fatal, because the calls to front() below need a catalogue that is
             // not empty. The five entries match the five bundles the fixture's
             // writeStoreCatalogue() puts on sale.
             ASSERT_EQ(shop.getCatalogue().size(), 5u);
             EXPECT_EQ(shop.getProductIds().front(), "com.tovalune.slots.coins_099");
             EXPECT_EQ(shop.getCatalogue().front().rewardAmount, 1000000);
             EXPECT_EQ(std::count_if(shop.getCatalogue().begin(), shop.getCatalogue().end(),
                                     [](const ShopItemModel& item) { return item.miniShop; }),
                       2);
             // The price text is the store's part of an item, so a product added to the packaged
             // list also needs an entry with the same id in writeStoreCatalogue().
             for (const auto& item : shop.getCatalogue()) {
                 EXPECT_FALSE(item.priceStr.empty()) << item.productId << " is not in the store";
             }
             expectTexts({"INAPP_ALERT_TITLE", "INAPP_ALERT_OK"});
         }},
        {"RateModule",
         {"M_Rate.plist", "ModuleRateFiles/localizable_en.json"},
         [](engine::KeyValueStore& store) {
             auto* rate = RateModule::getInstance();
             EXPECT_EQ(rate->getRequiredSessions(), 5);
             EXPECT_EQ(rate->getDaysToWait(), 3);
             EXPECT_FALSE(rate->isRatePromptDue()) << "the first start of a version never asks";
             // SetUp puts this flag to false, so the check shows that start-up with the packaged
             // settings has not turned it on.
             EXPECT_FALSE(RateUtils::isBlackHatEnabled);
             // SetUp deletes the store file before each test, so a version found under this key
             // was written by the start just made.
             EXPECT_EQ(store.getStringForKey(RateModule::LAST_VERSION_KEY, ""), "0.1.0");
             expectTexts({"rate_title", "rate_desc", "rate_yes_text", "rate_no_text",
                          "rate_yespopup_title", "rate_yespopup_desc",
                          "rate_yespopup_feedback_text", "rate_nopopup_title", "rate_nopopup_desc",
                          "rate_feedback_text"});
         }},
        {"InstallationDetectionHandler",
         {"config/AllAppsAndroid.plist"},
         [](engine::KeyValueStore&) {
             auto* installed = InstallationDetectionHandler::getInstance();
             EXPECT_EQ(installed->getTotalNumberOfGame(), 4);
             EXPECT_TRUE(installed->shouldShowMoreGames());
             for (const auto& game : installed->getGamesData()) {
                 const auto& fields = game.asValueMap();
                 // at() on the next lines would throw for a missing key. A failed ASSERT leaves
                 // only this lambda, and describe() shows which entry was at fault.
                 ASSERT_TRUE(fields.count("kGameUrlScheme")) << game.describe();
                 // rfind() with position 0 can match only at the start of the string, which makes
                 // this a prefix test.
                 EXPECT_EQ(fields.at("kGameUrlScheme").asString().rfind("com.tovalune.", 0), 0u);
             }
         }},
        {"ConsecutiveXDayBonusHandler",
         {"ConsecutiveDayConfig.plist", "Configs/localizable_en.json"},
         [](engine::KeyValueStore&) {
             auto* bonus = ConsecutiveXDayBonusHandler::getInstance();
             // Days are looked up by their number, 1 to 7, while the notification texts below
             // count from 0: text 0 is the one that speaks of day 1.
             ASSERT_EQ(bonus->getDays().size(), 7u);
             EXPECT_EQ(bonus->getDays().at(1)->getRewardAmount(), 10000);
             EXPECT_EQ(bonus->getDays().at(7)->getRewardAmount(), 100000);
             EXPECT_TRUE(bonus->getDays().at(7)->getMultiplierFlag());
             EXPECT_EQ(ConsecutiveXDayBonusHandler::getCurrentDayIndex(), 0);
             EXPECT_EQ(bonus->getNotificationTexts().at(0),
                       "Your daily bonus is waiting: collect day 1!");
         }},
        {"VersionUpdateModule",
         {"UpdateVersion.plist", "ModuleVersionUpdateFiles/localizable_en.json"},
         [](engine::KeyValueStore&) {
             auto* update = VersionUpdateModule::getInstance();
             // The packaged file names the version that is running, 0.1.0, so no update is on
             // offer. Raising the game's version means raising it in this file and in these checks
             // too.
             EXPECT_EQ(update->getConfiguredVersion(), "0.1.0");
             EXPECT_FALSE(update->isUpdateAvailable()) << "this version is the newest";
             EXPECT_FALSE(update->isForced());
             EXPECT_FALSE(update->isUpdateAlertAvailable());
             expectTexts({"update_title", "update_desc", "force_update_desc", "update_ok_desc",
                          "update_yes_desc", "update_no_desc"});
         }},
        {"BonusGameWheelSpinHandler",
         {"M_WheelSpin.plist", "ModuleWheelSpinFiles/localizable_en.json"},
         [](engine::KeyValueStore&) {
             auto* wheel = BonusGameWheelSpinHandler::getInstance();
             EXPECT_EQ(wheel->getIntervalMinutes(), 180);
             // The interval is three hours, yet the wheel is ready at once: the store starts
             // empty, so there is no earlier spin to count from.
             EXPECT_EQ(wheel->getWheelTimerString(), "Ready");
             expectTexts({"WHEEL_SPIN_NOTIFICATION_BODY", "title", "collect_text"});
         }},
        {"LeaderboardHandler",
         {"localizations/localizable_en.json"},
         [](engine::KeyValueStore&) {
             expectTexts({"LEADERBOARD/TITLE", "LEADERBOARD/YOUR_SCORE", "LEADERBOARD/RANK",
                          "LEADERBOARD/ERRORS/CANT_LOAD_LEADERBOARD",
                          "LEADERBOARD/ERRORS/CANT_REQUEST_OWN_RANK"});
             // The rules the backend holds name texts of this table.
             const auto rules = seededLeaderboardRules();
             // Without this check an empty list would skip the loops below and the test would pass
             // with no rule examined.
             EXPECT_FALSE(rules.empty());
             for (const auto& row : rules) {
                 for (const auto& text : parseNotificationRow(row).texts) {
                     EXPECT_FALSE(text.empty()) << engine::Value(row).describe();
                 }
             }
         }},
    };
}

// GoogleTest treats this as a suite of its own, so the inherited SetUpTestSuite() stages a fresh
// package for it, and each parameter gets its own SetUp() and TearDown().
class ModuleDefaultsTest : public PackagedDefaultsTest,
                           public ::testing::WithParamInterface<ModuleDefaults> {};

// All modules are started, not just the one named by the parameter, because the search paths they
// add together decide which file a name finds.
TEST_P(ModuleDefaultsTest, StartsOnItsPackagedFiles) {
    startModules();
    // The host's replies wait in the queue until it is drained, so the checks below would
    // otherwise run before they were delivered.
    m_queue.drain();
    const auto lookups = packagedLookups();
    for (const auto& name : GetParam().lookups) {
        const auto expected =
            std::find_if(lookups.begin(), lookups.end(),
                         [&](const PackagedLookup& lookup) { return lookup.lookup == name; });
        // Guards the dereference of `expected` below: a lookup missing from packagedLookups()
        // stops the test here and is named in the message.
        ASSERT_NE(expected, lookups.end()) << name;
        // Several packaged folders hold a localizable_en.json. The bare name has to land in
        // ModuleCommonResources/ModuleCommonFiles, and a copy from any other folder fails here.
        EXPECT_EQ(resolvedInPackage(name), expected->packaged) << name;
    }
    GetParam().check(*m_store);
}

// The name function makes results readable, for example
// EveryModule/ModuleDefaultsTest.StartsOnItsPackagedFiles/RateModule in place of a bare index.
INSTANTIATE_TEST_SUITE_P(EveryModule, ModuleDefaultsTest, ::testing::ValuesIn(moduleDefaults()),
                         [](const ::testing::TestParamInfo<ModuleDefaults>& info) {
                             return info.param.module;
                         });

TEST_F(PackagedDefaultsTest, TheTreesShipNoFileTwice) {
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(s_collisions.empty()) << s_collisions.front();
}

TEST_F(PackagedDefaultsTest, OnlyTheMissingBackendIsReported) {
    startModules();
    m_queue.drain();  // the host's answers to the start-up messages
    for (const auto& line : m_log) {
        // A line passes if it contains one of these three phrases. Only m_log is searched; what
        // the host itself logs goes to m_hostLog and is not judged here.
        const bool aboutTheBackend =
            line.find(ParseHandler::NOT_CONFIGURED_ERROR) != std::string::npos ||
            line.find("build setting not set") != std::string::npos ||
            line.find("backend request failed") != std::string::npos;
        EXPECT_TRUE(aboutTheBackend) << line;
    }

    // The texts again, through the same search paths, this time with their reader's report.
    for (const std::string folder :
         {"", "InappData/", "ModuleRateFiles/", "Configs/", "ModuleVersionUpdateFiles/",
          "ModuleWheelSpinFiles/", "localizations/"}) {
        // A fresh list for each folder keeps one folder's errors out of the next one's result. The
        // folder and base name combine with the language: "InappData/" leads to
        // InappData/localizable_en.json.
        std::vector<std::string> errors;
        EXPECT_TRUE(LocalizationHandler::loadCurrentLanguageFile(folder, "localizable", &errors))
            << "folder \"" << folder << "\"";
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    // Nothing was fetched, so nothing was cached: the stores are all the writable folder holds.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(writableFolder())) {
        // Folders are passed over, since only files count. SetUp removes just modules-store.json,
        // so a file left in this folder by an earlier test of the suite is examined as well.
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().extension(), ".json") << entry.path();
        }
    }
}

TEST_F(PackagedDefaultsTest, AStartWithoutThePackageFallsBackLoudly) {
    // The check above is worth something only if a missing file is reported.
    engine::FileUtils::getInstance().setDefaultResourceRootPath(writableFolder().string());
    // The resource root now points at the writable folder, which holds no packaged files, so the
    // lookups find nothing there. TearDown puts the earlier root back.
    startModules();
    const std::string log = logText();
    EXPECT_NE(log.find("M_WheelSpin.plist"), std::string::npos) << log;
    EXPECT_NE(log.find("LevelsConfig.plist"), std::string::npos) << log;
    // With no catalogue the count is 0, where the packaged one gives 4.
    EXPECT_EQ(LevelConfigHandler::getTotalLevelCount(), 0);
}

TEST_F(PackagedDefaultsTest, ADamagedDefaultIsNamedAndItsModuleKeepsItsBuiltInValues) {
    // The same relative path is valid in the staged package and in the source tree, which lets the
    // test damage one and restore it from the other.
    const std::string relative = "ModuleVersionUpdateResources/Configs/UpdateVersion.plist";
    const auto staged = packageRoot() / relative;
    // The text breaks off inside a key, so it cannot be parsed as a property list. The stream is a
    // temporary, closed at the end of this statement, so the file is complete on disk before the
    // modules read it.
    std::ofstream(staged) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>results";
    startModules();
    // The package is staged once for the whole suite, so the good file must come back for the
    // tests that follow. This happens before the first ASSERT, which could leave the test early.
    // The target exists, hence overwrite_existing.
    std::filesystem::copy_file(
        std::filesystem::path(SLOTS_SOURCE_DIR) / "game/modulecommon/resources" / relative, staged,
        std::filesystem::copy_options::overwrite_existing);

    // Searching for the full path finds the report about this very file. Only the first such line
    // is examined below.
    const auto reported = std::find_if(m_log.begin(), m_log.end(), [&](const std::string& line) {
        return line.find(staged.string()) != std::string::npos;
    });
    ASSERT_NE(reported, m_log.end()) << logText();
    EXPECT_NE(reported->find("keeps its built-in values"), std::string::npos) << *reported;
    // The damaged file is itself the packaged default, so the report must not claim to have fallen
    // back on it.
    EXPECT_EQ(reported->find("using the packaged default"), std::string::npos) << *reported;
    EXPECT_EQ(VersionUpdateModule::getInstance()->getConfiguredVersion(), "");
    EXPECT_FALSE(VersionUpdateModule::getInstance()->isUpdateAvailable());
}

}  // namespace
}  // namespace defaults_test
