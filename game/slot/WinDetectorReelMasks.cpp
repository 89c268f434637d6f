// The fast variant of the line-win collection, chosen once per mode by its compiled table
// (CompiledMode::LineWalk::ByReelMasks): every line rule counts left to right, right to left
// or anywhere on the line, and the grid's lines are at most 64, all of one length. Instead of
// walking each line's cells for each tile, the cells are read once, and each tile's matches on
// each place of the lines become a mask of the lines that meet a matching cell there; the
// runs from either end and the counts anywhere then follow for all lines at once, without a
// branch per cell. Same wins, in the same order, as WinDetector::collectLineWins.
#include <algorithm>
#include <array>
#include <bit>

#include "game/slot/WinDetector.h"
#include "game/slot/WinRules.h"

namespace {
constexpr std::size_t kEmptyCellSlot = 64;  // cells holding no tile: after every tile index
static_assert(tilemask::kMaxTiles <= static_cast<int>(kEmptyCellSlot));
}  // namespace

void WinDetector::appendLineWinsByReelMasks(const WinCandidates& candidates,
                                            const Winlines& winlines) {
    const std::uint64_t lineTiles = candidates.left | candidates.right | candidates.anywhere;
    if (lineTiles == 0) {
        return;
    }
    const LineGeometry& geometry = m_lineCells.geometry();
    const auto places = static_cast<std::size_t>(geometry.uniformLength);
    const std::size_t lineCount = m_lineCells.lineCount();
    const std::uint64_t allLines =
        lineCount >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << lineCount) - 1;
    const CompiledMode& mode = *m_mode;

    // Per tile slot, per place: the lines whose cell there holds the tile (tile-major, so a
    // tile's places are contiguous). Only the slots of tiles on the grid are written, so only
    // those are cleared: the grid's tiles are its unique tiles and its rubies.
    const std::size_t slots = kEmptyCellSlot + 1;
    if (m_tileLinesByPlace.size() < slots * places) {
        m_tileLinesByPlace.assign(slots * places, 0);
    }
    std::uint64_t* const tileLines = m_tileLinesByPlace.data();
    const std::uint64_t onGrid = m_lineScan.uniqueMask() | mode.rubyTiles;
    for (std::uint64_t rest = onGrid; rest != 0; rest &= rest - 1) {
        std::fill_n(tileLines + static_cast<std::size_t>(std::countr_zero(rest)) * places, places,
                    0);
    }
    std::fill_n(tileLines + kEmptyCellSlot * places, places, 0);

    std::array<std::uint64_t, 64> wildLines;  // per place: the lines meeting a wild there
    const std::uint64_t* const bits = m_lineScan.cellBits();
    const std::uint8_t* const wild = m_lineScan.cellWild();
    const std::size_t* const placeStart = geometry.reelCellStart.data();
    const int* const placeCells = geometry.reelCells.data();
    const std::uint64_t* const placeCellLines = geometry.reelCellLines.data();
    for (std::size_t place = 0; place < places; ++place) {
        std::uint64_t wilds = 0;
        for (std::size_t k = placeStart[place]; k < placeStart[place + 1]; ++k) {
            const int cell = placeCells[k];
            const std::uint64_t bit = bits[cell];
            // An empty cell has no bit: countr_zero gives 64, the empty cells' slot.
            const auto slot = static_cast<std::size_t>(std::countr_zero(bit));
            tileLines[slot * places + place] |= placeCellLines[k];
            wilds |= wild[cell] != 0 ? placeCellLines[k] : 0;
        }
        wildLines[place] = wilds;
    }

    m_reelMaskWins.clear();
    auto found = [this](std::uint64_t lines, int index, int count) {
        for (; lines != 0; lines &= lines - 1) {
            m_reelMaskWins.emplace_back(static_cast<std::uint32_t>(std::countr_zero(lines)) * 64u +
                                            static_cast<std::uint32_t>(index),
                                        count);
        }
    };
    const int length = static_cast<int>(places);
    for (std::uint64_t rest = lineTiles; rest != 0; rest &= rest - 1) {
        const int index = std::countr_zero(rest);
        const std::uint64_t bit = std::uint64_t{1} << index;
        // A count below 1 pays nothing; below the rule's smallest count neither.
        const int minimum = std::max(1, mode.tiles[index].minimumLineCount);
        if (minimum > length) {
            continue;
        }
        const std::uint64_t* const own = tileLines + static_cast<std::size_t>(index) * places;
        const std::uint64_t substitutes =
            (mode.noSubstituteTiles & bit) != 0 ? 0 : ~std::uint64_t{0};
        if ((candidates.left & bit) != 0 || (candidates.right & bit) != 0) {
            // A run from one end: lines leave it at the first cell that does not match, and
            // count the places before; they pay when the tile itself was among them.
            const bool fromLeft = (candidates.left & bit) != 0;
            std::uint64_t running = allLines;
            std::uint64_t realSeen = 0;
            for (int step = 0; step < length && running != 0; ++step) {
                const int place = fromLeft ? step : length - 1 - step;
                const std::uint64_t match = own[place] | (wildLines[place] & substitutes);
                if (step >= minimum) {
                    found(running & ~match & realSeen, index, step);
                }
                running &= match;
                realSeen |= own[place];
            }
            found(running & realSeen, index, length);
            continue;
        }
        // Anywhere on the line: every matching cell counts, once the tile itself is there.
        // The counts of all lines at once, as binary digits of line masks.
        std::array<std::uint64_t, 7> digits{};  // a count fits in 7 bits (at most 64 places)
        const int digitCount = std::bit_width(static_cast<unsigned>(length));
        std::uint64_t realLines = 0;
        for (int place = 0; place < length; ++place) {
            std::uint64_t carry = own[place] | (wildLines[place] & substitutes);
            for (int digit = 0; digit < digitCount; ++digit) {
                const std::uint64_t next = digits[static_cast<std::size_t>(digit)] & carry;
                digits[static_cast<std::size_t>(digit)] ^= carry;
                carry = next;
            }
            realLines |= own[place];
        }
        for (realLines &= allLines; realLines != 0; realLines &= realLines - 1) {
            const int line = std::countr_zero(realLines);
            int count = 0;
            for (int digit = 0; digit < digitCount; ++digit) {
                count |= static_cast<int>((digits[static_cast<std::size_t>(digit)] >> line) & 1)
                         << digit;
            }
            if (count >= minimum) {
                found(std::uint64_t{1} << line, index, count);
            }
        }
    }
    if (m_reelMaskWins.empty()) {
        return;
    }
    // Line by line, each line's tiles in index order, as the line-by-line walk appends them.
    std::sort(m_reelMaskWins.begin(), m_reelMaskWins.end());
    const WinRuleByCountPerWinline* const* lineRules = mode.lineRules.data();
    for (const auto& [key, count] : m_reelMaskWins) {
        const std::size_t line = key / 64u;
        const int index = static_cast<int>(key % 64u);
        lineRules[index]->appendLineWinForCount(m_modeTiles + index, line, count, winlines,
                                                m_lineScan, m_collected, m_winRecycler);
    }
}
