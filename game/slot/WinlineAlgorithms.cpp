/*
 * Reduces a slot grid to bit masks of tiles per cell and per winline, and counts how a tile
 * matches along one line or over the whole grid. Each maskable tile is the bit at its index, so a
 * set of tiles fits in one 64-bit word. scanCells() fills the cell bits and wild flags, and
 * buildLineMasks() then chooses the line geometry and folds those cells into line masks, so the
 * scan has to come first. Tables given to setModeTiles() shorten both steps, which otherwise work
 * from the grid itself. The counting algorithms compare tile pointers and need no masks.
 */
#include "game/slot/WinlineAlgorithms.h"

#include <algorithm>
#include <bit>

// Prefers the mode's compiled geometry and otherwise builds one, kept until the lines or the grid
// shape change. Winlines are recognised by address, so editing the same object in place goes
// unnoticed.
void LineCells::selectGeometry(const SlotGrid& grid, const Winlines& winlines) {
    const LineGeometry* geometry = nullptr;
    if (m_modeGeometry != nullptr && &winlines == m_modeGeometryLines) {
        // Row counts are compared once per new shape; a match is remembered by its shape id, so
        // later grids of that shape skip the loop. A mismatch stores 0, and the own geometry is
        // used.
        if (grid.shapeId() != m_modeGeometryShapeId) {
            const std::vector<int>& rows = *m_modeGeometryRows;
            bool same = grid.getReelsCount() == static_cast<int>(rows.size());
            for (int reel = 0; same && reel < grid.getReelsCount(); ++reel) {
                same = grid.getRowsCountForReel(reel) == rows[reel];
            }
            m_modeGeometryShapeId = same ? grid.shapeId() : 0;
        }
        geometry = m_modeGeometryShapeId == grid.shapeId() ? m_modeGeometry : nullptr;
    }
    bool rebuilt = false;
    if (geometry == nullptr) {
        if (m_gatherLines != &winlines || m_gatherShapeId != grid.shapeId()) {
            m_ownGeometry = buildLineGeometry(grid.reelStarts(), winlines);
            m_gatherLines = &winlines;
            m_gatherShapeId = grid.shapeId();
            rebuilt = true;
        }
        geometry = &m_ownGeometry;
    }
    // The own geometry is rebuilt in place, so its address stays the same and the pointer
    // comparison alone would miss new contents. Skipping this block then would leave stale data
    // pointers and masks sized for the old line count.
    if (rebuilt || geometry != m_geometry) {
        m_geometry = geometry;
        m_gatherData = geometry->gather.data();
        m_lengthData = geometry->lengths.data();
        m_gatherByReelData = geometry->gatherByReel.data();
        m_lineCount = geometry->lengths.size();
        m_stride = geometry->stride;
        m_uniformLength = geometry->uniformLength;
        m_tileMasks.assign(geometry->lengths.size(), 0);
        m_leftMasks.assign(geometry->lengths.size(), 0);
        m_rightMasks.assign(geometry->lengths.size(), 0);
    }
}

// Takes the mode's lines and tiles independently: either can be in use without the other. Only
// pointers are kept, so the tile vector must neither move nor die while scans use it.
void LineCells::setModeTiles(const std::vector<SlotTile>* tiles, const CompiledMode* compiled) {
    const bool withLines = compiled != nullptr && compiled->lineWinlines != nullptr;
    m_modeGeometry = withLines ? &compiled->lines : nullptr;
    m_modeGeometryLines = withLines ? compiled->lineWinlines : nullptr;
    m_modeGeometryRows = withLines ? &compiled->lineRowCounts : nullptr;
    // Forgets the last matching shape, which was checked against the previous mode's row counts.
    m_modeGeometryShapeId = 0;
    const bool usable = tiles != nullptr && !tiles->empty() && compiled != nullptr &&
                        compiled->indexed && compiled->tiles.size() == tiles->size();
    m_modeTiles = usable ? tiles->data() : nullptr;
    m_modeTileCount = usable ? tiles->size() : 0;
    m_mode = usable ? compiled : nullptr;
}

// Fast scan for grids made only of the mode's own tiles. At the first other tile it returns false
// with the cell arrays partly written and the summary flags untouched; scanCells() then rewrites
// them all.
bool LineCells::scanModeCells(const std::vector<const SlotTile*>& flat) {
    std::uint64_t* bits = m_cellBits.data();
    std::uint8_t* wild = m_cellWild.data();
    // In locals: the byte stores below could alias any member.
    const SlotTile* const modeTiles = m_modeTiles;
    const std::uintptr_t modeBytes = m_modeTileCount * sizeof(SlotTile);
    const std::uint64_t wildTiles = m_mode->wildTiles;
    const SlotTile* const* cells = flat.data();
    const std::size_t cellCount = flat.size();
    std::uint64_t seen = 0;
    for (std::size_t cell = 0; cell < cellCount; ++cell) {
        const SlotTile* tile = cells[cell];
        if (tile == nullptr) {
            bits[cell] = 0;
            wild[cell] = 0;
            continue;
        }
        // One of the mode's tiles exactly when it lies in their vector; there its index is
        // its place (the compiled table is only used when every tile sits at its index).
        const std::uintptr_t offset =
            reinterpret_cast<std::uintptr_t>(tile) - reinterpret_cast<std::uintptr_t>(modeTiles);
        // The subtraction is unsigned, so a tile located before the vector wraps to a huge offset
        // and one comparison covers both ends. With 3 tiles, offsets below 3 * sizeof(SlotTile)
        // pass.
        if (offset >= modeBytes) {
            return false;
        }
        const auto index = static_cast<std::size_t>(tile->indexInMode);
        // Index 5 gives bit 32. The shift is only defined for indices 0 to 63.
        const std::uint64_t bit = std::uint64_t{1} << index;
        bits[cell] = bit;
        wild[cell] = (wildTiles & bit) != 0;
        seen |= bit;
    }
    // One index per tile, every tile of the mode: the flags come from the mode's tables.
    m_allTilesMasked = true;
    m_indexClash = false;
    m_scannedModeTiles = true;
    const CompiledMode& mode = *m_mode;
    m_hasRubies = (seen & mode.rubyTiles) != 0;
    m_hasExpandingTiles = (seen & mode.expandingTiles) != 0;
    m_hasStickyTiles = (seen & mode.stickyTiles) != 0;
    // Rubies are left out here, so appendUniqueTiles() does not list them.
    m_uniqueMask = seen & ~mode.rubyTiles;
    m_noSubstituteMask = seen & mode.noSubstituteTiles & ~mode.rubyTiles;
    return true;
}

// Stores a pointer to the grid's cells and summarises their tiles. The result describes the grid
// as it is now, so a changed grid needs a new scan before its masks are built.
void LineCells::scanCells(const SlotGrid& grid) {
    const std::vector<const SlotTile*>& flat = grid.flatCells();
    m_flat = flat.data();
    m_cellBits.resize(flat.size());
    m_cellWild.resize(flat.size());
    if (m_modeTiles != nullptr && scanModeCells(flat)) {
        return;
    }
    m_scannedModeTiles = false;
    std::uint64_t* bits = m_cellBits.data();
    std::uint8_t* wild = m_cellWild.data();
    bool allMasked = true;
    bool clash = false;
    std::uint64_t seen = 0;
    // Per cell only what differs per cell; the flags of each distinct tile are read once
    // after the loop.
    for (std::size_t cell = 0; cell < flat.size(); ++cell) {
        const SlotTile* tile = flat[cell];
        if (tile == nullptr) {
            bits[cell] = 0;
            wild[cell] = 0;
            continue;
        }
        // Read before the fits() test, so a wild without a bit still lets a line walk pass through
        // it.
        wild[cell] = tile->extraFlags.wild;
        if (!tilemask::fits(tile)) {
            allMasked = false;
            bits[cell] = 0;
            continue;
        }
        const std::uint64_t bit = tilemask::bit(tile);
        bits[cell] = bit;
        // Entries are not cleared between scans; one is valid only while its bit is set in `seen`.
        // If tiles A and B both have index 3, A is stored first and B then differs from it, which
        // reports a clash.
        const SlotTile*& known = m_tilesByIndex[tile->indexInMode];
        if ((seen & bit) == 0) {
            known = tile;
            seen |= bit;
        } else {
            clash = clash || known != tile;
        }
    }
    std::uint64_t rubies = 0;
    std::uint64_t noSubstitute = 0;
    bool expanding = false;
    bool sticky = false;
    // Each pass clears the lowest set bit: 0b1010 yields index 1, then 0b1000 yields index 3, then
    // the loop ends.
    for (std::uint64_t rest = seen; rest != 0; rest &= rest - 1) {
        const int index = std::countr_zero(rest);
        const ExtraflagsContainer& flags = m_tilesByIndex[index]->extraFlags;
        expanding = expanding || flags.isExpanding();
        sticky = sticky || flags.sticky != nullptr;
        if (flags.ruby) {
            rubies |= std::uint64_t{1} << index;
        } else if (flags.notSubstituteWild) {
            noSubstitute |= std::uint64_t{1} << index;
        }
    }
    m_allTilesMasked = allMasked;
    m_indexClash = clash;
    m_hasRubies = rubies != 0;
    m_hasExpandingTiles = expanding;
    m_hasStickyTiles = sticky;
    m_uniqueMask = seen & ~rubies;
    m_noSubstituteMask = noSubstitute;
}

// Adds to `out` without clearing it, in ascending tile index. The pointers come from the mode's
// vector or from the table of the last slow scan, whichever filled the mask.
void LineCells::appendUniqueTiles(std::vector<const SlotTile*>& out) const {
    for (std::uint64_t rest = m_uniqueMask; rest != 0; rest &= rest - 1) {
        const int index = std::countr_zero(rest);
        out.push_back(m_scannedModeTiles ? m_modeTiles + index : m_tilesByIndex[index]);
    }
}

// Builds the masks the request asks for from the last scanCells(), which must have been run on
// this same grid. A left mask holds the leading wilds and the first other cell: a left-to-right
// win needs the real tile among them, because any later cell lies behind one that has already
// stopped the run.
void LineCells::buildLineMasks(const SlotGrid& grid, const Winlines& winlines,
                               const LineMaskRequest& request) {
    const bool allMasks = request.allMasks;
    const int runLength = request.runLength;
    const bool leftMasks = request.leftMasks;
    selectGeometry(grid, winlines);
    m_hasAllMasks = allMasks;
    m_runLength = runLength;
    const std::uint64_t* bits = m_cellBits.data();
    const std::uint8_t* wild = m_cellWild.data();
    if (runLength > 1) {
        // A wild cell matches every tile on the grid that takes substitution.
        const std::uint64_t wildMatches = ~m_noSubstituteMask;
        m_cellMatches.resize(m_cellBits.size());
        for (std::size_t cell = 0; cell < m_cellBits.size(); ++cell) {
            // Wilds set the bits of tiles absent from the grid too, so the result is a filter and
            // not a list of tiles present.
            m_cellMatches[cell] = bits[cell] | (wild[cell] ? wildMatches : 0);
        }
        // A run of k from the left needs a match on each of the first k reels.
        const std::vector<int>& starts = grid.reelStarts();
        // A run longer than the grid is wide can't happen, so no tile is left. Otherwise all bits
        // start set and each reel removes tiles: reels matching 0b011 and 0b110 leave 0b010.
        m_runReach = runLength <= grid.getReelsCount() ? ~std::uint64_t{0} : 0;
        for (int reel = 0; reel < runLength && reel < grid.getReelsCount(); ++reel) {
            std::uint64_t onReel = 0;
            for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
                onReel |= m_cellMatches[starts[reel] + row];
            }
            m_runReach &= onReel;
        }
    } else {
        // A run of one or less filters nothing.
        m_runReach = ~std::uint64_t{0};
    }
    // This return also comes before the right and tile masks, so allMasks takes effect only
    // together with leftMasks.
    if (!leftMasks) {
        return;  // the caller reads left masks through leftAnchorMaskOf
    }
    if (m_uniformLength > 0) {
        buildLeftMasksReelByReel();
        if (allMasks) {
            buildRightAndTileMasksReelByReel();
        }
        return;
    }
    // Lines of differing lengths are walked one at a time. For cells W W A B, with W wild, left
    // becomes W|A, right becomes B and all becomes W|A|B. An empty cell has no bits and is not
    // wild, so it ends a walk without adding a tile.
    for (std::size_t i = 0; i < m_lineCount; ++i) {
        const int* gather = &m_gatherData[i * m_stride];
        const int length = m_lengthData[i];
        std::uint64_t left = 0;
        for (int reel = 0; reel < length; ++reel) {
            left |= bits[gather[reel]];
            if (!wild[gather[reel]]) {
                break;
            }
        }
        m_leftMasks[i] = left;
        if (!allMasks) {
            continue;
        }
        std::uint64_t right = 0;
        for (int reel = length - 1; reel >= 0; --reel) {
            right |= bits[gather[reel]];
            if (!wild[gather[reel]]) {
                break;
            }
        }
        std::uint64_t all = 0;
        for (int reel = 0; reel < length; ++reel) {
            all |= bits[gather[reel]];
        }
        m_rightMasks[i] = right;
        m_tileMasks[i] = all;
    }
}

// Computes one line's left mask on demand, for callers that skipped building them. It reads the
// cells of the last scan through the geometry last chosen, so both must belong to the grid in
// question.
std::uint64_t LineCells::leftAnchorMaskOf(std::size_t line) const {
    const int* gather = &m_gatherData[line * m_stride];
    std::uint64_t left = 0;
    for (int reel = 0; reel < m_lengthData[line]; ++reel) {
        left |= m_cellBits[gather[reel]];
        if (!m_cellWild[gather[reel]]) {
            break;
        }
    }
    return left;
}

void LineCells::buildLeftMasksReelByReel() {
    // Reel by reel over all lines at once: the first reel settles almost every line, in one
    // short loop over contiguous gather indices. Same masks as the line-by-line walk.
    const std::size_t lines = m_lineCount;
    const std::uint64_t* bits = m_cellBits.data();
    const std::uint8_t* wild = m_cellWild.data();
    std::uint64_t* left = m_leftMasks.data();
    const int* firstReel = m_gatherByReelData;
    bool wildStart = false;
    for (std::size_t i = 0; i < lines; ++i) {
        left[i] = bits[firstReel[i]];
        wildStart = wildStart || wild[firstReel[i]] != 0;
    }
    if (!wildStart) {
        return;
    }
    // Lines that start with wilds take the next cells up to the first other tile.
    for (std::size_t i = 0; i < lines; ++i) {
        // A wild on one reel adds the cell of the next, so the bound stops one short of the last
        // reel. For W W A the passes add W, then A, and end because A is not wild.
        for (int reel = 0; reel + 1 < m_uniformLength && wild[m_gatherByReelData[reel * lines + i]];
             ++reel) {
            left[i] |= bits[m_gatherByReelData[(reel + 1) * lines + i]];
        }
    }
}

void LineCells::buildRightAndTileMasksReelByReel() {
    // As buildLeftMasksReelByReel, from the last reel, plus every line's tiles reel by reel.
    const std::size_t lines = m_lineCount;
    const int length = m_uniformLength;
    const std::uint64_t* bits = m_cellBits.data();
    const std::uint8_t* wild = m_cellWild.data();
    std::uint64_t* right = m_rightMasks.data();
    std::uint64_t* all = m_tileMasks.data();
    // Start of the last reel's block in the by-reel table; this needs a length of at least 1.
    const int* lastReel = &m_gatherByReelData[static_cast<std::size_t>(length - 1) * lines];
    bool wildEnd = false;
    for (std::size_t i = 0; i < lines; ++i) {
        right[i] = bits[lastReel[i]];
        all[i] = right[i];
        wildEnd = wildEnd || wild[lastReel[i]] != 0;
    }
    // The last reel is already in `all` from the loop above, so only the reels before it are
    // added.
    for (int reel = 0; reel + 1 < length; ++reel) {
        const int* cells = &m_gatherByReelData[static_cast<std::size_t>(reel) * lines];
        for (std::size_t i = 0; i < lines; ++i) {
            all[i] |= bits[cells[i]];
        }
    }
    if (!wildEnd) {
        return;
    }
    // Lines that end with wilds take the cells before them up to the first other tile.
    for (std::size_t i = 0; i < lines; ++i) {
        for (int reel = length - 1; reel > 0 && wild[m_gatherByReelData[reel * lines + i]];
             --reel) {
            right[i] |= bits[m_gatherByReelData[(reel - 1) * lines + i]];
        }
    }
}

// Flattens one winline into cell indices, then runs the algorithm's two passes over it. Check the
// returned count before using the positions: a run of wilds alone lists its cells yet counts 0.
int IWinlineAlgorithm::match(const SlotTile* tile, const SlotGrid& grid, const Winline& winline,
                             std::vector<TilePosition>& positions) const {
    // One buffer per thread avoids an allocation per call while the algorithm object stays free of
    // shared state. The view below points into it and must not outlive this call.
    thread_local std::vector<int> gather;
    gather.resize(winline.size());
    for (std::size_t reel = 0; reel < winline.size(); ++reel) {
        gather[reel] = grid.flatIndex(static_cast<int>(reel), winline[reel]);
    }
    const LineView cells{grid.flatCells().data(), gather.data(), static_cast<int>(winline.size())};
    collectPositions(tile, cells, winline, positions);
    return count(tile, cells);
}

int LeftToRightAlgorithm::count(const SlotTile* tile, const LineView& cells) const {
    return countLeftToRight(tile, cells);
}

// Lists the unbroken run from reel 0, including a run of wilds alone, for which count() gives 0.
void LeftToRightAlgorithm::collectPositions(const SlotTile* tile, const LineView& cells,
                                            const Winline& winline,
                                            std::vector<TilePosition>& positions) const {
    positions.clear();
    for (int reel = 0; reel < cells.length && cellMatches(cells[reel], tile); ++reel) {
        positions.push_back({reel, winline[reel]});
    }
}

// Walks from the last reel and stops at the first mismatch. For tile A the cells B A W A A give 4;
// for a tile that accepts wilds but appears nowhere in the run, trailing wilds alone give 0.
int RightToLeftAlgorithm::count(const SlotTile* tile, const LineView& cells) const {
    bool realTileSeen = false;
    int matched = 0;
    for (int reel = cells.length - 1; reel >= 0 && cellMatches(cells[reel], tile); --reel) {
        realTileSeen = realTileSeen || cells[reel] == tile;
        ++matched;
    }
    return realTileSeen ? matched : 0;
}

// Positions come out last reel first: a run on reels 2 to 4 is listed as 4, 3, 2.
void RightToLeftAlgorithm::collectPositions(const SlotTile* tile, const LineView& cells,
                                            const Winline& winline,
                                            std::vector<TilePosition>& positions) const {
    positions.clear();
    for (int reel = cells.length - 1; reel >= 0 && cellMatches(cells[reel], tile); --reel) {
        positions.push_back({reel, winline[reel]});
    }
}

// Mismatches are skipped and don't end the count, so A B W A C gives 3 for A. At least one cell
// must hold the tile itself, or the wilds count for nothing.
int NonConsecutiveAlgorithm::count(const SlotTile* tile, const LineView& cells) const {
    bool realTileSeen = false;
    int matched = 0;
    for (int reel = 0; reel < cells.length; ++reel) {
        if (cellMatches(cells[reel], tile)) {
            realTileSeen = realTileSeen || cells[reel] == tile;
            ++matched;
        }
    }
    return realTileSeen ? matched : 0;
}

void NonConsecutiveAlgorithm::collectPositions(const SlotTile* tile, const LineView& cells,
                                               const Winline& winline,
                                               std::vector<TilePosition>& positions) const {
    positions.clear();
    for (int reel = 0; reel < cells.length; ++reel) {
        if (cellMatches(cells[reel], tile)) {
            positions.push_back({reel, winline[reel]});
        }
    }
}

// Compares pointers only, so wilds add nothing. Positions are ordered by reel, then row, and their
// number is the count.
int ScatterAlgorithm::match(const SlotTile* tile, const SlotGrid& grid,
                            std::vector<TilePosition>& positions) const {
    positions.clear();
    for (int reel = 0; reel < grid.getReelsCount(); ++reel) {
        for (int row = 0; row < grid.getRowsCountForReel(reel); ++row) {
            if (grid.getSlotTile(reel, row) == tile) {
                positions.push_back({reel, row});
            }
        }
    }
    return static_cast<int>(positions.size());
}

int ScatterAlgorithm::count(const SlotTile* tile, const SlotGrid& grid) const {
    // The flat cells are the grid reel by reel, top to bottom: one plain pass counts them.
    int matched = 0;
    for (const SlotTile* cell : grid.flatCells()) {
        // The comparison adds 1 or 0, which keeps the loop free of branches.
        matched += cell == tile;
    }
    return matched;
}
