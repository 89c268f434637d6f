/*
 * Checks node geometry, inherited opacity and colour, and drawing order against values worked out
 * by hand. Geometry tests build nodes, mostly with box(), and compare converted points and
 * bounding boxes through the expectNear overloads, which allow 0.001 of float error. Later tests
 * combine several nodes, because world positions, displayed opacity and draw order depend on
 * ancestors as well as on the node itself. World y points up, and positive rotation is clockwise.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/DrawContext.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

void expectNear(const Rect& actual, const Rect& expected) {
    expectNear(actual.origin, expected.origin);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
}

class TransformTest : public testing::Test {
protected:
    engine::RefPtr<Node> box(Vec2 position, Vec2 anchor, Size size) {
        auto node = Node::create();
        node->setPosition(position);
        node->setAnchorPoint(anchor);
        node->setContentSize(size);
        return node;
    }

    engine::Director director;
};

TEST_F(TransformTest, AnchorPlacesTheContentAroundThePosition) {
    // The anchor is the point of the content that sits on the position: half of 40x20 is (20, 10),
    // so the lower-left corner lands at (100 - 20, 50 - 10) = (80, 40). The AR variant measures
    // from the anchor instead, so its zero is the position.
    auto node = box(Vec2(100, 50), Vec2(0.5f, 0.5f), Size(40, 20));
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), Vec2(80, 40));
    expectNear(node->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(100, 50));
    expectNear(node->getBoundingBox(), Rect(80, 40, 40, 20));
}

TEST_F(TransformTest, ScaleAndRotationPivotAroundTheAnchor) {
    auto scaled = box(Vec2(100, 50), Vec2(0.5f, 0.5f), Size(40, 20));
    scaled->setScale(2.0f);
    // Doubling the half size to (40, 20) moves the corner to (60, 30) while the anchor stays at
    // (100, 50).
    expectNear(scaled->getBoundingBox(), Rect(60, 30, 80, 40));
    scaled->setScale(2.0f, -1.0f);  // mirrored vertically
    // With y scaled by -1 the corner's offset of -10 below the anchor becomes +10, giving 50 + 10
    // = 60.
    expectNear(scaled->convertToWorldSpace(Vec2(0, 0)), Vec2(60, 60));

    // Turned a quarter clockwise about its bottom-left corner: (4, 0) points down.
    auto turned = box(Vec2(10, 10), Vec2(0, 0), Size(4, 2));
    turned->setRotation(90.0f);
    expectNear(turned->convertToWorldSpace(Vec2(4, 0)), Vec2(10, 6));
    expectNear(turned->convertToWorldSpace(Vec2(0, 2)), Vec2(12, 10));
    // The box is axis-aligned around the turned corners: x spans 10 to 12 and y spans 6 to 10, so
    // width and height trade places.
    expectNear(turned->getBoundingBox(), Rect(10, 6, 2, 4));
}

TEST_F(TransformTest, NestedTransformsComposeAndInvert) {
    auto parent = box(Vec2(100, 100), Vec2(0, 0), Size(0, 0));
    parent->setScale(2.0f);
    auto child = box(Vec2(10, 5), Vec2(0, 0), Size(10, 10));
    parent->addChild(child);
    // (1, 1) plus the child's position is (11, 6) in the parent; doubled and moved by (100, 100)
    // it is (122, 112).
    expectNear(child->convertToWorldSpace(Vec2(1, 1)), Vec2(122, 112));
    expectNear(child->convertToNodeSpace(Vec2(122, 112)), Vec2(1, 1));

    parent->setRotation(-90.0f);  // a quarter anticlockwise: +x now points up
    // Scaling turns (10, 5) into (20, 10), the quarter turn makes that (-10, 20), and adding (100,
    // 100) gives (90, 120).
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(90, 120));
    expectNear(child->convertToNodeSpace(child->convertToWorldSpace(Vec2(3, 7))), Vec2(3, 7));
    expectNear(child->convertToNodeSpaceAR(Vec2(90, 120)), Vec2(0, 0));
}

TEST_F(TransformTest, LayersArePlacedByTheirCornerButScaleAboutTheirCentre) {
    director.setDesignResolutionSize(2048, 1152, engine::ResolutionPolicy::ShowAll);
    auto layer = engine::Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(2048, 1152));
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(0, 0));
    layer->setScale(0.5f);
    // The centre stays at (1024, 576) and the half size shrinks to (512, 288), so the corner moves
    // in by the same amount.
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(512, 288));
    layer->setPosition(10, 0);
    expectNear(layer->getBoundingBox(), Rect(522, 288, 1024, 576));
}

TEST_F(TransformTest, HitTestUsesTheContentRectangleInWorldSpace) {
    auto parent = box(Vec2(100, 100), Vec2(0, 0), Size(0, 0));
    auto button = box(Vec2(0, 0), Vec2(0.5f, 0.5f), Size(20, 10));
    parent->addChild(button);
    EXPECT_TRUE(button->hitTest(Vec2(100, 100)));
    EXPECT_TRUE(button->hitTest(Vec2(110, 105)));  // corner
    EXPECT_FALSE(button->hitTest(Vec2(111, 100)));
    button->setScale(2.0f);
    EXPECT_TRUE(button->hitTest(Vec2(119, 109)));
    button->setScale(0.0f);  // a popup that starts from nothing covers nothing yet
    // A zero scale has no inverse, so a hit test that maps the point back into the node must
    // handle this case separately.
    EXPECT_FALSE(button->hitTest(Vec2(100, 100)));
    EXPECT_FALSE(button->hitTest(Vec2(5, 5)));
}

TEST_F(TransformTest, OpacityAndColourCascadeOnlyFromParentsThatCascade) {
    auto parent = Node::create();
    auto child = Node::create();
    auto grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);  // no cascade by default
    parent->setCascadeOpacityEnabled(true);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child does not cascade
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    parent->setOpacity(0);  // fading the parent out hides the cascade
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);

    parent->setColor(engine::Color3B{255, 0, 128});
    parent->setCascadeColorEnabled(true);
    child->setColor(engine::Color3B{128, 255, 255});
    EXPECT_EQ(child->getDisplayedColor(), (engine::Color3B{128, 0, 128}));
}

// Draws by appending its name, so the walk order is visible.
class NamedDrawer : public Node {
public:
    // Stores the pointer without owning the string, so the string must still exist whenever the
    // node is drawn.
    explicit NamedDrawer(std::string* out) : m_out(out) {}
    void draw(engine::DrawContext&, const engine::AffineTransform&) override {
        *m_out += getName();
    }

private:
    std::string* m_out;
};

TEST_F(TransformTest, VisitDrawsBelowZeroThenSelfThenTheRestAndSkipsHidden) {
    std::string order;
    auto make = [&](const char* name) {
        auto node = engine::makeRef<NamedDrawer>(&order);
        node->setName(name);
        return node;
    };
    auto root = make("R");
    root->addChild(make("a"), 1);
    root->addChild(make("b"), -2);
    auto hidden = make("h");
    // The child of the hidden node is visible itself; its absence from the result shows that the
    // whole subtree is skipped.
    hidden->addChild(make("x"));
    hidden->setVisible(false);
    root->addChild(hidden, 0);
    root->addChild(make("c"), 0);
    engine::DrawContext context;
    root->visit(context, engine::AffineTransform::identity());
    // Siblings are sorted by z order, not by insertion: "a" was added first but has z 1, so it
    // comes after "c" with z 0.
    EXPECT_EQ(order, "bRca");
}

}  // namespace
