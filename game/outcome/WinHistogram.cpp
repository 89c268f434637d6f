#include "game/outcome/WinHistogram.h"

#include <map>

namespace {

constexpr int kInitialBits = 6;

}  // namespace

// Fibonacci hashing: one multiply-add, and the table index comes from the product's top bits,
// which every bit of the win and the bet reaches (wins are mostly multiples of the bet, so
// their low bits alone would crowd a few slots).
std::size_t WinHistogram::slotOf(const WinResult& result) const {
    const std::uint64_t key = static_cast<std::uint64_t>(result.win) * 0x9e3779b97f4a7c15ULL +
                              static_cast<std::uint64_t>(result.bet) * 0xc2b2ae3d27d4eb4fULL;
    std::size_t i = static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >> m_shift);
    while (m_slots[i].count != 0 &&
           (m_slots[i].win != result.win || m_slots[i].bet != result.bet)) {
        i = (i + 1) & m_mask;
    }
    return i;
}

void WinHistogram::add(const WinResult& result, long long count) {
    if (count <= 0) {
        return;  // an empty slot ends a probe chain, so a count never drops to zero
    }
    if (2 * (m_used + 1) > m_mask + 1) {
        grow();
    }
    Slot& slot = m_slots[slotOf(result)];
    if (slot.count == 0) {
        slot.win = result.win;
        slot.bet = result.bet;
        ++m_used;
    }
    slot.count += count;
}

void WinHistogram::grow() {
    std::vector<Slot> old = std::move(m_slots);
    const int bits = old.empty() ? kInitialBits : 64 - m_shift + 1;
    m_slots.assign(std::size_t{1} << bits, Slot{});
    m_mask = m_slots.size() - 1;
    m_shift = 64 - bits;
    for (const Slot& slot : old) {
        if (slot.count != 0) {
            m_slots[slotOf({slot.win, slot.bet})] = slot;
        }
    }
}

void WinHistogram::merge(const WinHistogram& other) {
    for (const Slot& slot : other.m_slots) {
        if (slot.count != 0) {
            add({slot.win, slot.bet}, slot.count);
        }
    }
}

void WinHistogram::clear() {
    m_slots.clear();
    m_used = 0;
    m_mask = static_cast<std::size_t>(-1);
    m_shift = 64;
}

std::vector<std::pair<long long, long long>> WinHistogram::sortedWins() const {
    std::map<long long, long long> byWin;
    for (const Slot& slot : m_slots) {
        if (slot.count != 0) {
            byWin[slot.win] += slot.count;
        }
    }
    return {byWin.begin(), byWin.end()};
}

std::vector<std::pair<double, long long>> WinHistogram::sortedRatios() const {
    std::map<double, long long> byRatio;
    for (const Slot& slot : m_slots) {
        if (slot.count != 0 && slot.bet > 0) {
            byRatio[static_cast<double>(slot.win) / static_cast<double>(slot.bet)] += slot.count;
        }
    }
    return {byRatio.begin(), byRatio.end()};
}
