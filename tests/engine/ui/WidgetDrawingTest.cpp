/*
 * Renders widgets into an offscreen image and compares single pixels with the expected colours.
 * Widgets load pictures by relative name, so the fixture writes a PNG into a temporary folder and
 * registers that folder as a search path before a test creates anything. The draw helper paints
 * one widget tree over opaque black, so a black pixel means nothing was drawn there. Sample points
 * are given with y upward, like widget positions, and pixelAt turns them into image rows.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include <unistd.h>

#include "engine/files/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Slider.h"

namespace engine {
namespace {

// Image rows count from the top: in a 100 high image yUp 20 is row 79. Channels are returned as
// int so that a failed comparison prints numbers.
std::array<int, 4> pixelAt(const Image& image, int x, int yUp) {
    const std::uint8_t* p = image.pixel(x, image.height - 1 - yUp);
    return {p[0], p[1], p[2], p[3]};
}

// Widgets drawn headless into 100x100 pixels, one design unit a pixel, with a white 10x10 PNG
// as their picture.
class WidgetDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = OffscreenRenderer::create(100, 100);
        ASSERT_TRUE(renderer);
        // The process id keeps test processes running at the same time out of each other's folder.
        folder =
            std::filesystem::temp_directory_path() / ("ui_drawing_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "ui");
        ASSERT_TRUE(saveImagePng(Image::filled(10, 10, 255, 255, 255, 255),
                                 (folder / "ui" / "white.png").string()));
        FileUtils::getInstance().addSearchPath(folder.string(), true);
    }
    void TearDown() override {
        // The search paths belong to a shared instance that outlives the fixture, so a path left
        // in would point later tests at a deleted folder.
        FileUtils::getInstance().removeSearchPath(folder.string());
        std::filesystem::remove_all(folder);
    }
    Image draw(Node& root) {
        renderer->getCanvas().beginFrame(Color4B{0, 0, 0, 255});
        renderer->getCanvas().drawSubtree(root, AffineTransform::identity());
        renderer->getCanvas().endFrame();
        return renderer->readPixels().value_or(Image());
    }

    Director director;
    std::unique_ptr<OffscreenRenderer> renderer;
    std::filesystem::path folder;
};

TEST_F(WidgetDrawing, APanelFillsItsColourAndClipsItsChildren) {
    RefPtr<Layout> panel = Layout::create();
    panel->setContentSize(Size(50, 50));
    panel->setPosition(10, 10);
    panel->setBackGroundColorType(Layout::BackGroundColorType::Solid);
    panel->setBackGroundColor(Color3B{255, 0, 0});
    panel->setClippingEnabled(true);
    RefPtr<Layout> inner = Layout::create();
    inner->setContentSize(Size(30, 100));
    inner->setBackGroundColorType(Layout::BackGroundColorType::Solid);
    inner->setBackGroundColor(Color3B{0, 0, 255});
    panel->addChild(inner);

    // The panel covers 10 to 60 on both axes. The child covers x 10 to 40 and would reach up to y
    // 110, so (20, 20) is blue, (50, 20) shows the panel's red, and (20, 80) lies above the clip
    // edge.
    const Image image = draw(*panel);
    EXPECT_EQ(pixelAt(image, 20, 20), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(image, 50, 20), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 20, 80), (std::array<int, 4>{0, 0, 0, 255})) << "clipped away";
}

TEST_F(WidgetDrawing, AButtonStretchesItsPictureAndDimsWhenDisabledWithoutItsOwnPicture) {
    RefPtr<Button> button = Button::create("ui/white.png");
    EXPECT_EQ(button->getContentSize(), Size(10, 10));  // the picture's own size
    button->setContentSize(Size(40, 20));
    // Centred at (50, 50), the button covers x 30 to 70 and y 40 to 60. An unstretched 10 wide
    // picture would not reach x 32.
    button->setPosition(50, 50);
    Image image = draw(*button);
    EXPECT_EQ(pixelAt(image, 32, 50), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(image, 50, 65), (std::array<int, 4>{0, 0, 0, 255}));

    button->setEnabled(false);
    image = draw(*button);
    // With no disabled picture given, the normal one is drawn at 0.6 of its brightness: 255 * 0.6
    // = 153.
    EXPECT_EQ(pixelAt(image, 50, 50), (std::array<int, 4>{153, 153, 153, 255}));
}

TEST_F(WidgetDrawing, NineSlicedPicturesKeepTheirCornersAndStretchTheMiddle) {
    // A 30x30 picture: a red border 10 wide round a white middle.
    Image framed = Image::filled(30, 30, 255, 0, 0, 255);
    for (int y = 10; y < 20; ++y) {
        for (int x = 10; x < 20; ++x) {
            std::uint8_t* p = framed.pixel(x, y);
            // Red is 255 already, so raising green and blue makes the pixel white.
            p[1] = p[2] = 255;
        }
    }
    ASSERT_TRUE(saveImagePng(framed, (folder / "ui" / "framed.png").string()));
    RefPtr<ImageView> panel = ImageView::create("ui/framed.png");
    panel->setScale9Enabled(true);
    // The rectangle marks the part that stretches, here the white middle; the 10 wide strips
    // around it keep their thickness.
    panel->setCapInsets(Rect(10, 10, 10, 10));
    panel->setAnchorPoint(Vec2());
    // With the anchor in the corner the panel covers x 5 to 95 and y 40 to 70. The red borders are
    // x 5 to 15 and 85 to 95, and the bottom one is y 40 to 50.
    panel->setContentSize(Size(90, 30));
    panel->setPosition(5, 40);
    Image image = draw(*panel);
    EXPECT_EQ(pixelAt(image, 10, 55), (std::array<int, 4>{255, 0, 0, 255}));      // left edge
    EXPECT_EQ(pixelAt(image, 20, 55), (std::array<int, 4>{255, 255, 255, 255}));  // middle
    EXPECT_EQ(pixelAt(image, 80, 55), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(image, 90, 55), (std::array<int, 4>{255, 0, 0, 255}));  // right edge
    EXPECT_EQ(pixelAt(image, 50, 45), (std::array<int, 4>{255, 0, 0, 255}));  // bottom edge

    panel->setScale9Enabled(false);  // stretched whole, the border is three times as wide
    image = draw(*panel);
    // The border now spans x 5 to 35, so this point, white a moment ago, is red.
    EXPECT_EQ(pixelAt(image, 20, 55), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(WidgetDrawing, ALoadingBarShowsOnlyItsFilledShare) {
    RefPtr<LoadingBar> bar = LoadingBar::create("ui/white.png", 25.0f);
    bar->setAnchorPoint(Vec2());
    bar->setContentSize(Size(80, 10));
    bar->setPosition(10, 10);
    const Image image = draw(*bar);
    // A quarter of 80 is 20, so the bar is filled from x 10 to 30: 20 lies inside, 40 outside.
    EXPECT_EQ(pixelAt(image, 20, 15), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(image, 40, 15), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(WidgetDrawing, AMissingPictureDrawsNothingAndDoesNotStopTheFrame) {
    RefPtr<Button> broken = Button::create("ui/no_such_picture.png");
    broken->setContentSize(Size(40, 40));
    // The button keeps its 40x40 size without a picture and covers 10 to 50, so its child starts
    // at (10, 10). The child's green shows that drawing went on past the missing picture.
    broken->setPosition(30, 30);
    RefPtr<Layout> after = Layout::create();
    after->setContentSize(Size(10, 10));
    after->setBackGroundColorType(Layout::BackGroundColorType::Solid);
    after->setBackGroundColor(Color3B{0, 255, 0});
    broken->addChild(after);
    const Image image = draw(*broken);
    EXPECT_EQ(pixelAt(image, 30, 30), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 12, 12), (std::array<int, 4>{0, 255, 0, 255}));
}

}  // namespace
}  // namespace engine
