#pragma once

#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Layer.h"

namespace engine {
class Button;
class Node;
class Widget;
}  // namespace engine

// The level-up celebration ("MainScene.csb"): the new star level, the bonus credits and the new
// maximum bet with a collect button (coins then fly to the credits counter), and, when a new
// machine was unlocked, its picture with a play button that jumps to it.
//
// Callbacks (each may be empty): `collect` runs once when the player collects; exactly one of
// `play` (the play button) and `finish` (the end of the last disappear animation) ends the
// celebration. Credits -1 means none, maximum bet -1 none, both -1 is the share offer. The layer
// removes itself with its last animation. Created inactive (preloading), nothing animates and
// no sound plays. The reward itself is paid by the player progress when the stars go up; the
// celebration only shows it. Main thread only.
class LevelUpAnimation : public engine::Layer {
public:
    using Callback = std::function<void()>;

    static constexpr const char* FILE_NAME = "MainScene.csb";
    static constexpr const char* COIN_IMAGE = "consecutiveDay_coin.png";
    static constexpr float TIMELINE_SPEED = 0.5f;
    static constexpr float COLLECT_WAIT = 0.8f;

    enum State {
        STATE_CREATING = 0,
        STATE_SHARE_OFFER = 1,
        STATE_REWARD_OFFER = 2,
        STATE_COLLECTING = 3,
        STATE_GAME_UNLOCKED = 4,
        STATE_LEAVING = 5,
    };

    // Null when the layout file or its timeline cannot be loaded (no callback runs then).
    static engine::RefPtr<LevelUpAnimation> create(int stars, int credits, int maxBet,
                                                   const std::string& imagePath, bool canPlay,
                                                   Callback share, Callback collect, Callback play,
                                                   Callback finish, bool active);

    void playLevelUpAppearAnimation();
    void playLevelUpIdleAnimation();
    void playLevelUpDisappearAnimation();
    void levelUpDisappearAnimationCompleted();
    void playGameUnlockedAppearAnimation();
    void playGameUnlockedIdleAnimation();
    void playGameUnlockedDisappearAnimation();
    void gameUnlockedDisappearAnimationCompleted();

    void endShareCollectPopup();
    void performCollect();
    void playCollectAnimation();

    void blanketPressed();
    void collectButtonPressed();
    void shareButtonPressed();
    void playButtonPressed();

    int getState() const { return m_state; }
    engine::Node* getRoot() const { return m_root.get(); }
    engine::Timeline* getTimeline() const { return m_timeline.get(); }

    LevelUpAnimation() = default;
    using engine::Layer::init;
    bool init(int stars, int credits, int maxBet, const std::string& imagePath, bool canPlay,
              Callback share, Callback collect, Callback play, Callback finish, bool active);

protected:
    ~LevelUpAnimation() override = default;

private:
    // Starts a named animation once; `then` runs at its last frame (after clearing the hook).
    void playOnce(const char* name, std::function<void()> then);
    void playSound(const char* name);
    void removeChildNamed(engine::Node* parent, const char* name);
    void onEnded(engine::Widget* widget, std::function<void()> handler);

    bool m_shareMode = false;
    bool m_hasCredits = false;
    bool m_hasUnlockedGame = false;
    bool m_canPlay = false;
    bool m_active = false;
    bool m_playPressed = false;
    int m_credits = -1;
    int m_maxBet = -1;
    std::string m_imagePath;
    int m_state = STATE_CREATING;

    Callback m_share, m_collect, m_play, m_finish;

    engine::RefPtr<engine::Node> m_root;
    engine::RefPtr<engine::Timeline> m_timeline;
    engine::Button* m_collectButton = nullptr;  // widgets of the layout, owned by m_root
    engine::Button* m_shareButton = nullptr;
    engine::Button* m_playButton = nullptr;
    engine::Node* m_bonusCreditsPanel = nullptr;
    engine::Node* m_maxBetPanel = nullptr;
    engine::Node* m_tapMessage = nullptr;
    engine::Node* m_coinsIcon = nullptr;
};
