/*
 * Holds one spin's wins, triggers and ruby count until the next spinIsStarting, which must set the
 * bet before wins arrive.
 */
#include "tools/slotsim/DemoOutcomeStorage.h"

namespace slotsim {

void DemoOutcomeStorage::spinIsStarting(long long bet) {
    m_bet = bet;
    m_wins.clear();
    m_triggers.clear();
    m_winCredits = 0;
    m_rubies = 0;
}

void DemoOutcomeStorage::addWin(const std::vector<WinData>& wins) {
    m_wins = wins;
    for (const WinData& win : wins) {
        // A win of 25 credits at bet 100 adds 25 * 100 / 10 = 250 coins.
        m_winCredits += coinsForWin(win, m_bet);
    }
}

void DemoOutcomeStorage::addTriggers(const std::vector<TriggerData>& triggers) {
    m_triggers = triggers;
}

void DemoOutcomeStorage::addRubies(const std::vector<TilePosition>& positions) {
    m_rubies += static_cast<int>(positions.size());
}

}  // namespace slotsim
