#pragma once

#include <map>
#include <vector>

#include "game/outcome/SimulatorOutputData.h"

// Where a win is booked in one mode's pay-table report: the entry of the win's tile with the
// largest prepared count not above the win's match count. Searching the two nested maps for
// that cost two tree walks (and their mispredicted branches) per winning line; the index
// answers with one table read. It points into the maps it was built from, so it is never
// copied: a copy or a moved-to index starts unbuilt and is built again from its owner's maps.
class PayTableHitIndex {
public:
    using TileResults = std::map<int, std::map<int, TileWinResult>>;

    PayTableHitIndex() = default;
    PayTableHitIndex(const PayTableHitIndex&) {}
    PayTableHitIndex& operator=(const PayTableHitIndex&) {
        clear();
        return *this;
    }

    bool isBuilt() const { return m_built; }
    void clear();
    // Indexes the entries of `results`, which must outlive the index and keep its entries.
    void build(TileResults& results);
    // The entry that books a win of `tileId` with `matchCount` cells, or null when the tile has
    // no prepared count at or below it.
    TileWinResult* find(int tileId, int matchCount) const;

private:
    // Tile ids far apart would make the dense table too large (every simulation thread keeps
    // one per mode); then the maps are searched. 4,096 entries (32 KB) hold a level with a
    // hundred tile ids and counts up to 40.
    static constexpr long long MAX_TABLE_ENTRIES = 1 << 12;

    static TileWinResult* search(TileResults& results, int tileId, int matchCount);

    bool m_built = false;
    TileResults* m_results = nullptr;
    bool m_dense = false;
    int m_minId = 0;
    int m_idCount = 0;
    int m_minCount = 0;   // counts below it book nowhere
    int m_countSpan = 0;  // counts from m_minCount to m_minCount + m_countSpan - 1; above: the last
    std::vector<TileWinResult*> m_entries;  // [(tileId - m_minId) * m_countSpan + count offset]
};
