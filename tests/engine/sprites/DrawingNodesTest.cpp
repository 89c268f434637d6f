/*
 * Draws shapes, clipped nodes and render textures into a 100x100 offscreen canvas and checks
 * single pixels of the result. Each test builds a small node tree, hands its root to draw, and
 * reads the returned image through pixelAt, which takes y upwards as the nodes do. Expected
 * colours follow from the shape positions, the node's tint and the black background.
 */
#include <gtest/gtest.h>

#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/ClippingNode.h"
#include "engine/sprites/DrawNode.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/SpriteFrameCache.h"

namespace engine {
namespace {

// Image rows run from the top down, so y is flipped: in a 100-pixel-high image, yUp 20 reads row
// 79.
std::array<int, 4> pixelAt(const Image& image, int x, int yUp) {
    const std::uint8_t* p = image.pixel(x, image.height - 1 - yUp);
    return {p[0], p[1], p[2], p[3]};
}

class DrawingNodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = OffscreenRenderer::create(100, 100);
        ASSERT_TRUE(renderer);
    }
    // Clears to opaque black on every call, so a pixel that nothing covers reads 0, 0, 0, 255 and
    // a second draw shows nothing of the first.
    Image draw(Node& root) {
        renderer->getCanvas().beginFrame(Color4B{0, 0, 0, 255});
        renderer->getCanvas().drawSubtree(root, AffineTransform::identity());
        renderer->getCanvas().endFrame();
        return renderer->readPixels().value_or(Image());
    }
    Director director;
    std::unique_ptr<OffscreenRenderer> renderer;
};

TEST_F(DrawingNodesTest, ShapesFillWhereTheyAreAndTintWithTheNode) {
    RefPtr<DrawNode> shapes = DrawNode::create();
    shapes->drawSolidRect(Vec2(10, 10), Vec2(30, 30), Color4B{255, 255, 255, 255});
    shapes->drawSolidCircle(Vec2(70, 70), 15, 0, 32, Color4B{0, 255, 0, 255});
    shapes->drawSegment(Vec2(10, 80), Vec2(40, 80), 3, Color4B{255, 0, 0, 255});
    // The tint multiplies each channel: white becomes magenta, green loses its only channel and
    // turns black, and red stays red.
    shapes->setColor(Color3B{255, 0, 255});
    // The segment's round ends reach 3 units past its start.
    const Rect bounds = shapes->getShapesBounds();
    EXPECT_NEAR(bounds.getMinX(), 7.0f, 1e-3f);
    EXPECT_NEAR(bounds.getMinY(), 10.0f, 1e-3f);
    // The circle sets both upper bounds, 70 + 15 = 85; the segment reaches only x 43 and y 83.
    EXPECT_NEAR(bounds.getMaxX(), 85.0f, 1e-3f);
    EXPECT_NEAR(bounds.getMaxY(), 85.0f, 1e-3f);

    const Image image = draw(*shapes);
    EXPECT_EQ(pixelAt(image, 20, 20), (std::array<int, 4>{255, 0, 255, 255}));
    EXPECT_EQ(pixelAt(image, 70, 70), (std::array<int, 4>{0, 0, 0, 255})) << "green tinted away";
    EXPECT_EQ(pixelAt(image, 25, 80), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 50, 50), (std::array<int, 4>{0, 0, 0, 255}));

    shapes->clear();
    EXPECT_TRUE(shapes->isEmpty());
    EXPECT_EQ(shapes->getShapesBounds(), Rect());
}

TEST_F(DrawingNodesTest, AClippingNodeShowsChildrenOnlyInsideItsStencil) {
    RefPtr<DrawNode> stencil = DrawNode::create();
    // The stencil is placed in the clipping node's space. With the node at (50, 20) it covers x 40
    // to 60 and y 20 to 60 on the canvas.
    stencil->drawSolidRect(Vec2(-10, 0), Vec2(10, 40), Color4B{255, 255, 255, 255});
    RefPtr<ClippingNode> clip = ClippingNode::create(stencil);
    clip->setPosition(50, 20);
    RefPtr<LayerColor> cover = LayerColor::create(Color4B{0, 0, 255, 255}, 100, 100);
    // Undoes the parent's offset so the cover fills the whole canvas; black pixels below can then
    // only come from the clip.
    cover->setPosition(-50, -20);
    clip->addChild(cover);
    RefPtr<LayerColor> after = LayerColor::create(Color4B{255, 0, 0, 255}, 5, 5);
    RefPtr<Node> root = Node::create();
    root->addChild(clip);
    root->addChild(after);

    Image image = draw(*root);
    EXPECT_EQ(pixelAt(image, 50, 40), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(image, 45, 25), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(image, 35, 40), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 50, 65), (std::array<int, 4>{0, 0, 0, 255}));
    // The clip ends with the clipping node's subtree.
    EXPECT_EQ(pixelAt(image, 2, 2), (std::array<int, 4>{255, 0, 0, 255}));

    clip->setClippingEnabled(false);
    image = draw(*root);
    // This point was black with clipping on, as x 35 lies left of the stencil's edge at 40.
    EXPECT_EQ(pixelAt(image, 35, 40), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(DrawingNodesTest, ARenderTextureKeepsWhatWasDrawnForSpritesAndFrames) {
    RefPtr<RenderTexture> target = RenderTexture::create(20, 10);
    ASSERT_TRUE(target);
    RefPtr<LayerColor> left = LayerColor::create(Color4B{255, 0, 0, 255}, 10, 10);
    // Starts from transparent pixels, while the plain begin further down leaves the earlier
    // drawing in place.
    target->beginWithClear(Color4B{0, 0, 0, 0});
    target->render(*left);
    target->end();
    // begin() keeps the red half and adds a green one.
    RefPtr<LayerColor> right = LayerColor::create(Color4B{0, 255, 0, 255}, 10, 10);
    right->setPosition(10, 0);
    target->begin();
    target->render(*right);
    target->end();

    const Image& pixels = target->getTexture()->getImage();
    ASSERT_EQ(pixels.width, 20);
    EXPECT_EQ(pixelAt(pixels, 5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(pixels, 15, 5), (std::array<int, 4>{0, 255, 0, 255}));

    SpriteFrameCache::getInstance().addSpriteFrame(
        SpriteFrame::createWithTexture(target->getTexture()), "test_face.png");
    RefPtr<Sprite> face = Sprite::createWithSpriteFrameName("test_face.png");
    ASSERT_TRUE(face);
    face->setPosition(50, 50);
    // At double scale the 20x10 picture spans x 30 to 70 around its centre, so red and green meet
    // at x 50 and the two samples fall well inside each half.
    face->setScale(2.0f);
    const Image image = draw(*face);
    EXPECT_EQ(pixelAt(image, 35, 50), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 65, 50), (std::array<int, 4>{0, 255, 0, 255}));
    // The frame cache is shared by the whole process, so the name is taken out again for later
    // tests.
    SpriteFrameCache::getInstance().removeSpriteFrameByName("test_face.png");

    target->render(*left);  // outside begin/end: ignored, no crash
}

}  // namespace
}  // namespace engine
