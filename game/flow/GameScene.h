#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/InputEvents.h"
#include "engine/events/KeyCode.h"
#include "engine/scene/Scene.h"
#include "game/flow/Chain.h"
#include "game/slot/RoundState.h"
#include "game/slot/TriggerData.h"

class BonusGamesManager;
class BundleManager;
class GameModeManager;
class GameOutcomeStorage;
class GridLayer;
class HudLayer;
class LevelAssetsManager;
class PlayerProgressManager;
class RoundRecorder;
class SoundEngine;
class Spinner;
class WinlineLayer;

// The scene shown inside a slot machine. It plays a spin: on the spin button it checks the
// credits, charges the bet, has the slot engine compute the whole result, credits the win at
// once (so a spin that was charged is always paid, whatever happens to the presentation),
// starts the reels and, when they have stopped, builds the post-spin chain that presents the
// result and then respins automatically or gives the buttons back.
//
// The three layers become children of the scene; the managers are borrowed and must outlive
// it. Main thread only.
class GameScene : public engine::Scene {
public:
    // What a spin was, for tools and tests that follow the play (the headless autoplay).
    struct SpinReport {
        GameMode mode = GameMode::Default;  // the mode the spin was played in
        bool paid = false;                  // the bet was charged
        long long bet = 0;
        long long win = 0;  // coins this spin won (a bonus game reports apart)
    };
    using SpinObserver = std::function<void(const SpinReport&)>;
    using BonusObserver = std::function<void(long long credits)>;

    static engine::RefPtr<GameScene> create(HudLayer* hud, GridLayer* grid, WinlineLayer* winlines,
                                            PlayerProgressManager& playerProgress,
                                            BonusGamesManager& bonusGames, BundleManager& bundles,
                                            Spinner& spinner, GameOutcomeStorage& outcomeStorage,
                                            SoundEngine& soundEngine, GameModeManager& gameModes,
                                            LevelAssetsManager& levelAssets);

    GameScene(HudLayer* hud, GridLayer* grid, WinlineLayer* winlines,
              PlayerProgressManager& playerProgress, BonusGamesManager& bonusGames,
              BundleManager& bundles, Spinner& spinner, GameOutcomeStorage& outcomeStorage,
              SoundEngine& soundEngine, GameModeManager& gameModes,
              LevelAssetsManager& levelAssets);
    // Also puts back the round the player's store holds for this level (free spins, sticky
    // tiles, a chest selection or bonus game to come); it goes on once the scene is shown.
    bool init() override;
    void onEnter() override;
    // Taken off the screen for good: animations, music and effects stop, the listeners go,
    // the player leaves the level and the game modes are reset (once).
    void cleanup() override;

    bool isInFreeSpinMode() const;
    // "SPIN_BTN_PRESSED_EVENT": ignored while a presentation runs; starts a spin when the
    // reels stand, stops them early while they turn, and is ignored while they slow down.
    void spinButtonTouched();
    void tryToSpin();
    void startSpin();
    // "SPIN_ENDED_EVENT": the last reel has settled.
    void spinEnded();
    void updateGraphicsAfterSpin();

    void addWinSequenceToChain(Chain& chain);
    void addRespinSequenceToChain(Chain& chain);
    void addGameModeEndSequenceToChain(Chain& chain, const UpdatedTransitions& transitions);
    void addGameModeStartedSequenceToChain(Chain& chain, const UpdatedTransitions& transitions);

    engine::RefPtr<engine::Action> cycleThroughEachWin();
    void showWin();
    void playRubyTileXpCollectAnimations();
    void onKeyReleased(engine::KeyCode key, engine::EventKeyboard& event);

    // True when a press of the spin button would start a spin now: the reels stand and no
    // presentation runs.
    bool isSpinAvailable() const;
    bool isSpinBlocked() const { return m_spinBlocked; }
    HudLayer* getHudLayer() const { return m_hud; }
    GridLayer* getGridLayer() const { return m_grid; }
    WinlineLayer* getWinlineLayer() const { return m_winlines; }
    std::time_t getEnterTime() const { return m_enterTime; }
    // Tests move the entry back instead of waiting for the time spent in the machine.
    void setEnterTimeForTesting(std::time_t time) { m_enterTime = time; }
    // The round read back from the store when the scene was made; nullopt for the base game.
    const std::optional<RoundState>& getRestoredRound() const { return m_restoredRound; }
    // Why a stored round was refused (naming the key and the value); empty when none was.
    const std::string& getRoundRefusal() const;
    void setSpinObserver(SpinObserver observer) { m_spinObserver = std::move(observer); }
    void setBonusObserver(BonusObserver observer) { m_bonusObserver = std::move(observer); }

protected:
    ~GameScene() override;

private:
    void leaveLevel();
    void addBonusGameSequenceToChain(Chain& chain, const UpdatedTransitions& transitions);
    void addAfterBonusGameLink(Chain& chain);
    std::shared_ptr<ILink> hiddenSelectionLink();
    void continueRestoredRound();
    void addLevelUpSequenceToChain(Chain& chain);
    void addSceneChangeLink(Chain& chain);
    long long creditsWithoutPendingLevelUpReward() const;

    HudLayer* m_hud;
    GridLayer* m_grid;
    WinlineLayer* m_winlines;
    PlayerProgressManager& m_playerProgress;
    BonusGamesManager& m_bonusGames;
    BundleManager& m_bundles;
    Spinner& m_spinner;
    GameOutcomeStorage& m_outcomeStorage;
    SoundEngine& m_soundEngine;
    GameModeManager& m_gameModes;
    LevelAssetsManager& m_levelAssets;

    int m_winCycleIndex = -1;
    float m_winCycleDelay = 1.0f;
    std::vector<engine::ListenerId> m_listeners;
    engine::ListenerId m_keyboardListener = 0;
    bool m_leftLevel = false;
    bool m_spinBlocked = false;
    std::time_t m_enterTime = 0;
    int m_enteredLevel = 0;
    int m_starsBeforeSpin = 0;
    bool m_levelChangePending = false;
    int m_pendingLevel = -1;

    std::shared_ptr<RoundRecorder> m_round;
    std::optional<RoundState> m_restoredRound;
    bool m_restoredRoundContinued = false;

    SpinObserver m_spinObserver;
    BonusObserver m_bonusObserver;
};
