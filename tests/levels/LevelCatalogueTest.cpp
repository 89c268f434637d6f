/*
 * Feeds small catalogue documents to LevelConfigHandler and checks what its static queries then
 * answer: which levels the menu shows, in what order, and which need a download. The earlier tests
 * go in through loadCatalogue, while the last one takes the longer path of a packaged plist, a
 * server answer and refreshLevelConfig. What a query returns depends on the catalogue loaded last
 * and, for hidden or outdated levels, on m_store and m_now. Where a test plays a later start of
 * the app, it changes those first, then calls wireHandler and loads again.
 */
#include "tests/levels/LevelTestSupport.h"

namespace level_tests {
namespace {

class LevelCatalogueTest : public LevelFixture {};

TEST_F(LevelCatalogueTest, MenuOrderFollowsTheIndexWithTheLevelIdAsDefault) {
    // Sort keys are 4 for level 0, 1 for level 1 (its own id, as it has no level_index), 0 for
    // level 2 and 2 for level 9. Level 7 would sit at 3 but asks for engine 1.6 and drops out,
    // which leaves 2, 1, 9, 0.
    loadCatalogue(R"({"results":[
        {"level":0,"level_index":4,"isResourceLocal":true,"platform":"all"},
        {"level":1,"isResourceLocal":true,"platform":"all"},
        {"level":2,"level_index":0,"isResourceLocal":true,"platform":"all"},
        {"level":7,"level_index":3,"isResourceLocal":true,"platform":"all","MinRequiredEngineVersion":"1.6"},
        {"level":9,"level_index":2,"isResourceLocal":true,"platform":"all","MinRequiredEngineVersion":"1.5.0"}]})");
    EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), (std::vector<int>{2, 1, 9, 0}));
    EXPECT_EQ(LevelConfigHandler::getTotalLevelCount(), 4) << "a newer engine version is ignored";
    EXPECT_EQ(LevelConfigHandler::getModel(7), nullptr);
    // The argument is a position in the filtered menu, not a level_index: level 0 carries
    // level_index 4, yet 4 gives -1 because four entries fill positions 0 to 3.
    EXPECT_EQ(LevelConfigHandler::getLevelIdForIndex(2), 9);
    EXPECT_EQ(LevelConfigHandler::getLevelIdForIndex(4), -1);
}

TEST_F(LevelCatalogueTest, AnAndroidEntryReplacesAnAllEntryButAnIosEntryDoesNot) {
    loadCatalogue(R"({"results":[
        {"level":3,"platform":"all","UnlockStars":5,"bundle_version":1},
        {"level":3,"platform":"Android","UnlockStars":8,"bundle_version":2},
        {"level":4,"platform":"all","UnlockStars":5},
        {"level":4,"platform":"IOS","UnlockStars":9}]})");
    // Stars and bundle version both come from the Android entry, so the two entries for level 3 do
    // not end up mixed.
    EXPECT_EQ(LevelConfigHandler::getUnlockStarsRequired(3), 8);
    EXPECT_EQ(LevelConfigHandler::getModel(3)->getBundleVersion(), 2);
    EXPECT_EQ(LevelConfigHandler::getUnlockStarsRequired(4), 5);
    // Each level once in the menu.
    EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), (std::vector<int>{3, 4}));
    // The limit is inclusive: with 8 stars required, 7 stay locked and 8 unlock.
    EXPECT_FALSE(LevelConfigHandler::isLevelUnlocked(3, 7));
    EXPECT_TRUE(LevelConfigHandler::isLevelUnlocked(3, 8));
}

TEST_F(LevelCatalogueTest, ALevelDaysAfterInstallStaysHiddenWithAReminderUntilItWasEverUnpacked) {
    const std::string catalogue = R"({"results":[{"level":5,"platform":"all","DaysPostInstall":3,
        "LevelBundle_Common":{"url":"http://127.0.0.1:1/c.zip"}}]})";
    loadCatalogue(catalogue);
    EXPECT_TRUE(LevelConfigHandler::getActiveLevelIds().empty());
    // A hidden level is missing from the menu ids but still counts in the total.
    EXPECT_EQ(LevelConfigHandler::getTotalLevelCount(), 1);
    ASSERT_EQ(m_notifications.size(), 1u);
    EXPECT_EQ(m_notifications[0].key, "LEVEL_POST_INSTALL_USERDEFAULT");
    EXPECT_EQ(m_notifications[0].text, "New Level Added. Come and play now!");
    // Three days are 259200 seconds; the reminder comes 60 seconds earlier, at 259140.
    EXPECT_EQ(m_notifications[0].delay, 3 * 86400 - 60);
    EXPECT_FALSE(m_notifications[0].repeating);

    // Even version 0 reveals the level, so it is the presence of the key that counts as "was
    // unpacked", not its value.
    m_store->setIntegerForKey("LEVEL_BUNDLE_VERSION_5", 0);
    wireHandler();
    loadCatalogue(catalogue);
    EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), std::vector<int>{5});

    // Once the days have passed it shows for everyone.
    m_store->deleteValueForKey("LEVEL_BUNDLE_VERSION_5");
    // Exactly three days after the install already counts as passed. With the key deleted above,
    // the clock is the one thing left that can reveal the level.
    m_now = INSTALL_TIME + 3 * 86400;
    wireHandler();
    loadCatalogue(catalogue);
    EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), std::vector<int>{5});
}

TEST_F(LevelCatalogueTest, ComingSoonAndDownloadNeeds) {
    loadCatalogue(R"({"results":[
        {"level":1,"platform":"all"},
        {"level":2,"platform":"all","isResourceLocal":true,"bundle_version":4},
        {"level":3,"platform":"all","bundle_version":3,
         "LevelBundle_HD":{"url":"http://127.0.0.1:1/g.zip"},"LevelBundle_Common":{"url":"http://127.0.0.1:1/c.zip"},
         "sfx_android":{"url":"http://127.0.0.1:1/s.zip"},"LevelButton_HD":"not a map"}]})");
    // Level 1 is neither local nor has an archive address, which makes it coming soon, and there
    // is nothing to download for it.
    EXPECT_TRUE(LevelConfigHandler::isComingSoonEnabled(1));
    EXPECT_FALSE(LevelConfigHandler::isLevelBundleDownloadNeeded(1));
    EXPECT_FALSE(LevelConfigHandler::isComingSoonEnabled(2));
    EXPECT_FALSE(LevelConfigHandler::isLevelBundleDownloadNeeded(2)) << "packaged";
    EXPECT_TRUE(LevelConfigHandler::isLevelLocal(2));
    // A button value of the wrong type gives an empty address and leaves the rest of the entry
    // usable.
    EXPECT_EQ(LevelConfigHandler::getModel(3)->getLevelButtonUrl(), "");
    EXPECT_TRUE(LevelConfigHandler::isLevelBundleDownloadNeeded(3)) << "never unpacked";
    // Stored version 2 is behind the catalogue's 3, so a download is due; once 3 is stored it no
    // longer is.
    m_store->setIntegerForKey("LEVEL_BUNDLE_VERSION_3", 2);
    EXPECT_TRUE(LevelConfigHandler::isLevelBundleDownloadNeeded(3));
    m_store->setIntegerForKey("LEVEL_BUNDLE_VERSION_3", 3);
    EXPECT_FALSE(LevelConfigHandler::isLevelBundleDownloadNeeded(3));
}

TEST_F(LevelCatalogueTest, BrokenEntriesAreSkippedWithTheirPlace) {
    // The bare number 7 is not an entry. It costs one log line with its zero-based place, and the
    // valid level after it still loads.
    loadCatalogue(R"({"results":[7,{"level":2,"platform":"all","isResourceLocal":true}]})");
    EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), std::vector<int>{2});
    ASSERT_EQ(m_logLines.size(), 1u);
    EXPECT_NE(m_logLines[0].find("results[0]"), std::string::npos) << m_logLines[0];
}

TEST_F(LevelCatalogueTest, StoredCatalogueWinsOverThePackagedOneAndABrokenAnswerNeverReplacesIt) {
    const fs::path resources = m_root / "resources";
    writeText(resources / "LevelsConfig.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>results</key><array>"
              "<dict><key>level</key><integer>1</integer><key>isResourceLocal</key><true/>"
              "<key>platform</key><string>all</string></dict></array></dict></plist>");
    auto& files = engine::FileUtils::getInstance();
    // The search paths belong to the shared FileUtils instance, so they are put back at the end;
    // otherwise later tests would search this test's folder. The EXPECT checks in between let the
    // test run on to that step when they fail.
    const auto previousPaths = files.getSearchPaths();
    files.setSearchPaths({resources.string()});
    LevelConfigHandler::initializeLevelConfigKeys("HD");
    LevelConfigHandler::refreshLevelConfig();
    EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), std::vector<int>{1});

    auto* handler = LevelConfigHandler::getInstance();
    auto answer = engine::valueFromJson(
        R"({"results":[{"level":6,"isResourceLocal":true,"platform":"all"}]})");
    // A good answer is stored without touching the catalogue in use, so the menu stays at level 1
    // until the next refresh.
    handler->parseDataRetrievedSuccess("Levels", *answer);
    EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), std::vector<int>{1})
        << "takes effect at the next refresh";
    // This answer arrives through the success path but holds an error instead of results. Level 6
    // after the refresh shows that neither it nor the failed request below displaced the stored
    // catalogue.
    handler->parseDataRetrievedSuccess("Levels",
                                       *engine::valueFromJson(R"({"code":1,"error":"boom"})"));
    handler->parseDataRetrievedFailed(R"({"error":"HTTP 500","tag":"Levels"})");
    LevelConfigHandler::refreshLevelConfig();
    EXPECT_EQ(LevelConfigHandler::getActiveLevelIds(), std::vector<int>{6});
    files.setSearchPaths(previousPaths);
}

}  // namespace
}  // namespace level_tests
