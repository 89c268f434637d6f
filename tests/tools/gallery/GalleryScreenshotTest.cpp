/*
 * Runs each listed sample headless, reads back the screenshot it saved and compares it with a
 * stored reference picture. The comparison yields two figures, the mean channel difference and the
 * share of clearly wrong pixels, and each has its own limit. With SLOTS_UPDATE_SCREENSHOTS set,
 * the new frame replaces the reference and the test is skipped. A last test builds two pictures in
 * memory to show that the limits still catch a small missing sprite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/render/Image.h"
#include "tools/gallery/GalleryApp.h"
#include "tools/gallery/GallerySamples.h"

namespace gallery {
namespace {

// How far a frame may drift from its reference: font hinting and blending round a little
// differently between library versions, a broken picture changes far more.
constexpr double MAX_MEAN_DIFFERENCE = 2.0;        // per channel, 0..255
// At 320x180 there are 57600 pixels, so up to 57 of them may be bad.
constexpr double MAX_SHARE_OF_BAD_PIXELS = 0.001;  // pixels off by more than BAD_PIXEL
constexpr int BAD_PIXEL = 64;

struct Comparison {
    double meanDifference = 0.0;
    double shareOfBadPixels = 0.0;
};

// Both pictures must have the same size and at least one pixel: the loop indexes both by the size
// of the first, and the sums are divided by the pixel count.
Comparison compare(const engine::Image& actual, const engine::Image& expected) {
    Comparison result;
    long long total = 0;
    long long bad = 0;
    const std::size_t pixels = static_cast<std::size_t>(actual.width) * actual.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            const int d = std::abs(actual.rgba[i * 4 + c] - expected.rgba[i * 4 + c]);
            total += d;
            worst = std::max(worst, d);
        }
        // A pixel counts once, by its worst channel, however many channels are off; a difference
        // of exactly 64 is still accepted.
        bad += worst > BAD_PIXEL ? 1 : 0;
    }
    result.meanDifference = static_cast<double>(total) / static_cast<double>(pixels * 4);
    result.shareOfBadPixels = static_cast<double>(bad) / static_cast<double>(pixels);
    return result;
}

std::filesystem::path outputFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "slots-gallery-screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

class GalleryScreenshotTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GalleryScreenshotTest, MatchesItsReference) {
    const std::string sample = GetParam();
    const std::filesystem::path actualPath = outputFolder() / (sample + ".png");
    GalleryOptions options;
    options.headless = true;
    options.sample = sample;
    options.width = 320;
    options.height = 180;
    options.screenshot = actualPath.string();
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runGallery(options, out, err), 0) << err.str();

    const std::string referencePath = std::string(SLOTS_TEST_DATA_DIR) + "/" + sample + ".png";
    // Being set is enough, whatever the value, even 0. The skip keeps a run that writes references
    // from passing as a comparison.
    if (std::getenv("SLOTS_UPDATE_SCREENSHOTS")) {
        std::filesystem::copy_file(actualPath, referencePath,
                                   std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference written: " << referencePath;
    }
    std::string error;
    std::optional<engine::Image> actual = engine::loadImageFile(actualPath.string(), &error);
    ASSERT_TRUE(actual) << error;
    std::optional<engine::Image> expected = engine::loadImageFile(referencePath, &error);
    ASSERT_TRUE(expected) << error << " (SLOTS_UPDATE_SCREENSHOTS=1 writes it)";
    // ASSERT and not EXPECT, since compare would read past the end of a smaller reference.
    ASSERT_EQ(actual->width, expected->width);
    ASSERT_EQ(actual->height, expected->height);
    const Comparison result = compare(*actual, *expected);
    EXPECT_LE(result.meanDifference, MAX_MEAN_DIFFERENCE)
        << "frame " << actualPath << " against " << referencePath;
    EXPECT_LE(result.shareOfBadPixels, MAX_SHARE_OF_BAD_PIXELS)
        << "frame " << actualPath << " against " << referencePath;
}

// Every name here needs both a sample and a reference PNG of that name, and becomes a test of its
// own.
INSTANTIATE_TEST_SUITE_P(Samples, GalleryScreenshotTest,
                         ::testing::Values("sprites", "sprite_sheet", "labels", "layers",
                                           "clipping", "draw_node", "render_texture", "broken"));

TEST(GalleryScreenshotCompare, ABrokenPictureIsFarOutsideTheTolerance) {
    // The tolerance must still catch a sprite that went missing: the sprites sample without
    // its first coin, 10 pixels across at this size.
    engine::Image reference = engine::Image::filled(320, 180, 38, 16, 72, 255);
    engine::Image missing = reference;
    for (int y = 85; y < 95; ++y) {
        for (int x = 27; x < 37; ++x) {
            reference.pixel(x, y)[0] = 240;
            reference.pixel(x, y)[1] = 190;
        }
    }
    const Comparison result = compare(missing, reference);
    // The 10 by 10 square gives 100 / 57600 = 0.0017, above the limit of 0.001. The mean would not
    // notice it: (202 + 174) * 100 / 230400 is about 0.16, far below 2.0. That is why there are
    // two limits.
    EXPECT_GT(result.shareOfBadPixels, MAX_SHARE_OF_BAD_PIXELS);
}

}  // namespace
}  // namespace gallery
