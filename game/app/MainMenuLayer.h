#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/KeyCode.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Layer.h"
#include "engine/ui/ScrollView.h"
#include "game/app/MainMenuSources.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class LevelButton;
class NumberAnimator;
class PlayerProgressManager;

// The home screen's content: a horizontally scrolling row of level buttons over a parallax
// background ("MainMenuBG.csb"), the player's stars and credits, and the settings, leaderboard,
// rate, buy-credits and wheel-spin buttons ("MainMenuLayer.csb"). Buttons post the events that
// open popups or change the scene; a level button opens its level through the level catalogue.
//
// `playerProgress` and the sources must outlive the layer. Main thread only.
class MainMenuLayer : public engine::Layer {
public:
    static constexpr float BUTTONS_PER_SCREEN = 2.2f;
    static constexpr int LEVEL_BUTTON_WIDTH = 497;
    static constexpr int LEVEL_BUTTON_TAG_BASE = 1000;
    // How far the row may be pulled past either end, in design units.
    static constexpr float SCROLL_OVERPULL = 400.0f;
    static constexpr float BACKGROUND_X = -240.0f;
    static constexpr float PARALLAX = 0.6f;
    static constexpr float CREDITS_COUNT_UP_SECONDS = 2.0f;
    static constexpr const char* COMING_SOON_PICTURE = "/levelButton/ComingSoonButton.png";

    static engine::RefPtr<MainMenuLayer> create(PlayerProgressManager& playerProgress,
                                                MainMenuSources sources);

    void createLevelButtons(int count, const engine::Size& visibleSize);
    void reloadLevelButtons();
    void createPanels();
    void createBg();
    void adjustBGPositionForScrolling();
    void onScrollCallback(engine::ScrollView* sender, engine::ScrollView::EventType type);
    void checkAndUpdateSpinNowButton(float dt);

    void levelButtonPressed(LevelButton& button);
    void settingsButtonPressed();
    void leaderboardButtonPressed();
    void rateButtonPressed();
    void freeCoinsButtonPressed();
    void buyCreditsButtonPressed();
    void spinNowButtonPressed();

    void onCreditsUpdated(engine::EventCustom& event);
    void onShowCoinsAnimation(engine::EventCustom& event);
    void onAppComesForeground();
    void onKeyReleased(engine::KeyCode keyCode, engine::EventKeyboard& event);

    // For the screen's tests and benchmarks.
    engine::ScrollView* getScroller() const { return m_scroller; }
    const std::vector<LevelButton*>& getLevelButtons() const { return m_levelButtons; }
    int getLevelButtonCount() const { return m_levelButtonCount; }
    int getRowWidth() const { return m_rowWidth; }
    engine::Node* getBackground() const { return m_background.get(); }
    engine::Text* getCreditsLabel() const { return m_creditsLabel; }
    engine::Text* getStarsLabel() const { return m_starsLabel; }
    bool isBlockingTouches() const { return m_touchBlocker != nullptr; }

    MainMenuLayer() = default;
    using engine::Layer::init;
    bool init(PlayerProgressManager& playerProgress, MainMenuSources sources);

protected:
    ~MainMenuLayer() override;

private:
    void attachButton(engine::Node* panel, const char* name, void (MainMenuLayer::*handler)(),
                      bool clickSound);
    void blockTouches();
    void showCredits(long long credits);

    PlayerProgressManager* m_playerProgress = nullptr;
    MainMenuSources m_sources;

    engine::RefPtr<engine::Node> m_layout;
    engine::RefPtr<engine::Node> m_background;
    engine::RefPtr<engine::Timeline> m_backgroundTimeline;
    engine::Node* m_backgroundTile1 = nullptr;
    engine::Node* m_backgroundTile2 = nullptr;
    engine::ScrollView* m_scroller = nullptr;
    engine::Node* m_firstButtonPlaceholder = nullptr;
    std::vector<LevelButton*> m_levelButtons;  // children of the scroller

    float m_buttonsPerScreen = BUTTONS_PER_SCREEN;
    int m_levelButtonWidth = LEVEL_BUTTON_WIDTH;
    int m_levelButtonCount = 0;
    int m_rowWidth = 0;

    engine::Text* m_starsLabel = nullptr;
    engine::Text* m_creditsLabel = nullptr;
    engine::Size m_creditValueBounds;
    engine::Node* m_coinsIconPlaceholder = nullptr;
    engine::Text* m_gemsLabel = nullptr;
    engine::Node* m_spinNowButton = nullptr;
    engine::Node* m_spinNowReady = nullptr;
    engine::Node* m_spinNowTimer = nullptr;
    engine::Text* m_spinNowTimerText = nullptr;

    // Counts the credits label from the shown amount to the current one.
    engine::RefPtr<NumberAnimator> m_creditsAnimator;

    engine::ListenerId m_foregroundListener = 0;
    engine::ListenerId m_creditsListener = 0;
    engine::ListenerId m_coinsAnimationListener = 0;
    engine::ListenerId m_keyboardListener = 0;
    engine::RefPtr<engine::Node> m_touchBlocker;
    int m_backKeyCount = 0;
    bool m_levelStarting = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
