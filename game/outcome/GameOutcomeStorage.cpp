/*
 * Turns win records into coins and keeps two sets of totals: one for the current spin, one for
 * each game mode. spinIsStarting() has to come before addWin(), because it clears the spin's
 * records and sets the bet the conversion uses. Mode totals outlast the spin and start again in
 * setCurrentGameMode().
 */
#include "game/outcome/GameOutcomeStorage.h"

#include <algorithm>

#include "game/app/TextUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/slot/LevelData.h"

GameOutcomeStorage::GameOutcomeStorage() {
    setCurrentGameMode(GameMode::Default);
}

void GameOutcomeStorage::spinIsStarting(long long bet) {
    m_currentBet = bet;
    m_winDataArray.clear();
    m_triggerDataArray.clear();
    m_rubyPositions.clear();
    m_currentSpinWinCredits = 0;
    m_fiveOfAKindOccurred = false;
    m_totalWinPerBet = 0.0f;
}

void GameOutcomeStorage::addWin(const std::vector<WinData>& wins) {
    for (const WinData& win : wins) {
        // Skipped wins get no record, so the indexes taken by the getters count paying wins and
        // not the entries passed in.
        if (win.credits <= 0) {
            continue;
        }
        // Units are tenths of the bet: 25 units at a bet of 200 give 500 coins, which adds 2.5 to
        // m_totalWinPerBet below.
        const long long coins = coinsForCredits(win.credits, m_currentBet);
        m_currentSpinWinCredits += coins;
        m_gameModeCredits[m_currentGameMode] += coins;
        m_winDataArray.push_back(win);
        if (win.matchCount > 4) {
            m_fiveOfAKindOccurred = true;
        }
        if (m_currentBet != 0) {  // a spin without a bet has no ratio
            m_totalWinPerBet += static_cast<float>(coins) / static_cast<float>(m_currentBet);
        }
    }
}

void GameOutcomeStorage::addTriggers(const std::vector<TriggerData>& triggers) {
    m_triggerDataArray.insert(m_triggerDataArray.end(), triggers.begin(), triggers.end());
}

void GameOutcomeStorage::addRubies(const std::vector<TilePosition>& positions) {
    // Replaces the list, while addTriggers() appends to its own.
    m_rubyPositions = positions;
}

void GameOutcomeStorage::setCurrentGameMode(GameMode mode) {
    m_currentGameMode = mode;
    // The total restarts even when the same mode is entered again, so restoreGameModeCredits() has
    // to follow this call, not precede it.
    m_gameModeCredits[mode] = 0;
}

void GameOutcomeStorage::setBonusGameResults(int credits) {
    m_gameModeCredits[m_currentGameMode] = credits;
}

int GameOutcomeStorage::getWinlineIdForWin(int index) const {
    if (index < 0 || index >= getWinDataCount()) {
        return -1;
    }
    return m_winDataArray[static_cast<std::size_t>(index)].winlineId;
}

std::vector<TilePosition> GameOutcomeStorage::getWinTilePositionsForWin(int index) const {
    if (index < 0 || index >= getWinDataCount()) {
        return {};
    }
    return m_winDataArray[static_cast<std::size_t>(index)].positions;
}

std::vector<int> GameOutcomeStorage::getWonWinlineIds() const {
    std::vector<int> ids;
    ids.reserve(m_winDataArray.size());
    for (const WinData& win : m_winDataArray) {
        ids.push_back(win.winlineId);
    }
    return ids;
}

std::vector<TilePosition> GameOutcomeStorage::getWonTilePositions() const {
    std::vector<TilePosition> positions;
    for (const WinData& win : m_winDataArray) {
        positions.insert(positions.end(), win.positions.begin(), win.positions.end());
    }
    for (const TriggerData& trigger : m_triggerDataArray) {
        positions.insert(positions.end(), trigger.positions.begin(), trigger.positions.end());
    }
    auto byReelThenRow = [](const TilePosition& a, const TilePosition& b) {
        return a.reel != b.reel ? a.reel < b.reel : a.row < b.row;
    };
    std::sort(positions.begin(), positions.end(), byReelThenRow);
    // std::unique drops equal neighbours only, which is why the cells are sorted first. A cell
    // shared by two wins and a trigger comes out once.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

std::string GameOutcomeStorage::getTextMessageForWin(int index) const {
    if (index < 0 || index >= getWinDataCount()) {
        return {};
    }
    const WinData& win = m_winDataArray[static_cast<std::size_t>(index)];
    const std::string cells = std::to_string(win.positions.size());
    const std::string tileName = win.tile ? win.tile->name : std::string();
    const std::string coins =
        TextUtils::formatWithCommas(coinsForCredits(win.credits, m_currentBet), -1);
    // A multiplier of 0 or 1 changes nothing worth telling, so the text without it is used.
    if (win.multiplier < 2) {
        return LocalizationHandler::getLocalizedValue("MESSAGE_GAME_PAYS_2",
                                                      {cells, tileName, coins});
    }
    return LocalizationHandler::getLocalizedValue(
        "MESSAGE_GAME_PAYS_3", {cells, tileName, std::to_string(win.multiplier), coins});
}

long long GameOutcomeStorage::getGameModeCredits(GameMode mode) const {
    // A lookup with find() adds no entry, and a mode without a total reads as 0.
    auto found = m_gameModeCredits.find(mode);
    return found == m_gameModeCredits.end() ? 0 : found->second;
}
