#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "game/flow/GameScene.h"

namespace engine {
class Director;
class Node;
}  // namespace engine
class GameModeManager;
class PlayerProgressManager;

// Plays a number of paid spins the way a player does: it touches the HUD's spin button when
// the machine is ready, taps the OK of a message box, opens a chest of a hidden selection,
// collects a level-up reward (and stays in the machine rather than jump to a new one),
// and lets every presentation run to its end. It prints one line per paid spin,
//   spin N mode M bet B win W credits C
// where W is everything that spin won (with the free spins and bonus games it led to) and C
// the credits once its presentation ended, then a closing summary. Each spin it sees start
// (free spins too) adds
//   stored after spin T: credits C round R
// with what that spin's start wrote to the store: the credits and the level's round ("-" for
// the base game). With 0 spins to play it
// only reports the spins the player makes.
class AutoplayDriver {
public:
    AutoplayDriver(engine::Director& director, PlayerProgressManager& playerProgress,
                   const GameModeManager& gameModes, unsigned paidSpins, std::ostream& out);

    // Follows this scene's spins from now on; a scene built anew (a level change) is attached
    // again.
    void attach(GameScene& scene);
    // After each frame: presses what needs pressing. False once the run is over.
    bool afterFrame();
    // Closes an open spin (the game is quitting) and prints the summary.
    void finish();

    bool isDone() const { return m_done; }
    const PlayerProgressManager& getPlayerProgress() const { return m_playerProgress; }
    // Why the run stopped early; empty when it played every spin.
    const std::string& getStopReason() const { return m_stopReason; }
    unsigned getPaidSpins() const { return m_paidSpins; }
    unsigned getFreeSpins() const { return m_freeSpins; }
    unsigned getBonusGames() const { return m_bonusGames; }
    long long getTotalWin() const { return m_totalWin; }
    long long getTotalBet() const { return m_totalBet; }
    // What the bonus games paid, each payout as the scene reported it.
    const std::vector<long long>& getBonusPayouts() const { return m_bonusPayouts; }

    // Frames without any progress after which the run is given up (a presentation that never
    // ends): 10 minutes of play.
    static constexpr std::uint64_t STALL_FRAMES = 60 * 600;
    // Frames a message box stays before the driver taps it, so screenshots can see it.
    static constexpr std::uint64_t POPUP_TAP_DELAY_FRAMES = 45;

private:
    struct OpenSpin {
        unsigned number = 0;
        GameMode mode = GameMode::Default;
        long long bet = 0;
        long long win = 0;
    };
    void onSpin(const GameScene::SpinReport& report);
    void onBonusPayout(long long credits);
    void closeSpin();
    bool tapPopupButton();
    engine::Node* chestToOpen(engine::Node* popupLayer) const;
    // The next thing to tap on a bonus game's screen: the first card still face down, or the
    // first object; null when no bonus game waits for a tap.
    engine::Node* bonusGameTap(engine::Node* popupLayer) const;
    // What to touch on a level-up celebration, and where in it: its collect button, else a
    // spot of its backdrop away from the unlocked machine's play button (the run stays in its
    // machine). False when no celebration waits for a touch.
    bool levelUpTap(engine::Node* popupLayer, engine::Node*& node, engine::Vec2& local) const;
    void stop(const std::string& reason);

    engine::Director& m_director;
    PlayerProgressManager& m_playerProgress;
    const GameModeManager& m_gameModes;
    unsigned m_target;
    std::ostream& m_out;
    engine::RefPtr<GameScene> m_scene;

    std::optional<OpenSpin> m_open;
    unsigned m_paidSpins = 0;
    unsigned m_spinsStarted = 0;
    unsigned m_freeSpins = 0;
    unsigned m_bonusGames = 0;
    std::vector<long long> m_bonusPayouts;
    long long m_totalWin = 0;
    long long m_totalBet = 0;
    long long m_startCredits = 0;
    bool m_pressPending = false;  // a press was made and no spin has started yet
    std::uint64_t m_frame = 0;
    std::uint64_t m_lastProgressFrame = 0;
    std::uint64_t m_popupSeenFrame = 0;
    bool m_done = false;
    bool m_finished = false;
    std::string m_stopReason;
};
