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
// message box (texts from the game's text table); the step ends when the box is closed. A bonus
// game this build does not know pays nothing and the chain goes on.
class BonusGameLink : public ILink {
public:
    // The message box's texts in the game's text table; the message's __val1 is the payout.
    static constexpr const char* PAYOUT_TITLE_KEY = "TEXT_CONGRATS";
    static constexpr const char* PAYOUT_MESSAGE_KEY = "BONUS_GAME_PAYOUT_POPUP/MESSAGE";
    static constexpr const char* PAYOUT_OK_KEY = "BONUS_GAME_PAYOUT_POPUP/OK";

    BonusGameLink(GameOutcomeStorage& outcomeStorage, PlayerProgressManager& playerProgress,
                  const BonusGamesManager& bonusGames, std::string bonusGameName)
        : m_outcomeStorage(outcomeStorage),
          m_playerProgress(playerProgress),
          m_bonusGames(bonusGames),
          m_bonusGameName(std::move(bonusGameName)) {}
    // A round whose screen goes away unfinished (the player left the level or quit) is played
    // out by the rules and paid here, so a bonus the spin won is never lost.
    ~BonusGameLink() override;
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
    // Called inside the payout's write (the credits and this reach the store together): the
    // round notes that its bonus game is paid, so a restart never pays it again.
    void setOnBooked(std::function<void()> onBooked) { m_onBooked = std::move(onBooked); }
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
    std::function<void()> m_onBooked;
    bool m_finished = false;
    bool m_useScreen = false;
    bool m_onScreen = false;
    int m_bet = 0;
    int m_level = 0;
    std::string m_levelPath;
    std::string m_resolution;
};
