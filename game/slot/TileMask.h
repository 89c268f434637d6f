#pragma once

#include <cstdint>

#include "game/slot/LevelData.h"

// A set of one mode's tiles as bits of their index in the mode. Modes with more than 64
// tiles (or tiles built outside the parser) fall back to the general paths.
namespace tilemask {

constexpr int kMaxTiles = 64;

inline bool fits(const SlotTile* tile) {
    return tile->indexInMode >= 0 && tile->indexInMode < kMaxTiles;
}
inline std::uint64_t bit(const SlotTile* tile) {
    return std::uint64_t{1} << tile->indexInMode;
}

}  // namespace tilemask
