#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/PlatformView.h"
#include "engine/render/Image.h"
#include "game/app/ViewManager.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/popup/TemplatePopup.h"
#include "game/reels/WinlineLayer.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"
#include "tests/scene/SceneHarness.h"
#include "tests/support/ImageDifference.h"

namespace {

::testing::Environment* const kWritable =
    ::testing::AddGlobalTestEnvironment(new WritableFolderEnvironment);

// The share of pixels whose colour moved by more than 48 on some channel.
using image_difference::changedShare;

// A reference may move this much (font hinting, a particle) and still match; hiding one
// element of the screen moves far more (checked below).
constexpr double kTolerance = 0.01;

engine::Image shoot(SceneHarness& game) {
    game.app->getView().renderFrame(game.director());
    return game.app->getView().captureFrame().value_or(engine::Image());
}

std::string referencePath(const std::string& name) {
    return std::string(SLOTS_TEST_DATA_DIR) + "/" + name + ".png";
}

// Compares with the stored reference (SLOTS_UPDATE_SCREENSHOTS=1 writes it) and keeps the
// picture next to the test program for a look.
void expectLooksLike(const engine::Image& image, const std::string& name) {
    std::string error;
    ASSERT_TRUE(engine::saveImagePng(image, "scene_" + name + ".png", &error)) << error;
    if (std::getenv("SLOTS_UPDATE_SCREENSHOTS") != nullptr) {
        ASSERT_TRUE(engine::saveImagePng(image, referencePath(name), &error)) << error;
        return;
    }
    std::optional<engine::Image> reference = engine::loadImageFile(referencePath(name), &error);
    ASSERT_TRUE(reference) << error;
    const double share = changedShare(image, *reference);
    EXPECT_LT(share, kTolerance) << name << ": " << share << " of the pixels moved; see scene_"
                                 << name << ".png";
    std::fprintf(stderr, "%s: %.5f of the pixels moved\n", name.c_str(), share);
}

// The first seed whose first spin of level0 wins on a line, or starts free spins.
std::uint32_t findSeed(SceneHarness& probe, bool freeSpins) {
    const LevelData* level = probe.app->getGameModes().getLevelData();
    for (std::uint32_t seed = 1; seed < 20000; ++seed) {
        RandomNumberGenerator::seed(seed);
        engine::EventDispatcher events;
        GameModeManager modes(events);
        GameOutcomeStorage outcome;
        Spinner spinner(modes, outcome);
        modes.setLevelData(level);
        outcome.spinIsStarting(100);
        spinner.spin();
        const UpdatedTransitions changed =
            modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
        const bool started = changed.startedTransition &&
                             changed.startedTransition->targetMode == GameMode::FreeSpin;
        if (freeSpins ? started
                      : !started && outcome.getWinDataCount() >= 1 &&
                            outcome.getWinlineIdForWin(0) >= 0) {
            return seed;
        }
    }
    return 0;
}

TEST(SceneScreenshotTest, IdleMachine) {
    SceneHarness game("level0", 3);
    ASSERT_TRUE(game.started);
    game.frames(30);
    const engine::Image idle = shoot(game);
    expectLooksLike(idle, "idle");

    // The same screen without its spin button is no longer a match.
    game.hud().getSpinButton()->setVisible(false);
    const double withoutButton = changedShare(shoot(game), idle);
    EXPECT_GT(withoutButton, kTolerance) << "a missing button must show";
}

TEST(SceneScreenshotTest, ReelsMidSpin) {
    SceneHarness game("level0", 3);
    ASSERT_TRUE(game.started);
    game.frames(10);
    game.tapSpin();
    game.frames(45);
    expectLooksLike(shoot(game), "mid_spin");
}

TEST(SceneScreenshotTest, WinWithItsLine) {
    std::uint32_t seed = 0;
    {
        SceneHarness probe;
        seed = findSeed(probe, false);
    }
    ASSERT_NE(seed, 0u);
    SceneHarness game("level0", seed);
    ASSERT_TRUE(game.started);
    game.tapSpin();
    // The reels settle, then the first frame of the win cycle shows the first win's line.
    ASSERT_TRUE(game.runUntil([&] { return game.scene().isSpinBlocked(); }, 20.0f));
    game.frames(60);
    const engine::Image win = shoot(game);
    expectLooksLike(win, "win_lines");

    game.scene().getWinlineLayer()->hideAllWinlines();
    const double withoutLine = changedShare(shoot(game), win);
    EXPECT_GT(withoutLine, kTolerance) << "the win line must show";
}

TEST(SceneScreenshotTest, FreeSpinPopup) {
    std::uint32_t seed = 0;
    {
        SceneHarness probe;
        seed = findSeed(probe, true);
    }
    ASSERT_NE(seed, 0u);
    SceneHarness game("level0", seed);
    ASSERT_TRUE(game.started);
    game.tapSpin();
    ASSERT_TRUE(game.runUntil(
        [] {
            engine::Node* layer = ViewManager::getPopupLayer();
            return layer && layer->getChildrenCount() > 0 &&
                   dynamic_cast<FreeSpinStartPopup*>(layer->getChildren().back().get());
        },
        30.0f));
    game.frames(40);  // the popup's entrance
    expectLooksLike(shoot(game), "free_spin_popup");
}

}  // namespace
