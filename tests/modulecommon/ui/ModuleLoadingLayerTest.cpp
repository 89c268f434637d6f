#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/CommonLoadingLayer.h"
#include "game/modulecommon/CommonModuleUtils.h"

namespace {

TEST(ModuleLoadingLayer, IsTheDarkBlueOverlayOverTheWholeWindow) {
    engine::Director director;
    engine::RefPtr<CommonLoadingLayer> layer = CommonModuleUtils::getLoadingLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getColor4B(), (engine::Color4B{0, 2, 12, 180}));
    EXPECT_EQ(layer->getContentSize(), director.getWinSize());
    // Each request is an overlay of its own, so two modules waiting at once do not share one.
    EXPECT_NE(CommonModuleUtils::getLoadingLayer().get(), layer.get());

    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    scene->addChild(layer);
    EXPECT_TRUE(layer->isSwallowingTouches());
}

}  // namespace
