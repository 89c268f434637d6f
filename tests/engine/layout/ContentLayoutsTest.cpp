#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"

namespace {

// A layout the screens load, and the nodes they look up in it: "a>b" is a node "b" somewhere
// under the node "a".
struct LayoutNames {
    const char* file;
    std::vector<std::string> names;
    std::vector<std::string> animations;
};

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
     {"Center>chestOpenAnimation", "chestOpenAnimation>txtNumFreeSpinsStroke", "chest1>disabled",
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
};

class ContentLayouts : public ::testing::TestWithParam<LayoutNames> {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance().addSearchPath(std::string(SLOTS_SOURCE_DIR) + "/content",
                                                       true);
    }
    engine::Director director;
};

TEST_P(ContentLayouts, LoadsCleanlyWithEveryNameTheScreensLookUp) {
    const LayoutNames& expected = GetParam();
    engine::LayoutFile file = engine::LayoutLoader::load(expected.file);
    ASSERT_TRUE(file.ok) << file.message;
    EXPECT_TRUE(file.message.empty()) << file.message;  // not even a warning
    for (const std::string& name : expected.names) {
        const std::size_t split = name.find('>');
        engine::Node* scope = file.root.get();
        if (split != std::string::npos) {
            scope = scope->getDescendantByName(name.substr(0, split));
            ASSERT_NE(scope, nullptr) << expected.file << ": no " << name.substr(0, split);
        }
        const std::string leaf = split == std::string::npos ? name : name.substr(split + 1);
        EXPECT_NE(scope->getDescendantByName(leaf), nullptr) << expected.file << ": no " << name;
    }
    for (const std::string& animation : expected.animations) {
        ASSERT_TRUE(file.timeline) << expected.file;
        EXPECT_NE(file.timeline->findAnimation(animation), nullptr)
            << expected.file << ": no animation " << animation;
    }
}

std::string layoutName(const ::testing::TestParamInfo<LayoutNames>& info) {
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Screens, ContentLayouts, ::testing::ValuesIn(LAYOUTS), layoutName);

TEST(ContentLayoutKinds, TheScrollersAndListsAreTheWidgetsTheScreensCastTo) {
    engine::Director director;
    engine::FileUtils::getInstance().addSearchPath(std::string(SLOTS_SOURCE_DIR) + "/content",
                                                   true);
    auto menu = engine::LayoutLoader::createNode("MainMenuLayer.csb");
    auto* scroller = menu->getChildByName<engine::ScrollView>("levelButtonScroller");
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->getDirection(), engine::ScrollView::Direction::Horizontal);
    EXPECT_NE(scroller->getChildByName("levelButton0Placeholder"), nullptr);
    auto page = engine::LayoutLoader::createNode("PayTablePage1.csb");
    EXPECT_NE(page->getChildByName<engine::ListView>("tiles_list"), nullptr);
}

}  // namespace
