// The main menu on a phone screen: the level row, scrolling, opening a level, the back key.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/app/TextUtils.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "tests/screens/MenuFixture.h"

namespace {

using screens::MenuFixture;

// The four packaged machines; 1 opens at 4 stars, 2 at 8, 3 at 12.
const char* const PACKAGED = R"({"results":[
    {"level":0,"level_index":0,"UnlockStars":0,"isResourceLocal":true,"platform":"all"},
    {"level":1,"level_index":1,"UnlockStars":4,"isResourceLocal":true,"platform":"all"},
    {"level":2,"level_index":2,"UnlockStars":8,"isResourceLocal":true,"platform":"all"},
    {"level":3,"level_index":3,"UnlockStars":12,"isResourceLocal":true,"platform":"all"}]})";

class MainMenuTest : public MenuFixture {};

TEST_F(MainMenuTest, TheRowHoldsOneButtonPerLevelSpacedForTwoAndAFifthOnScreen) {
    loadCatalogue(PACKAGED);
    loadLevelDefinitions();
    MainMenuLayer& menu = showMenu();
    m_screen->screenshot("main_menu_row");

    ASSERT_EQ(menu.getLevelButtons().size(), 4u);
    EXPECT_EQ(menu.getLevelButtonCount(), 4);
    // (2048 - 2.2 x 497) / 3.2
    const float spacing = 298.3125f;
    float x = spacing;
    for (int level = 0; level < 4; ++level) {
        LevelButton* button = buttonOf(level);
        ASSERT_NE(button, nullptr) << level;
        EXPECT_EQ(button->getTag(), 1000 + level);
        EXPECT_NEAR(button->getPositionX(), x, 0.01f) << level;
        x += spacing + button->getContentSize().width;
        EXPECT_EQ(button->isLocked(), level != 0) << level;
        EXPECT_EQ(button->getDownloadBadge(), nullptr) << "packaged levels need no download";
    }
    EXPECT_EQ(menu.getRowWidth(), static_cast<int>(x));
    EXPECT_EQ(menu.getScroller()->getInnerContainerSize().width,
              static_cast<float>(menu.getRowWidth()));
    auto* caption = buttonOf(2)->getDescendantByName<engine::Text>("DescriptionText");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "Unlock at Level 8");
    EXPECT_EQ(menu.getStarsLabel()->getString(), std::to_string(m_progress->getCurrentStars()));
    EXPECT_EQ(postedCount(events::MAINMENU_LOADED_EVENT), 1);
}

// Dragging the row scrolls it, never more than 400 units past either end; the background
// follows at 0.6 of the speed and its two tiles always cover the screen.
TEST_F(MainMenuTest, ScrollingIsHeldWithinReachOfBothEndsAndMovesTheBackgroundBehind) {
    loadCatalogue(PACKAGED);
    loadLevelDefinitions();
    MainMenuLayer& menu = showMenu();
    engine::ScrollView& scroller = *menu.getScroller();
    EXPECT_FLOAT_EQ(menu.getBackground()->getPositionX(), -240.0f);

    const float lowest = 2048.0f - static_cast<float>(menu.getRowWidth()) - 400.0f;
    auto checkBackground = [&] {
        const float content = scroller.getInnerContainerPosition().x;
        EXPECT_GE(content, lowest - 0.01f);
        EXPECT_LE(content, 400.01f);
        const float background = menu.getBackground()->getPositionX();
        EXPECT_NEAR(background, content * 0.6f - 240.0f, 0.01f);
        // Every screen column is covered by one of the two tiles.
        for (float screenX = 0; screenX <= 2048.0f; screenX += 256.0f) {
            bool covered = false;
            for (const char* name : {"m_bg1", "m_bg2"}) {
                engine::Node* tile = menu.getBackground()->getChildByName(name);
                const float left = background + tile->getPositionX();
                covered |=
                    screenX >= left - 0.5f && screenX <= left + tile->getContentSize().width + 0.5f;
            }
            EXPECT_TRUE(covered) << "screen x " << screenX << " background " << background;
        }
    };
    // Far to the left, a frame at a time.
    m_screen->drag(1800, 500, 100, 500, 10);
    m_screen->drag(1800, 500, 100, 500, 10);
    checkBackground();
    m_screen->screenshot("main_menu_scrolled_to_the_end");
    m_screen->seconds(2.0f);
    checkBackground();
    EXPECT_LT(scroller.getInnerContainerPosition().x, -500.0f);

    // And back past the start.
    for (int i = 0; i < 4; ++i) {
        m_screen->drag(100, 500, 1900, 500, 10);
    }
    checkBackground();
    m_screen->seconds(2.0f);
    checkBackground();
}

TEST_F(MainMenuTest, AShortRowIsAsWideAsTheScreenAndStillHeldNearItsEnds) {
    loadCatalogue(R"({"results":[
        {"level":0,"UnlockStars":0,"isResourceLocal":true,"platform":"all"}]})");
    MainMenuLayer& menu = showMenu();
    EXPECT_EQ(menu.getRowWidth(), 2048);
    m_screen->drag(200, 500, 1900, 500, 8);
    EXPECT_LE(menu.getScroller()->getInnerContainerPosition().x, 400.01f);
    m_screen->drag(1900, 500, 100, 500, 8);
    m_screen->drag(1900, 500, 100, 500, 8);
    EXPECT_GE(menu.getScroller()->getInnerContainerPosition().x, -400.01f);
}

TEST_F(MainMenuTest, TappingAnUnlockedLevelSelectsItAndOpensTheGameOnce) {
    loadCatalogue(PACKAGED);
    loadLevelDefinitions();
    showMenu();
    LevelButton* first = buttonOf(0);
    ASSERT_NE(first, nullptr);
    tapOn(*first);
    tapOn(*first);
    EXPECT_EQ(m_selected, std::vector<int>{0});
    EXPECT_EQ(postedCount(events::OPEN_INGAME_SCENE), 1);
    EXPECT_EQ(m_progress->getCurrentLevel(), 0);
    EXPECT_TRUE(m_menu->getMainMenuLayer()->isBlockingTouches());
    // Nothing else on the menu takes a tap while the scene changes.
    m_screen->tap(155, 80);  // the settings button
    EXPECT_EQ(postedCount(events::OPEN_SETTINGS_POPUP), 0);
}

TEST_F(MainMenuTest, ALockedLevelPlaysItsLockedAnimationOnceAPressAndOpensNothing) {
    loadCatalogue(PACKAGED);
    loadLevelDefinitions();
    showMenu();
    LevelButton* locked = buttonOf(1);
    ASSERT_NE(locked, nullptr);
    tapOn(*locked);
    EXPECT_TRUE(locked->isPlayingLockedAnimation());
    m_screen->steps(3);
    tapOn(*locked);  // a second quick press does not restart it
    m_screen->seconds(0.3f);
    m_screen->screenshot("main_menu_locked_pressed");
    m_screen->seconds(0.5f);
    EXPECT_FALSE(locked->isPlayingLockedAnimation());
    tapOn(*locked);
    EXPECT_TRUE(locked->isPlayingLockedAnimation()) << "it plays again once it has ended";
    EXPECT_TRUE(m_selected.empty());
    EXPECT_EQ(postedCount(events::OPEN_INGAME_SCENE), 0);
}

// Stars gained in a level unlock its machine on the menu the player comes back to.
TEST_F(MainMenuTest, ALevelUnlockedByALevelUpDuringPlayOpensOnTheNextMenu) {
    loadCatalogue(PACKAGED);
    loadLevelDefinitions();
    showMenu();
    ASSERT_TRUE(buttonOf(1)->isLocked());

    raiseStarsTo(4);  // spins in level 0 earn the stars
    const long long credits = m_progress->getCurrentCredits();
    showMenu();
    LevelButton* unlocked = buttonOf(1);
    ASSERT_NE(unlocked, nullptr);
    EXPECT_FALSE(unlocked->isLocked());
    EXPECT_TRUE(buttonOf(2)->isLocked());
    tapOn(*unlocked);
    EXPECT_EQ(m_selected, std::vector<int>{1});
    EXPECT_EQ(postedCount(events::OPEN_INGAME_SCENE), 1);
    EXPECT_EQ(m_progress->getCurrentCredits(), credits) << "opening a level pays nothing";

    // Coming back to the foreground rebuilds the row the same way.
    raiseStarsTo(8);
    m_screen->director().getEventDispatcher().dispatchCustomEvent(events::APP_COMES_FOREGROUND);
    EXPECT_FALSE(buttonOf(2)->isLocked());
    // Each machine has exactly one button after the rebuild: the old ones are gone.
    int buttonsInRow = 0;
    for (const auto& child :
         m_menu->getMainMenuLayer()->getScroller()->getInnerContainer()->getChildren()) {
        buttonsInRow += dynamic_cast<LevelButton*>(child.get()) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(buttonsInRow, 4);
    EXPECT_EQ(postedCount(events::MAINMENU_LOADED_EVENT), 3);
}

TEST_F(MainMenuTest, AComingSoonLevelShowsItsPictureAndTakesNoPress) {
    loadCatalogue(R"({"results":[
        {"level":0,"isResourceLocal":true,"platform":"all"},
        {"level":5,"level_index":1,"isResourceLocal":false,"platform":"all"}]})");
    ASSERT_TRUE(LevelConfigHandler::isComingSoonEnabled(5));
    showMenu();
    LevelButton* comingSoon = buttonOf(5);
    ASSERT_NE(comingSoon, nullptr) << "no level picture is needed for a coming-soon level";
    EXPECT_NE(comingSoon->getPicture().find("levelButton/ComingSoonButton.png"), std::string::npos);
    EXPECT_EQ(comingSoon->getDownloadBadge(), nullptr);
    m_screen->screenshot("main_menu_coming_soon");
    tapOn(*comingSoon);
    EXPECT_TRUE(m_selected.empty());
    EXPECT_FALSE(comingSoon->isPlayingLockedAnimation());
}

// A machine whose definition cannot be read is left out with the loader's one message; a
// machine without its picture is left out too. The row closes up after both.
TEST_F(MainMenuTest, LevelsWithBrokenFilesOrNoPictureAreLeftOutWithoutAGap) {
    const screens::fs::path broken = m_root / "brokenlevels";
    screens::writeText(broken / "levels/level2/LevelConfig.json", R"({"levelName": "Gold", )");
    engine::FileUtils::getInstance().addSearchPath(broken.string(), true);
    loadCatalogue(R"({"results":[
        {"level":0,"level_index":0,"isResourceLocal":true,"platform":"all"},
        {"level":2,"level_index":1,"isResourceLocal":true,"platform":"all"},
        {"level":9,"level_index":2,"isResourceLocal":true,"platform":"all"},
        {"level":1,"level_index":3,"isResourceLocal":true,"platform":"all"}]})");
    ::testing::internal::CaptureStderr();
    loadLevelDefinitions();
    const std::string loaderMessages = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    MainMenuLayer& menu = showMenu();
    const std::string menuMessages = ::testing::internal::GetCapturedStderr();
    engine::FileUtils::getInstance().removeSearchPath(broken.string());

    // The loader's report names the file and what is wrong; the menu adds nothing to it.
    EXPECT_NE(loaderMessages.find("level2/LevelConfig.json: invalid JSON at byte 22"),
              std::string::npos)
        << loaderMessages;
    EXPECT_EQ(menuMessages.find("level2"), std::string::npos) << menuMessages;
    // Level 9 has no picture (yet: pictures of new levels arrive in the background), which is
    // no fault.
    EXPECT_EQ(menuMessages.find("level 9"), std::string::npos) << menuMessages;
    ASSERT_EQ(menu.getLevelButtons().size(), 2u);
    EXPECT_EQ(menu.getLevelButtons()[0]->getLevelIndex(), 0);
    EXPECT_EQ(menu.getLevelButtons()[1]->getLevelIndex(), 1);
    const float spacing = 298.3125f;
    EXPECT_NEAR(menu.getLevelButtons()[1]->getPositionX(),
                2 * spacing + menu.getLevelButtons()[0]->getContentSize().width, 0.01f);
}

TEST_F(MainMenuTest, TheBackKeyAsksToLeaveAtEachPressAndKeepsTheKeyFromWhatIsBelow) {
    loadCatalogue(PACKAGED);
    showMenu();
    int heardBelow = 0;
    engine::KeyboardListener below;
    below.onKeyReleased = [&](engine::KeyCode, engine::EventKeyboard&) { ++heardBelow; };
    const engine::ListenerId id =
        m_screen->director().getEventDispatcher().addKeyboardListener(below, 10);
    m_screen->backKey();
    EXPECT_EQ(postedCount(events::BACKBUTTON_PRESSED_EVENT), 1);
    EXPECT_EQ(heardBelow, 0);
    // A press the game ignored (an ad was running) must not keep the next one from leaving:
    // the game, not the menu, ignores presses once the exit is under way.
    m_screen->backKey();
    EXPECT_EQ(postedCount(events::BACKBUTTON_PRESSED_EVENT), 2);
    EXPECT_EQ(heardBelow, 0);
    m_screen->director().getEventDispatcher().removeEventListener(id);
}

TEST_F(MainMenuTest, PanelButtonsPostTheirEventsAndTheCreditsCountUp) {
    loadCatalogue(PACKAGED);
    MainMenuLayer& menu = showMenu();
    engine::Node* layout = menu.getScroller()->getParent();
    for (const auto& [name, event] : std::vector<std::pair<const char*, std::string>>{
             {"settingsButton", events::OPEN_SETTINGS_POPUP},
             {"leaderboardButton", events::OPEN_LEADERBOARD_POPUP},
             {"buyCreditsButton", events::OPEN_PURCHASE_SHOP}}) {
        engine::Node* button = layout->getDescendantByName(name);
        ASSERT_NE(button, nullptr) << name;
        tapOn(*button);
        EXPECT_EQ(postedCount(event), 1) << name;
    }
    for (const auto& [name, value] : m_posted) {
        if (name == events::OPEN_LEADERBOARD_POPUP) {
            EXPECT_EQ(value, 100);
        }
    }
    // The wheel was never spun: it is ready, and its button starts it.
    engine::Node* spinNow = layout->getDescendantByName("spinNowButton");
    EXPECT_TRUE(spinNow->getChildByName("readyNode")->isVisible());
    EXPECT_FALSE(spinNow->getChildByName("timerNode")->isVisible());
    tapOn(*spinNow);
    ASSERT_EQ(postedCount(events::START_HOME_WHEEL_SPIN), 1);
    EXPECT_EQ(m_posted.back().second, reinterpret_cast<long>(spinNow));

    // Coins flying to the counter land on its coin icon.
    CoinAnimationRequest request;
    m_screen->director().getEventDispatcher().dispatchCustomEvent(
        events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT, &request);
    engine::Node* icon = layout->getDescendantByName("coinsIconPlaceholder");
    const engine::Vec2 iconAt = icon->getParent()->convertToWorldSpace(icon->getPosition());
    EXPECT_FLOAT_EQ(request.endPoint.x, iconAt.x);
    EXPECT_FLOAT_EQ(request.endPoint.y, iconAt.y);

    EXPECT_FALSE(layout->getDescendantByName("freeCoinsButton")->isVisible());
    EXPECT_FALSE(layout->getDescendantByName("gemsImage")->isVisible());

    const long long before = m_progress->getCurrentCredits();
    m_progress->changeCreditsBy(25000, true, true);
    m_screen->seconds(1.0f);
    const double halfway =
        CommonModuleUtils::getNumberFromFormattedString(menu.getCreditsLabel()->getString());
    EXPECT_GT(halfway, static_cast<double>(before));
    EXPECT_LT(halfway, static_cast<double>(before + 25000));
    m_screen->seconds(1.1f);
    EXPECT_EQ(menu.getCreditsLabel()->getString(), TextUtils::formatWithCommas(before + 25000, -1));
    m_screen->screenshot("main_menu_credits");
}

}  // namespace
