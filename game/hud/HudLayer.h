#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/IntervalActions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "game/popup/IPopupCallback.h"
#include "game/slot/SlotTypes.h"

namespace engine {
class Button;
class FiniteTimeAction;
class LoadingBar;
class Sprite;
class Text;
}  // namespace engine
class ExperienceUpdater;
class GameSettingsManager;
class HigherBetPopup;
class NumberAnimator;
class PlayerProgressManager;
class SoundEngine;

// The bar around the reels in a level, from "HUDLayer.csb": spin and auto-spin buttons, the bet
// panel, credits, win amount and message line, the menu button, the free-spin panel and the
// experience panel. It posts "SPIN_BTN_PRESSED_EVENT" (spin and auto-spin buttons),
// "OPEN_GAME_MENU_POPUP" and "OPEN_PURCHASE_MINI_SHOP", and hears "RESET_SPIN_BUTTON",
// "UPDATE_FREE_SPIN_COUNT", "PLAYER_CREDITS_UPDATED" and
// "AnimationContainer_CoinsAnimationEvent" (priority 1) until destroyed. The managers are not
// owned and must outlive the layer. Holding the spin button for 1 s switches auto-spin on.
class HudLayer : public engine::Layer, public IPopupCallback {
public:
    static constexpr const char* LAYOUT_FILE = "HUDLayer.csb";
    static constexpr float AUTO_SPIN_HOLD = 1.0f;
    static constexpr float CREDITS_COUNT_UP = 2.0f;
    static constexpr int MAX_SPIN_GEMS = 20;
    static constexpr int GEMS_PER_RUBY = 12;
    static constexpr const char* GEM_PICTURE = "Gem_big.png";
    static constexpr float GEM_SCALE = 0.09f;
    static constexpr const char* FOUNTAIN_COIN = "icon_home_coin.png";

    static engine::RefPtr<HudLayer> create(PlayerProgressManager& playerProgress,
                                           SoundEngine& sounds,
                                           const GameSettingsManager& settings);

    // --- called by the game scene and the presentation chain ---
    // Enables the bet and menu buttons together (without consulting the bet limits).
    void enableButtonsOnSpinEnded(bool enabled);
    bool isMainMenuButtonEnabled() const { return m_mainMenuButtonEnabled; }
    bool isAutoSpinActivated() const { return m_autoSpin; }
    void activateAutoSpin(bool on);
    void displayDefaultTexts();
    void displayWinTexts(const std::string& text);
    void displayTotalWinMessage(long long amount);
    void displayTotalWinAmount(long long amount);
    void displayCoinFountain();
    // Only stores the value; updateCreditsText() shows it.
    void setCurrentCreditsToDisplay(long long credits) { m_creditsToDisplay = credits; }
    long long getCurrentCreditsToDisplay() const { return m_creditsToDisplay; }
    // Writes the credits to display at once (ending a count-up).
    void updateCreditsText();
    // Counts the credits label up to the player's credits over 2 s.
    void onCreditsUpdated();
    void updateBetValueText();
    void updateBetButtonsState();
    void showLowCoinsPopup();
    // A move of the free-spin panel in ("FreeSpin") or out ("Default"), targeted at the panel,
    // for the caller to run on any node. Other modes give a move that does nothing.
    engine::RefPtr<engine::FiniteTimeAction> getFreeSpinPanelAnimation(GameMode mode);
    // Gems fly from the spin button to the experience panel, which then fills to the values.
    void playSpinXpCollectAnimations(int experience, int stars, float currentExperience);
    // Gems fly from each ruby tile (its world position; its height from the item) to the
    // experience panel. Items are any nodes (the reels' ruby items).
    template <class Item>
    void playRubyTileXpCollectAnimations(const std::vector<Item*>& items,
                                         const std::vector<engine::Vec2>& worldPositions, int stars,
                                         float currentExperience) {
        std::vector<float> heights;
        heights.reserve(items.size());
        for (Item* item : items) {
            heights.push_back(item ? item->getContentSize().height * item->getScaleY() : 0.0f);
        }
        playRubyGemFlights(heights, worldPositions, stars, currentExperience);
    }

    // IPopupCallback (the low-coins popup)
    void onOkButtonPressed(engine::Node* popup) override;
    void onCancelButtonPressed(engine::Node* popup) override;

    // --- parts, for the scene's layout and for tests ---
    engine::Node* getRootNode() const { return m_root.get(); }
    engine::Button* getSpinButton() const { return m_spinButton; }
    engine::Button* getAutoSpinButton() const { return m_autoSpinButton; }
    engine::Button* getBetPlusButton() const { return m_betPlusButton; }
    engine::Button* getBetMinusButton() const { return m_betMinusButton; }
    engine::Button* getMenuButton() const { return m_menuButton; }
    engine::Text* getCreditsLabel() const { return m_creditsLabel; }
    engine::Text* getBetLabel() const { return m_betLabel; }
    engine::Text* getWinLabel() const { return m_winLabel; }
    engine::Text* getMessageLabel() const { return m_messageLabel; }
    engine::Text* getFreeSpinCountLabel() const { return m_freeSpinCountLabel; }
    engine::Node* getFreeSpinPanel() const { return m_freeSpinPanel; }
    engine::Vec2 getFreeSpinPanelShownPosition() const { return m_freeSpinPanelPosition; }
    engine::Vec2 getFreeSpinPanelHiddenPosition() const { return m_freeSpinPanelHiddenPosition; }
    HigherBetPopup* getHigherBetPopup() const { return m_higherBetPopup.get(); }
    ExperienceUpdater* getExperienceUpdater() const { return m_experienceUpdater.get(); }
    engine::Text* getStarsLabel() const { return m_starsLabel; }
    engine::Text* getExperienceLabel() const { return m_experienceLabel; }
    engine::LoadingBar* getProgressBar() const { return m_progressBar; }
    // The gems flying now.
    std::size_t getFlyingGemCount() const;

    bool init(PlayerProgressManager& playerProgress, SoundEngine& sounds,
              const GameSettingsManager& settings);
    HudLayer() = default;

protected:
    ~HudLayer() override;

private:
    bool findWidgets();
    void setCaptions();
    void attachTouchHandlers();
    void listenToEvents();
    void spinBtnPressed(engine::Widget::TouchEventType type);
    void spinAutoBtnPressed(engine::Widget::TouchEventType type);
    void btnBetPlusTapped(engine::Widget::TouchEventType type);
    void btnBetMinusTapped(engine::Widget::TouchEventType type);
    void menuBtnPressed(engine::Widget::TouchEventType type);
    void onShowCoinsAnimation(engine::EventCustom& event);
    void showBetHint(int state);
    void playRubyGemFlights(const std::vector<float>& itemHeights,
                            const std::vector<engine::Vec2>& worldPositions, int stars,
                            float currentExperience);
    engine::RefPtr<engine::Sprite> createXpCollectionRubySprite();
    engine::RefPtr<engine::FiniteTimeAction> createXpCollectionAction(
        float delay, float duration, engine::Sprite* gem, const engine::BezierConfig& curve,
        int stars, float experience, bool first);
    engine::Vec2 rubyIconWorldCentre() const;
    void setFitted(engine::Text* label, const std::string& text, const engine::Size& box);
    void post(const std::string& eventName);

    PlayerProgressManager* m_playerProgress = nullptr;
    SoundEngine* m_sounds = nullptr;
    const GameSettingsManager* m_settings = nullptr;

    engine::RefPtr<engine::Node> m_root;
    engine::Button* m_spinButton = nullptr;
    engine::Button* m_autoSpinButton = nullptr;
    engine::Button* m_betMinusButton = nullptr;
    engine::Button* m_betPlusButton = nullptr;
    engine::Button* m_menuButton = nullptr;
    engine::Text* m_menuCaption = nullptr;
    engine::Text* m_betLabel = nullptr;
    engine::Text* m_messageLabel = nullptr;
    engine::Node* m_creditsPanel = nullptr;
    engine::Text* m_creditsLabel = nullptr;
    engine::Node* m_coinIcon = nullptr;
    engine::Text* m_winLabel = nullptr;
    engine::Node* m_freeSpinPanel = nullptr;
    engine::Text* m_freeSpinCountLabel = nullptr;
    engine::Size m_freeSpinCountSize;
    engine::Text* m_starsLabel = nullptr;
    engine::Text* m_experienceLabel = nullptr;
    engine::LoadingBar* m_progressBar = nullptr;
    engine::Node* m_rubyIcon = nullptr;

    std::unique_ptr<ExperienceUpdater> m_experienceUpdater;
    engine::RefPtr<HigherBetPopup> m_higherBetPopup;
    engine::RefPtr<NumberAnimator> m_creditsAnimator;
    engine::RefPtr<engine::Node> m_gemLayer;
    std::vector<engine::ListenerId> m_listeners;
    bool m_autoSpin = false;
    engine::RefPtr<engine::Action> m_holdAction;
    bool m_mainMenuButtonEnabled = true;
    long long m_creditsToDisplay = 0;
    engine::Size m_betSize;
    engine::Size m_messageSize;
    engine::Size m_winSize;
    engine::Size m_creditsSize;
    float m_menuCaptionScale = 1.0f;
    engine::Vec2 m_freeSpinPanelPosition;
    engine::Vec2 m_freeSpinPanelHiddenPosition;
};
