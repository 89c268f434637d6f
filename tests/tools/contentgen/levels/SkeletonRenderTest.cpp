// The generated skeletons are drawn the way the reels show them: each one's picture must be
// where its animation puts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"

namespace fs = std::filesystem;

namespace {

// Four generated skeletons share one scene, and after half a second of animation the frame is read
// back and checked at the pixels where each picture must be. The skeletons come from the level's
// own gfx folder, so the generated content must already be under SLOTS_CONTENT_DIR.
TEST(GeneratedSkeletonRender, TileExpansionMultiplierAndTensionSkeletonsDrawTheirPictures) {
    const fs::path gfx = fs::path(SLOTS_CONTENT_DIR) / "levels/level1/gfx/HDR";
    auto& files = engine::FileUtils::getInstance();
    // FileUtils is one shared instance, so the paths replaced here are kept and put back at the
    // end; otherwise later tests in the same process would look for their files in this level's
    // folder.
    const auto savedPaths = files.getSearchPaths();
    files.setSearchPaths({gfx.string()});
    engine::Director director;
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    struct Placed {
        const char* name;
        const char* animation;
        float x, y;
    };
    // The pixel checks below repeat these x and y values as plain numbers, so a skeleton that is
    // moved here needs its check moved too. Neighbours stand at least 260 apart.
    const Placed placed[] = {{"lair_orb", "loop", 160, 400},
                             {"lair_crystal_multiplier", "loop_x2", 420, 400},
                             {"lair_dragon_expand", "start", 700, 400},
                             {"lair_tension", "loop_3", 960, 400}};
    for (const auto& each : placed) {
        auto skeleton = engine::SkeletonAnimation::create(std::string(each.name) + ".json",
                                                          std::string(each.name) + ".atlas", 1.0f);
        ASSERT_TRUE(skeleton) << each.name;
        ASSERT_TRUE(skeleton->setAnimation(0, each.animation, true)) << each.name;
        skeleton->setPosition(each.x, each.y);
        scene->addChild(skeleton);
    }
    // Five steps of 0.1 s take the running scene to 0.5 s before the only frame is drawn, so each
    // check below holds for the pose at that time.
    for (int i = 0; i < 5; ++i) {
        director.step(0.1f);
    }
    auto renderer = engine::OffscreenRenderer::create(1120, 800);
    ASSERT_TRUE(renderer);
    renderer->getCanvas().beginFrame(engine::Color4B{20, 20, 40, 255});
    renderer->getCanvas().drawSubtree(*scene, engine::AffineTransform::identity());
    renderer->getCanvas().endFrame();
    // A failed read gives a default image, which the width check turns into a test failure before
    // any pixel is looked up.
    const engine::Image image = renderer->readPixels().value_or(engine::Image());
    ASSERT_GT(image.width, 0);
    engine::saveImagePng(image,
                         (fs::temp_directory_path() / "slots-skeleton-render-check.png").string());
    // Scene y grows upwards while image rows count from the top, so y 400 in the 800 high image is
    // row 800 - 1 - 400 = 399. The background sums to 20 + 20 + 40 = 80, and a pixel counts as lit
    // only above 140, which leaves room for faint blending. The point must lie inside the image.
    const auto lit = [&](float x, float yUp) {
        const std::uint8_t* p =
            image.pixel(static_cast<int>(x), image.height - 1 - static_cast<int>(yUp));
        return p[0] + p[1] + p[2] > 20 + 20 + 40 + 60;
    };
    EXPECT_TRUE(lit(160, 400)) << "the orb's symbol";
    EXPECT_TRUE(lit(420, 400)) << "the crystal's symbol";
    EXPECT_TRUE(lit(700, 400)) << "the dragon's beam";
    // The tension frame is a ring round the reel: lit at its edge, dark in the middle.
    EXPECT_FALSE(lit(960, 400));
    bool edge = false;
    // Tries every second column from 800 to 858, because the side's exact column is not fixed
    // here; one lit pixel is enough.
    for (float x = 960 - 160; x < 960 - 100; x += 2) {
        edge = edge || lit(x, 400);
    }
    EXPECT_TRUE(edge) << "the tension frame's side";
    engine::SkeletonDataCache::getInstance().clear();
    engine::TextureCache::getInstance().removeAllTextures();
    files.setSearchPaths(savedPaths);
}

// The level's grid layout is loaded, filled with three symbols on each of five reels and drawn,
// then one pixel beside a symbol is checked for the reel background's colour.
TEST(GeneratedSkeletonRender, GridLayoutShowsItsReelBackgroundsWithSymbolsOnTheirCells) {
    const fs::path content = SLOTS_CONTENT_DIR;
    auto& files = engine::FileUtils::getInstance();
    const auto savedPaths = files.getSearchPaths();
    const std::string savedRoot = files.getDefaultResourceRootPath();
    files.setDefaultResourceRootPath(content.string());
    files.setSearchPaths({"levels/level2/gfx/HDR"});
    auto& frames = engine::SpriteFrameCache::getInstance();
    // The frames must be in the cache before the cell size is read and the symbols are made, since
    // both look them up by name.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("levels/level2/gfx/HDR/LevelTiles.plist"));
    engine::Director director;
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    const engine::LayoutFile layout = engine::LayoutLoader::load("levels/level2/GridLayer.csb");
    ASSERT_TRUE(layout.ok) << layout.message;
    scene->addChild(layout.root);
    engine::Node* grid = layout.root->getChildByName("slotgrid");
    ASSERT_NE(grid, nullptr);
    // Symbols on the cells the way the reels place them: rows centred in each rectangle.
    const engine::SpriteFrame* cellFrame = frames.getSpriteFrameByName("1_item.png");
    ASSERT_NE(cellFrame, nullptr);
    const float cell = cellFrame->getOriginalSize().height;
    for (int reel = 0; reel < 5; ++reel) {
        engine::Node* rect = grid->getChildByName("reelRect" + std::to_string(reel));
        ASSERT_NE(rect, nullptr);
        const engine::Rect box = rect->getBoundingBox();
        // Height of the first row's centre above the rectangle's foot, chosen so that three rows
        // sit centred. With a box 600 high and a cell of 200 it is (600 - 400) / 2 = 100, which
        // puts the rows at 100, 300 and 500.
        const float firstRow = (box.size.height - 2 * cell) * 0.5f;
        for (int row = 0; row < 3; ++row) {
            // Runs through 1_item.png to 12_item.png and wraps: reel 3 ends on 12, and reel 4
            // starts again with (12 + 0) % 12 + 1 = 1.
            auto symbol = engine::Sprite::createWithSpriteFrameName(
                std::to_string(1 + (reel * 3 + row) % 12) + "_item.png");
            ASSERT_TRUE(symbol);
            // The bounding box is in the grid's coordinates, so the symbol becomes a child of the
            // grid and not of the rectangle.
            symbol->setPosition(box.getMidX(), box.getMinY() + firstRow + row * cell);
            grid->addChild(symbol);
        }
    }
    auto renderer = engine::OffscreenRenderer::create(2048, 1152);
    ASSERT_TRUE(renderer);
    renderer->getCanvas().beginFrame(engine::Color4B{0, 0, 0, 255});
    renderer->getCanvas().drawSubtree(*scene, engine::AffineTransform::identity());
    renderer->getCanvas().endFrame();
    const engine::Image image = renderer->readPixels().value_or(engine::Image());
    ASSERT_GT(image.width, 0);
    engine::saveImagePng(image,
                         (fs::path(fs::temp_directory_path()) / "slots-grid-check.png").string());
    // Between two symbols of the first reel the mine's green reel background shows.
    engine::Node* first = grid->getChildByName("reelRect0");
    const engine::Rect box = first->getBoundingBox();
    // A point near the reel's foot, 0.45 of a cell left of its centre and 8 units up. Only the
    // grid's own position is added to the box, so this holds as long as the nodes above the grid
    // neither move nor scale it.
    const engine::Vec2 gap(grid->getPositionX() + box.getMidX() - cell * 0.45f,
                           grid->getPositionY() + box.getMinY() + 8);
    const std::uint8_t* p =
        image.pixel(static_cast<int>(gap.x), image.height - 1 - static_cast<int>(gap.y));
    // The comparison is strict, so a background that was not drawn fails as well: the cleared
    // canvas is black, with red and green both 0.
    EXPECT_GT(p[1], p[0]) << "green above red at the reel's foot";
    frames.removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    files.setDefaultResourceRootPath(savedRoot);
    files.setSearchPaths(savedPaths);
}

}  // namespace
