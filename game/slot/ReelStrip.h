#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "game/slot/TileGenerator.h"

// One reel's strip of generated tiles, top first: a double-ended queue over one flat buffer
// with room kept in front. A spin empties and refills every strip; unlike std::deque this
// keeps its memory, and indexing is a plain array access.
class ReelStrip {
public:
    void clear() {
        if (m_buffer.size() < m_frontRoom + kInitialRoom) {
            m_buffer.resize(m_frontRoom + kInitialRoom);
        }
        m_begin = m_end = m_frontRoom;
    }
    void push_back(const SimulationTile& tile) {
        if (m_end == m_buffer.size()) {
            m_buffer.resize(m_buffer.size() * 2 + kInitialRoom);
        }
        m_buffer[m_end++] = tile;
    }
    // Makes room for `count` more entries at the back, for pushBackUnchecked.
    void reserveBack(std::size_t count) {
        if (m_buffer.size() - m_end < count) {
            m_buffer.resize(m_end + count + kInitialRoom);
        }
    }
    void pushBackUnchecked(const SimulationTile& tile) { m_buffer[m_end++] = tile; }
    // Appends `count` entries and returns the first, for the caller to fill; the pointer is
    // valid until the strip next grows.
    SimulationTile* appendBack(std::size_t count) {
        reserveBack(count);
        SimulationTile* first = m_buffer.data() + m_end;
        m_end += count;
        return first;
    }
    void push_front(const SimulationTile& tile) {
        if (m_begin == 0) {
            growFront();
        }
        m_buffer[--m_begin] = tile;
    }

    std::size_t size() const { return m_end - m_begin; }
    bool empty() const { return m_end == m_begin; }
    const SimulationTile& operator[](std::size_t index) const { return m_buffer[m_begin + index]; }
    // A default tile for a strip that was never filled.
    const SimulationTile& front() const {
        static const SimulationTile none;
        return m_buffer.empty() ? none : m_buffer[m_begin];
    }
    const SimulationTile* begin() const { return m_buffer.data() + m_begin; }
    const SimulationTile* end() const { return m_buffer.data() + m_end; }

private:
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
};
