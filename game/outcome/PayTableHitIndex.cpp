/*
 * Finds the pay-table entry that books a win with one array read instead of two map searches.
 * build() runs search() for each tile id and count in range and stores the answers as rows of
 * pointers; find() reads a cell, or calls search() itself when the ids and counts spread too far
 * for a table. The pointers lead into the caller's maps, so a key added or removed there calls for
 * a new build().
 */
#include "game/outcome/PayTableHitIndex.h"

#include <algorithm>

void PayTableHitIndex::clear() {
    m_built = false;
    m_results = nullptr;
    m_dense = false;
    m_entries.clear();
}

TileWinResult* PayTableHitIndex::search(TileResults& results, int tileId, int matchCount) {
    auto tile = results.find(tileId);
    if (tile == results.end()) {
        return nullptr;
    }
    auto entry = tile->second.upper_bound(matchCount);
    if (entry == tile->second.begin()) {
        return nullptr;
    }
    // With counts 3 and 5 prepared, a match count of 4 makes upper_bound stop at 5, and the step
    // back gives 3.
    return &std::prev(entry)->second;
}

void PayTableHitIndex::build(TileResults& results) {
    clear();
    // Set before the early returns, so an empty or widely spread map counts as built too and
    // find() searches it directly.
    m_built = true;
    m_results = &results;
    bool anyCount = false;
    int minCount = 0;
    int maxCount = 0;
    for (const auto& [tileId, counts] : results) {
        if (counts.empty()) {
            continue;
        }
        minCount = anyCount ? std::min(minCount, counts.begin()->first) : counts.begin()->first;
        maxCount = anyCount ? std::max(maxCount, counts.rbegin()->first) : counts.rbegin()->first;
        anyCount = true;
    }
    if (!anyCount) {
        return;
    }
    const long long idCount =
        static_cast<long long>(results.rbegin()->first) - results.begin()->first + 1;
    const long long countSpan = static_cast<long long>(maxCount) - minCount + 1;
    if (idCount * countSpan > MAX_TABLE_ENTRIES) {
        return;
    }
    m_dense = true;
    m_minId = results.begin()->first;
    m_idCount = static_cast<int>(idCount);
    m_minCount = minCount;
    m_countSpan = static_cast<int>(countSpan);
    // Ids in the gaps between tiles keep these nulls, so find() answers null for them, as the map
    // search would.
    m_entries.assign(static_cast<std::size_t>(idCount * countSpan), nullptr);
    for (const auto& [tileId, counts] : results) {
        for (int offset = 0; offset < m_countSpan; ++offset) {
            m_entries[static_cast<std::size_t>(tileId - m_minId) * m_countSpan + offset] =
                search(results, tileId, m_minCount + offset);
        }
    }
}

TileWinResult* PayTableHitIndex::find(int tileId, int matchCount) const {
    if (!m_dense) {
        return m_results != nullptr ? search(*m_results, tileId, matchCount) : nullptr;
    }
    const long long tile = static_cast<long long>(tileId) - m_minId;
    const long long count = static_cast<long long>(matchCount) - m_minCount;
    if (tile < 0 || tile >= m_idCount || count < 0) {
        return nullptr;
    }
    // Every count above the largest prepared one books where the largest does.
    const long long offset = std::min<long long>(count, m_countSpan - 1);
    return m_entries[static_cast<std::size_t>(tile * m_countSpan + offset)];
}
