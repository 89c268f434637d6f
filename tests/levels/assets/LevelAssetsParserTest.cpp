/*
 * Checks how a level's asset JSON becomes LevelAssetsData, which faults refuse the file and which
 * are merely reported. The fixture passes text to LevelAssetsManager::load together with a report,
 * then reads the result back by level id. One large document covers the accepted forms, including
 * repeated and unknown entries, and smaller ones cover defaults and edge values. A parameterised
 * suite feeds in bad files and checks both the message and that the data loaded earlier is still
 * there. The last tests cover levels without data, clearing, and the rule for plain file names.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/levels/LevelAssetsManager.h"
#include "game/reels/WinAnimationsManager.h"
#include "game/slot/LevelManager.h"

namespace {

class LevelAssetsTest : public testing::Test {
protected:
    bool load(const std::string& text, int levelId = 0) {
        // A new report for each load keeps messages of an earlier load out of the checks on this
        // one.
        report = engine::json::ConfigReport("level0/LevelAssetsConfig.json");
        return assets.load(text, levelId, report);
    }
    const LevelAssetsData& data(int levelId = 0) const {
        return assets.getLevelAssetsData(levelId);
    }

    LevelManager levels;
    WinAnimationsManager winAnimations;
    // Declared after levels and winAnimations because members are built in declaration order and
    // this one takes both in its constructor.
    LevelAssetsManager assets{levels, winAnimations};
    engine::json::ConfigReport report{"level0/LevelAssetsConfig.json"};
};

// Valid content mixed with tolerated oddities: ItemKey 4, the Default view, the Default sound bank
// and trigger id 5 each appear twice, while mystery_key and Twirl are unknown names. The
// expectations below depend on the order of these entries, so moving one can change which
// duplicate wins.
const char* kFullLevel = R"({
  "TileViews": [
    {"ItemKey": 1, "WinAnimation": "Scale", "WinBorderAnimation": "MagicalLightning"},
    {"ItemKey": 7, "WinAnimation": "Custom", "CustomAnimationFileName": "wild_anim",
     "CustomAnimationSound": "wild_roar", "CustomAnimationEffect": "Scale"},
    {"ItemKey": 4},
    {"ItemKey": 3, "WinAnimation": "Expand", "CustomAnimationFileName": "expand_anim"},
    {"ItemKey": 4, "WinAnimation": "Scale"}
  ],
  "MultiplierTileViews": [
    {"ItemKey": 9, "WinAnimation": "Custom", "CustomAnimationFileName": "wild_anim"}
  ],
  "GameModeViewData": [
    {"Name": "Default", "ReelBG": "reel_bg_default.png"},
    {"Name": "FreeSpin", "ReelBG": "reel_bg_free.png", "ReelBGAnim": "ScaleIn"},
    {"Name": "Default", "ReelBG": "reel_bg_second.png", "ReelBGAnim": "Twirl"}
  ],
  "Sounds": [
    {"Default": {"line_wins": "coins", "mystery_key": "x", "reel_stop": "thud",
                 "triggers": [{"id": 5, "sfx": "scatter_a"}, {"id": 5, "sfx": "scatter_b"}],
                 "reel_spin": {"tracks": ["loop_a", "loop_b"], "sequence": "RANDOM"}}},
    {"FreeSpin": {"spin_button_pressed": "free_spin"}, "Default": {"line_wins": "later"}}
  ],
  "BigWinData": {"BigWin": 10, "MegaWin": 25, "TovaluneWin": 50.5},
  "TensionSequence": "tension_anim"
})";

TEST_F(LevelAssetsTest, ReadsEveryPartOfALevel) {
    ASSERT_TRUE(load(kFullLevel)) << report.toString();
    const LevelAssetsData& level = data();
    // Five entries give four views, because the two with ItemKey 4 share one slot.
    ASSERT_EQ(level.tileViews.size(), 4u);
    // Animation names are stored as numbers: Scale becomes 1, Expand 2 and Custom 3, while a view
    // that names none keeps 0. The border animation has numbers of its own, where MagicalLightning
    // is 1.
    EXPECT_EQ(level.tileViews.at(1).winAnimationId, 1);
    EXPECT_EQ(level.tileViews.at(1).winBorderAnimationId, 1);
    EXPECT_EQ(level.tileViews.at(7).winAnimationId, 3);
    // The effect of a custom animation uses the same numbering as WinAnimation, so Scale is 1 here
    // too.
    EXPECT_EQ(level.tileViews.at(7).customAnimationEffect, 1);
    EXPECT_EQ(level.tileViews.at(7).customAnimationSound, "wild_roar");
    EXPECT_EQ(level.tileViews.at(3).winAnimationId, 2);
    // Same ItemKey twice: the later view wins.
    EXPECT_EQ(level.tileViews.at(4).winAnimationId, 1);
    EXPECT_EQ(level.multiplierTileViews.at(9).customAnimationFileName, "wild_anim");

    // For views the later Default replaces the earlier one, the opposite of the sound banks below.
    // Its unknown ReelBGAnim, Twirl, falls back to None with a warning, whereas an unknown
    // WinAnimation refuses the file.
    EXPECT_EQ(level.gameModeViews.at(GameMode::Default).reelBG, "reel_bg_second.png");
    EXPECT_EQ(level.gameModeViews.at(GameMode::Default).reelBGAnimation, ReelBGAnimation::None);
    EXPECT_EQ(level.gameModeViews.at(GameMode::FreeSpin).reelBGAnimation, ReelBGAnimation::ScaleIn);

    // The first bank of a mode wins; unknown sound keys are skipped, later keys still read.
    const SoundsBank& bank = level.soundBanks.at(GameMode::Default);
    EXPECT_EQ(bank.lineWins, "coins");
    EXPECT_EQ(bank.reelStop, "thud");
    // Triggers follow the rule of the banks: of the two sounds given for id 5, the first stays.
    EXPECT_EQ(bank.triggers.at(5), "scatter_a");
    EXPECT_EQ(bank.spinMusic.tracks, (std::vector<std::string>{"loop_a", "loop_b"}));
    EXPECT_EQ(bank.spinMusic.sequence, "RANDOM");
    // Keys left out of reel_spin keep their defaults, an empty continuation and a residual of -1.
    EXPECT_EQ(bank.spinMusic.continuation, "");
    EXPECT_EQ(bank.spinMusic.residual, -1);
    EXPECT_EQ(level.soundBanks.at(GameMode::FreeSpin).spinButtonPressed, "free_spin");

    ASSERT_EQ(level.bigWinData.size(), 3u);
    // The thresholds are a sequence of type and value pairs, so the position matters as well as
    // the content: BigWin at 0, MegaWin at 1, TovaluneWin at 2.
    EXPECT_EQ(level.bigWinData[0], std::make_pair(BigWinType::BigWin, 10.0f));
    EXPECT_EQ(level.bigWinData[2], std::make_pair(BigWinType::TovaluneWin, 50.5f));
    EXPECT_TRUE(level.hasTensionSequence);
    EXPECT_EQ(level.tensionSequence, "tension_anim");
    EXPECT_FLOAT_EQ(level.teaserStrip, 2.0f);
    // The list follows ItemKey order and not file order: key 3 gives expand_anim before key 7
    // gives wild_anim, though the file names key 7 first. The multiplier view adds wild_anim
    // again, since repeats are kept, and the tension animation comes last.
    EXPECT_EQ(level.preloadSpineFiles,
              (std::vector<std::string>{"expand_anim", "wild_anim", "wild_anim", "tension_anim"}));

    // Unknown keys and repeated ids are told to the designer without refusing the level.
    EXPECT_TRUE(report.ok());
    const std::string warnings = report.toString();
    // Paths count from zero within their list, so the second Sounds entry, whose Default bank was
    // ignored, is reported as Sounds[1].Default.
    EXPECT_NE(warnings.find("Sounds[0].Default.mystery_key"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("GameModeViewData[2].ReelBGAnim"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("Sounds[1].Default"), std::string::npos) << warnings;
}

TEST_F(LevelAssetsTest, MinimalFileTakesTheDefaults) {
    ASSERT_TRUE(load(R"({"TileViews": [{"ItemKey": 2}]})")) << report.toString();
    const LevelAssetsData& level = data();
    // A view with nothing but an ItemKey is complete: both animation ids stay 0.
    EXPECT_EQ(level.tileViews.at(2).winAnimationId, 0);
    EXPECT_EQ(level.tileViews.at(2).winBorderAnimationId, 0);
    EXPECT_FALSE(level.hasTensionSequence);
    EXPECT_FLOAT_EQ(level.teaserStrip, 2.0f);
    EXPECT_TRUE(level.bigWinData.empty());
    EXPECT_TRUE(level.preloadSpineFiles.empty());
}

TEST_F(LevelAssetsTest, TeaserStripOfOneIsKeptAsOne) {
    ASSERT_TRUE(load(R"({"TileViews": [], "TeaserStrip": 1})")) << report.toString();
    // The default is 2, so this shows that an explicit 1 is stored as given and not taken for a
    // missing value.
    EXPECT_FLOAT_EQ(data().teaserStrip, 1.0f);
}

TEST_F(LevelAssetsTest, PartialOrFallingBigWinThresholdsAreToldButKept) {
    ASSERT_TRUE(load(R"({"TileViews": [], "BigWinData": {"BigWin": 30, "MegaWin": 20}})"))
        << report.toString();
    // MegaWin at 20 lies below BigWin at 30 and TovaluneWin is absent, yet the load succeeds. The
    // two values stay in place, neither sorted nor raised, and the designer gets one warning for
    // the falling threshold and one for the incomplete set.
    ASSERT_EQ(data().bigWinData.size(), 2u);
    EXPECT_EQ(data().bigWinData[1], std::make_pair(BigWinType::MegaWin, 20.0f));
    const std::string warnings = report.toString();
    EXPECT_NE(warnings.find("BigWinData.MegaWin: threshold 20 is below"), std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("BigWinData: a level that shows celebrations gives all three"),
              std::string::npos)
        << warnings;
}

TEST_F(LevelAssetsTest, SpinMusicReadsEachOptionalKey) {
    ASSERT_TRUE(load(R"({"TileViews": [], "Sounds": [{"FreeSpin": {"reel_spin":
        {"continuation": "restart", "sequence": "in_order", "residual": 0}}}]})"))
        << report.toString();
    const auto& music = data().soundBanks.at(GameMode::FreeSpin).spinMusic;
    EXPECT_EQ(music.continuation, "restart");
    EXPECT_EQ(music.sequence, "in_order");
    // A residual of 0 is a real setting, distinct from the -1 that stands for a missing key. The
    // bad-file cases show that -5 is refused.
    EXPECT_EQ(music.residual, 0);
    EXPECT_TRUE(music.tracks.empty());
}

// One refused file: the JSON text, the path the message must name and the value it must quote. An
// empty path is found in any string, so that check has no effect for the cases where the file as a
// whole is at fault.
struct BadAssets {
    const char* text;
    const char* path;
    const char* value;
};

// Joins the fixture with the parameter interface, so each case runs with a manager and report of
// its own.
class LevelAssetsBadFile : public LevelAssetsTest, public testing::WithParamInterface<BadAssets> {};

TEST_P(LevelAssetsBadFile, IsRefusedNamingFilePathAndValue) {
    // A valid level 0 goes in first, so that the refused file has something it could wrongly
    // overwrite.
    ASSERT_TRUE(load(R"({"TileViews": [{"ItemKey": 1, "WinAnimation": "Scale"}]})"));
    EXPECT_FALSE(load(GetParam().text));
    const std::string message = report.toString();
    EXPECT_NE(message.find("level0/LevelAssetsConfig.json"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().path), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().value), std::string::npos) << message;
    // The refused file changes nothing that was loaded before.
    EXPECT_EQ(data().tileViews.at(1).winAnimationId, 1);
    EXPECT_FALSE(assets.hasLevelAssetsData(5));
}

// Where a value is wrong, the third field is that value as the message prints it: a string "7"
// given for a number is shown with its quotes. Where a key is missing, the third field is the name
// of the key instead. A Custom animation without a file name is reported at the missing key but
// quotes Custom, the choice that made the key necessary.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelAssetsBadFile,
    testing::Values(
        BadAssets{"{\"TileViews\": [", "", "invalid JSON"}, BadAssets{"[]", "", "[]"},
        BadAssets{R"({"Sounds": []})", "TileViews", "TileViews"},
        BadAssets{R"({"TileViews": [{"WinAnimation": "Scale"}]})", "TileViews[0].ItemKey",
                  "ItemKey"},
        BadAssets{R"({"TileViews": [{"ItemKey": "7"}]})", "TileViews[0].ItemKey", "\"7\""},
        BadAssets{R"({"TileViews": [{"ItemKey": 1, "WinAnimation": "Wobble"}]})",
                  "TileViews[0].WinAnimation", "Wobble"},
        BadAssets{R"({"TileViews": [{"ItemKey": 1, "WinBorderAnimation": "Fire"}]})",
                  "TileViews[0].WinBorderAnimation", "Fire"},
        BadAssets{R"({"TileViews": [{"ItemKey": 1, "WinAnimation": "Custom"}]})",
                  "TileViews[0].CustomAnimationFileName", "Custom"},
        BadAssets{R"({"TileViews": [{"ItemKey": 1, "CustomAnimationFileName": "../../etc/x"}]})",
                  "TileViews[0].CustomAnimationFileName", "../../etc/x"},
        BadAssets{R"({"TileViews": [], "GameModeViewData": [{"Name": "Default"}]})",
                  "GameModeViewData[0].ReelBG", "ReelBG"},
        BadAssets{R"({"TileViews": [], "GameModeViewData": [{"ReelBG": "bg.png"}]})",
                  "GameModeViewData[0].Name", "Name"},
        BadAssets{R"({"TileViews": [], "GameModeViewData": [{"Name": "Free", "ReelBG": "b"}]})",
                  "GameModeViewData[0].Name", "Free"},
        BadAssets{R"({"TileViews": [], "Sounds": [{"Bonus": {}}]})", "Sounds[0].Bonus", "Bonus"},
        BadAssets{R"({"TileViews": [], "Sounds": [{"Default": {"triggers": [{"id": 1}]}}]})",
                  "Sounds[0].Default.triggers[0].sfx", "sfx"},
        BadAssets{R"({"TileViews": [], "Sounds": [{"Default": {"reel_spin":
                      {"sequence": "shuffle"}}}]})",
                  "Sounds[0].Default.reel_spin.sequence", "shuffle"},
        BadAssets{R"({"TileViews": [], "Sounds": [{"Default": {"reel_spin":
                      {"residual": -5}}}]})",
                  "Sounds[0].Default.reel_spin.residual", "-5"},
        BadAssets{R"({"TileViews": [], "BigWinData": {"BigWin": "ten"}})", "BigWinData.BigWin",
                  "ten"},
        BadAssets{R"({"TileViews": [], "BigWinData": {"MegaWin": 0}})", "BigWinData.MegaWin", "0"},
        BadAssets{R"({"TileViews": [], "TeaserStrip": -1})", "TeaserStrip", "-1"},
        BadAssets{R"({"TileViews": [], "TensionSequence": 3})", "TensionSequence", "3"}));

TEST_F(LevelAssetsTest, NeverLoadedLevelGivesAnEmptyDefault) {
    EXPECT_FALSE(assets.hasLevelAssetsData(3));
    // Reading a level that isn't loaded returns default data, with the usual teaser strip of 2,
    // and doesn't fail. A caller that must tell the two apart has to ask hasLevelAssetsData.
    const LevelAssetsData& level = data(3);
    EXPECT_TRUE(level.tileViews.empty());
    EXPECT_FLOAT_EQ(level.teaserStrip, 2.0f);
}

TEST_F(LevelAssetsTest, ClearForgetsEveryLevel) {
    // Two ids are loaded so that clearing just one of them would be noticed.
    ASSERT_TRUE(load(R"({"TileViews": []})", 0));
    ASSERT_TRUE(load(R"({"TileViews": []})", 1));
    assets.clear();
    EXPECT_FALSE(assets.hasLevelAssetsData(0));
    EXPECT_FALSE(assets.hasLevelAssetsData(1));
}

TEST(LevelAssetsParser, PlainFileNames) {
    EXPECT_TRUE(LevelAssetsParser::isPlainFileName("reel_bg.png"));
    // Spaces and underscores inside a name are allowed.
    EXPECT_TRUE(LevelAssetsParser::isPlainFileName("HiddenSelection_Appearance_Sound_ Mono"));
    EXPECT_FALSE(LevelAssetsParser::isPlainFileName(""));
    EXPECT_FALSE(LevelAssetsParser::isPlainFileName(".hidden"));
    EXPECT_FALSE(LevelAssetsParser::isPlainFileName("gfx/bg.png"));
    EXPECT_FALSE(LevelAssetsParser::isPlainFileName("/etc/passwd"));
    // A backslash counts as a separator too, whatever the platform, and the next case shows that a
    // line break is refused as well.
    EXPECT_FALSE(LevelAssetsParser::isPlainFileName("a\\b"));
    EXPECT_FALSE(LevelAssetsParser::isPlainFileName(std::string("a\nb")));
}

}  // namespace
