/*
 * Checks how LayoutLoader treats layouts it cannot accept, and how includes and size policies work
 * in those it can. A refused layout still gives an empty root node, so callers have something to
 * show, along with ok set to false and a message that gives the file, the path inside it and the
 * reason. Most layouts are passed in as text; the include tests write real files into a temporary
 * folder that is added to the search paths. Each test has a Director in place before it loads
 * anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"

namespace {

struct BrokenCase {
    // Becomes the last part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* label;
    const char* text;
    const char* expected;  // part of the message
};

// Messages locate the fault by a path with indexes from 0: in BadChild the first child is fine and
// the second has a one-number position, hence root.children[1].position. In KeysOutOfOrder frame 2
// follows frame 5, so the second key, keys[1], is blamed. Lists of allowed names are matched by
// their first entry alone, so adding a later kind or property breaks no case.
const BrokenCase CASES[] = {
    {"NotJson", "{\"format\": ", "Broken.json: "},
    {"WrongFormat", R"({"format": "csb", "root": {"kind": "Node"}})",
     "Broken.json: format: expected \"slots-layout\""},
    {"NoRoot", R"({"format": "slots-layout"})", "Broken.json: root: "},
    {"UnknownKind", R"({"format": "slots-layout", "root": {"kind": "Panel9"}})",
     "root.kind: unknown kind \"Panel9\"; use one of Button"},
    {"BadChild",
     R"({"format": "slots-layout", "root": {"kind": "Node", "children": [{"kind": "Text"}, {"kind": "Text", "position": [1]}]}})",
     "root.children[1].position: expected [x, y]"},
    {"NegativeSize", R"({"format": "slots-layout", "root": {"kind": "Layout", "size": [-4, 10]}})",
     "root.size: a size cannot be negative"},
    {"HugeFont", R"({"format": "slots-layout", "root": {"kind": "Text", "fontSize": 1e30}})",
     "root.fontSize: expected a number from 1"},
    {"HugeSize", R"({"format": "slots-layout", "root": {"kind": "Layout", "size": [1e9, 10]}})",
     "root.size[0]: out of range"},
    {"BadColour", R"({"format": "slots-layout", "root": {"kind": "Node", "color": [300, 0, 0]}})",
     "root.color: colour channels go from 0 to 255"},
    {"KeysOutOfOrder",
     R"({"format": "slots-layout", "root": {"kind": "Node"}, "timeline": {"duration": 10, "tracks": [{"property": "x", "keys": [{"frame": 5, "value": 1}, {"frame": 2, "value": 0}]}]}})",
     "timeline.tracks[0].keys[1].frame: keys must go in ascending frame order"},
    {"UnknownProperty",
     R"({"format": "slots-layout", "root": {"kind": "Node"}, "timeline": {"duration": 10, "tracks": [{"property": "skew", "keys": []}]}})",
     "timeline.tracks[0].property: unknown property \"skew\"; use one of position"},
    {"AnimationPastTheEnd",
     R"({"format": "slots-layout", "root": {"kind": "Node"}, "timeline": {"duration": 10, "animations": [{"name": "a", "start": 0, "end": 50}]}})",
     "timeline.animations[0]: needs 0 <= start <= end <= duration (10)"},
    {"EventPastTheEnd",
     R"({"format": "slots-layout", "root": {"kind": "Node"}, "timeline": {"duration": 10, "events": [{"frame": 11, "name": "x"}]}})",
     "timeline.events[0].frame: frame 11 is after the last frame 10"},
};

class BrokenLayout : public ::testing::TestWithParam<BrokenCase> {
protected:
    // As a fixture member it is built before the layout is loaded and destroyed after the nodes
    // held by the test body.
    engine::Director director;
};

TEST_P(BrokenLayout, GivesAnEmptyNodeAndSaysWhereAndWhat) {
    const BrokenCase& c = GetParam();
    engine::LayoutFile file = engine::LayoutLoader::loadFromString(c.text, "Broken.json");
    EXPECT_FALSE(file.ok);
    // ASSERT, because the next line goes through the pointer.
    ASSERT_NE(file.root, nullptr);
    EXPECT_EQ(file.root->getChildrenCount(), 0u);
    EXPECT_EQ(file.timeline, nullptr);
    EXPECT_NE(file.message.find(c.expected), std::string::npos) << file.message;
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenLayout, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(LayoutFiles, AMissingFileIsNamedAndGivesAnEmptyNodeOrNull) {
    engine::Director director;
    // A bare name is placed under layouts/, while a name with a folder keeps that folder; in both
    // the .csb ending becomes .json.
    EXPECT_EQ(engine::LayoutLoader::resolveFileName("NoSuchLayer.csb"), "layouts/NoSuchLayer.json");
    EXPECT_EQ(engine::LayoutLoader::resolveFileName("levels/L1/gfx/GridLayer.csb"),
              "levels/L1/gfx/GridLayer.json");
    engine::LayoutFile file = engine::LayoutLoader::load("NoSuchLayer.csb");
    EXPECT_FALSE(file.ok);
    EXPECT_NE(file.message.find("layouts/NoSuchLayer.json"), std::string::npos) << file.message;
    // The same missing file gives an empty node here but null from the next two calls, so a caller
    // who needs to notice the failure uses tryCreateNode, not createNode.
    EXPECT_NE(engine::LayoutLoader::createNode("NoSuchLayer.csb"), nullptr);
    EXPECT_EQ(engine::LayoutLoader::tryCreateNode("NoSuchLayer.csb"), nullptr);
    EXPECT_EQ(engine::LayoutLoader::createTimeline("NoSuchLayer.csb"), nullptr);
}

TEST(LayoutFiles, AMisspeltKeyIsAWarningThatDoesNotRefuseTheFile) {
    engine::Director director;
    engine::LayoutFile file = engine::LayoutLoader::loadFromString(
        R"({"format": "slots-layout", "root": {"kind": "Text", "name": "t", "posiiton": [1, 2]}})",
        "Typo.json");
    // A non-empty message does not mean failure: ok decides whether the layout can be used, and
    // warnings arrive in the same string.
    EXPECT_TRUE(file.ok);
    EXPECT_NE(file.message.find("root.posiiton: unknown key"), std::string::npos) << file.message;
}

TEST(LayoutFiles, DeepNestingIsRefusedNotFollowedOffTheStack) {
    engine::Director director;
    std::string text = R"({"format": "slots-layout", "root": )";
    // 200 nested nodes are opened here and closed by as many endings below, with one more node
    // innermost. The brackets balance, so the text is valid JSON and the refusal comes from the
    // depth limit of 64.
    for (int i = 0; i < 200; ++i) {
        text += R"({"kind": "Node", "children": [)";
    }
    text += R"({"kind": "Node"})";
    for (int i = 0; i < 200; ++i) {
        text += "]}";
    }
    text += "}";
    engine::LayoutFile file = engine::LayoutLoader::loadFromString(text, "Deep.json");
    EXPECT_FALSE(file.ok);
    EXPECT_NE(file.message.find("nest deeper than 64"), std::string::npos);
}

class IncludedLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("layout_include_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "layouts");
        // FileUtils is one shared instance that outlives the test, so TearDown takes the same path
        // out again before deleting the folder; later tests would otherwise still search it.
        engine::FileUtils::getInstance().addSearchPath(folder.string(), true);
    }
    void TearDown() override {
        engine::FileUtils::getInstance().removeSearchPath(folder.string());
        std::filesystem::remove_all(folder);
    }
    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is
        // complete on disk before a test loads it.
        std::ofstream(folder / "layouts" / name) << text;
    }
    engine::Director director;
    std::filesystem::path folder;
};

TEST_F(IncludedLayouts, AnIncludedFileTakesThePlaceOfItsNodeWithTheNodesOwnPlacement) {
    write("Cell.json", R"({"format": "slots-layout", "root": {"kind": "Node", "name": "cell",
        "children": [{"kind": "Text", "name": "label", "text": "hi"}]}})");
    // Cell.json is included twice with different names. Each copy is found under the name on its
    // Include node, not under cell, and has its own label child.
    write("Table.json", R"({"format": "slots-layout", "root": {"kind": "Node", "children": [
        {"kind": "Include", "file": "Cell.csb", "name": "first", "position": [10, 20]},
        {"kind": "Include", "file": "Cell.csb", "name": "second"}]}})");
    engine::LayoutFile file = engine::LayoutLoader::load("Table.csb");
    ASSERT_TRUE(file.ok) << file.message;
    engine::Node* first = file.root->getChildByName("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPosition(), engine::Vec2(10, 20));
    EXPECT_NE(first->getChildByName("label"), nullptr);
    EXPECT_NE(file.root->getChildByPath("second/label"), nullptr);
    // With no name on the Include node, the root name from Cell.json stays, while the scale given
    // here is still applied.
    write("Unnamed.json", R"({"format": "slots-layout", "root": {"kind": "Node", "children": [
        {"kind": "Include", "file": "Cell.csb", "scale": 2}]}})");
    engine::LayoutFile unnamed = engine::LayoutLoader::load("Unnamed.csb");
    ASSERT_TRUE(unnamed.ok) << unnamed.message;
    engine::Node* cell = unnamed.root->getChildByName("cell");  // keeps its own file's name
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->getScale(), 2.0f);
}

TEST_F(IncludedLayouts, ALoopOfIncludesOrABrokenIncludedFileIsReported) {
    // Both files exist and are well formed, so the chain from A to B and back to A is the sole
    // reason for refusal.
    write("A.json", R"({"format": "slots-layout", "root": {"kind": "Include", "file": "B.csb"}})");
    write("B.json", R"({"format": "slots-layout", "root": {"kind": "Include", "file": "A.csb"}})");
    engine::LayoutFile loop = engine::LayoutLoader::load("A.csb");
    EXPECT_FALSE(loop.ok);
    EXPECT_NE(loop.message.find("includes itself"), std::string::npos) << loop.message;

    // The message must name both ends: the place in C.json that asks for the include, and the file
    // that could not be found.
    write("C.json",
          R"({"format": "slots-layout", "root": {"kind": "Include", "file": "Gone.csb"}})");
    engine::LayoutFile broken = engine::LayoutLoader::load("C.csb");
    EXPECT_FALSE(broken.ok);
    EXPECT_NE(broken.message.find("layouts/C.json: root.file: the included layout cannot be used"),
              std::string::npos)
        << broken.message;
    EXPECT_NE(broken.message.find("layouts/Gone.json"), std::string::npos) << broken.message;
}

TEST(LayoutFiles, SizePoliciesFollowTheVisibleSize) {
    engine::Director director;
    engine::LayoutFile file = engine::LayoutLoader::loadFromString(R"({
      "format": "slots-layout",
      "root": {"kind": "Layout", "size": [100, 100], "children": [
        {"kind": "Layout", "name": "full", "layout": {"sizePercent": [1, 0.5]}},
        {"kind": "Node", "name": "topLeft", "size": [200, 50], "layout": {"left": 20, "top": 10}},
        {"kind": "Layout", "name": "bar", "size": [0, 80],
         "layout": {"left": 0, "right": 0, "bottom": 0, "stretchWidth": true}}]}
    })",
                                                                   "Policy.json");
    ASSERT_TRUE(file.ok) << file.message;
    // The expected numbers follow this size, not the 100 by 100 in the text, so the resize comes
    // before doLayout. full gets 1 x 2048 by 0.5 x 1152 = 576. topLeft has its y counted from the
    // bottom: 1152 - 10 - 50 = 1092. bar stretches between its zero margins to 2048 and keeps its
    // height of 80.
    file.root->setContentSize(engine::Size(2048, 1152));
    engine::doLayout(file.root.get());
    EXPECT_EQ(file.root->getChildByName("full")->getContentSize(), engine::Size(2048, 576));
    EXPECT_EQ(file.root->getChildByName("topLeft")->getPosition(), engine::Vec2(20, 1092));
    EXPECT_EQ(file.root->getChildByName("bar")->getContentSize(), engine::Size(2048, 80));
}

}  // namespace
