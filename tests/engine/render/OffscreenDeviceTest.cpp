/*
 * Draws through the real SDL software path into a 64x32 image and checks single pixels, then tests
 * the saving, loading and caching of picture files. A drawing test takes the canvas from the
 * OffscreenRenderer, wraps its calls in beginFrame and endFrame, and reads the result back with
 * frame(). Drawing uses units with y up while the image is read with row 0 at the top, so expected
 * rows are turned over. The file tests share a temporary folder that is made before each test and
 * removed after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/render/sdl2/SdlRenderDevice.h"

namespace engine {
namespace {

// Channels come in the order red, green, blue, alpha. They are widened to int so that gtest prints
// a failed comparison as numbers, not as characters.
std::array<int, 4> pixelAt(const Image& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

class OffscreenDeviceTest : public ::testing::Test {
protected:
    // This work is in SetUp rather than a constructor because ASSERT_TRUE returns from the
    // function, which a constructor doesn't allow. When it fails, gtest doesn't run the test body.
    void SetUp() override {
        std::string error;
        renderer = OffscreenRenderer::create(64, 32, &error);
        ASSERT_TRUE(renderer) << error;
    }
    Image frame() {
        std::string error;
        std::optional<Image> image = renderer->readPixels(&error);
        // EXPECT is used because ASSERT can't be used in a function that returns a value; a failed
        // read is reported and gives an empty image.
        EXPECT_TRUE(image) << error;
        return image ? *image : Image();
    }
    std::unique_ptr<OffscreenRenderer> renderer;
};

TEST_F(OffscreenDeviceTest, FillsAndTexturesLandOnTheirPixelsYUp) {
    Canvas& canvas = renderer->getCanvas();
    canvas.beginFrame(Color4B{0, 0, 255, 255});
    // Bottom half of the left quarter, in units with y up.
    canvas.fillRect(Rect(0, 0, 16, 16), AffineTransform::identity(), Color4B{255, 0, 0, 255});
    // A 2x1 texture, left pixel green, right pixel white, stretched over x 32..64, y 16..32.
    Image pixels = Image::filled(2, 1, 0, 255, 0, 255);
    // Green is already 255, so raising red and blue turns the right pixel white.
    pixels.pixel(1, 0)[0] = 255;
    pixels.pixel(1, 0)[2] = 255;
    RefPtr<Texture> texture = Texture::create(pixels, "two pixels");
    canvas.drawTexture(*texture, TextureRegion{Rect(0, 0, 2, 1), false}, Rect(32, 16, 32, 16),
                       AffineTransform::identity(), Color4B{255, 255, 255, 255});
    canvas.endFrame();
    const Image image = frame();
    ASSERT_EQ(image.width, 64);
    // Row 28 lies about 3.5 units above the bottom, inside the red rectangle of height 16; row 4
    // lies about 27.5 units up, above it.
    EXPECT_EQ(pixelAt(image, 4, 28), (std::array<int, 4>{255, 0, 0, 255}));  // bottom-left
    EXPECT_EQ(pixelAt(image, 4, 4), (std::array<int, 4>{0, 0, 255, 255}));   // top-left
    EXPECT_EQ(pixelAt(image, 36, 4), (std::array<int, 4>{0, 255, 0, 255}));  // top-right half
    EXPECT_EQ(pixelAt(image, 60, 4), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(image, 60, 28), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(OffscreenDeviceTest, UnchangedTexturesUploadOnceAndChangedOnesAgain) {
    Canvas& canvas = renderer->getCanvas();
    RefPtr<Texture> texture = Texture::create(Image::filled(4, 4, 255, 0, 0, 255), "red");
    auto drawFrame = [&](float size) {
        canvas.beginFrame(Color4B{0, 0, 0, 255});
        canvas.drawTexture(*texture, TextureRegion{Rect(0, 0, 4, 4), false}, Rect(0, 0, size, size),
                           AffineTransform::identity(), Color4B{255, 255, 255, 255});
        canvas.endFrame();
    };
    // The upload counter runs on over all frames and is never reset here, so each expected value
    // includes the earlier ones.
    SdlRenderDevice& device = renderer->getDevice();
    for (int i = 0; i < 5; ++i) {
        drawFrame(4);
    }
    EXPECT_EQ(device.getStats().textureUploads, 1u);
    // The Texture object stays the same and only its pixels change, so the device can't decide by
    // identity alone whether to upload again.
    texture->updateImage(Image::filled(4, 4, 0, 255, 0, 255));
    drawFrame(4);
    EXPECT_EQ(device.getStats().textureUploads, 2u);
    EXPECT_EQ(pixelAt(frame(), 2, 30), (std::array<int, 4>{0, 255, 0, 255}));

    // Drawn larger in frame after frame: one copy scaled once, from the second frame on.
    for (int i = 0; i < 5; ++i) {
        drawFrame(8);
    }
    EXPECT_EQ(device.getScaledCopyCount(), 1u);
    // The scaled copy counts as an upload too: two from the original size and one for the copy.
    EXPECT_EQ(device.getStats().textureUploads, 3u);
    // Column 6 and row 25, about 6.5 units up, lie inside the 8x8 picture but outside the 4x4 one,
    // so this also proves the larger size.
    EXPECT_EQ(pixelAt(frame(), 6, 25), (std::array<int, 4>{0, 255, 0, 255}));
    // New pixels drop the copy; the frame still shows them at once.
    texture->updateImage(Image::filled(4, 4, 0, 0, 255, 255));
    drawFrame(8);
    EXPECT_EQ(pixelAt(frame(), 6, 25), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(OffscreenDeviceTest, ATurnedPictureLooksTheSameFromItsCopy) {
    for (float degrees : {30.0f, 90.0f, 91.0f}) {
        SCOPED_TRACE(degrees);
        Canvas& canvas = renderer->getCanvas();
        // Left half red, right half green; turned a quarter clockwise it is red on top.
        Image pixels = Image::filled(8, 8, 255, 0, 0, 255);
        for (int y = 0; y < 8; ++y) {
            for (int x = 4; x < 8; ++x) {
                pixels.pixel(x, y)[0] = 0;
                pixels.pixel(x, y)[1] = 255;
            }
        }
        // A new texture for each angle, so that the first frame starts without a copy every time.
        RefPtr<Texture> texture = Texture::create(pixels, "halves");
        // Read from right to left: the centre (8, 8) of the 16x16 rectangle moves to the origin,
        // is turned there, and then moves to (16, 16), the middle of the image's height.
        const AffineTransform turn = AffineTransform::translation(16, 16) *
                                     AffineTransform::rotationDegreesClockwise(degrees) *
                                     AffineTransform::translation(-8, -8);
        std::vector<Image> frames;
        for (int i = 0; i < 3; ++i) {
            canvas.beginFrame(Color4B{0, 0, 0, 255});
            canvas.drawTexture(*texture, TextureRegion{Rect(0, 0, 8, 8), false}, Rect(0, 0, 16, 16),
                               turn, Color4B{255, 255, 255, 255});
            canvas.endFrame();
            frames.push_back(frame());
        }
        // Frame 1 fills triangles, frames 2 and 3 blit the copy: the same picture.
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Rows 11 and 20 lie about 4.5 units above and below the centre. The red half points
            // up by some amount at all three angles, so the upper probe is red and the lower one
            // green.
            EXPECT_EQ(pixelAt(frames[i], 16, 11), (std::array<int, 4>{255, 0, 0, 255})) << i;
            EXPECT_EQ(pixelAt(frames[i], 16, 20), (std::array<int, 4>{0, 255, 0, 255})) << i;
            // About 16 units from the centre, while the corners of the picture reach only 8 *
            // 1.414 = 11.3, so this pixel is background at any angle.
            EXPECT_EQ(pixelAt(frames[i], 4, 4), (std::array<int, 4>{0, 0, 0, 255})) << i;
        }
    }
}

TEST_F(OffscreenDeviceTest, ClippedDrawingLeavesTheRestUntouched) {
    Canvas& canvas = renderer->getCanvas();
    canvas.beginFrame(Color4B{0, 0, 0, 255});
    // Covers columns 8 to 23 and, with y turned over, rows 32 - 24 = 8 to 23. The probes below are
    // one inside, then one to the left, one to the right and one above.
    canvas.pushClipRect(Rect(8, 8, 16, 16), AffineTransform::identity());
    canvas.fillRect(Rect(0, 0, 64, 32), AffineTransform::identity(), Color4B{255, 255, 0, 255});
    canvas.popClipRect();
    canvas.endFrame();
    const Image image = frame();
    EXPECT_EQ(pixelAt(image, 10, 20), (std::array<int, 4>{255, 255, 0, 255}));
    EXPECT_EQ(pixelAt(image, 4, 20), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 30, 20), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 10, 4), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(OffscreenRendererTest, RefusesImpossibleSizesWithAMessage) {
    std::string error;
    EXPECT_FALSE(OffscreenRenderer::create(0, 10, &error));
    EXPECT_NE(error.find("0x10"), std::string::npos) << error;
    EXPECT_FALSE(OffscreenRenderer::create(100000, 10, &error));
}

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs running at the same time out of each
        // other's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("render_images_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(ImageFileTest, PngRoundTripKeepsEveryPixelAndAlpha) {
    Image image = Image::filled(3, 2, 10, 20, 30, 40);
    image.pixel(2, 1)[0] = 250;
    image.pixel(0, 1)[3] = 0;
    const std::string path = (folder / "shot.png").string();
    std::string error;
    ASSERT_TRUE(saveImagePng(image, path, &error)) << error;
    std::optional<Image> loaded = loadImageFile(path, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->width, 3);
    EXPECT_EQ(loaded->height, 2);
    // The low alpha of 40 makes this a sharp check: a save that multiplied colour by alpha would
    // turn 250 into about 39.
    EXPECT_EQ(pixelAt(*loaded, 2, 1), (std::array<int, 4>{250, 20, 30, 40}));
    EXPECT_EQ(pixelAt(*loaded, 0, 1)[3], 0);
    // No temporary file of this name may remain next to the finished picture.
    EXPECT_FALSE(std::filesystem::exists(folder / "shot.png.tmp"));
}

TEST_F(ImageFileTest, DamagedOrMissingPicturesAreReportedByName) {
    const std::string damaged = (folder / "damaged.png").string();
    // The text starts with the PNG signature, so a check of the first bytes alone would accept it.
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // loaded.
    std::ofstream(damaged) << "\x89PNG\r\n\x1a\nnot really";
    std::string error;
    EXPECT_FALSE(loadImageFile(damaged, &error));
    EXPECT_NE(error.find(damaged), std::string::npos) << error;
    // The same error string is used again, but each check looks for another file name, so a
    // message left from the call before can't pass for the new one.
    EXPECT_FALSE(loadImageFile((folder / "absent.png").string(), &error));
    EXPECT_NE(error.find("absent.png"), std::string::npos) << error;
    EXPECT_FALSE(saveImagePng(Image(), (folder / "empty.png").string(), &error));
    EXPECT_NE(error.find("empty.png"), std::string::npos) << error;

    // Through the cache: null, and the same null again without a second load.
    EXPECT_FALSE(TextureCache::getInstance().addImage(damaged, &error));
    EXPECT_NE(error.find("damaged.png"), std::string::npos) << error;
    EXPECT_FALSE(TextureCache::getInstance().addImage(damaged));
}

TEST_F(ImageFileTest, TheCacheGivesOneTextureperFileUntilUnused) {
    const std::string path = (folder / "one.png").string();
    ASSERT_TRUE(saveImagePng(Image::filled(2, 2, 1, 2, 3, 255), path));
    TextureCache& cache = TextureCache::getInstance();
    RefPtr<Texture> first = cache.addImage(path);
    RefPtr<Texture> second = cache.addImage(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    // Both references have to go before the clean-up, since a texture still held here would count
    // as used. The cache is shared by the whole process, so this also keeps the entry from staying
    // behind after the folder is removed.
    first.reset();
    second.reset();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureForKey(path), nullptr);
}

}  // namespace
}  // namespace engine
