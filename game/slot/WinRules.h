#pragma once

#include <memory>
#include <vector>

#include "game/slot/LevelData.h"
#include "game/slot/LineScan.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/WinData.h"
#include "game/slot/WinDataRecycler.h"
#include "game/slot/WinlineAlgorithms.h"

// How a tile pays. Rules are const and keep no per-call state, so one level definition can
// serve several simulation threads.
class IWinRule {
public:
    virtual ~IWinRule() = default;

    std::vector<WinData> getWin(const SlotTile* tile, const SlotGrid& grid,
                                const Winlines& winlines) const {
        LineCells cells;
        LineScan lines;
        lines.build(grid, winlines, cells, true);
        std::vector<WinData> wins;
        WinDataRecycler recycler;
        appendWins(tile, grid, winlines, lines, wins, recycler);
        return wins;
    }
    // The form the detector uses: `lines` holds the grid's cells scanned under `winlines`,
    // built once for all tiles; wins are appended to `wins`, their position lists taken from
    // `recycler`.
    virtual void appendWins(const SlotTile* tile, const SlotGrid& grid, const Winlines& winlines,
                            const LineScan& lines, std::vector<WinData>& wins,
                            WinDataRecycler& recycler) const = 0;
    virtual std::vector<int> getPayTableWinCounts() const = 0;
    // Rules that pay along winlines, which the detector evaluates line by line.
    virtual const class WinRuleByCountPerWinline* asLineRule() const { return nullptr; }
};

class WinRuleByCountPerWinline : public IWinRule {
public:
    WinRuleByCountPerWinline(std::vector<PayTableRowByCount> rows,
                             std::unique_ptr<IWinlineAlgorithm> algorithm);
    void appendWins(const SlotTile* tile, const SlotGrid& grid, const Winlines& winlines,
                    const LineScan& lines, std::vector<WinData>& wins,
                    WinDataRecycler& recycler) const override;
    std::vector<int> getPayTableWinCounts() const override;
    const WinRuleByCountPerWinline* asLineRule() const override { return this; }
    // The win of `tile` on line `line` of `lines`, if any, appended to `wins`.
    void appendLineWin(const SlotTile* tile, std::size_t line, const Winlines& winlines,
                       const LineScan& lines, std::vector<WinData>& wins,
                       WinDataRecycler& recycler) const {
        appendLineWinForCount(tile, line, m_algorithm->count(tile, lines.line(line)), winlines,
                              lines, wins, recycler);
    }
    // The same when the caller already has the algorithm's count `n` for that line.
    void appendLineWinForCount(const SlotTile* tile, std::size_t line, int n,
                               const Winlines& winlines, const LineScan& lines,
                               std::vector<WinData>& wins, WinDataRecycler& recycler) const;
    const std::vector<PayTableRowByCount>& getRows() const { return m_rows; }
    const IWinlineAlgorithm& getAlgorithm() const { return *m_algorithm; }
    // The smallest count any row pays (rows are sorted, so the last row's).
    int minimumCount() const { return m_rows.empty() ? 1 : m_rows.back().count; }

private:
    std::vector<PayTableRowByCount> m_rows;  // highest count first
    std::unique_ptr<IWinlineAlgorithm> m_algorithm;
};

class WinRuleByCountPerGrid : public IWinRule {
public:
    explicit WinRuleByCountPerGrid(std::vector<PayTableRowByCount> rows);
    void appendWins(const SlotTile* tile, const SlotGrid& grid, const Winlines& winlines,
                    const LineScan& lines, std::vector<WinData>& wins,
                    WinDataRecycler& recycler) const override;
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
                    const LineScan& lines, std::vector<WinData>& wins,
                    WinDataRecycler& recycler) const override;
    std::vector<int> getPayTableWinCounts() const override { return {}; }
    const std::vector<PayTableRowPrecise>& getRows() const { return m_rows; }

private:
    std::vector<PayTableRowPrecise> m_rows;
    PreciseAlgorithm m_algorithm;
};

// Sorts pay rows by count, highest first; rows with equal counts keep file order.
void sortRowsByCountDescending(std::vector<PayTableRowByCount>& rows);
