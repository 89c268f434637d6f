#pragma once

#include <array>
#include <map>
#include <vector>

#include "game/outcome/PayTableHitIndex.h"
#include "game/outcome/SimulatorOutputData.h"
#include "game/slot/IOutcomeStorage.h"
#include "game/slot/LevelData.h"

// Statistics of a simulation run, per game mode and combined. A spin is booked under the mode
// it started in, whatever order the engine changes modes in: the spin that starts free spins
// is a paid base-game spin and the last free spin is a free spin.
class SimulatorOutcomeStorage : public IOutcomeStorage {
public:
    SimulatorOutcomeStorage() = default;

    void reset(long long initCredits, const LevelData& levelData);

    void addWin(const std::vector<WinData>& wins) override;
    void addTriggers(const std::vector<TriggerData>&) override {}
    void addRubies(const std::vector<TilePosition>& positions) override {
        m_currentSpinRubies = static_cast<int>(positions.size());
    }
    const std::vector<WinData>& getWinDataArray() const override { return m_noWins; }
    void spinIsStarting(long long bet) override;
    void spinIsEnded() override;
    long long getCurrentSpinWinCredits() const override { return m_currentSpinWin; }
    int getCurrentSpinRubiesCount() const override { return m_currentSpinRubies; }
    // The part of the last spin's win paid along winlines, in coins (the rest of
    // getCurrentSpinWinCredits() came from scatter and precise pays).
    long long getCurrentSpinLineWinCredits() const { return m_currentSpinLineWin; }
    void setCurrentGameMode(GameMode mode) override { m_currentGameMode = mode; }

    // Driver operations.
    void addTrigger(GameMode mode);
    void addBonusGameWin(int credits);
    void addFreeSpinWin(long long win);
    void calculateOutputData();
    // Adds another storage's raw figures (a chunk of the same run); calculateOutputData after.
    void merge(const SimulatorOutcomeStorage& other);
    // The raw figures as bytes and back (a chunk played by another process of the run); the
    // storage decoded into must have been reset for the same level.
    void encode(class ByteWriter& writer) const;
    bool decode(class ByteReader& reader);

    long long getInitCreditsBalance() const { return m_initCreditsBalance; }
    double getRtpInPercents() const;
    double getWinFrequencyInPercents() const;
    // Share of all spins (paid and free) that paid anything, each spin counted once whatever
    // it won; not the report's win frequency, which counts each bonus payout on its own.
    double getSpinHitFrequencyInPercents() const;
    long long getSpinsCount() const { return m_combined.spinsCount; }
    long long getTotalBet() const { return m_combined.totalBet; }
    long long getCurrentBet() const { return m_currentBet; }
    const std::vector<GameMode>& getGameModes() const { return m_gameModes; }
    const SimulatorOutputData& getOutputDataPerMode(GameMode mode) const;
    const SimulatorOutputData& getCombinedOutputData() const { return m_combined; }
    long long getTotalTriggerCount() const { return m_totalTriggerCount; }
    long long getWinForSpecialGameModes() const;
    double getWinForSpecialGameModesInPercents() const;
    GameMode getCurrentGameMode() const { return m_currentGameMode; }

private:
    static constexpr std::size_t MODE_COUNT = 4;
    static std::size_t slot(GameMode mode) { return static_cast<std::size_t>(mode) & 3u; }
    void createTileWinResults(GameMode mode, const LevelData& levelData, SimulatorOutputData& data);
    void addTileWinResults(const WinData& win);

    SimulatorOutputData m_combined;
    std::array<SimulatorOutputData, MODE_COUNT> m_perMode;
    // Built on the first win of each mode, over that mode's tileWinResults.
    std::array<PayTableHitIndex, MODE_COUNT> m_hitIndex;
    std::vector<GameMode> m_gameModes;
    long long m_initCreditsBalance = 0;
    long long m_currentBet = 0;
    long long m_spinRawCredits = 0;
    long long m_currentSpinWin = 0;
    bool m_spinHadWin = false;
    long long m_spinBonusWin = 0;  // bonus games this spin started
    long long m_spinLineRawCredits = 0;
    long long m_currentSpinLineWin = 0;
    int m_currentSpinRubies = 0;
    GameMode m_currentGameMode = GameMode::Default;
    GameMode m_spinGameMode = GameMode::Default;
    long long m_totalTriggerCount = 0;
    std::vector<WinData> m_noWins;
};
