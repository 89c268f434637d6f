// slotsim validate reads a level's grid layout as the in-level scene does: every problem of
// "GridLayer.json" is printed with the file, the JSON path and the value.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <unistd.h>

#include "tests/support/TestFiles.h"
#include "tools/slotsim/Help.h"

namespace {

namespace fs = std::filesystem;

const fs::path LEVEL0 = fs::path(SLOTS_SOURCE_DIR) / "content/levels/level0";

struct CommandRun {
    int status;
    std::string out;
};

// Runs the command in this process and keeps the status and the normal output; what it writes to
// its error stream is dropped.
CommandRun validate(const fs::path& dir) {
    std::ostringstream out, err;
    const int status = slotsim::runCommandLine({"validate", dir.string()}, out, err);
    return {status, out.str()};
}

// level0's grid layout with one change made to its JSON.
using Edit = std::function<void(rapidjson::Document&)>;

// Relies on the reel area being the root's first child in level0's layout. The result refers into
// the document, so an edit that adds or removes children can leave earlier references to them
// stale.
rapidjson::Value& reelArea(rapidjson::Document& d) {
    return d["root"]["children"][0];
}
// Picks the reel by its place among the children, not by name, so level0 must list its rectangles
// in reel order.
rapidjson::Value& reelRect(rapidjson::Document& d, int reel) {
    return reelArea(d)["children"][static_cast<rapidjson::SizeType>(reel)];
}

// The packaged sources hold no pictures (the build draws them): validate reads the layout for its
// structure and says nothing about them.
TEST(GridLayoutValidate, APackagedLevelIsReportedWithoutPictureNoise) {
    ::testing::internal::CaptureStderr();
    // validate drops the command's own error stream, so the capture sees only what is written
    // directly to the process's stderr, which is where a "[render]" message would show up.
    const CommandRun run = validate(LEVEL0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(err.find("[render]"), std::string::npos) << err;
    EXPECT_EQ(run.out.find("picture"), std::string::npos) << run.out;
}

// One change to the layout and what validate must say about it. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores. An empty edit leaves the
// layout as it is, and an expected part that begins with a colon is searched for with the layout
// file's path in front.
struct LayoutCase {
    const char* name;
    Edit edit;
    int status;
    std::vector<std::string> expected;  // each a part of the output
};

// Gives each test a folder of its own with level0's two config files but no GridLayer.json, so
// that a test can write an edited layout, leave it out or put something else in its place. The
// folder is deleted afterwards.
class LevelFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = test_files::folderForTest("grid-layout");
        fs::create_directories(m_dir);
        for (const char* file : {"LevelConfig.json", "LevelAssetsConfig.json"}) {
            fs::copy_file(LEVEL0 / file, m_dir / file);
        }
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Parses level0's layout, applies the edit to the parsed document and writes the result into
    // the test's folder, leaving the source file untouched. An ASSERT in here returns from this
    // helper only, not from the test that called it.
    void writeLayout(const Edit& edit) {
        std::ifstream in(LEVEL0 / "GridLayer.json");
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document document;
        document.Parse(text.str().c_str());
        ASSERT_FALSE(document.HasParseError());
        // The "Sound" case passes nullptr, and calling an empty std::function would throw.
        if (edit) {
            edit(document);
        }
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // validate reads it.
        std::ofstream(m_dir / "GridLayer.json") << buffer.GetString();
    }
    std::string layoutFile() const { return (m_dir / "GridLayer.json").string(); }

    fs::path m_dir;
};

class GridLayoutValidate : public LevelFolder, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(GridLayoutValidate, ReportsEachProblemWithFilePathAndValue) {
    const LayoutCase& c = GetParam();
    writeLayout(c.edit);
    const CommandRun run = validate(m_dir);
    EXPECT_EQ(run.status, c.status) << run.out;
    for (const std::string& part : c.expected) {
        // ": format: expected" is looked up as the full path of GridLayer.json followed by that
        // text, which proves the message names the file. Parts such as "warning: " or
        // "LevelConfig.json: ok" are searched for as they stand.
        const std::string line =
            part.rfind("warning", 0) == 0 || part.rfind(":", 0) != 0 ? part : layoutFile() + part;
        EXPECT_NE(run.out.find(line), std::string::npos) << "missing: " << line << "\n" << run.out;
    }
}

// A layout that the level cannot use ends with status 1, while one that is only odd, such as a
// spare reel or reels out of order, prints a warning and ends with 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridLayoutValidate,
    ::testing::Values(
        LayoutCase{"Sound", nullptr, 0, {"LevelConfig.json: ok"}},
        LayoutCase{"NoReelArea",
                   [](rapidjson::Document& d) { reelArea(d)["name"].SetString("slot_grid"); },
                   1,
                   {": root: no node named \"slotgrid\"", "grid layout files, level refused"}},
        LayoutCase{"MissingReel",
                   [](rapidjson::Document& d) { reelArea(d)["children"].PopBack(); },
                   1,
                   {": root.children[0].children: no child \"reelRect4\" for reel 4 (mode "
                    "\"Default\" has 5 reels"}},
        LayoutCase{"FlatReel",
                   [](rapidjson::Document& d) { reelRect(d, 2)["size"][1].SetInt(0); },
                   1,
                   {": root.children[0].children[2].size: reel 2 needs a width and height above "
                    "0, found [200,0]"}},
        LayoutCase{"ReelWithoutSize",
                   [](rapidjson::Document& d) { reelRect(d, 3).RemoveMember("size"); },
                   1,
                   {": root.children[0].children[3].size: reel 3 has no size"}},
        LayoutCase{"BackgroundOfTheWrongKind",
                   [](rapidjson::Document& d) {
                       reelRect(d, 1)["children"][0]["kind"].SetString("ImageView");
                       reelRect(d, 1)["children"][0].RemoveMember("picture");
                   },
                   1,
                   {": root.children[0].children[1].children[0].kind: \"reel_bg\" must be a "
                    "Sprite, found \"ImageView\""}},
        LayoutCase{
            "NoBackground",
            [](rapidjson::Document& d) { reelRect(d, 0)["children"][0]["name"].SetString("bg"); },
            1,
            {": root.children[0].children[0].children: reel 0 has no child \"reel_bg\""}},
        // The layout reader's own errors come through, all of them, with their paths.
        LayoutCase{
            "BrokenLayoutValues",
            [](rapidjson::Document& d) {
                // Three unrelated mistakes in one layout: a wrong format, a position left with one
                // number, and a renamed background. All three must be reported, so a check that
                // stops at the first one fails here.
                d["format"].SetString("csb");
                reelRect(d, 1)["position"].PopBack();
                reelRect(d, 0)["children"][0]["name"].SetString("bg");
            },
            1,
            {": format: expected \"slots-layout\"", ": root.children[0].children[1].position",
             ": root.children[0].children[0].children: reel 0 has no child \"reel_bg\""}},
        LayoutCase{"SpareReel",
                   [](rapidjson::Document& d) {
                       // RapidJSON moves values on assignment, so a deep copy with the document's
                       // allocator is needed to keep reelRect4 in place. It is taken before the
                       // array grows, as PushBack may move the elements.
                       rapidjson::Value copy(reelRect(d, 4), d.GetAllocator());
                       copy["name"].SetString("reelRect5");
                       reelArea(d)["children"].PushBack(copy, d.GetAllocator());
                   },
                   0,
                   {"warning: ", "\"reelRect5\" is for reel 5, but no mode has more than 5 reels"}},
        LayoutCase{"ReelsOutOfOrder",
                   [](rapidjson::Document& d) { reelRect(d, 3)["position"][0].SetInt(10); },
                   0,
                   {"warning: ",
                    "root.children[0].children[3].position: reel 3 is not to the right "
                    "of reel 2"}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(LevelFolder, AMissingLayoutRefusesAGameLevelButNotADefinitionOnlyFolder) {
    CommandRun run = validate(m_dir);  // assets, no layout
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(layoutFile() + ": missing"), std::string::npos) << run.out;

    fs::remove(m_dir / "LevelAssetsConfig.json");
    run = validate(m_dir);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("warning: " + layoutFile() + ": missing"), std::string::npos) << run.out;
}

TEST_F(LevelFolder, AFolderInPlaceOfTheLayoutIsRefusedWithItsName) {
    // The path exists but is a directory, so this must be reported as a folder and not as a
    // missing file.
    fs::create_directories(m_dir / "GridLayer.json");
    const CommandRun run = validate(m_dir);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(layoutFile() + ": is a folder"), std::string::npos) << run.out;
}

}  // namespace
