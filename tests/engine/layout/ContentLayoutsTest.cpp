/*
 * Loads the game's real layouts from the content folder and checks that they still hold what the
 * screens' code expects of them. A table lists, per layout, the node names and animations that
 * must be found, and one parameterised test walks it. Further tests check that timelines are long
 * enough and that certain nodes have the class they are cast to. A node renamed, moved or changed
 * in kind in the content therefore fails here, and the table has to change together with the
 * screens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

// A layout the screens load, and the nodes they look up in it: "a>b" is a node "b" somewhere
// under the node "a".
struct LayoutNames {
    // Given with the .csb ending the screens use; the loader turns it into the path of the .json
    // file under layouts/.
    const char* file;
    // A name without > is searched for from the root of the layout. At most one > is understood
    // per entry.
    std::vector<std::string> names;
    // Names that the layout's timeline must know. Left empty, the layout is not required to have a
    // timeline.
    std::vector<std::string> animations;
};

// Names are scoped because layouts reuse them: in MainMenuLayer.csb there is a value under
// starsImage, creditImage and gemsImage, and a search from the root could not say which one was
// found. A longer chain is written as two entries, such as bottomLeftPanel>starsImage and
// starsImage>value. Each file stands here once, since its name also becomes the test name and
// those must not repeat.
const std::vector<LayoutNames> LAYOUTS = {
    {"MainMenuLayer.csb",
     {"levelButtonScroller>levelButton0Placeholder", "topLeftPanel>settingsButton",
      "topLeftPanel>leaderboardButton", "topLeftPanel>rateButton", "bottomLeftPanel>starsImage",
      "starsImage>value", "starsImage>starValueRect", "starsImage>starsText", "creditImage>value",
      "creditImage>creditValueBounds", "creditImage>coinsIconPlaceholder", "gemsImage>value",
      "gemsImage>gemsValueBounds", "bottomLeftPanel>freeCoinsButton",
      "buyCreditsButton>buyCreditsLabel1", "buyCreditsButton>buyCreditsLabel2",
      "bottomRightPanel>spinNowButton", "spinNowButton>readyNode", "timerNode>timerTxt"},
     {}},
    {"MainMenuBG.csb", {"m_bg1", "m_bg2"}, {}},
    {"HUDLayer.csb",
     {"bottomCenter>btnSpin",
      "btnSpin>spinButtonText",
      "btnSpinAuto>spinButtonAutoText",
      "pnlBet>btnBetMinus",
      "pnlBet>btnBetPlus",
      "pnlBet>txtBetValue",
      "pnlBet>betValueBounds",
      "pnlBet>betsTitleLabel",
      "bottomCenter>textMessage",
      "bottomCenter>textMessageBounds",
      "pnlCredits>txtCredits",
      "pnlCredits>coin_icon",
      "pnlCredits>creditsTitleLabel",
      "pnlWin>txtWin",
      "pnlWin>winAmountBounds",
      "pnlWin>winTitleLabel",
      "btnMenu>menuButtonText",
      "freeSpinPanel>txtFreeSpinCount",
      "freeSpinPanel>freeSpinCountBounds",
      "freeSpinPanel>freeSpinTitleLabelLine1",
      "freeSpinPanel>freeSpinTitleLabelLine2",
      "experiencePanel>starsAmount",
      "experiencePanel>starsAmountBounds",
      "experiencePanel>rubiesAmount",
      "experiencePanel>rubiesAmountBounds",
      "experiencePanel>rubyProgressBar",
      "experiencePanel>rubyIcon",
      "experiencePanel>starsText"},
     {}},
    {"HigherBetPopup.csb",
     {"content>spinPlusRubies", "spinPlusRubies>plusSign", "bonusPlusRubies>minusSign",
      "rubyImage>rubyValue", "rubyImage>rubyValueBounds", "spinLabel>text", "bonusLabel>text",
      "content>higherBetText", "content>moreRubiesText"},
     {}},
    {"BigWinAnimation.csb", {"bg", "Panel_1>counter", "Panel_1>counterBounds"}, {}},
    {"MegaWinAnimation.csb", {"bg", "Panel_1>counter", "Panel_1>counterBounds"}, {}},
    {"TovaluneWinAnimation.csb", {"bg", "Panel_1>counter", "Panel_1>counterBounds"}, {}},
    {"FiveOfAKind.csb", {"bg"}, {}},
    {"MainScene.csb",
     {"blanket", "btnCollect", "txtBtnCollect", "btnShare", "txtBtnShare", "txtLevelNumber",
      "txtLevelNumberStroke", "pnlBonusCredits>txtBonusCreditsValue",
      "pnlBonusCredits>bonusCreditsBounds", "pnlBonusCredits>coinsIcon", "pnlMaxBet>txtMaxBet",
      "pnlMaxBet>txtMaxBetValue", "pnlMaxBet>maxBetBounds", "pnlTapMessageContainer>txtTapMessage",
      "message_bg", "txtLevelUnlocked", "btnNewGame", "btnPlay", "txtBtnPlay"},
     {"appear", "idle", "disappear", "game_unlocked_appear", "game_unlocked_idle",
      "game_unlocked_disappear"}},
    {"NormalPopup.csb",
     {"NormalPopup>common_popup_title", "NormalPopup>common_popup_desc", "Btn_Ok>btn_ok_text",
      "Btn_Yes>btn_yes_text", "Btn_No>btn_no_text", "NormalPopup>Btn_close"},
     {}},
    {"SettingsPopup.csb",
     {"content>soundCheckbox", "content>musicCheckbox", "content>closeButton"},
     {}},
    {"GameMenuPopup.csb",
     {"contentSprite>closeButton", "optionsButton>optionsButtonLabel",
      "paytableButton>paytableButtonLabel", "leaderboardButton>leaderboardButtonLabel",
      "mainMenuButton>mainMenuButtonLabel", "shopMenuButton>shopMenuButtonLabel"},
     {}},
    {"BonusTemplatePopup.csb",
     {"panelContainer>PnlDlg", "PnlDlg>TitleText", "PnlDlg>DescriptionText"},
     {}},
    {"FreeSpinTemplatePopup.csb",
     {"panelContainer>PnlDlg", "PnlDlg>TitleText", "PnlDlg>DescriptionText1",
      "PnlDlg>DescriptionText2", "PnlDlg>DescriptionText2Bounds", "PnlDlg>DescriptionText3"},
     {}},
    {"GameModeEndPopup.csb", {"PnlDlg>TitleText", "PnlDlg>CreditsText", "PnlDlg>GemsText"}, {}},
    {"GameModeLimitedTimePopup.csb",
     {"PnlDlg>m_titleLabel", "PnlDlg>m_descriptionLabel", "PnlDlg>m_coinsLabel",
      "rate_Button>m_buttonText", "PnlDlg>m_closeButton"},
     {}},
    {"HiddenSelection.csb",
     {"Center>chestOpenAnimation", "chestOpenAnimation>txtNumFreeSpinsStroke",
      "chestOpenAnimation>txtNumFreeSpins", "Center>chestNode1", "Center>chestNode5",
      "chestNode3>closedChest", "chestNode1>disabled", "disabled>txtNumFreeSpinsStroke",
      "disabled>txtNumFreeSpins"},
     {"appear", "loopAnimation", "click"}},
    {"PayTableBasic.csb",
     {"bg>header_bg", "header_bg>header_label", "header_bg>page_info_label",
      "header_bg>left_scroll_button", "header_bg>right_scroll_button", "bg>current_page_node",
      "bg>close_button"},
     {}},
    {"PayTablePage1.csb", {"page_header_text", "tiles_list", "page_slider"}, {}},
    {"PayTableTileInfo.csb",
     {"tile_info_bg_0>tile_multiplier", "tile_info_bg_0>tile_property",
      "tile_info_bg_0>tile_property_detail", "tile_info_bg_0>tile_name",
      "tile_info_bg_0>tile_description", "tile_info_bg_0>tile_description_bottom"},
     {}},
    {"PayTablePage2.csb",
     {"win_lines_list", "page_slider", "rules_description", "rules_description_bg"},
     {}},
    {"PayTablePage3.csb", {"how_to_play_list", "page_slider"}, {}},
    {"PayTableHowToPlayCell.csb", {"bullet_Cell>bullet_point"}, {}},
    {"LevelButton.csb", {"levelButton", "TxtBase>DescriptionText"}, {}},
    {"ExitingPopup.csb",
     {"ExcitingPopup>ImgShine", "ExcitingPopup>bg", "ExcitingPopup>title", "ExcitingPopup>congrax",
      "ExcitingPopup>Description", "m_okButton>btnText", "m_yesButton>btnText",
      "m_noButton>btnText", "ExcitingPopup>m_crossButton"},
     {}},
    {"FreeCoinsPopup.csb",
     {"colorLayer", "content>closeButton", "specialOfferButton>specialOfferBtnTitle1",
      "specialOfferButton>specialOfferBtnTitle2", "watchVideoButton>watchVideoBtnTitle1",
      "watchVideoButton>watchVideoBtnTitle2", "shareButton>shareBtnTitle",
      "freeCoinsTitleBG>freeCoinsText", "content>watchVideoTxt", "content>specialOfferTxt",
      "content>shareTxt"},
     {}},
    {"CollectCoinsPopup.csb",
     {"content>closeButton", "collectButton>collectBtnTitle",
      "collectCoinsTitleBG>congratulationsText", "content>youJustEarnedTxt",
      "content>coinsAmountTxt", "content>coinsAmountBounds"},
     {}},
    {"WallOfferPopup.csb",
     {"content>closeButton", "okButton>okBtnTitle", "wallOfferTitleBG>wallOfferTitleText",
      "content>wallOfferDescriptionText"},
     {}},
    {"ConsecutiveXDayBonus.csb",
     {"PnlDialog", "ImgDialog>ButtonCollect", "Button_0>daily_day_0", "Button_6>daily_day_6",
      "Button_3>daily_coins", "Button_3>TextCoins"},
     {}},
    {"TovaluneMultiplierLayer.csb",
     {"PnlDialog", "CollectPop>popBg", "DailyBonusBg>WinAmount", "DailyBonusBg>WinAmountBounds",
      "MultiplierBg>WinAmount", "MultiplierBg>WinAmountBounds", "popBg>WinAmount",
      "popBg>WinAmountBounds", "popBg>BtnCollect", "popBg>BtnCollectMultiplier", "popBg>BtnClose"},
     {}},
    {"WheelSpinLayer.csb",
     {"SpinNode>LightsNode", "LightsNode>Node_1", "LightsNode>Node_24", "Node_12>light",
      "SpinNode>Wheel", "CollectPop>popBg", "popBg>BtnCollect", "BtnCollect>TxtCollect",
      "SpinBonusBg>WinAmount", "SpinBonusBg>winAmountBounds", "StarsBonusBg>WinAmount",
      "GrandBg>winAmountBounds"},
     {}},
    {"PurchaseShopUI.csb",
     {"bg_sprite>title_label_bg", "title_label_bg>title_label", "credits_tab>credits_label",
      "free_coins_button>free_coins_button_label", "tableBG>cells_layout", "bg_sprite>close_btn"},
     {}},
    {"PurchaseShopCellUI.csb",
     {"inapp_cell_bg>best_value", "inapp_cell_bg>most_popular", "sale_bg>sale_label",
      "sale_bg>free_label", "inapp_cell_bg>amount_label", "buy_button>buy_button_label"},
     {}},
    {"MiniShopUI.csb",
     {"Panel_1", "bg", "title_label_bg>title_label", "shop_btn>shop_btn_label", "bg>close_btn",
      "bg>cells_layout"},
     {}},
    {"MiniShopCellUI.csb",
     {"bg>coin_0", "bg>coin_1", "bg>coin_2", "bg>credits_label", "buy_button>buy_button_label",
      "sale_bg>sale_label"},
     {}},
    {"PurchaseSuccessUI.csb",
     {"bg>title_label", "bg>message_label", "bg>credit_label", "bg>creditLabelBounds",
      "collect_btn>collect_btn_label"},
     {}},
    {"Leaderboard.csb",
     {"imgBackground>scrlLeaderboard", "imgBackground>sldLeaderboard", "imgBackground>btnClose",
      "imgBackground>lblTitle", "imgBackground>lblYourScore", "imgBackground>lblRank",
      "imgBackground>lblPlayerName", "imgBackground>lblPlayerScore", "imgBackground>lblPlayerStars",
      "imgBackground>lblPlayerRank", "imgBackground>imgPhotoFrame"},
     {}},
    {"LeaderboardItem.csb",
     {"lblPlayerRank", "lblPlayerName", "lblPlayerCoins", "lblPlayerStars", "imgRankStar",
      "imgPhotoFrame", "imgHighlight"},
     {}},
    {"BonusGamePickAnObject.csb",
     {"bg>panel", "object1Node>m_objectBtn1", "object5Node>m_objectBtn5", "object3Node>labelNode",
      "labelNode>rewardLabel1", "object4Node>rewardLabel4"},
     {}},
    {"MagiLairBonusGame.csb", {"bg>BmpLblGoal", "bg>BmpLblBonus"}, {}},
};

class ContentLayouts : public ::testing::TestWithParam<LayoutNames> {
protected:
    void SetUp() override {
        // The path has to be known before the first load. Each test adds it for itself, so one
        // picked by a filter runs without the others. SLOTS_SOURCE_DIR comes from the build and
        // ties the test to the source tree, not to the working directory.
        engine::FileUtils::getInstance().addSearchPath(std::string(SLOTS_SOURCE_DIR) + "/content",
                                                       true);
    }
    engine::Director director;
};

TEST_P(ContentLayouts, LoadsCleanlyWithEveryNameTheScreensLookUp) {
    const LayoutNames& expected = GetParam();
    engine::LayoutFile file = engine::LayoutLoader::load(expected.file);
    // Stops here if the layout was refused: its root would be an empty node, and each name below
    // would then be reported as missing, hiding the real cause.
    ASSERT_TRUE(file.ok) << file.message;
    // Checked apart from ok because a warning, such as an unknown key, leaves ok true.
    EXPECT_TRUE(file.message.empty()) << file.message;  // not even a warning
    for (const std::string& name : expected.names) {
        // For topLeftPanel>settingsButton the > is at index 12, so the first 12 characters name
        // the scope and the text from index 13 is the leaf. For blanket there is no >, the scope
        // stays the root and the whole name is the leaf.
        const std::size_t split = name.find('>');
        engine::Node* scope = file.root.get();
        if (split != std::string::npos) {
            scope = scope->getDescendantByName(name.substr(0, split));
            // A missing scope ends the test, since the leaf search would go through a null
            // pointer. A missing leaf below is just recorded, so one run can list several of them.
            ASSERT_NE(scope, nullptr) << expected.file << ": no " << name.substr(0, split);
        }
        const std::string leaf = split == std::string::npos ? name : name.substr(split + 1);
        // The search goes through descendants, so a node may be moved deeper under its scope in
        // the content without failing here; moving it out of the scope does fail.
        EXPECT_NE(scope->getDescendantByName(leaf), nullptr) << expected.file << ": no " << name;
    }
    for (const std::string& animation : expected.animations) {
        // Inside the loop on purpose of the check: a layout with no animations listed never gets
        // here and may lack a timeline.
        ASSERT_TRUE(file.timeline) << expected.file;
        EXPECT_NE(file.timeline->findAnimation(animation), nullptr)
            << expected.file << ": no animation " << animation;
    }
}

// Cuts the name at its first dot, so MainMenuLayer.csb gives MainMenuLayer. The dot has to go
// because GoogleTest accepts just letters, digits and underscores in a parameter's name.
std::string layoutName(const ::testing::TestParamInfo<LayoutNames>& info) {
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Screens, ContentLayouts, ::testing::ValuesIn(LAYOUTS), layoutName);

// The pick-an-object game plays frames up to the last reveal, 340 + 7.
TEST(ContentLayoutTimelines, ThePickAnObjectTimelineCoversEveryRevealFrame) {
    engine::Director director;
    engine::FileUtils::getInstance().addSearchPath(std::string(SLOTS_SOURCE_DIR) + "/content",
                                                   true);
    auto timeline = engine::LayoutLoader::createTimeline("BonusGamePickAnObject.csb");
    ASSERT_NE(timeline, nullptr);
    // A lower bound, counted in frames: the content may add frames after the last reveal, but a
    // shorter timeline would end before it.
    EXPECT_GE(timeline->getDuration(), 347);
    // These popups share one minimum length, so a single loop covers them; the file name in each
    // message tells which one fell short.
    for (const char* file : {"BonusTemplatePopup.csb", "FreeSpinTemplatePopup.csb",
                             "GameModeEndPopup.csb", "GameModeLimitedTimePopup.csb"}) {
        auto oneShot = engine::LayoutLoader::createTimeline(file);
        ASSERT_NE(oneShot, nullptr) << file;
        EXPECT_GE(oneShot->getDuration(), 105) << file;
    }
}

// Nodes the screens cast to a kind: the cast must hold.
TEST(ContentLayoutKinds, TheNodesTheScreensCastAreOfThatKind) {
    engine::Director director;
    engine::FileUtils::getInstance().addSearchPath(std::string(SLOTS_SOURCE_DIR) + "/content",
                                                   true);
    // One row per cast: the layout, the node to find in it and the test its class must pass.
    // isKind is a plain function pointer, which the lambdas below convert to because they capture
    // nothing; a lambda with a capture would not compile here.
    struct Expected {
        const char* file;
        const char* name;
        bool (*isKind)(engine::Node*);
    };
    // dynamic_cast gives null when the node is not of the class, so these lambdas test the real
    // type at run time. A class derived from the named one passes too, just as it would in the
    // screens' own casts.
    auto button = [](engine::Node* n) { return dynamic_cast<engine::Button*>(n) != nullptr; };
    auto text = [](engine::Node* n) { return dynamic_cast<engine::Text*>(n) != nullptr; };
    auto bitmapText = [](engine::Node* n) {
        return dynamic_cast<engine::TextBMFont*>(n) != nullptr;
    };
    auto sprite = [](engine::Node* n) { return dynamic_cast<engine::Sprite*>(n) != nullptr; };
    auto checkBox = [](engine::Node* n) { return dynamic_cast<engine::CheckBox*>(n) != nullptr; };
    auto slider = [](engine::Node* n) { return dynamic_cast<engine::Slider*>(n) != nullptr; };
    auto bar = [](engine::Node* n) { return dynamic_cast<engine::LoadingBar*>(n) != nullptr; };
    auto list = [](engine::Node* n) { return dynamic_cast<engine::ListView*>(n) != nullptr; };
    auto scroll = [](engine::Node* n) { return dynamic_cast<engine::ScrollView*>(n) != nullptr; };
    // Rows may repeat a file, and the layout is then loaded afresh for each of them. Names are
    // searched for without a scope, so a row needs a name that leads to the intended node from the
    // root.
    const Expected expected[] = {
        {"HUDLayer.csb", "btnSpin", button},
        {"HUDLayer.csb", "txtCredits", text},
        {"HUDLayer.csb", "rubyProgressBar", bar},
        {"MainMenuLayer.csb", "spinNowButton", button},
        {"BigWinAnimation.csb", "counter", bitmapText},
        {"MainScene.csb", "btnNewGame", sprite},
        {"MainScene.csb", "blanket",
         [](engine::Node* n) {
             // The blanket may be any widget, but it must also react to touch. The null test comes
             // first so that isTouchEnabled is not called on a failed cast.
             auto* w = dynamic_cast<engine::Widget*>(n);
             return w != nullptr && w->isTouchEnabled();
         }},
        {"LevelButton.csb", "levelButton", sprite},
        {"NormalPopup.csb", "common_popup_title", bitmapText},
        {"NormalPopup.csb", "Btn_Ok", button},
        {"SettingsPopup.csb", "soundCheckbox", checkBox},
        {"PayTablePage1.csb", "tiles_list", list},
        {"PayTablePage1.csb", "page_slider", slider},
        {"Leaderboard.csb", "scrlLeaderboard", scroll},
        {"Leaderboard.csb", "sldLeaderboard", slider},
        {"HiddenSelection.csb", "closedChest", button},
        {"BonusGamePickAnObject.csb", "m_objectBtn3", button},
    };
    for (const Expected& e : expected) {
        // createNode gives an empty node for a layout it cannot load, so root can be used
        // unchecked and a missing file shows up as a missing node below. root stays in scope to
        // the end of the pass because node points into its tree.
        auto root = engine::LayoutLoader::createNode(e.file);
        engine::Node* node = root->getDescendantByName(e.name);
        ASSERT_NE(node, nullptr) << e.file << " " << e.name;
        // EXPECT lets the loop go on, so one run reports each node of the wrong kind. A missing
        // node ends the loop, as the test on its class needs a real pointer.
        EXPECT_TRUE(e.isKind(node)) << e.file << ": " << e.name << " is not of the kind cast to";
    }
}

TEST(ContentLayoutKinds, TheScrollersAndListsAreTheWidgetsTheScreensCastTo) {
    engine::Director director;
    engine::FileUtils::getInstance().addSearchPath(std::string(SLOTS_SOURCE_DIR) + "/content",
                                                   true);
    auto menu = engine::LayoutLoader::createNode("MainMenuLayer.csb");
    // Looks the scroller up by name and type in one call, from the root of the menu and not
    // through its descendants as the tests above do, so it has to stay where the menu finds it.
    auto* scroller = menu->getChildByName<engine::ScrollView>("levelButtonScroller");
    ASSERT_NE(scroller, nullptr);
    // The direction comes from the layout file, so a change in the content alone could turn the
    // row of level buttons the other way.
    EXPECT_EQ(scroller->getDirection(), engine::ScrollView::Direction::Horizontal);
    // The placeholder is asked of the scroller itself, so it has to be reachable as the scroller's
    // own child.
    EXPECT_NE(scroller->getChildByName("levelButton0Placeholder"), nullptr);
    auto page = engine::LayoutLoader::createNode("PayTablePage1.csb");
    // Goes further than the table above, which accepts tiles_list at any depth: here it must be
    // found directly from the page's root.
    EXPECT_NE(page->getChildByName<engine::ListView>("tiles_list"), nullptr);
}

}  // namespace
