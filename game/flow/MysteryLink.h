#pragma once

#include <vector>

#include "game/flow/ILink.h"
#include "game/slot/TileGenerator.h"

class GridLayer;

// Reveals the spin's mystery tiles: the grid plays the reveal on their cells and the chain
// goes on when the grid calls back. The list is the spin grid's own and is read when the
// step runs; it must outlive the step (it lives in the spinner).
class MysteryLink : public ILink {
public:
    MysteryLink(GridLayer& grid, const std::vector<MysteryTileData>& mysteryTiles)
        : m_grid(grid), m_mysteryTiles(mysteryTiles) {}
    void process() override;

private:
    GridLayer& m_grid;
    const std::vector<MysteryTileData>& m_mysteryTiles;
};
