/*
 * Checks the sample scenes without running the gallery: touches are fed straight to a Director and
 * the shapes they leave in the scene's DrawNode are measured, and the list of samples is checked
 * for unique names and descriptions.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/DrawNode.h"
#include "tools/gallery/GallerySamples.h"

namespace gallery {
namespace {

// Finds the first DrawNode among the scene's direct children, or null. The scene keeps ownership,
// so the pointer is good only while that node stays in it.
engine::DrawNode* trailOf(engine::Scene& scene) {
    for (const auto& child : scene.getChildren()) {
        if (auto* trail = dynamic_cast<engine::DrawNode*>(child.get())) {
            return trail;
        }
    }
    return nullptr;
}

TEST(GallerySamples, TheTouchSampleDrawsTheDragItHears) {
    engine::Director director;
    director.setFrameSize(engine::Size(1280, 720));
    director.setDesignResolutionSize(2048, 1152, engine::ResolutionPolicy::FixedHeight);
    director.runWithScene(createSampleScene("touch"));
    engine::DrawNode* trail = trailOf(*director.getRunningScene());
    ASSERT_TRUE(trail);
    EXPECT_TRUE(trail->isEmpty());

    director.handleTouchBegan(0, engine::Vec2(100, 100));
    director.handleTouchMoved(0, engine::Vec2(300, 200));
    director.handleTouchEnded(0, engine::Vec2(300, 200));
    const engine::Rect bounds = trail->getShapesBounds();
    // From the ring around (160, 992) to the dot at (480, 832), in design units.
    EXPECT_NEAR(bounds.getMinX(), 120.0f, 0.5f);
    // Touches arrive in frame pixels from the top left and scale by 1152 / 720 = 1.6, so (100,
    // 100) becomes (160, 1152 - 160). The ring reaches 40 beyond its centre, 992 + 40 = 1032, and
    // the dot 24, 480 + 24 = 504.
    EXPECT_NEAR(bounds.getMaxY(), 1032.0f, 0.5f);
    EXPECT_NEAR(bounds.getMaxX(), 504.0f, 0.5f);
    EXPECT_NEAR(bounds.getMinY(), 808.0f, 0.5f);
}

TEST(GallerySamples, NamesAreUniqueAndUnknownNamesGiveNoScene) {
    engine::Director director;
    std::set<std::string> names;
    for (const Sample& sample : allSamples()) {
        EXPECT_TRUE(names.insert(sample.name).second) << sample.name;
        EXPECT_FALSE(sample.description.empty()) << sample.name;
    }
    EXPECT_FALSE(createSampleScene("nonesuch"));
}

}  // namespace
}  // namespace gallery
