#pragma once

#include "game/outcome/CoinArithmetic.h"

#include <map>
#include <string>
#include <vector>

#include "game/slot/IOutcomeStorage.h"

// The running game's outcome storage: turns the engine's win records into coins for the
// current bet, keeps the current spin's records for the presentation and totals the coins won
// since each game mode was last entered.
class GameOutcomeStorage : public IOutcomeStorage {
public:
    GameOutcomeStorage();

    void addWin(const std::vector<WinData>& wins) override;
    void addTriggers(const std::vector<TriggerData>& triggers) override;
    void addRubies(const std::vector<TilePosition>& positions) override;
    const std::vector<WinData>& getWinDataArray() const override { return m_winDataArray; }
    void spinIsStarting(long long bet) override;
    void spinIsEnded() override {}
    long long getCurrentSpinWinCredits() const override { return m_currentSpinWinCredits; }
    int getCurrentSpinRubiesCount() const override {
        return static_cast<int>(m_rubyPositions.size());
    }
    void setCurrentGameMode(GameMode mode) override;

    void reset() { spinIsStarting(0); }
    // The bonus game's payout becomes the current mode's total (an assignment).
    void setBonusGameResults(int credits);
    // The coins a round read back from the player's store had won so far in `mode`.
    void restoreGameModeCredits(GameMode mode, long long credits) {
        m_gameModeCredits[mode] = credits;
    }

    int getWinDataCount() const { return static_cast<int>(m_winDataArray.size()); }
    // Out-of-range indexes give -1, an empty list and an empty text.
    int getWinlineIdForWin(int index) const;
    std::vector<TilePosition> getWinTilePositionsForWin(int index) const;
    std::vector<int> getWonWinlineIds() const;
    // Every cell of a win or a trigger once, by reel and then by row.
    std::vector<TilePosition> getWonTilePositions() const;
    std::string getTextMessageForWin(int index) const;
    std::vector<TilePosition> getRubyDataArray() const { return m_rubyPositions; }
    const std::vector<TriggerData>& getTriggerDataArray() const { return m_triggerDataArray; }
    long long getGameModeCredits(GameMode mode) const;
    bool is5OfaKindWinOccurred() const { return m_fiveOfAKindOccurred; }
    float getTotalWinPerBet() const { return m_totalWinPerBet; }
    long long getCurrentBet() const { return m_currentBet; }
    GameMode getCurrentGameMode() const { return m_currentGameMode; }

    // Coins of a win record at a bet: reward units times the bet, tenths truncated.
    static long long coinsForCredits(long long credits, long long bet) {
        return coins::forCredits(credits, bet);
    }

private:
    long long m_currentBet = 0;
    long long m_currentSpinWinCredits = 0;
    GameMode m_currentGameMode = GameMode::Default;
    std::map<GameMode, long long> m_gameModeCredits;
    std::vector<WinData> m_winDataArray;
    std::vector<TriggerData> m_triggerDataArray;
    std::vector<TilePosition> m_rubyPositions;
    bool m_fiveOfAKindOccurred = false;
    float m_totalWinPerBet = 0.0f;
};
