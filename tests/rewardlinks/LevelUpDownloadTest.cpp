// The jump from the level-up celebration to a machine that is not on the device yet: its three
// archives come from a real HTTP server on 127.0.0.1 while a loading layer covers the game;
// once unpacked the game switches to it, and a failed download says so and keeps the player.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "engine/network/HttpClient.h"
#include "game/app/CommonLoadingLayer.h"
#include "game/app/ResolutionSelector.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/popup/NormalPopup.h"
#include "tests/rewardlinks/RewardLinksHarness.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ZipWriter.h"

namespace {

namespace fs = std::filesystem;
using test_support::HttpRoute;

// Every file under `folder`, named relative to it.
std::string zipOfFolder(const fs::path& folder, bool recursive) {
    // Entry names are relative to `folder`, so the archive doesn't carry the folder's own name,
    // and which folder is passed decides the layout after unpacking.
    test_support::ZipWriter zip;
    const auto add = [&](const fs::directory_entry& entry) {
        // The iterators also yield directories, which have no bytes to read; nested folders
        // survive only as part of their files' names.
        if (!entry.is_regular_file()) {
            return;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        // generic_string() writes forward slashes on every platform, as ZIP entry names require.
        zip.addFile(fs::relative(entry.path(), folder).generic_string(),
                    std::string(std::istreambuf_iterator<char>(in), {}));
    };
    // Without recursion, only files lying directly in `folder` are packed. The common part relies
    // on this to leave out the gfx and sfx subfolders, which travel in their own archives.
    if (recursive) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            add(entry);
        }
    } else {
        for (const auto& entry : fs::directory_iterator(folder)) {
            add(entry);
        }
    }
    return zip.bytes();
}

// `name` becomes the suffix of the test's name. The catalogue is the same in both cases;
// `serverHasTheLevel` decides whether the archives get routes and which ending is expected.
struct DownloadCase {
    const char* name;
    bool serverHasTheLevel;
};

// SetUp only prepares the server and the catalogue on disk. The game is created in the test body,
// so the catalogue is already there when it starts.
class LevelUpDownloadTest : public ::testing::TestWithParam<DownloadCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.isRunning());
        m_writable = engine::FileUtils::getInstance().getWritablePath();
        // The catalogue as the backend would have sent it: level 1 lives on the server.
        engine::ValueVector rows;
        // Levels 0 to 3 unlock at 0, 4, 8 and 12 stars. Level 1 alone has bundle version 1 and is
        // marked as not local, so reaching the fourth star unlocks exactly the machine that has to
        // be downloaded.
        for (int level = 0; level < 4; ++level) {
            engine::ValueMap entry{{"level", engine::Value(level)},
                                   {"level_index", engine::Value(level)},
                                   {"platform", engine::Value("all")},
                                   {"UnlockStars", engine::Value(level * 4)},
                                   {"UnlockGems", engine::Value(0)},
                                   {"MinRequiredEngineVersion", engine::Value("0.1.0")},
                                   {"DaysPostInstall", engine::Value(0)},
                                   {"updatedAt", engine::Value("2026-12-01T00:00:00.000Z")},
                                   {"bundle_version", engine::Value(level == 1 ? 1 : 0)},
                                   {"isResourceLocal", engine::Value(level != 1)}};
            if (level == 1) {
                const auto address = [this](const char* path) {
                    return engine::Value(
                        engine::ValueMap{{"url", engine::Value(m_server.url(path))}});
                };
                // Every resolution points at the same address, so whichever one the game picks, it
                // asks for /gfx.zip; serveLevel1 fills that archive from the folder of the current
                // resolution.
                for (const char* resolution : {"HDR", "HD", "SD"}) {
                    entry[std::string("LevelBundle_") + resolution] = address("/gfx.zip");
                }
                entry["LevelBundle_Common"] = address("/common.zip");
                entry["sfx_android"] = address("/sfx.zip");
            }
            rows.push_back(engine::Value(entry));
        }
        engine::ValueMap answer{{"results", engine::Value(rows)}};
        const fs::path cache =
            m_writable / LevelConfigHandler::MODULE_FOLDER / LevelConfigHandler::CONFIG_FILE;
        // An output stream doesn't create missing folders, so without this the catalogue would
        // silently not be written.
        fs::create_directories(cache.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a game can read it.
        std::ofstream(cache, std::ios::binary) << engine::serializePropertyList(
            engine::Value(answer), engine::PropertyListFormat::Xml);
    }

    void TearDown() override {
        // The other tests of this program play with the packaged catalogue.
        LevelConfigHandler::setHttpClient(nullptr);
        // The game goes before the files it works with are deleted.
        m_game.reset();
        fs::remove_all(m_writable / LevelConfigHandler::MODULE_FOLDER);
        // This key lives in the key-value store, so deleting the folder doesn't clear it. Each
        // case begins by asserting that level 1 still needs its download.
        engine::KeyValueStore::getInstance().deleteValueForKey("LEVEL_BUNDLE_VERSION_1");
        engine::KeyValueStore::getInstance().flush();
    }

    // Serves level 1 as the content generator built it, in the three parts of a level bundle.
    void serveLevel1() {
        const fs::path level = fs::path(SLOTS_CONTENT_DIR) / "levels" / "level1";
        m_server.setRoute("/common.zip", HttpRoute{200, zipOfFolder(level, false)});
        m_server.setRoute(
            "/gfx.zip",
            HttpRoute{200,
                      zipOfFolder(level / "gfx" / ResolutionSelector::getResultionString(), true)});
        // A slow last part, so the wait is seen.
        HttpRoute sounds{200, zipOfFolder(level / "sfx", true)};
        sounds.delay = std::chrono::milliseconds(300);
        m_server.setRoute("/sfx.zip", sounds);
    }

    // Steps frames until `done` holds, for at most 20 s of real time (the answers come from
    // the server's threads).
    bool waitFor(const std::function<bool()>& done) {
        // A steady clock keeps the limit right even if the system time is changed during the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is checked before the deadline and before any frame, so one that already
        // holds returns true without moving the game on.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            m_game->frames(1);
            // Gives the server's threads time to work. At 2 ms or more per round, the 20 s limit
            // allows at most about 10,000 frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    test_support::LoopbackHttpServer m_server;
    fs::path m_writable;
    std::unique_ptr<SceneHarness> m_game;
};

TEST_P(LevelUpDownloadTest, PlayDownloadsTheMachineFirst) {
    m_game = std::make_unique<SceneHarness>();
    SceneHarness& game = *m_game;
    ASSERT_TRUE(game.started);
    ASSERT_TRUE(LevelConfigHandler::isLevelBundleDownloadNeeded(1));
    // The client needs the main-thread queue of a started game, so it can't be built in SetUp. The
    // 300 ms delay of the sounds stays far below both 5 s settings.
    engine::HttpClient client(
        game.director().getMainThreadQueue(),
        engine::HttpClientSettings{std::chrono::seconds(5), std::chrono::seconds(5)});
    LevelConfigHandler::setHttpClient(&client);
    if (GetParam().serverHasTheLevel) {
        serveLevel1();
    }

    // Starting one spin short of a star with 3 in hand, the next spin brings the fourth, which is
    // level 1's threshold (1 * 4).
    primeOneSpinBeforeStar(game, 3);
    game.tapSpin();
    LevelUpAnimation* celebration = nullptr;
    ASSERT_TRUE(game.runUntil([&] { return (celebration = levelUpShown()) != nullptr; }, 30.0f));
    game.frames(60);
    ASSERT_TRUE(tapCelebration(game, *celebration, "btnCollect"));
    ASSERT_TRUE(game.runUntil(
        [&] { return celebration->getState() == LevelUpAnimation::STATE_GAME_UNLOCKED; }, 10.0f));
    game.frames(60);
    // Read once the celebration has reached the unlocked machine, so the later comparisons show
    // whether the download or the jump itself changed the credits.
    const long long credits = game.player().getCurrentCredits();
    GameScene* before = game.app->getGameScene();
    ASSERT_TRUE(tapCelebration(game, *celebration, "btnPlay"));
    EXPECT_NE(popupOfType<CommonLoadingLayer>(), nullptr) << "the wait is covered";

    if (GetParam().serverHasTheLevel) {
        // A new scene object alone isn't enough: the director must also be running it, otherwise
        // the checks below could start in the middle of the switch.
        ASSERT_TRUE(waitFor([&] {
            return game.app->getGameScene() != before &&
                   game.director().getRunningScene() == game.app->getGameScene();
        })) << "the downloaded machine opens";
        EXPECT_EQ(game.player().getCurrentLevel(), 1);
        EXPECT_FALSE(LevelConfigHandler::isLevelBundleDownloadNeeded(1));
        EXPECT_TRUE(fs::exists(m_writable / "ModuleLevelConfig/Level1/LevelConfig.json"));
        EXPECT_EQ(game.player().getCurrentCredits(), credits);
        EXPECT_EQ(game.player().getCurrentStars(), 4);
        ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 10.0f));
        // The log is attached to the new scene before the tap, so exactly one spin must appear in
        // it.
        SpinLog next(game.scene());
        game.tapSpin();
        ASSERT_EQ(next.spins.size(), 1u) << "the downloaded machine plays";
        ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 60.0f));
    } else {
        ASSERT_TRUE(waitFor([] { return popupShown<NormalPopup>(); })) << "the failure is told";
        EXPECT_EQ(popupOfType<CommonLoadingLayer>(), nullptr);
        ASSERT_TRUE(game.runUntil([&] { return game.ready(); }, 30.0f))
            << "the chain ends in this machine";
        // Extra frames after the chain has ended, so that a late scene switch would still be
        // caught by the comparison below.
        game.frames(120);
        EXPECT_EQ(game.app->getGameScene(), before);
        EXPECT_EQ(game.player().getCurrentLevel(), 0);
        EXPECT_EQ(game.player().getCurrentCredits(), credits);
        // A failed download must leave the level marked as still needed, so it isn't taken for
        // installed.
        EXPECT_TRUE(LevelConfigHandler::isLevelBundleDownloadNeeded(1));
    }
    // Holds for both endings: no level-up reward is left pending, whether the player moved on or
    // stayed.
    EXPECT_EQ(game.player().getLevelUpReward().first, 0);
}

INSTANTIATE_TEST_SUITE_P(Server, LevelUpDownloadTest,
                         ::testing::Values(DownloadCase{"hasTheLevel", true},
                                           DownloadCase{"isMissingIt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
