#pragma once

#include <vector>

#include "game/slot/IOutcomeStorage.h"

// A sink that keeps nothing, for tools and benchmarks that only drive the spin; it counts
// what was reported so the work cannot be optimised away.
class DiscardingOutcomeStorage : public IOutcomeStorage {
public:
    void addWin(const std::vector<WinData>& wins) override { winCount += wins.size(); }
    void addTriggers(const std::vector<TriggerData>& triggers) override {
        triggerCount += triggers.size();
    }
    void addRubies(const std::vector<TilePosition>&) override {}
    const std::vector<WinData>& getWinDataArray() const override { return m_none; }
    void spinIsStarting(long long) override {}
    void spinIsEnded() override {}
    long long getCurrentSpinWinCredits() const override { return 0; }
    int getCurrentSpinRubiesCount() const override { return 0; }
    void setCurrentGameMode(GameMode) override {}

    std::size_t winCount = 0;
    std::size_t triggerCount = 0;

private:
    std::vector<WinData> m_none;
};
