/*
 * Checks how animation names turn into ids and how the border catalogue is read from JSON. The
 * names have fixed ids that are answered even with no catalogue loaded, while border data exists
 * only after a successful load. A refused text must leave the manager unloaded and put the file
 * name, the JSON path and the value into the ConfigReport passed in by the caller. The last two
 * tests cover a file that does not exist and the packaged catalogue.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/files/FileUtils.h"
#include "game/reels/WinAnimationsManager.h"

namespace {

// The four frame counts all differ, so a count read into the wrong field would show.
const char* kBorderFile = R"({
  "WinAnimations": ["Scale", "Custom"],
  "WinBorderAnimations": [
    {"BorderAnimationType": "Circular", "AnimationName": "MagicalLightning",
     "LineBeginFrameCount": 7, "LineEndingFrameCount": 2,
     "CurveBeginFrameCount": 5, "CurveEndingFrameCount": 1}
  ]
})";

TEST(WinAnimationsManager, NamesTurnIntoTheirFixedIds) {
    const WinAnimationsManager manager;
    EXPECT_EQ(manager.getWinAnimationIdFromString("Scale"), 1);
    EXPECT_EQ(manager.getWinAnimationIdFromString("Expand"), 2);
    EXPECT_EQ(manager.getWinAnimationIdFromString("Custom"), 3);
    EXPECT_EQ(manager.getWinAnimationIdFromString(""), 0);  // no name: nothing plays
    // An unknown name gives no value at all, which callers can tell apart from every id, 0
    // included. Matching respects case.
    EXPECT_EQ(manager.getWinAnimationIdFromString("scale"), std::nullopt);
    EXPECT_EQ(manager.getWinBorderAnimationIdFromString("MagicalLightning"), 1);
    EXPECT_EQ(manager.getWinBorderAnimationIdFromString(""), 0);
    EXPECT_EQ(manager.getWinBorderAnimationIdFromString("Lightning"), std::nullopt);
}

TEST(WinAnimationsManager, BorderFrameCountsComeFromTheEntryOfThatName) {
    WinAnimationsManager manager;
    engine::json::ConfigReport report("WinAnimations.json");
    // An assertion rather than an expectation, because the checks below mean nothing without a
    // loaded catalogue; the report is printed to show why a load failed.
    ASSERT_TRUE(manager.loadFromText(kBorderFile, report)) << report.toString();
    const auto* border = manager.getWinBorderAnimationDataById(1);
    ASSERT_NE(border, nullptr);
    // The type name "Circular" is stored as the number 0.
    EXPECT_EQ(border->type, 0);
    EXPECT_EQ(border->id, 1);
    EXPECT_EQ(border->lineBeginFrameCount, 7);
    EXPECT_EQ(border->lineEndingFrameCount, 2);
    EXPECT_EQ(border->curveBeginFrameCount, 5);
    EXPECT_EQ(border->curveEndingFrameCount, 1);
    EXPECT_EQ(border->animationName, "MagicalLightning");
    // The listed names come back as ids: Scale is 1 and Custom is 3. Expand has an id too, but the
    // text does not list it, so 2 is absent.
    EXPECT_EQ(manager.getWinAnimationIdsArray(), (std::vector<int>{1, 3}));
    EXPECT_EQ(manager.getWinBorderAnimationsDataList().size(), 1u);
    // A border the file did not define has no data rather than a made-up one.
    EXPECT_EQ(manager.getWinBorderAnimationDataById(2), nullptr);
}

struct BadCatalogue {
    const char* text;
    const char* path;   // JSON path the message must name
    const char* value;  // value the message must quote
};

class WinAnimationsBadFile : public testing::TestWithParam<BadCatalogue> {};

TEST_P(WinAnimationsBadFile, IsRefusedNamingPathAndValue) {
    WinAnimationsManager manager;
    // loadFromText() is given only the text. The file name that the message must show reaches it
    // through this report.
    engine::json::ConfigReport report("data/WinAnimations.json");
    EXPECT_FALSE(manager.loadFromText(GetParam().text, report));
    EXPECT_FALSE(manager.isLoaded());
    const std::string message = report.toString();
    EXPECT_NE(message.find("data/WinAnimations.json"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().path), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().value), std::string::npos) << message;
    // Nothing half read may remain. In the "two" case the name and the first count are good, yet
    // id 1 must still have no data.
    EXPECT_EQ(manager.getWinBorderAnimationDataById(1), nullptr);
}

// The cases cover an unknown animation name, an unknown border type, a border name outside the
// fixed set, text in place of a number, an absent count, an absent list and JSON that breaks off.
// Where a key is absent there is no value to quote, so the key itself is expected in the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinAnimationsBadFile,
    testing::Values(BadCatalogue{"{\"WinAnimations\": [\"Wobble\"], \"WinBorderAnimations\": []}",
                                 "WinAnimations[0]", "Wobble"},
                    BadCatalogue{R"({"WinAnimations": [], "WinBorderAnimations": [
            {"BorderAnimationType": "Square", "AnimationName": "MagicalLightning"}]})",
                                 "WinBorderAnimations[0].BorderAnimationType", "Square"},
                    BadCatalogue{R"({"WinAnimations": [], "WinBorderAnimations": [
            {"BorderAnimationType": "Circular", "AnimationName": "Sparkles",
             "LineBeginFrameCount": 1, "LineEndingFrameCount": 1,
             "CurveBeginFrameCount": 1, "CurveEndingFrameCount": 1}]})",
                                 "WinBorderAnimations[0].AnimationName", "Sparkles"},
                    BadCatalogue{R"({"WinAnimations": [], "WinBorderAnimations": [
            {"BorderAnimationType": "Circular", "AnimationName": "MagicalLightning",
             "LineBeginFrameCount": 1, "LineEndingFrameCount": "two",
             "CurveBeginFrameCount": 1, "CurveEndingFrameCount": 1}]})",
                                 "WinBorderAnimations[0].LineEndingFrameCount", "two"},
                    BadCatalogue{R"({"WinAnimations": [], "WinBorderAnimations": [
            {"BorderAnimationType": "Circular", "AnimationName": "MagicalLightning",
             "LineBeginFrameCount": 1, "LineEndingFrameCount": 1,
             "CurveBeginFrameCount": 1}]})",
                                 "WinBorderAnimations[0].CurveEndingFrameCount",
                                 "CurveEndingFrameCount"},
                    BadCatalogue{"{\"WinBorderAnimations\": []}", "WinAnimations", "WinAnimations"},
                    BadCatalogue{"{\"WinAnimations\": [", "", "invalid JSON"}));

TEST(WinAnimationsManager, MissingFileStillAnswersTheVocabulary) {
    // The constructor reads the file straight away. A failure is not thrown but kept: isLoaded()
    // is false and the manager's own report names the path.
    const WinAnimationsManager manager("data/NoSuchWinAnimations.json");
    EXPECT_FALSE(manager.isLoaded());
    EXPECT_NE(manager.getReport().toString().find("data/NoSuchWinAnimations.json"),
              std::string::npos);
    // The ids need no file, so names can still be resolved, while the border data that would come
    // from the file is null.
    EXPECT_EQ(manager.getWinAnimationIdFromString("Scale"), 1);
    EXPECT_EQ(manager.getWinBorderAnimationDataById(1), nullptr);
}

TEST(WinAnimationsManager, PackagedCatalogueDefinesTheLightningBorder) {
    engine::FileUtils files;
    // FILE_NAME is looked up below this root, so the test reads the catalogue from the packaged
    // data.
    files.setDefaultResourceRootPath(SLOTS_PACKAGED_DATA_DIR);
    const auto text = files.getStringFromFile(WinAnimationsManager::FILE_NAME);
    // The optional is empty when the file cannot be read, so this has to stop the test before
    // *text is used.
    ASSERT_TRUE(text.has_value());
    WinAnimationsManager manager;
    engine::json::ConfigReport report(WinAnimationsManager::FILE_NAME);
    ASSERT_TRUE(manager.loadFromText(*text, report)) << report.toString();
    // Checked apart from the result of the load, so a catalogue that loads but draws a warning
    // fails here as well.
    EXPECT_TRUE(report.warnings().empty()) << report.toString();
    const auto* border = manager.getWinBorderAnimationDataById(1);
    ASSERT_NE(border, nullptr);
    EXPECT_GT(border->lineBeginFrameCount, 0);
}

}  // namespace
