/*
 * Builds one level's reels in a live scene for tests, without a window. The constructor sets up
 * search paths, assets, sound, layout, reels and grid layer in an order where later parts use
 * earlier ones. A test then calls startSpin and moves time on with step or runUntilSpinEnded,
 * while two event listeners count reel stops and finished spins. Search paths and sprite frames
 * live in process-wide singletons, so the destructor takes them out again before another stage is
 * built.
 */
#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/Image.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/events/CustomEvents.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/reels/GridAnimationManager.h"
#include "game/reels/GridLayer.h"
#include "game/reels/SlotGridStructure.h"
#include "game/reels/SpinItemFactory.h"
#include "game/reels/SpinLineFactory.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/reels/WinlineLayer.h"
#include "game/slot/RandomNumberGenerator.h"
#include "tests/reels/ReelsLevel.h"
#include "tests/reels/ReelsSound.h"

namespace reels_test {

constexpr float FRAME = 1.0f / 60.0f;
constexpr float DESIGN_WIDTH = 2048.0f;
constexpr float DESIGN_HEIGHT = 1152.0f;

// One level's reels on a running scene under the stage's own director, as the game scene
// builds them: the generated tile pictures, the level's assets, the real slot engine.
// The reel layout is added below the grid layer so the grid's views draw over the reels.
class ReelsStage {
public:
    // `editAssets` may change the level's LevelAssetsConfig.json text before it is read.
    // `editLevel` the same for its LevelConfig.json.
    explicit ReelsStage(int level, std::function<void(std::string&)> editAssets = {},
                        std::function<void(std::string&)> editLevel = {})
        : m_levelIndex(level),
          slot(director.getEventDispatcher(), level, editLevel),
          assetsManager(slot.levels, winAnimations),
          gridAnimations(winAnimations) {
        // The paths come first because the loading of sprites and layouts below looks files up by
        // relative name.
        engine::FileUtils& files = engine::FileUtils::getInstance();
        for (const std::string& path : searchPaths()) {
            files.addSearchPath(path, false);
        }
        engine::json::ConfigReport report(WinAnimationsManager::FILE_NAME);
        winAnimations.loadFromText(
            readText(std::string(SLOTS_SOURCE_DIR) + "/content/" + WinAnimationsManager::FILE_NAME),
            report);
        std::string assetsText = readText(levelDir(level) + "/LevelAssetsConfig.json");
        if (editAssets) {
            editAssets(assetsText);
        }
        // A level without an assets file leaves the text empty, and the load is then skipped.
        if (!assetsText.empty()) {
            assetsManager.load(assetsText, level);
        }
        // The name LevelTiles.plist does not depend on the level, so this folder decides which
        // level's tiles are loaded. It has to be added before the frames are requested.
        files.addSearchPath(levelGraphics(level), true);
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelTiles.plist");
        sound = std::make_unique<ReelsSound>(assetsManager, director);

        scene = engine::Scene::create();
        director.runWithScene(scene);
        m_gridLayout = engine::LayoutLoader::tryCreateNode("levels/level" + std::to_string(level) +
                                                           "/GridLayer.json");
        // `layout` is the "slotgrid" node inside the loaded tree. If the file or that child is
        // missing, a generated layout replaces the whole tree, and both pointers then name the
        // same node.
        layout = m_gridLayout ? m_gridLayout->getChildByName("slotgrid") : nullptr;
        if (!layout) {
            m_gridLayout = makeLayout();
            layout = m_gridLayout;
        }
        scene->addChild(m_gridLayout, -1);

        const LevelAssetsData& assets = assetsManager.getLevelAssetsData(level);
        const std::vector<int>& rows = *slot.modes.getCurrentRowCountPerReel();
        structure =
            std::make_shared<SlotGridStructure>(layout.get(), rows, *slot.modes.getCurrentTiles());
        SpinLineFactory lineFactory(structure, slot.spinner, sound->engine(), assets);
        items =
            std::make_shared<SpinItemFactory>(assets, structure, slot.spinner.getTileGenerator());
        // Seeded before the reels are generated with this factory, so whatever their construction
        // draws from this generator is the same in every run.
        items->getPresentationTileGenerator().seed(99);
        reels = lineFactory.generateSpinlines(items);
        // The grid layer is given plain pointers; the references that the stage itself holds are
        // in `reels`.
        std::vector<SpinLine*> lines;
        for (const auto& reel : reels) {
            lines.push_back(reel.get());
        }
        grid = GridLayer::create(structure, lines, gridAnimations, slot.spinner, sound->engine(),
                                 assets, items);
        scene->addChild(grid, 0);
        winlines = WinlineLayer::create(slot.modes, structure);
        // Added to the reel layout and not to the scene, so the win lines share the reels'
        // coordinates.
        layout->addChild(winlines, 10);

        engine::EventDispatcher& events = director.getEventDispatcher();
        // The callbacks capture `this`, so their ids are kept for the destructor to remove them.
        m_listeners.push_back(events.addCustomEventListener(
            events::SPINLINE_STOPPED, [this](engine::EventCustom&) { ++spinlineStops; }, 0));
        m_listeners.push_back(events.addCustomEventListener(
            events::SPIN_ENDED_EVENT, [this](engine::EventCustom&) { ++spinsEnded; }, 0));
    }

    ~ReelsStage() {
        // Off the screen while the sound set and the animation manager are still here.
        scene->removeAllChildren();
        for (engine::ListenerId id : m_listeners) {
            director.getEventDispatcher().removeEventListener(id);
        }
        // Uses the same two helpers as the constructor, so the strings removed match those added.
        // A path left behind could let a stage for another level find this level's tiles.
        engine::FileUtils& files = engine::FileUtils::getInstance();
        for (const std::string& path : searchPaths()) {
            files.removeSearchPath(path);
        }
        files.removeSearchPath(levelGraphics(m_levelIndex));
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    }

    static std::string levelGraphics(int level) {
        return std::string(SLOTS_CONTENT_DIR) + "/levels/level" + std::to_string(level) +
               "/gfx/HDR";
    }

    static std::vector<std::string> searchPaths() {
        const std::string content = SLOTS_CONTENT_DIR;
        return {content + "/gfx/HDR", content + "/sfx", content,
                std::string(SLOTS_SOURCE_DIR) + "/content"};
    }

    const LevelAssetsData& assets() const { return assetsManager.getLevelAssetsData(m_levelIndex); }
    int reelCount() const { return static_cast<int>(reels.size()); }

    // What the game scene does to start a spin: the whole result first, then the reels.
    void startSpin() {
        // What is left of the previous spin is cleared before a new result replaces the one it
        // belonged to.
        grid->clearAnimationsAndStopSounds();
        winlines->hideAllWinlines();
        slot.spinner.spin();
        slot.spinner.getSimulationGrid().normaliseGrid();
        grid->updateCurrentXpPerRuby(25);
        grid->startSpin();
    }

    void step(float seconds) {
        // Rounds to whole frames: 0.5 s is 30 steps and 0.05 s is 3. Anything below half a frame
        // runs no step at all.
        const int frames = static_cast<int>(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i) {
            director.step(FRAME);
        }
    }

    // Steps until the grid reports the end of the spin; false after `limit` seconds.
    bool runUntilSpinEnded(float limit = 30.0f) {
        // Compared with the count on entry, so earlier spins do not matter. The end must arrive
        // during this call; a spin that finished before it is not noticed, and the call then runs
        // to the limit.
        const int before = spinsEnded;
        for (float t = 0.0f; t < limit; t += FRAME) {
            director.step(FRAME);
            if (spinsEnded != before) {
                return true;
            }
        }
        return false;
    }

    void spinToEnd() {
        startSpin();
        // The outcome is dropped here; a caller that must know whether the spin finished in time
        // can compare spinsEnded.
        runUntilSpinEnded();
    }

    // A world point of the reel layout's cell centre.
    engine::Vec2 cellCentreInWorld(int reel, int row) const {
        // The grid position is in the layout's space. Going through the layout gives the right
        // world point for a loaded layout as well as a generated one.
        return layout->convertToWorldSpace(grid->getInvertedGridPosition(reel, row));
    }

    // The scene drawn at 1280x720; written as PNG when `file` is not empty.
    engine::Image screenshot(const std::string& file = std::string()) {
        // Created at the first screenshot and reused, so tests that take none need no renderer.
        if (!m_renderer) {
            m_renderer = engine::OffscreenRenderer::create(1280, 720);
        }
        engine::Canvas& canvas = m_renderer->getCanvas();
        // 0.625 fits the design screen to the image exactly: 2048 * 0.625 = 1280 and 1152 * 0.625
        // = 720.
        canvas.setViewMapping(engine::ViewMapping::identity(engine::Size(1280, 720), 0.625f));
        canvas.beginFrame(engine::Color4B{12, 8, 30, 255});
        canvas.drawScene(*scene);
        canvas.endFrame();
        std::optional<engine::Image> image = m_renderer->readPixels();
        // A failed read gives an empty image and writes no file.
        if (!image) {
            return engine::Image();
        }
        if (!file.empty()) {
            // The folder is relative to the working directory of the test run; one that already
            // exists is left as it is.
            std::filesystem::create_directories("reels_screens");
            engine::saveImagePng(*image, "reels_screens/" + file);
        }
        return *image;
    }

    // Null until the first screenshot has been taken.
    engine::OffscreenRenderer* renderer() { return m_renderer.get(); }

private:
    // One rectangle per reel with its "reel_bg", centred on the design screen.
    engine::RefPtr<engine::Node> makeLayout() const {
        engine::RefPtr<engine::Node> node = engine::Node::create();
        node->setName("slotgrid");
        const std::vector<int>& rows = *slot.modes.getCurrentRowCountPerReel();
        const int reelsCount = static_cast<int>(rows.size());
        // The tallest reel sets the height of every rectangle, even when the reels differ in row
        // count.
        int maxRows = 0;
        for (int r : rows) {
            maxRows = std::max(maxRows, r);
        }
        const float width = 280.0f;
        const float height = 256.0f * static_cast<float>(maxRows) + 32.0f;
        const float gap = 20.0f;
        // Five reels of three rows take 5 * 280 + 4 * 20 = 1480 across and 3 * 256 + 32 = 800 up.
        // That puts x0 at (2048 - 1480) / 2 = 284 and y0 at (1152 - 800) / 2 + 60 = 236, so the
        // block sits 60 above the middle.
        const float total = reelsCount * width + (reelsCount - 1) * gap;
        const float x0 = (DESIGN_WIDTH - total) * 0.5f;
        const float y0 = (DESIGN_HEIGHT - height) * 0.5f + 60.0f;
        for (int i = 0; i < reelsCount; ++i) {
            engine::RefPtr<engine::Node> rect = engine::Node::create();
            rect->setName("reelRect" + std::to_string(i));
            // Anchored at the lower left corner, because x0 and y0 are worked out for that corner.
            rect->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
            rect->setContentSize(engine::Size(width, height));
            rect->setPosition(x0 + static_cast<float>(i) * (width + gap), y0);
            engine::RefPtr<engine::Sprite> background = engine::Sprite::create("ui/reel_bg.png");
            // If the picture is missing, an empty sprite takes its place, so the rectangle still
            // has a child named "reel_bg".
            if (!background) {
                background = engine::Sprite::create();
            }
            background->setName("reel_bg");
            background->setPosition(width * 0.5f, height * 0.5f);
            const engine::Size size = background->getContentSize();
            // The empty sprite may have no size, and scaling it would divide by zero. A real
            // picture is stretched separately in width and height to fill the rectangle.
            if (size.width > 0.0f && size.height > 0.0f) {
                background->setScale(width / size.width, height / size.height);
            }
            rect->addChild(background);
            node->addChild(rect);
        }
        return node;
    }

    int m_levelIndex;

public:
    // Members are built in this order and destroyed in reverse, whatever the initialiser list
    // says. The director comes before `slot`, which takes its event dispatcher, and
    // `winAnimations` before the two managers built from it. Keep that order when adding members.
    engine::Director director;
    SlotLevel slot;
    WinAnimationsManager winAnimations;
    LevelAssetsManager assetsManager;
    GridAnimationManager gridAnimations;
    std::unique_ptr<ReelsSound> sound;
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<engine::Node> layout;  // "slotgrid", where the reels live
    std::shared_ptr<SlotGridStructure> structure;
    std::shared_ptr<SpinItemFactory> items;
    std::vector<engine::RefPtr<SpinLine>> reels;
    engine::RefPtr<GridLayer> grid;
    engine::RefPtr<WinlineLayer> winlines;
    // Tests may set this back to 0 between spins, since nothing in the stage reads it.
    int spinlineStops = 0;
    int spinsEnded = 0;

private:
    std::vector<engine::ListenerId> m_listeners;
    // The root that was added to the scene. It differs from `layout` when that is a child inside a
    // loaded file.
    engine::RefPtr<engine::Node> m_gridLayout;
    std::unique_ptr<engine::OffscreenRenderer> m_renderer;
};

}  // namespace reels_test
