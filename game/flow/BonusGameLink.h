#pragma once

#include <functional>
#include <string>

#include "game/flow/ILink.h"

class BonusGamesManager;
class GameOutcomeStorage;
class PlayerProgressManager;

// Plays the bonus game a trigger started and books its payout. The round is played out by the
// bonus games' own rules (the card game, the pick-an-object game) at the player's bet; the
// payout is credited and saved at once, before anything is shown, and then announced in a
// message box; the step ends when the box is closed. A bonus game this build does not know
// pays nothing and the chain goes on.
class BonusGameLink : public ILink {
public:
    BonusGameLink(GameOutcomeStorage& outcomeStorage, PlayerProgressManager& playerProgress,
                  const BonusGamesManager& bonusGames, std::string bonusGameName)
        : m_outcomeStorage(outcomeStorage),
          m_playerProgress(playerProgress),
          m_bonusGames(bonusGames),
          m_bonusGameName(std::move(bonusGameName)) {}
    void process() override;
    // The bonus game's result: credits and records the payout, then shows it.
    void onBonusGameFinished(int credits, int detail);
    // Plays the round on the bonus game's own screen (the level's folder and the resolution
    // folder find its resources): the player's choices decide the payout, which the screen
    // counts up itself. Without it, or when the screen cannot be built, the round is played out
    // by the rules and announced in a message box.
    void setScreen(std::string levelPath, std::string resolution) {
        m_levelPath = std::move(levelPath);
        m_resolution = std::move(resolution);
        m_useScreen = true;
    }
    // Told the payout once it is booked (the headless autoplay follows the play with it).
    void setOnPayout(std::function<void(long long)> onPayout) { m_onPayout = std::move(onPayout); }

private:
    int playOut(int bet, int level) const;
    bool showScreen(int bet, int level);
    void book(int credits);
    void showPayout(int credits);

    GameOutcomeStorage& m_outcomeStorage;
    PlayerProgressManager& m_playerProgress;
    const BonusGamesManager& m_bonusGames;
    std::string m_bonusGameName;
    std::function<void(long long)> m_onPayout;
    bool m_finished = false;
    bool m_useScreen = false;
    bool m_onScreen = false;
    std::string m_levelPath;
    std::string m_resolution;
};
