/*
 * Puts three ways of firing a trigger behind one interface, so the detectors can ask a rule
 * without knowing its kind. Each rule owns its pay table rows and its matching algorithm, and
 * answers two questions: whether the trigger fires, and where tension starts. Both are const and
 * leave the rule's rows unchanged.
 */
#pragma once

#include <memory>
#include <vector>

#include "game/slot/LevelData.h"
#include "game/slot/PayTables.h"
#include "game/slot/SlotGrid.h"
#include "game/slot/TriggerData.h"
#include "game/slot/WinlineAlgorithms.h"

class ITriggerRule {
public:
    // Virtual so that a rule deleted through the interface also frees its rows and algorithm.
    virtual ~ITriggerRule() = default;
    // A default TriggerData, with triggered false, means no trigger; callers must check that
    // before using the pointers.
    virtual TriggerData getTriggerData(const SlotTile* tile, const SlotGrid& grid,
                                       const Winlines& winlines) const = 0;
    // The reel of the cell that brought the count to one short of the smallest trigger, or -1.
    virtual int getTensionPosition(const SlotTile* tile, const SlotGrid& grid,
                                   const Winlines& winlines) const = 0;
};

class TriggerRuleByCountPerWinline : public ITriggerRule {
public:
    // Takes ownership of the algorithm, which must not be null because it is called without a
    // check.
    TriggerRuleByCountPerWinline(std::vector<TriggerPayTableRowByCount> rows,
                                 std::unique_ptr<IWinlineAlgorithm> algorithm);
    TriggerData getTriggerData(const SlotTile* tile, const SlotGrid& grid,
                               const Winlines& winlines) const override;
    int getTensionPosition(const SlotTile* tile, const SlotGrid& grid,
                           const Winlines& winlines) const override;
    const std::vector<TriggerPayTableRowByCount>& getRows() const { return m_rows; }

private:
    std::vector<TriggerPayTableRowByCount> m_rows;  // highest count first
    std::unique_ptr<IWinlineAlgorithm> m_algorithm;
};

class TriggerRuleByCountPerGrid : public ITriggerRule {
public:
    explicit TriggerRuleByCountPerGrid(std::vector<TriggerPayTableRowByCount> rows);
    TriggerData getTriggerData(const SlotTile* tile, const SlotGrid& grid,
                               const Winlines& winlines) const override;
    int getTensionPosition(const SlotTile* tile, const SlotGrid& grid,
                           const Winlines& winlines) const override;
    const std::vector<TriggerPayTableRowByCount>& getRows() const { return m_rows; }

private:
    // Also sorted highest count first by the constructor; the row lookup and the tension threshold
    // need it.
    std::vector<TriggerPayTableRowByCount> m_rows;
    ScatterAlgorithm m_algorithm;
};

// Fires on a tile at one given reel and row, so neither winlines nor counts matter.
class TriggerRulePrecise : public ITriggerRule {
public:
    explicit TriggerRulePrecise(std::vector<TriggerPayTableRowPrecise> rows);
    TriggerData getTriggerData(const SlotTile* tile, const SlotGrid& grid,
                               const Winlines& winlines) const override;
    int getTensionPosition(const SlotTile*, const SlotGrid&, const Winlines&) const override {
        // A single exact cell has no count to fall one short of, so there is no tension.
        return -1;
    }
    const std::vector<TriggerPayTableRowPrecise>& getRows() const { return m_rows; }

private:
    std::vector<TriggerPayTableRowPrecise> m_rows;
    PreciseAlgorithm m_algorithm;
};
