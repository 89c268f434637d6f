#pragma once

#include <memory>
#include <vector>

#include "game/slot/LevelData.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/WinData.h"
#include "game/slot/WinlineAlgorithms.h"

// How a tile pays. Rules are const and keep no per-call state, so one level definition can
// serve several simulation threads.
class IWinRule {
public:
    virtual ~IWinRule() = default;

    std::vector<WinData> getWin(const SlotTile* tile, const SlotGrid& grid,
                                const Winlines& winlines) const {
        std::vector<WinData> wins;
        appendWins(tile, grid, winlines, wins);
        return wins;
    }
    // The allocation-free form the detector uses: appends to `wins`.
    virtual void appendWins(const SlotTile* tile, const SlotGrid& grid, const Winlines& winlines,
                            std::vector<WinData>& wins) const = 0;
    virtual std::vector<int> getPayTableWinCounts() const = 0;
};

class WinRuleByCountPerWinline : public IWinRule {
public:
    WinRuleByCountPerWinline(std::vector<PayTableRowByCount> rows,
                             std::unique_ptr<IWinlineAlgorithm> algorithm);
    void appendWins(const SlotTile* tile, const SlotGrid& grid, const Winlines& winlines,
                    std::vector<WinData>& wins) const override;
    std::vector<int> getPayTableWinCounts() const override;
    const std::vector<PayTableRowByCount>& getRows() const { return m_rows; }
    const IWinlineAlgorithm& getAlgorithm() const { return *m_algorithm; }

private:
    std::vector<PayTableRowByCount> m_rows;  // highest count first
    std::unique_ptr<IWinlineAlgorithm> m_algorithm;
};

class WinRuleByCountPerGrid : public IWinRule {
public:
    explicit WinRuleByCountPerGrid(std::vector<PayTableRowByCount> rows);
    void appendWins(const SlotTile* tile, const SlotGrid& grid, const Winlines& winlines,
                    std::vector<WinData>& wins) const override;
    std::vector<int> getPayTableWinCounts() const override;
    const std::vector<PayTableRowByCount>& getRows() const { return m_rows; }

private:
    std::vector<PayTableRowByCount> m_rows;
    ScatterAlgorithm m_algorithm;
};

class WinRulePrecise : public IWinRule {
public:
    explicit WinRulePrecise(std::vector<PayTableRowPrecise> rows);
    void appendWins(const SlotTile* tile, const SlotGrid& grid, const Winlines& winlines,
                    std::vector<WinData>& wins) const override;
    std::vector<int> getPayTableWinCounts() const override { return {}; }
    const std::vector<PayTableRowPrecise>& getRows() const { return m_rows; }

private:
    std::vector<PayTableRowPrecise> m_rows;
    PreciseAlgorithm m_algorithm;
};

// Sorts pay rows by count, highest first; rows with equal counts keep file order.
void sortRowsByCountDescending(std::vector<PayTableRowByCount>& rows);
