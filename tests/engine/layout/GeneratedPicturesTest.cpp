// The packaged layouts against the pictures the content generator draws into the build tree.
#include <gtest/gtest.h>

#ifdef SLOTS_CONTENT_DIR

#include <filesystem>
#include <string>

#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"

namespace {

namespace fs = std::filesystem;

// (That every picture the layouts name is generated is checked by the content generator's tests.)
const fs::path HDR = fs::path(SLOTS_CONTENT_DIR) / "gfx" / "HDR";

TEST(GeneratedPictures, TheHudDrawsItsBarWithTheGeneratedButtons) {
    engine::Director director;
    auto& files = engine::FileUtils::getInstance();
    files.addSearchPath(std::string(SLOTS_SOURCE_DIR) + "/content", true);
    files.addSearchPath(HDR.string(), true);
    auto renderer = engine::OffscreenRenderer::create(1024, 576);
    ASSERT_TRUE(renderer);
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    engine::LayoutFile hud = engine::LayoutLoader::load("HUDLayer.csb");
    ASSERT_TRUE(hud.ok) << hud.message;
    hud.root->setContentSize(director.getVisibleSize());
    engine::doLayout(hud.root.get());
    scene->addChild(hud.root);

    engine::Canvas& canvas = renderer->getCanvas();
    canvas.setViewMapping(engine::ViewMapping::identity(engine::Size(1024, 576), 0.5f));
    canvas.beginFrame(engine::Color4B{0, 0, 0, 255});
    canvas.drawScene(*scene);
    canvas.endFrame();
    const auto image = renderer->readPixels();
    ASSERT_TRUE(image);
    // The spin button's centre, at half scale, y counted from the top of the image.
    auto* spin = hud.root->getDescendantByName<engine::Button>("btnSpin");
    ASSERT_NE(spin, nullptr);
    const engine::Vec2 centre = spin->convertToWorldSpace(
        engine::Vec2(spin->getContentSize().width / 2, spin->getContentSize().height / 4));
    const std::uint8_t* p =
        image->pixel(static_cast<int>(centre.x * 0.5f), 575 - static_cast<int>(centre.y * 0.5f));
    EXPECT_GT(p[0] + p[1] + p[2], 60) << "the spin button is drawn, not the black background";
    files.removeSearchPath(HDR.string());
}

}  // namespace

#endif
