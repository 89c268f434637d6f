// Skeletons far beyond a character rig (thousands of bones, slots, regions and keyed bones) load
// and pose correctly; only files beyond any sane rig are refused, with the count.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/files/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tests/support/SkeletonChain.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test a temporary directory for generated skeleton files and puts it on the engine's
// search path. The caches and the search path are process-wide, so TearDown has to undo what a
// test left in them.
class LargeSkeleton : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time from writing over each
        // other's files.
        m_dir = fs::temp_directory_path() / ("large-skeleton-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        fs::copy_file(fs::path(SLOTS_TEST_DATA_DIR) / "parts.png", m_dir / "parts.png",
                      fs::copy_options::overwrite_existing);
        FileUtils::getInstance().addSearchPath(m_dir.string(), true);
    }
    void TearDown() override {
        SkeletonDataCache::getInstance().clear();
        TextureCache::getInstance().removeAllTextures();
        // The path is taken off the search list before its directory is deleted, so no lookup can
        // reach a missing directory.
        FileUtils::getInstance().removeSearchPath(m_dir.string());
        fs::remove_all(m_dir);
    }
    // Writes both files under fixed names, replacing those of an earlier call, and loads them by
    // name through the search path. Returns null on failure, with the reason in error.
    std::shared_ptr<const SkeletonData> load(const SkeletonChainFiles& files, std::string& error) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before loading starts.
        std::ofstream(m_dir / "chain.json") << files.json;
        std::ofstream(m_dir / "chain.atlas") << files.atlas;
        return loadSkeletonData("chain.json", "chain.atlas", 1.0f, &error);
    }

    Director m_director;
    fs::path m_dir;
};

TEST_F(LargeSkeleton, ThousandsOfBonesLoadAndPoseAlongTheChain) {
    constexpr int BONES = 6000;
    std::string error;
    std::shared_ptr<const SkeletonData> data = load(skeletonChain(BONES), error);
    ASSERT_TRUE(data) << error.substr(0, 400);
    // Has to stop the test on failure, because the checks below index the vectors directly.
    ASSERT_EQ(data->bones.size(), static_cast<std::size_t>(BONES));
    EXPECT_EQ(data->slots.size(), static_cast<std::size_t>(BONES));
    EXPECT_EQ(data->findBone("b4321"), 4321);
    EXPECT_EQ(data->bones[4321].parent, 4320);
    EXPECT_EQ(data->findRegion("r5999"), 5999);
    EXPECT_EQ(data->slots[5999].region, 5999);
    // One past the last bone, b5999; an unknown name gives -1.
    EXPECT_EQ(data->findBone("b6000"), -1);
    ASSERT_TRUE(data->findAnimation("walk"));
    EXPECT_EQ(data->findAnimation("walk")->timelines.size(), static_cast<std::size_t>(BONES));
    EXPECT_TRUE(data->findAnimation("rest"));

    RefPtr<SkeletonAnimation> skeleton = SkeletonAnimation::createWithData(data);
    ASSERT_TRUE(skeleton);
    ASSERT_TRUE(skeleton->setAnimation(0, "walk", false));
    skeleton->update(0.5f);
    // Every bone rises by 1 at half time and carries its children: bone i is i right and
    // (i + 1) up.
    const Vec2 tip = skeleton->getBoneTransform("b5999").value_or(AffineTransform()).apply(Vec2());
    EXPECT_NEAR(tip.x, 5999.0f, 1e-2f);
    // Wider than the usual 0.001, because rounding can add up over 6000 chained transforms and
    // floats near 6000 are themselves about 0.0005 apart.
    EXPECT_NEAR(tip.y, 6000.0f, 1e-1f);
}

TEST_F(LargeSkeleton, NamesAreStillCheckedWhereverTheyAre) {
    // One text replacement that breaks a valid file, and a part of the error it must cause.
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        const char* message;
    };
    const Case cases[] = {
        {"parent after its child", "\"parent\":\"b2\"", "\"parent\":\"b3\"",
         "bones[3].parent: no bone named \"b3\" comes before this one"},
        {"repeated bone", "{\"name\":\"b7\",\"parent\":\"b6\"",
         "{\"name\":\"b5\",\"parent\":\"b6\"", "bones[7].name: another bone has the name \"b5\""},
        {"slot on no bone", "\"bone\":\"b9\"", "\"bone\":\"nine\"", "slots[9].bone: no bone named"},
        {"slot on no region", "\"region\":\"r9\"", "\"region\":\"nine\"",
         "slots[9].region: the atlas \"chain.atlas\" has no region \"nine\""},
        {"animation of no bone", "\"b11\":{\"translate\"", "\"eleven\":{\"translate\"",
         "animations.walk.bones.eleven: no bone named \"eleven\""},
        {"key in a large animation", "{\"time\":1,\"x\":0,\"y\":2}]},\"b12\"",
         "{\"time\":-1,\"x\":0,\"y\":2}]},\"b12\"",
         "animations.walk.bones.b11.translate[1].time: must not be negative"},
    };
    for (const Case& c : cases) {
        // Starts from a fresh file each time so that the errors of different cases don't mix. One
        // edit can still break more than one thing: renaming b7 to b5 also leaves b8 without its
        // parent, yet the repeated name is the error expected.
        SkeletonChainFiles files = skeletonChain(2000);
        const std::size_t at = files.json.find(c.from);
        // Only the first match is replaced; if the generator's format changes, this fails instead
        // of loading an unbroken file.
        ASSERT_NE(at, std::string::npos) << c.name;
        files.json.replace(at, c.from.size(), c.to);
        std::string error;
        EXPECT_FALSE(load(files, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.name << ": " << error.substr(0, 300);
    }
}

TEST_F(LargeSkeleton, FilesBeyondTheBoundAreRefusedWithTheCount) {
    SkeletonChainFiles files = skeletonChain(3);
    std::ostringstream bones;
    bones << "{\"bones\":[{\"name\":\"b0\"}";
    // With b0 this makes MAX_SKELETON_BONES + 1 bones, the smallest count over the bound. All
    // names differ and no parents are given, so the count is the only thing wrong with the list.
    for (unsigned i = 1; i <= MAX_SKELETON_BONES; ++i) {
        bones << ",{\"name\":\"x" << i << "\"}";
    }
    bones << "]}";
    files.json = bones.str();
    std::string error;
    EXPECT_FALSE(load(files, error));
    EXPECT_NE(
        error.find("bones: a skeleton may have at most " + std::to_string(MAX_SKELETON_BONES) +
                   " bones, found " + std::to_string(MAX_SKELETON_BONES + 1)),
        std::string::npos)
        << error.substr(0, 300);
}

}  // namespace
}  // namespace engine
