/*
 * Exercises the gallery's command line in two stages: parseOptions turns arguments into
 * GalleryOptions or an error text, and runGallery carries the options out, returning an exit
 * status and writing to the two streams it is given. Some tests parse real arguments first, others
 * fill in the options directly to reach runGallery alone. Runs are headless and small, and most
 * checks look for a piece of text in the output, so changed wording there can fail them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "engine/render/TextureCache.h"
#include "tools/gallery/GalleryApp.h"
#include "tools/gallery/GallerySamples.h"

namespace gallery {
namespace {

TEST(GalleryCommandLine, ReadsEveryOption) {
    GalleryOptions options;
    std::string error;
    ASSERT_TRUE(parseOptions({"--sample", "labels", "--headless", "--screenshot", "a.png", "--size",
                              "320x180", "--frames", "5", "--timing"},
                             options, error))
        << error;
    EXPECT_EQ(options.sample, "labels");
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.screenshot, "a.png");
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 180);
    EXPECT_EQ(options.frames, 5u);
    EXPECT_TRUE(options.timing);
}

TEST(GalleryCommandLine, RefusesWhatItDoesNotKnowWithAMessage) {
    struct Case {
        std::vector<std::string> arguments;
        const char* expected;
    };
    // Covers an unknown option, an option without its value, a size without a height, sizes with a
    // zero or negative side, and counts that are not a number or are too small. Where a value is
    // wrong, the message must quote it as typed, so the expected text includes the quotation
    // marks.
    const Case cases[] = {
        {{"--bogus"}, "\"--bogus\""},       {{"--sample"}, "--sample needs a value"},
        {{"--size", "320"}, "\"320\""},     {{"--size", "0x10"}, "\"0x10\""},
        {{"--size", "20x-3"}, "\"20x-3\""}, {{"--frames", "many"}, "\"many\""},
        {{"--frames", "0"}, "\"0\""},       {{"--screenshot-frame", "-1"}, "\"-1\""},
    };
    for (const Case& c : cases) {
        GalleryOptions options;
        std::string error;
        EXPECT_FALSE(parseOptions(c.arguments, options, error)) << c.arguments[0];
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(GalleryCommandLine, ListsEverySampleAndRefusesUnknownOnes) {
    std::ostringstream out;
    std::ostringstream err;
    GalleryOptions options;
    options.list = true;
    EXPECT_EQ(runGallery(options, out, err), 0);
    for (const Sample& sample : allSamples()) {
        // The two spaces after the name mark its end in the listing, so a longer name that merely
        // starts the same way does not count as a match.
        EXPECT_NE(out.str().find(sample.name + "  "), std::string::npos) << sample.name;
    }
    options.list = false;
    options.headless = true;
    options.sample = "nonesuch";
    EXPECT_EQ(runGallery(options, out, err), 1);
    EXPECT_NE(err.str().find("\"nonesuch\""), std::string::npos) << err.str();
}

// No --frames is given, so the screenshot frame alone has to set the length of the run. The timing
// line is what shows that length: for frame 3 it must read "over 2 frames".
TEST(GalleryCommandLine, AScreenshotOfAChosenFrameLengthensTheRunToReachIt) {
    const std::string shot = ::testing::TempDir() + "gallery_frame_3.png";
    GalleryOptions options;
    std::string error;
    ASSERT_TRUE(parseOptions({"--headless", "--sample", "touch", "--size", "160x90", "--screenshot",
                              shot, "--screenshot-frame", "3", "--timing"},
                             options, error))
        << error;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runGallery(options, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("over 2 frames"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("wrote " + shot), std::string::npos) << out.str();
    std::remove(shot.c_str());

    // Fewer frames asked for than the screenshot needs: the run still reaches it.
    options.frames = 2;
    // A new stream, because the first run's output already holds "over 2 frames" and would satisfy
    // the check by itself.
    std::ostringstream again;
    EXPECT_EQ(runGallery(options, again, err), 0) << err.str();
    EXPECT_NE(again.str().find("over 2 frames"), std::string::npos) << again.str();
    std::remove(shot.c_str());
}

TEST(GalleryCommandLine, EverySampleRunsHeadlessForAFewFrames) {
    for (const Sample& sample : allSamples()) {
        GalleryOptions options;
        options.headless = true;
        options.sample = sample.name;
        options.width = 160;
        options.height = 90;
        options.frames = 3;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runGallery(options, out, err), 0) << sample.name << ": " << err.str();
    }
}

TEST(GalleryCommandLine, TheBrokenSampleNamesTheBadFilesAndStillDraws) {
    GalleryOptions options;
    options.headless = true;
    options.sample = "broken";
    options.width = 160;
    options.height = 90;
    std::ostringstream out;
    std::ostringstream err;
    // A picture that failed is reported once per process; start afresh.
    engine::TextureCache::getInstance().removeAllTextures();
    ::testing::internal::CaptureStderr();
    // The names of the bad files are expected on the process's own stderr, not in the err stream
    // passed in, hence the capture around this call. The status must still be 0: files that cannot
    // be loaded do not end the run.
    const int status = runGallery(options, out, err);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_NE(messages.find("broken.png"), std::string::npos) << messages;
    EXPECT_NE(messages.find("fonts/not-there.ttf"), std::string::npos) << messages;
}

}  // namespace
}  // namespace gallery
