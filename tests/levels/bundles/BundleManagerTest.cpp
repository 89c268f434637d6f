/*
 * Runs BundleManager against real level folders, from the catalogue through loading and selection
 * to the built grid layer. A test loads a catalogue, prepares packaged or downloaded folders,
 * calls configureLevels and then selects levels, watching the load errors, the posted events and
 * the player's current level. Packaged levels are read from a content root, which a test can swap
 * for a copy it may break, and downloaded ones from the writable folder. File search paths, sprite
 * frames and textures are shared by the whole process, so the fixture restores or empties them
 * after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/files/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/economy/UserDefaultsDataStorageManager.h"
#include "game/levels/BundleManager.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"
#include "tests/levels/LevelTestSupport.h"

namespace {

using namespace level_tests;

const fs::path kContent = SLOTS_CONTENT_DIR;  // the generated content root: packaged levels

// Catalogue entries as the backend gives them.
std::string entry(int level, bool local) {
    // The level and its index get the same number. The required version 0.1.0 lies below the 1.5.0
    // that the base fixture starts the module with.
    return R"({"level": )" + std::to_string(level) + R"(, "level_index": )" +
           std::to_string(level) + R"(, "isResourceLocal": )" + (local ? "true" : "false") +
           R"(, "MinRequiredEngineVersion": "0.1.0", "platform": "all"})";
}

// Local levels take the lowest numbers: catalogue(4, 2) lists 0 to 3 as packaged and 4 and 5 as
// downloads.
std::string catalogue(int localCount, int downloadedCount) {
    std::string text = R"({"results": [)";
    for (int i = 0; i < localCount + downloadedCount; ++i) {
        // The comma goes before each entry except the first, since JSON allows none at the end.
        text += i ? "," : "";
        text += entry(i, i < localCount);
    }
    return text + "]}";
}

class BundleManagerTest : public LevelFixture {
protected:
    void SetUp() override {
        // The base comes first because the store it creates is needed for the player's progress
        // below.
        LevelFixture::SetUp();
        auto& files = engine::FileUtils::getInstance();
        // Saved ahead of the ASSERT below, so TearDown has the right values to restore even when
        // the settings fail to load.
        m_savedRoot = files.getDefaultResourceRootPath();
        m_savedPaths = files.getSearchPaths();
        settings = std::make_unique<GameSettingsManager>(
            (fs::path(SLOTS_SOURCE_DIR) / "content/data/GameSettings.json").string());
        ASSERT_TRUE(settings->isLoaded()) << settings->getReport().toString();
        // Progress is kept in this test's own store, so a level selected in one test isn't the
        // current level of the next.
        progress = std::make_unique<PlayerProgressManager>(
            *settings, std::make_shared<UserDefaultsDataStorageManager>(*m_store), false);
        assets = std::make_unique<LevelAssetsManager>(levels, winAnimations);
        bundles = std::make_unique<BundleManager>("HD", levels, *assets, *progress, bonusGames,
                                                  m_dispatcher);
        bundles->setContentRoot(kContent.string());
        for (const auto* name : {&events::LEVEL_SELECTED, &events::UNSUPPORTED_LEVEL_SELECTED}) {
            m_dispatcher.addCustomEventListener(
                *name, [this](engine::EventCustom& e) { posted.push_back(e.getEventName()); }, 1);
        }
    }
    void TearDown() override {
        // The manager works with the assets, progress and dispatcher it was given, so it goes
        // first, while they still exist.
        bundles.reset();
        auto& files = engine::FileUtils::getInstance();
        files.setDefaultResourceRootPath(m_savedRoot);
        files.setSearchPaths(m_savedPaths);
        // Both caches outlive the test. Frames left in them could satisfy a later test that
        // expects its own level to load them.
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        LevelFixture::TearDown();
    }

    // A level downloaded into the writable folder: a copy of a packaged one.
    void download(int level, const std::string& from) {
        // The target folder is made first, so the recursive copy puts the contents of the packaged
        // level directly into it.
        fs::create_directories(levelFolder(level));
        fs::copy(kContent / "levels" / from, levelFolder(level), fs::copy_options::recursive);
    }
    // A packaged content root of our own, to break files in.
    fs::path ownContentRoot(int levelCount) {
        // Copies just the two JSON files of each level, so this root has no layouts, pictures or
        // sounds. That is enough for loading and selecting, and the missing layout test relies on
        // it.
        const fs::path root = m_root / "content";
        for (int i = 0; i < levelCount; ++i) {
            const std::string name = "level" + std::to_string(i);
            fs::create_directories(root / "levels" / name);
            for (const char* file : {"LevelConfig.json", "LevelAssetsConfig.json"}) {
                // The folder is made even when a packaged file doesn't exist, so a test can write
                // its own file there.
                if (fs::exists(kContent / "levels" / name / file)) {
                    fs::copy_file(kContent / "levels" / name / file, root / "levels" / name / file);
                }
            }
        }
        // Switches the manager to the copy, so this has to happen before configureLevels reads the
        // levels.
        bundles->setContentRoot(root.string());
        return root;
    }
    std::string allErrors() const {
        std::string text;
        for (const auto& line : bundles->getLoadErrors()) {
            text += line + "\n";
        }
        return text;
    }

    std::unique_ptr<GameSettingsManager> settings;
    std::unique_ptr<PlayerProgressManager> progress;
    LevelManager levels;
    WinAnimationsManager winAnimations;
    std::unique_ptr<LevelAssetsManager> assets;
    BonusGamesManager bonusGames;
    std::unique_ptr<BundleManager> bundles;
    // Names of the selection events in the order they arrived; an empty list shows that a
    // selection posted neither of them.
    std::vector<std::string> posted;
    std::string m_savedRoot;
    std::vector<std::string> m_savedPaths;
};

TEST_F(BundleManagerTest, PackagedAndDownloadedLevelsLoadFromTheirOwnFolders) {
    loadCatalogue(catalogue(4, 2));  // level 4 downloaded, level 5 not yet
    download(4, "level1");
    // Both the catalogue and the downloaded files have to be in place by now, because the levels
    // are read during this call.
    bundles->configureLevels();
    EXPECT_TRUE(bundles->getLoadErrors().empty()) << allErrors();
    for (int i = 0; i <= 4; ++i) {
        EXPECT_TRUE(bundles->isLevelLoaded(i)) << i;
    }
    EXPECT_FALSE(bundles->isLevelLoaded(5));  // skipped quietly until its download
    // Level and sound paths come back with a closing slash, ready for a file name to be added.
    EXPECT_EQ(bundles->getLevelPathByIndex(3), kContent.string() + "/levels/level3/");
    EXPECT_EQ(bundles->getLevelPathByIndex(4), levelFolder(4).string() + "/");
    // The downloaded copy of the wizard's lair is what level 4 plays.
    EXPECT_EQ(levels.getLevelData(4).tiles.at(GameMode::Default)[8].name, "Dragon");
    EXPECT_EQ(assets->getLevelAssetsData(4).tensionSequence, "lair_tension");
    EXPECT_EQ(bundles->getLevelGfxPathByIndex(2), kContent.string() + "/levels/level2/gfx/HD/");
    // The local variant names the packaged folder even for level 4, which is played from its
    // download.
    EXPECT_EQ(bundles->getLevelSfxPathByIndex(4), levelFolder(4).string() + "/sfx/");
    EXPECT_EQ(bundles->getLocalLevelGfxPathByIndex(4),
              kContent.string() + "/levels/level4/gfx/HD/");
    EXPECT_EQ(bundles->getGfxPath(), "gfx/HD");
}

// Counting up to the number of entries would visit 0, 1 and 2 and miss level 3, so the numbers
// have to come from the entries themselves.
TEST_F(BundleManagerTest, ACatalogueWithAGapInItsNumbersStillLoadsEveryLevel) {
    // Levels 0, 1 and 3: three entries, but level 3 is one of them.
    loadCatalogue(R"({"results": [)" + entry(0, true) + "," + entry(1, true) + "," +
                  entry(3, true) + "]}");
    bundles->configureLevels();
    EXPECT_TRUE(bundles->isLevelLoaded(0));
    EXPECT_TRUE(bundles->isLevelLoaded(1));
    EXPECT_TRUE(bundles->isLevelLoaded(3)) << allErrors();
    EXPECT_FALSE(bundles->isLevelLoaded(2));  // not in the catalogue: not local, not downloaded
}

TEST_F(BundleManagerTest, ABrokenLevelIsRefusedAndTheOthersStillLoad) {
    loadCatalogue(catalogue(5, 0));
    const fs::path root = ownContentRoot(5);
    // Level 4: the fruit machine's assets without a view for its wild.
    fs::copy_file(root / "levels/level0/LevelConfig.json", root / "levels/level4/LevelConfig.json",
                  fs::copy_options::overwrite_existing);
    std::string assetsText = readText(root / "levels/level0/LevelAssetsConfig.json");
    // The text searched for is 12 characters long, the length replaced below. Turning key 9 into
    // 99 leaves valid JSON but no view for the tile with key 9.
    const auto wild = assetsText.find("\"ItemKey\": 9");
    ASSERT_NE(wild, std::string::npos);
    assetsText.replace(wild, 12, "\"ItemKey\": 99");
    writeText(root / "levels/level4/LevelAssetsConfig.json", assetsText);
    // Each of the four levels fails at a different point: level 1 has an unknown animation name,
    // level 2 no assets file, level 3 an unreadable definition, and level 4 two files that read
    // well alone but don't match.
    writeText(root / "levels/level1/LevelAssetsConfig.json", R"({"TileViews": [{"ItemKey": 1,
        "WinAnimation": "Wobble"}]})");
    fs::remove(root / "levels/level2/LevelAssetsConfig.json");
    writeText(root / "levels/level3/LevelConfig.json", "{ not json");
    bundles->configureLevels();
    EXPECT_TRUE(bundles->isLevelLoaded(0));
    // Level 4 matters most here: its fault shows when tiles are compared with views, so data
    // already read from both files must be dropped again.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(bundles->isLevelLoaded(i)) << i;
        // Neither half of a refused level stays behind.
        EXPECT_FALSE(assets->hasLevelAssetsData(i)) << i;
        EXPECT_FALSE(levels.hasLevelData(i)) << i;
    }
    const std::string errors = allErrors();
    EXPECT_NE(errors.find("level1/LevelAssetsConfig.json: TileViews[0].WinAnimation: unknown win "
                          "animation \"Wobble\""),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("level2/LevelAssetsConfig.json: missing; level 2 refused"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("level3/LevelConfig.json: invalid JSON"), std::string::npos) << errors;
    EXPECT_NE(errors.find("level4/LevelAssetsConfig.json: TileViews: no view with ItemKey 9 for "
                          "the tile \"Wild\"; level 4 refused"),
              std::string::npos)
        << errors;
    // A refused level cannot be selected and the current level stays.
    progress->setCurrentLevel(0);
    EXPECT_FALSE(bundles->selectLevel(1));
    EXPECT_EQ(progress->getCurrentLevel(), 0);
    EXPECT_TRUE(posted.empty());
}

TEST_F(BundleManagerTest, SelectingALevelRightAfterAnyDownloadReloadsAllLevels) {
    loadCatalogue(catalogue(4, 1));
    bundles->configureLevels();
    ASSERT_FALSE(bundles->isLevelLoaded(4));
    int refreshes = 0;
    bundles->setCatalogueRefresh([&refreshes] { ++refreshes; });
    // A failed download counts too: the next selection reloads whatever is there.
    engine::ValueMap payload{{"level", engine::Value(4)}, {"success", engine::Value(false)}};
    // The payload is a local variable passed by address. That works because the dispatch runs the
    // listeners before it returns, as the check on the next line also needs.
    m_dispatcher.dispatchCustomEvent(events::LEVEL_BUNDLE_DOWNLOAD_EVENT, &payload);
    EXPECT_TRUE(bundles->isLevelPackageUpdated());
    // The files arrive after the event, yet level 4 loads below: the event just sets a flag, and
    // the reading waits for the next selection.
    download(4, "level2");
    ASSERT_TRUE(bundles->selectLevel(4)) << allErrors();
    // The selection that reloads the levels also refreshes the catalogue, once, and then clears
    // the flag.
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(bundles->isLevelPackageUpdated());
    EXPECT_TRUE(bundles->isLevelLoaded(4));
    EXPECT_EQ(progress->getCurrentLevel(), 4);
    EXPECT_EQ(posted, (std::vector<std::string>{events::LEVEL_SELECTED}));
    // Without another download, selecting reloads nothing.
    ASSERT_TRUE(bundles->selectLevel(0));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(BundleManagerTest, ALevelNeedingANewerGameIsRefusedWithItsEvent) {
    loadCatalogue(catalogue(2, 0));
    const fs::path root = ownContentRoot(2);
    std::string text = readText(root / "levels/level1/LevelConfig.json");
    const auto at = text.find("\"0.1.0\"");
    ASSERT_NE(at, std::string::npos);
    // The seven characters replaced are the version with its quotes. 9.0.0 is above the 1.5.0 set
    // by the base fixture, while the catalogue entry still asks for 0.1.0, so the refusal comes
    // from the level's own file.
    text.replace(at, 7, "\"9.0.0\"");
    writeText(root / "levels/level1/LevelConfig.json", text);
    bundles->configureLevels();
    // A level that needs a newer game still loads without an error; the version is compared when
    // it is selected.
    ASSERT_TRUE(bundles->isLevelLoaded(1)) << allErrors();
    progress->setCurrentLevel(0);
    EXPECT_FALSE(bundles->selectLevel(1));
    EXPECT_EQ(progress->getCurrentLevel(), 0);
    EXPECT_EQ(posted, (std::vector<std::string>{events::UNSUPPORTED_LEVEL_SELECTED}));
}

TEST_F(BundleManagerTest, BonusDataOfTheSelectedLevelComesFromItsFolder) {
    loadCatalogue(catalogue(4, 1));
    download(4, "level2");  // the gem mine: its bonus is the pick-an-object game
    // Added to the downloaded copy before loading, so the multipliers can be told apart from the
    // built-in values.
    writeText(levelFolder(4) / "PickAnObject.json", R"({"BetMultipliers": [1, 2, 3, 4, 6]})");
    bundles->configureLevels();
    ASSERT_TRUE(bundles->selectLevel(4)) << allErrors();
    EXPECT_EQ(bonusGames.getPickAnObjectData(4), (std::vector<float>{1, 2, 3, 4, 6}));
    ASSERT_TRUE(bundles->selectLevel(2));  // packaged without a table: built-in values
    // An empty table is the sign to use the built-in values. It also shows that the table of level
    // 4 isn't handed out for level 2.
    EXPECT_TRUE(bonusGames.getPickAnObjectData(2).empty());
}

TEST_F(BundleManagerTest, BuildingTwoLevelsLeavesOnlyTheSecondLevelsFoldersInTheSearchPaths) {
    loadCatalogue(catalogue(4, 1));
    download(4, "level1");
    // Packaged levels by relative names, as the game resolves them against its content root.
    bundles->setContentRoot("");
    auto& files = engine::FileUtils::getInstance();
    files.setDefaultResourceRootPath(kContent.string());
    const std::string shared = kContent.string() + "/gfx/HD/";
    // Ends like level 0's picture folder, but not at a folder boundary: not a level folder.
    const fs::path lookalike = m_root / "xlevels/level0/gfx/HD";
    fs::create_directories(lookalike);
    // Given partly as relative names; the expected list below shows them resolved against the
    // resource root, each with a closing slash.
    files.setSearchPaths({"gfx/HD", "sfx", lookalike.string()});
    bundles->configureLevels();
    ASSERT_TRUE(bundles->getLoadErrors().empty()) << allErrors();

    ASSERT_TRUE(bundles->selectLevel(0));
    // Building the layer is what brings the level's folders into the search paths and loads its
    // reel sheet.
    auto grid = bundles->getGridLayer();
    ASSERT_TRUE(grid) << allErrors();
    EXPECT_NE(grid->getChildByName("slotgrid"), nullptr);
    EXPECT_EQ(bundles->getLevelGfxSearchPath(), "levels/level0/gfx/HD/");
    // Order is precedence: the shared folders and the lookalike keep their places, and the level's
    // picture and sound folders go to the end.
    std::vector<std::string> expected = {
        shared, kContent.string() + "/sfx/", lookalike.string() + "/",
        kContent.string() + "/levels/level0/gfx/HD/", kContent.string() + "/levels/level0/sfx/"};
    EXPECT_EQ(files.getSearchPaths(), expected);
    // The reel sheet is loaded: the reels take their cell size from its frames.
    ASSERT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("9_item.png"), nullptr);
    // The level's own sounds and pictures resolve; the shared ones keep precedence.
    EXPECT_FALSE(files.fullPathForFilename("fruit_reel_stop.wav").empty());
    EXPECT_EQ(files.fullPathForFilename("reel-stop.wav"), kContent.string() + "/sfx/reel-stop.wav");

    ASSERT_TRUE(bundles->selectLevel(4));
    // The second build takes out the two folders of level 0 before adding those of level 4;
    // otherwise the list would grow with each level played.
    grid = bundles->getGridLayer();
    ASSERT_TRUE(grid) << allErrors();
    expected = {shared, kContent.string() + "/sfx/", lookalike.string() + "/",
                levelFolder(4).string() + "/gfx/HD/", levelFolder(4).string() + "/sfx/"};
    EXPECT_EQ(files.getSearchPaths(), expected);
    // This name resolved while level 0 was built, so an empty answer also shows that the earlier
    // lookup isn't remembered.
    EXPECT_TRUE(files.fullPathForFilename("fruit_reel_stop.wav").empty());
    EXPECT_FALSE(files.fullPathForFilename("lair_reel_stop.wav").empty());
}

TEST_F(BundleManagerTest, AMissingGridLayoutGivesNoLayerAndAMessage) {
    loadCatalogue(catalogue(1, 0));
    ownContentRoot(1);  // definitions and assets only
    bundles->configureLevels();
    // Selection succeeds without a layout, because the layout is first needed when the layer is
    // built.
    ASSERT_TRUE(bundles->selectLevel(0));
    EXPECT_FALSE(bundles->getGridLayer());
    // A failure while building is added to the same list as the loading errors, so allErrors()
    // covers both stages.
    EXPECT_NE(allErrors().find("GridLayer"), std::string::npos) << allErrors();
}

TEST_F(BundleManagerTest, LevelButtonPictureIsTheDownloadedOneWhenThere) {
    loadCatalogue(catalogue(2, 0));
    // Works from the catalogue alone; configureLevels hasn't been called.
    EXPECT_EQ(bundles->getLevelButtonImagePath(1),
              kContent.string() + "/levels/level1/gfx/HD/level_button.png");
    // The downloaded picture lies beside the level's folder, not in it. Level 1 is listed as
    // packaged, yet the download still wins.
    const fs::path downloaded = m_root / "writable/ModuleLevelConfig/Level1.png";
    // The content isn't a real image, which is enough here because the path is chosen by whether
    // the file exists.
    writeText(downloaded, "png");
    EXPECT_EQ(bundles->getLevelButtonImagePath(1), downloaded.string());
}

}  // namespace
