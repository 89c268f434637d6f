/*
 * Books the outcome of each simulated spin both under its game mode and in the combined figures.
 * After reset(), each spin runs from spinIsStarting() through addWin() and addBonusGameWin() to
 * spinIsEnded(), which converts the collected credits into coins and books them. Averages and
 * medians are not kept up to date on the way, so calculateOutputData() has to follow the last spin
 * or merge. Partial results of one run are joined by merge(), or carried as bytes by encode() and
 * decode().
 */
#include "game/outcome/SimulatorOutcomeStorage.h"

#include "game/outcome/CoinArithmetic.h"
#include "game/outcome/StatisticsCodec.h"
#include "game/slot/WinRules.h"

void SimulatorOutcomeStorage::reset(long long initCredits, const LevelData& levelData) {
    m_gameModes = levelData.gameModes;
    m_combined = SimulatorOutputData{};
    for (auto& data : m_perMode) {
        data = SimulatorOutputData{};
    }
    // The indexes were built over the tables just thrown away; emptied, they are built again on
    // the next win.
    for (auto& index : m_hitIndex) {
        index.clear();
    }
    // Has to follow the clearing of m_perMode, which would wipe the prepared entries.
    for (GameMode mode : m_gameModes) {
        createTileWinResults(mode, levelData, m_perMode[slot(mode)]);
    }
    m_initCreditsBalance = initCredits;
    m_totalTriggerCount = 0;
    m_currentBet = 0;
    m_spinRawCredits = 0;
    m_currentSpinWin = 0;
    m_spinHadWin = false;
    m_currentSpinRubies = 0;
}

void SimulatorOutcomeStorage::createTileWinResults(GameMode mode, const LevelData& levelData,
                                                   SimulatorOutputData& data) {
    if (mode == GameMode::BonusGame) {
        return;
    }
    auto tiles = levelData.tiles.find(mode);
    if (tiles == levelData.tiles.end()) {
        return;
    }
    for (const SlotTile& tile : tiles->second) {
        if (!tile.winRule) {
            continue;
        }
        for (int count : tile.winRule->getPayTableWinCounts()) {
            // Entries start with no hits, so a combination that never paid still appears in the
            // table, and the hit index has its full set of counts to search.
            data.tileWinResults[tile.id][count] = TileWinResult{tile.name, count, 0, 0};
        }
    }
}

void SimulatorOutcomeStorage::spinIsStarting(long long bet) {
    m_currentBet = bet;
    m_spinRawCredits = 0;
    m_currentSpinWin = 0;
    m_spinHadWin = false;
    m_spinBonusWin = 0;
    m_spinLineRawCredits = 0;
    m_currentSpinLineWin = 0;
    m_currentSpinRubies = 0;
    // Bookings up to spinIsEnded() use this copy, because m_currentGameMode may change while the
    // spin is still running.
    m_spinGameMode = m_currentGameMode;
}

void SimulatorOutcomeStorage::addWin(const std::vector<WinData>& wins) {
    for (const WinData& win : wins) {
        if (win.credits <= 0) {
            continue;
        }
        // Credits are only summed here and become one win at the end of the spin: wins of 5 and 10
        // credits are booked as a single result of 15 credits.
        m_spinRawCredits = coins::add(m_spinRawCredits, win.credits);
        if (win.winlineId >= 0) {
            m_spinLineRawCredits = coins::add(m_spinLineRawCredits, win.credits);
        }
        m_spinHadWin = true;
        addTileWinResults(win);
    }
}

void SimulatorOutcomeStorage::addTileWinResults(const WinData& win) {
    if (m_spinGameMode == GameMode::BonusGame || win.tile == nullptr) {
        return;
    }
    PayTableHitIndex& index = m_hitIndex[slot(m_spinGameMode)];
    // Built once per mode and reused until reset(), merge() or decode() empties it.
    if (!index.isBuilt()) {
        index.build(m_perMode[slot(m_spinGameMode)].tileWinResults);
    }
    // The largest prepared count not above the match count (a six-cell win books under 5).
    TileWinResult* entry = index.find(win.tile->id, win.matchCount);
    // The win is missing from the tile table but still counts in the spin's total.
    if (entry == nullptr) {
        return;
    }
    entry->hits += 1;
    // Each win is converted to coins on its own, whereas spinIsEnded() converts the sum of the
    // spin.
    entry->credits = coins::add(entry->credits, coins::forCredits(win.credits, m_currentBet));
}

void SimulatorOutcomeStorage::spinIsEnded() {
    if (m_spinHadWin) {
        m_currentSpinWin = coins::forCredits(m_spinRawCredits, m_currentBet);
        m_currentSpinLineWin = coins::forCredits(m_spinLineRawCredits, m_currentBet);
    }
    // Tested once for both sources: a spin with a line win and one bonus payout adds 1 to
    // spinsWithWin but 2 to winCount.
    if (m_currentSpinWin > 0 || m_spinBonusWin > 0) {
        m_perMode[slot(m_spinGameMode)].spinsWithWin += 1;
        m_combined.spinsWithWin += 1;
    }
    // Free spins take their own path because the combined stake must not grow; the return keeps
    // the spin from being booked twice.
    if (m_spinGameMode == GameMode::FreeSpin) {
        addFreeSpinWin(m_currentSpinWin);
        return;
    }
    SimulatorOutputData& data = m_perMode[slot(m_spinGameMode)];
    data.spinsCount += 1;
    data.addWinResult(m_currentSpinWin, m_currentBet);
    m_combined.spinsCount += 1;
    m_combined.addWinResult(m_currentSpinWin, m_currentBet);
}

// With a bet of 100 and a win of 250, the mode books a stake of 100 and a ratio of 2.5, while the
// combined figures gain 250 in wins and no stake.
void SimulatorOutcomeStorage::addFreeSpinWin(long long win) {
    SimulatorOutputData& data = m_perMode[slot(GameMode::FreeSpin)];
    data.spinsCount += 1;
    data.addWinResult(win, m_currentBet);
    m_combined.spinsCount += 1;
    m_combined.addWinResult(win, 0);  // free spins cost nothing
}

// Books a win without a spin. Call it between spinIsStarting() and spinIsEnded(): the first clears
// m_spinBonusWin and the second reads it to decide whether the spin paid.
void SimulatorOutcomeStorage::addBonusGameWin(int credits) {
    m_spinBonusWin += credits > 0 ? credits : 0;
    m_perMode[slot(GameMode::BonusGame)].addWinResult(credits, m_currentBet);
    m_combined.addWinResult(credits, 0);
}

void SimulatorOutcomeStorage::addTrigger(GameMode mode) {
    m_perMode[slot(mode)].triggerCount += 1;
    m_totalTriggerCount += 1;
}

// Derives everything anew from the raw figures, so it can run again after further spins or merges.
// Data without wins is skipped and keeps its derived values.
void SimulatorOutcomeStorage::calculateOutputData() {
    auto calculate = [](SimulatorOutputData& data) {
        if (data.winCount > 0) {
            data.calculateCommonValues();
            data.calculatePerBetValues();
        }
    };
    calculate(m_combined);
    for (auto& data : m_perMode) {
        calculate(data);
    }
}

// Only statistics are added; the mode list, the initial balance and the state of the current spin
// stay those of this storage.
void SimulatorOutcomeStorage::merge(const SimulatorOutcomeStorage& other) {
    m_combined.merge(other.m_combined);
    for (std::size_t i = 0; i < MODE_COUNT; ++i) {
        m_perMode[i].merge(other.m_perMode[i]);
    }
    m_totalTriggerCount += other.m_totalTriggerCount;
    for (auto& index : m_hitIndex) {
        index.clear();  // merging may have added entries
    }
}

double SimulatorOutcomeStorage::getRtpInPercents() const {
    if (m_combined.totalBet == 0) {
        return 0.0;
    }
    return static_cast<double>(m_combined.totalWin) * 100.0 /
           static_cast<double>(m_combined.totalBet);
}

// Can exceed 100: 90 spin wins and 20 bonus payouts over 100 spins give 110.
double SimulatorOutcomeStorage::getWinFrequencyInPercents() const {
    if (m_combined.spinsCount == 0) {
        return 0.0;
    }
    return static_cast<double>(m_combined.winCount) * 100.0 /
           static_cast<double>(m_combined.spinsCount);
}

double SimulatorOutcomeStorage::getSpinHitFrequencyInPercents() const {
    if (m_combined.spinsCount == 0) {
        return 0.0;
    }
    return static_cast<double>(m_combined.spinsWithWin) * 100.0 /
           static_cast<double>(m_combined.spinsCount);
}

const SimulatorOutputData& SimulatorOutcomeStorage::getOutputDataPerMode(GameMode mode) const {
    return m_perMode[slot(mode)];
}

long long SimulatorOutcomeStorage::getWinForSpecialGameModes() const {
    long long win = 0;
    for (GameMode mode : {GameMode::FreeSpin, GameMode::BonusFreeSpin, GameMode::BonusGame}) {
        win += m_perMode[slot(mode)].totalWin;
    }
    return win;
}

// Measured against the combined stake, so it is the part of the RTP these modes contribute: 300
// coins won on 1000 bet are 30 points of it.
double SimulatorOutcomeStorage::getWinForSpecialGameModesInPercents() const {
    if (m_combined.totalBet == 0) {
        return 0.0;
    }
    return static_cast<double>(getWinForSpecialGameModes()) * 100.0 /
           static_cast<double>(m_combined.totalBet);
}

// The order is a contract with decode(): combined figures, each mode slot, then the trigger count.
// The mode list is not written, which is why the receiver needs a reset() for the same level.
void SimulatorOutcomeStorage::encode(ByteWriter& writer) const {
    encodeOutputData(writer, m_combined);
    for (const SimulatorOutputData& data : m_perMode) {
        encodeOutputData(writer, data);
    }
    writer.pod(m_totalTriggerCount);
}

bool SimulatorOutcomeStorage::decode(ByteReader& reader) {
    decodeOutputData(reader, m_combined);
    for (SimulatorOutputData& data : m_perMode) {
        decodeOutputData(reader, data);
    }
    reader.pod(m_totalTriggerCount);
    for (auto& index : m_hitIndex) {
        index.clear();
    }
    // The single reads are not checked one by one; the reader is asked at the end. On false the
    // former figures are already overwritten, so the storage should not be used.
    return reader.ok();
}
