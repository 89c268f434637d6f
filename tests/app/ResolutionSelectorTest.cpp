#include "game/app/ResolutionSelector.h"

#include <gtest/gtest.h>

#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"

namespace {

struct FrameCase {
    float width;
    float height;
    ResolutionSelector::eResolution resolution;
    const char* folder;
    float contentScale;
};

class ResolutionForFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ResolutionForFrame, PicksTheClassFolderAndScale) {
    const FrameCase& frame = GetParam();
    const auto choice = ResolutionSelector::chooseForFrame({frame.width, frame.height});
    EXPECT_EQ(choice.resolution, frame.resolution);
    EXPECT_EQ(choice.folder, frame.folder);
    EXPECT_FLOAT_EQ(choice.contentScale, frame.contentScale);
}

INSTANTIATE_TEST_SUITE_P(Frames, ResolutionForFrame,
                         ::testing::Values(
                             // The width test is strict: exactly the medium width is not large.
                             FrameCase{1024, 600, ResolutionSelector::HD, "HD", 0.5f},
                             FrameCase{1025, 600, ResolutionSelector::HDR, "HDR", 1.0f},
                             FrameCase{1280, 720, ResolutionSelector::HDR, "HDR", 1.0f},
                             FrameCase{2048, 1536, ResolutionSelector::HDR, "HDR", 1.0f},
                             // Only the width decides the large class, however short the frame.
                             FrameCase{1200, 100, ResolutionSelector::HDR, "HDR", 1.0f},
                             FrameCase{960, 540, ResolutionSelector::HD, "HD", 0.5f},
                             // A portrait frame: narrow, so the height decides.
                             FrameCase{720, 1280, ResolutionSelector::HD, "HD", 0.5f},
                             // The height test is strict too.
                             FrameCase{480, 288, ResolutionSelector::SD, "SD", 0.25f},
                             FrameCase{480, 289, ResolutionSelector::HD, "HD", 0.5f},
                             FrameCase{480, 270, ResolutionSelector::SD, "SD", 0.25f},
                             FrameCase{0, 0, ResolutionSelector::SD, "SD", 0.25f}));

TEST(ResolutionSelector, SetResolutionConfiguresTheViewAndTheSearchPaths) {
    engine::Director director;
    auto& files = engine::FileUtils::getInstance();
    const auto savedPaths = files.getSearchPaths();
    files.setSearchPaths({"levels/level1"});

    director.setFrameSize({960, 540});
    EXPECT_EQ(ResolutionSelector::getResultionString(), "HDR");  // before selection
    ResolutionSelector::setResolution(director);

    EXPECT_TRUE(ResolutionSelector::isResolutionSet());
    EXPECT_EQ(ResolutionSelector::getResolution(), ResolutionSelector::HD);
    EXPECT_EQ(ResolutionSelector::getResultionString(), "HD");
    EXPECT_FLOAT_EQ(director.getContentScaleFactor(), 0.5f);
    EXPECT_EQ(director.getResolutionPolicy(), engine::ResolutionPolicy::FixedHeight);
    // Fixed height: the design height fills the frame, the width follows its aspect ratio.
    EXPECT_FLOAT_EQ(director.getDesignResolutionSize().height, 1152.0f);
    EXPECT_NEAR(director.getDesignResolutionSize().width, 1152.0f * 960.0f / 540.0f, 0.5f);

    // Replaced, not appended to: the old paths are gone and the order is the class first.
    const auto paths = files.getSearchPaths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_TRUE(paths[0].ends_with("gfx/HD/")) << paths[0];
    EXPECT_TRUE(paths[1].ends_with("gfx/CSB/")) << paths[1];
    EXPECT_TRUE(paths[2].ends_with("sfx/")) << paths[2];

    files.setSearchPaths(savedPaths);
}

}  // namespace
