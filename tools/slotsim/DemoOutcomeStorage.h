#pragma once

#include <vector>

#include "game/slot/IOutcomeStorage.h"

namespace slotsim {

// Keeps what the last spin reported so the demo can print it; wins become coins as the game
// pays them (reward times bet, in tenths of the bet).
class DemoOutcomeStorage : public IOutcomeStorage {
public:
    void addWin(const std::vector<WinData>& wins) override;
    void addTriggers(const std::vector<TriggerData>& triggers) override;
    void addRubies(const std::vector<TilePosition>& positions) override;
    const std::vector<WinData>& getWinDataArray() const override { return m_wins; }
    void spinIsStarting(long long bet) override;
    void spinIsEnded() override {}
    long long getCurrentSpinWinCredits() const override { return m_winCredits; }
    int getCurrentSpinRubiesCount() const override { return m_rubies; }
    void setCurrentGameMode(GameMode mode) override { m_mode = mode; }

    const std::vector<TriggerData>& getTriggers() const { return m_triggers; }
    GameMode getCurrentGameMode() const { return m_mode; }
    long long getBet() const { return m_bet; }
    static long long coinsForWin(const WinData& win, long long bet) {
        return win.credits * bet / 10;
    }

private:
    std::vector<WinData> m_wins;
    std::vector<TriggerData> m_triggers;
    long long m_bet = 0;
    long long m_winCredits = 0;
    int m_rubies = 0;
    GameMode m_mode = GameMode::Default;
};

}  // namespace slotsim
