/*
 * Checks what a Canvas sends to a render device, using a NullRenderDevice that records commands in
 * place of drawing them. The tests draw a scene or single rectangles between beginFrame and
 * endFrame, then read the recorded quads: their order shows the walk through the tree, their
 * corners show the mapping from design units to pixels. Each recorded list covers one frame, so a
 * test can draw several frames and look at the last. The closing parameterised test needs no
 * device; it compares the canvas mapping with the Director's reading of touches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/Canvas.h"
#include "engine/render/null/NullRenderDevice.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using Kind = NullRenderDevice::Command::Kind;

// A node that draws one filled quad of its own colour, so the order of draws shows the walk.
class Swatch : public Node {
public:
    // The tag travels in the red channel, from the node's colour to the recorded command, where
    // drawnTags() reads it back. Tags must differ within a test for the order to be readable.
    static RefPtr<Swatch> create(unsigned char tag) {
        RefPtr<Swatch> swatch = createInitialized<Swatch>();
        swatch->setColor(Color3B{tag, 0, 0});
        swatch->setContentSize(Size(10, 10));
        return swatch;
    }
    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override {
        // Canvas::from gives null when the context isn't a canvas, and the node then draws
        // nothing.
        if (Canvas* canvas = Canvas::from(context)) {
            canvas->fillRect(Rect(0, 0, 10, 10), nodeToWorld, Color4B{getColor().r, 0, 0, 255});
        }
    }
};

class CanvasTest : public ::testing::Test {
protected:
    // Frame, design and output are all 200x100, so one unit is one pixel and only the y axis is
    // turned over.
    CanvasTest() : device(Size(200, 100)), canvas(device) {
        director.setFrameSize(Size(200, 100));
        director.setDesignResolutionSize(200, 100, ResolutionPolicy::ShowAll);
        canvas.setViewMapping(ViewMapping::fromDirector(director, Size(200, 100)));
    }

    std::vector<int> drawnTags() const {
        std::vector<int> tags;
        for (const auto& command : device.getCommands()) {
            if (command.kind == Kind::FilledQuad) {
                tags.push_back(command.color.r);
            }
        }
        return tags;
    }

    Director director;
    // Must stay above canvas: members are built in the order of declaration, and canvas is built
    // from device.
    NullRenderDevice device;
    Canvas canvas;
};

TEST_F(CanvasTest, WalksInDrawingOrderAndSkipsHiddenSubtrees) {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Swatch> parent = Swatch::create(10);
    scene->addChild(parent);
    // The children are added out of order on purpose. The expected list has the child with order
    // -1 before the parent itself, then the parent, then orders 0 and 1.
    parent->addChild(Swatch::create(30), 1);
    parent->addChild(Swatch::create(5), -1);
    parent->addChild(Swatch::create(20), 0);
    RefPtr<Swatch> hidden = Swatch::create(99);
    // This child is itself visible; its tag 98 must stay out of the list because its parent is
    // hidden.
    hidden->addChild(Swatch::create(98));
    hidden->setVisible(false);
    parent->addChild(hidden, 0);

    canvas.beginFrame(Color4B{0, 0, 0, 255});
    canvas.drawScene(*scene);
    canvas.endFrame();
    EXPECT_EQ(drawnTags(), (std::vector<int>{5, 10, 20, 30}));
}

TEST_F(CanvasTest, ColourLayersAreFilledWithTheirDisplayedColourAndOpacity) {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<LayerColor> layer = LayerColor::create(Color4B{200, 100, 50, 128}, 50, 40);
    layer->setPosition(10, 20);
    scene->addChild(layer);

    canvas.beginFrame(Color4B{0, 0, 0, 255});
    canvas.drawScene(*scene);
    // Exactly one command is expected, so neither the clear nor the scene node may record one of
    // its own.
    ASSERT_EQ(device.getCommands().size(), 1u);
    const auto& fill = device.getCommands()[0];
    EXPECT_EQ(fill.kind, Kind::FilledQuad);
    EXPECT_EQ(fill.color, (Color4B{200, 100, 50, 128}));
    // Bottom-left corner of the layer: design (10, 20) is pixel (10, 100 - 20).
    EXPECT_FLOAT_EQ(fill.corners[0].x, 10.0f);
    EXPECT_FLOAT_EQ(fill.corners[0].y, 80.0f);
    // Corner 2 is the opposite, top right one: x is 10 + 50 = 60 and y is 100 - (20 + 40) = 40.
    EXPECT_FLOAT_EQ(fill.corners[2].x, 60.0f);
    EXPECT_FLOAT_EQ(fill.corners[2].y, 40.0f);
}

// Draws, then takes its next sibling out of the tree, as a screen closing itself would.
class Closer : public Swatch {
public:
    static RefPtr<Closer> create() {
        RefPtr<Closer> closer = createInitialized<Closer>();
        closer->setColor(Color3B{40, 0, 0});
        return closer;
    }
    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override {
        Swatch::draw(context, nodeToWorld);
        // Removes the parent's last child. The count check keeps the node from removing itself
        // once it is the only child, as happens in the second frame of the test.
        if (Node* parent = getParent(); parent && parent->getChildrenCount() > 1) {
            parent->removeChild(parent->getChildren().back().get());
        }
    }
};

TEST_F(CanvasTest, ADrawHookThatChangesTheTreeFinishesTheFrameSafely) {
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(Closer::create());
    // The removal drops the scene's reference in the middle of the walk, so the canvas has to keep
    // the node alive itself until it has been drawn.
    scene->addChild(Swatch::create(50));  // made here and held only by the scene
    canvas.beginFrame(Color4B{0, 0, 0, 255});
    canvas.drawScene(*scene);
    canvas.endFrame();
    // The frame drew what it started with; the next one no longer has the removed node.
    EXPECT_EQ(drawnTags(), (std::vector<int>{40, 50}));
    canvas.beginFrame(Color4B{0, 0, 0, 255});
    canvas.drawScene(*scene);
    EXPECT_EQ(drawnTags(), (std::vector<int>{40}));
}

// The override doesn't call LayerColor::draw, so the layer's own colour can reach the device only
// if it is filled outside this hook.
class FramedLayer : public LayerColor {
public:
    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override {
        if (Canvas* canvas = Canvas::from(context)) {
            canvas->fillRect(Rect(0, 0, 1, 1), nodeToWorld, Color4B{77, 0, 0, 255});
        }
    }
};

TEST_F(CanvasTest, ALayerSubclassDrawsOverItsColour) {
    RefPtr<Scene> scene = Scene::create();
    // Built with makeRef and init, because LayerColor::create would give a plain LayerColor
    // without the override.
    RefPtr<FramedLayer> layer = makeRef<FramedLayer>();
    layer->init(Color4B{9, 0, 0, 255}, 20, 20);
    scene->addChild(layer);
    canvas.beginFrame(Color4B{0, 0, 0, 255});
    canvas.drawScene(*scene);
    EXPECT_EQ(drawnTags(), (std::vector<int>{9, 77}));
}

TEST_F(CanvasTest, NestedClipsIntersectAndAnEmptyClipDrawsNothing) {
    canvas.beginFrame(Color4B{0, 0, 0, 255});
    canvas.pushClipRect(Rect(0, 0, 100, 100), AffineTransform::identity());
    ASSERT_TRUE(canvas.getClipRect());
    EXPECT_EQ(*canvas.getClipRect(), (PixelRect{0, 0, 100, 100}));
    canvas.pushClipRect(Rect(50, 50, 100, 100), AffineTransform::identity());
    // The second rectangle spans x 50 to 150 and y 50 to 150 with y up, which is pixel rows -50 to
    // 50. Cut by the first clip, that leaves columns 50 to 100 and rows 0 to 50.
    EXPECT_EQ(*canvas.getClipRect(), (PixelRect{50, 0, 50, 50}));
    // Starts at x 150, right of the current clip, which ends at 100, so nothing is left of it.
    canvas.pushClipRect(Rect(150, 0, 10, 10), AffineTransform::identity());
    EXPECT_EQ(canvas.getClipRect()->width, 0);
    const std::size_t before = device.getCommands().size();
    canvas.fillRect(Rect(0, 0, 200, 100), AffineTransform::identity(), Color4B{255, 0, 0, 255});
    EXPECT_EQ(device.getCommands().size(), before) << "drawing inside an empty clip";
    // Popping brings back the clip that was in force before the push, so the same fill is now
    // recorded.
    canvas.popClipRect();
    canvas.fillRect(Rect(0, 0, 200, 100), AffineTransform::identity(), Color4B{255, 0, 0, 255});
    EXPECT_EQ(device.getCommands().back().kind, Kind::FilledQuad);
    canvas.popClipRect();
    EXPECT_EQ(*canvas.getClipRect(), (PixelRect{0, 0, 100, 100}));
    canvas.popClipRect();
    EXPECT_FALSE(canvas.getClipRect());
    canvas.popClipRect();  // one too many is ignored
    EXPECT_FALSE(canvas.getClipRect());
}

TEST_F(CanvasTest, NodesScaledByNothingSensibleDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A scale of 0 folds the quad into one finite point, while NaN and infinity would spread into
    // the corners if they got through.
    for (float scale : {nan, inf, 0.0f}) {
        RefPtr<Scene> scene = Scene::create();
        RefPtr<Swatch> swatch = Swatch::create(10);
        swatch->setScale(scale);
        scene->addChild(swatch);
        canvas.beginFrame(Color4B{0, 0, 0, 255});
        canvas.drawScene(*scene);
        // The same scale also goes in through a clip's transform, with an ordinary rectangle drawn
        // inside it.
        canvas.pushClipRect(Rect(0, 0, 10, 10), AffineTransform::scaling(scale, scale));
        canvas.fillRect(Rect(0, 0, 10, 10), AffineTransform::identity(), Color4B{1, 0, 0, 255});
        canvas.popClipRect();
        canvas.endFrame();
        for (const auto& command : device.getCommands()) {
            if (command.kind == Kind::FilledQuad) {
                // Passes when no quad was recorded as well as when every recorded corner is
                // finite.
                for (const DeviceVertex& v : command.corners) {
                    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << scale;
                }
            }
        }
    }
}

// The mapping the canvas draws with must put a design point where the Director reads a touch
// at that pixel: whatever is drawn under the finger is what the finger hits.
struct PolicyCase {
    ResolutionPolicy policy;
    // The size the Director is told, and the one touches are measured in.
    Size frame;
    // The size in pixels that the canvas draws to; it differs from frame only on high-density
    // windows.
    Size output;
};

class MappingTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(MappingTest, DrawingAndTouchAgreeOnEveryPolicy) {
    const PolicyCase& c = GetParam();
    Director director;
    director.setFrameSize(c.frame);
    director.setDesignResolutionSize(2048, 1152, c.policy);
    const ViewMapping mapping = ViewMapping::fromDirector(director, c.output);
    // The points off the centre matter: the centre (1024, 576) alone would still come back right
    // if the y axis were turned over the wrong way.
    for (const Vec2& design : {Vec2(0, 0), Vec2(1024, 576), Vec2(2000, 100), Vec2(37, 1100)}) {
        const Vec2 pixel = mapping.toPixels(design);
        // Brings the output pixel back to frame units before the Director reads it. In the
        // high-density case design (1024, 576) is pixel (1280, 720), then frame point (640, 360),
        // and 640 / 0.625 = 1024 again.
        const Vec2 framePoint(pixel.x * c.frame.width / c.output.width,
                              pixel.y * c.frame.height / c.output.height);
        const Vec2 back = director.convertFramePointToDesign(framePoint);
        // The tolerance covers float rounding over the way there and back.
        EXPECT_NEAR(back.x, design.x, 0.01f);
        EXPECT_NEAR(back.y, design.y, 0.01f);
    }
}

// The square frames don't share the 16:9 shape of the design, so the policies must add bars, crop
// or stretch there; a lost offset or a mixed-up axis would show.
INSTANTIATE_TEST_SUITE_P(
    Policies, MappingTest,
    ::testing::Values(PolicyCase{ResolutionPolicy::ShowAll, Size(1280, 720), Size(1280, 720)},
                      PolicyCase{ResolutionPolicy::ShowAll, Size(1000, 1000), Size(1000, 1000)},
                      PolicyCase{ResolutionPolicy::NoBorder, Size(1000, 1000), Size(1000, 1000)},
                      PolicyCase{ResolutionPolicy::ExactFit, Size(800, 800), Size(800, 800)},
                      PolicyCase{ResolutionPolicy::FixedHeight, Size(2400, 1080), Size(2400, 1080)},
                      PolicyCase{ResolutionPolicy::FixedWidth, Size(1280, 1024), Size(1280, 1024)},
                      // A high-density window: twice the pixels of its frame in points.
                      PolicyCase{ResolutionPolicy::FixedHeight, Size(1280, 720),
                                 Size(2560, 1440)}));

}  // namespace
}  // namespace engine
