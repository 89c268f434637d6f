#pragma once

#include <string>
#include <vector>

#include "engine/json/ConfigReader.h"
#include "game/economy/GameSettingsData.h"

// Answers every economy question as a pure function of the star level and the bet. Read-only
// after loading, so simulation threads may share one manager.
class GameSettingsManager {
public:
    static constexpr long long XP_BET_DIVISOR = 5000;
    static constexpr float RUBY_XP_FACTOR = 300.0f;
    static constexpr float STAR_ZERO_XP_LIMIT = 7200.0f;
    // Star levels are capped so a corrupt star count cannot ask for a ladder of millions.
    static constexpr int MAX_BET_COUNT = 10000;

    // Reads the settings file. When it cannot be used the manager keeps a minimal stand-in
    // economy so callers never crash; isLoaded() is false and getReport() says why.
    explicit GameSettingsManager(const std::string& path);
    GameSettingsManager(const GameSettingsData& data, const SimulationSettings& simulation);

    // Parses settings text; errors go to `report` (which names the file). False leaves the
    // manager unchanged.
    bool loadFromText(const std::string& text, engine::json::ConfigReport& report);

    bool isLoaded() const { return m_loaded; }
    const engine::json::ConfigReport& getReport() const { return m_report; }

    long long getStartingCredits() const { return m_data.startingCredits; }
    int getStartingStars() const { return m_data.startingStars; }
    float getStartingXp() const { return m_data.startingXp; }
    long long getSimulationBetAmount() const { return m_simulation.simulationBetAmount; }
    long long getSimulationSpinCount() const { return m_simulation.simulationSpinCount; }
    bool getIsAutoMaxBetOn() const { return m_simulation.isAutoMaxBetOn; }
    long long getRunsTo0CoinsCount() const { return m_simulation.runsTo0CoinsCount; }
    float getMaxBetCoeff() const { return 1.5f; }
    const GameSettingsData& getData() const { return m_data; }
    const SimulationSettings& getSimulationSettings() const { return m_simulation; }

    int getValidBetCountForLevel(int starLevel) const;
    std::vector<int> getValidBetsForPlayerStarLevel(int starLevel) const;
    long long getMaxBetForStars(int starLevel) const;
    int getStartingBetIndex() const;
    long long getMaxBetBelow(long long value, int starLevel) const;
    float getXpPerSpin(long long bet) const;
    float getXpPerRuby(long long bet) const;
    float getXpLimitForStar(int star) const;

private:
    GameSettingsData m_data;
    SimulationSettings m_simulation;
    engine::json::ConfigReport m_report;
    bool m_loaded = false;
};
