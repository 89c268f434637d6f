#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "game/slot/TileGenerator.h"

// One reel's strip of generated tiles, top first: a double-ended queue over one flat buffer
// with room kept in front. A spin empties and refills every strip; unlike std::deque this
// keeps its memory, and indexing is a plain array access. It also keeps the cells its entries
// cover, so the window on it is placed without walking it.
class ReelStrip {
public:
    // Back to the state of a strip never filled, keeping the memory (a mode change reconfigures
    // the strips, and free-spin rounds change modes often).
    void reset() {
        m_begin = m_end = 0;
        m_cells = 0;
        m_notOneCell = 0;
    }
    void clear() {
        if (m_buffer.size() < m_frontRoom + kInitialRoom) {
            m_buffer.resize(m_frontRoom + kInitialRoom);
        }
        m_begin = m_end = m_frontRoom;
        m_cells = 0;
        m_notOneCell = 0;
    }
    void push_back(const SimulationTile& tile) {
        if (m_end == m_buffer.size()) {
            m_buffer.resize(m_buffer.size() * 2 + kInitialRoom);
        }
        m_buffer[m_end++] = tile;
        count(tile);
    }
    // Makes room for `count` more entries at the back, for pushBackUnchecked.
    void reserveBack(std::size_t count) {
        if (m_buffer.size() - m_end < count) {
            m_buffer.resize(m_end + count + kInitialRoom);
        }
    }
    void pushBackUnchecked(const SimulationTile& tile) {
        m_buffer[m_end++] = tile;
        count(tile);
    }
    // Appends `entries` entries one cell high each and returns the first, for the caller to
    // fill with such tiles; the pointer is valid until the strip next grows.
    SimulationTile* appendBack(std::size_t entries) {
        reserveBack(entries);
        SimulationTile* first = m_buffer.data() + m_end;
        m_end += entries;
        m_cells += static_cast<int>(entries);
        return first;
    }
    // Room for `count` more entries at the back, returned for the caller to write and then
    // commit with commitBack; the pointer is valid until the strip next grows.
    SimulationTile* backRoom(std::size_t count) {
        reserveBack(count);
        return m_buffer.data() + m_end;
    }
    // Takes the `entries` entries written at backRoom(), covering `cells` cells; `notOneCell`
    // is nonzero when one of them is not one cell high.
    void commitBack(std::size_t entries, int cells, int notOneCell) {
        m_end += entries;
        m_cells += cells;
        m_notOneCell |= notOneCell;
    }
    void push_front(const SimulationTile& tile) {
        if (m_begin == 0) {
            growFront();
        }
        m_buffer[--m_begin] = tile;
        count(tile);
    }

    std::size_t size() const { return m_end - m_begin; }
    bool empty() const { return m_end == m_begin; }
    const SimulationTile& operator[](std::size_t index) const { return m_buffer[m_begin + index]; }
    // A default tile for a strip holding no entry.
    const SimulationTile& front() const {
        static const SimulationTile none;
        return empty() ? none : m_buffer[m_begin];
    }
    const SimulationTile* begin() const { return m_buffer.data() + m_begin; }
    const SimulationTile* end() const { return m_buffer.data() + m_end; }
    // The cells the entries cover (the sum of their heights), and whether each entry is one
    // cell high (then entries and cells coincide).
    int cells() const { return m_cells; }
    bool oneCellEntries() const { return m_notOneCell == 0; }

private:
    void count(const SimulationTile& tile) {
        m_cells += tile.height;
        m_notOneCell |= tile.height ^ 1;
    }

    static constexpr std::size_t kFrontRoom = 8;
    static constexpr std::size_t kInitialRoom = 24;

    // Called with no room left in front: doubles the room kept there, for this strip and for
    // every refill after it.
    void growFront() {
        const std::size_t extra = m_frontRoom;
        std::vector<SimulationTile> grown(m_buffer.size() + extra);
        std::copy(begin(), end(), grown.begin() + static_cast<std::ptrdiff_t>(extra + m_begin));
        m_begin += extra;
        m_end += extra;
        m_frontRoom += extra;
        m_buffer.swap(grown);
    }

    std::vector<SimulationTile> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::size_t m_frontRoom = kFrontRoom;
    int m_cells = 0;
    int m_notOneCell = 0;  // nonzero once an entry is not one cell high
};
