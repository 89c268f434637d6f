#pragma once

#include <vector>

#include "game/slot/LevelData.h"
#include "game/slot/SlotGrid.h"

// A cell matches tile T when it holds T, or holds a wild and T accepts wild substitution.
inline bool cellMatches(const SlotTile* cell, const SlotTile* tile) {
    return cell == tile ||
           (cell != nullptr && cell->extraFlags.wild && !tile->extraFlags.notSubstituteWild);
}

// Counts matches of a tile along one winline. The const match() is what the rules call, so
// a level definition can be shared read-only between simulation threads; getMatchCount()
// additionally remembers the positions for callers that want them afterwards.
class IWinlineAlgorithm {
public:
    virtual ~IWinlineAlgorithm() = default;
    virtual int match(const SlotTile* tile, const SlotGrid& grid, const Winline& winline,
                      std::vector<TilePosition>& positions) const = 0;

    int getMatchCount(const SlotTile* tile, const SlotGrid& grid, const Winline& winline) {
        return match(tile, grid, winline, m_positions);
    }
    const std::vector<TilePosition>& getTilePositions() const { return m_positions; }

private:
    std::vector<TilePosition> m_positions;
};

class LeftToRightAlgorithm : public IWinlineAlgorithm {
public:
    int match(const SlotTile* tile, const SlotGrid& grid, const Winline& winline,
              std::vector<TilePosition>& positions) const override;
};

class RightToLeftAlgorithm : public IWinlineAlgorithm {
public:
    int match(const SlotTile* tile, const SlotGrid& grid, const Winline& winline,
              std::vector<TilePosition>& positions) const override;
};

class NonConsecutiveAlgorithm : public IWinlineAlgorithm {
public:
    int match(const SlotTile* tile, const SlotGrid& grid, const Winline& winline,
              std::vector<TilePosition>& positions) const override;
};

// Never matches: a tile using it neither wins nor triggers on a line.
class AllDirectionsAlgorithm : public IWinlineAlgorithm {
public:
    int match(const SlotTile* tile, const SlotGrid& grid, const Winline& winline,
              std::vector<TilePosition>& positions) const override;
};

// Counts every cell holding the tile itself; wilds do not substitute.
class ScatterAlgorithm {
public:
    int match(const SlotTile* tile, const SlotGrid& grid,
              std::vector<TilePosition>& positions) const;

    int getMatchCount(const SlotTile* tile, const SlotGrid& grid) {
        return match(tile, grid, m_positions);
    }
    const std::vector<TilePosition>& getTilePositions() const { return m_positions; }

private:
    std::vector<TilePosition> m_positions;
};

class PreciseAlgorithm {
public:
    bool isMatchFound(const SlotTile* tile, const SlotGrid& grid, int reel, int row) const {
        return grid.getSlotTile(reel, row) == tile;
    }
};
