#include "game/outcome/WinHistogram.h"

#include <algorithm>
#include <map>

void WinHistogram::merge(const WinHistogram& other) {
    for (const auto& [result, count] : other.m_counts) {
        m_counts[result] += count;
    }
}

std::vector<std::pair<long long, long long>> WinHistogram::sortedWins() const {
    std::map<long long, long long> byWin;
    for (const auto& [result, count] : m_counts) {
        byWin[result.win] += count;
    }
    return {byWin.begin(), byWin.end()};
}

std::vector<std::pair<double, long long>> WinHistogram::sortedRatios() const {
    std::map<double, long long> byRatio;
    for (const auto& [result, count] : m_counts) {
        if (result.bet > 0) {
            byRatio[static_cast<double>(result.win) / static_cast<double>(result.bet)] += count;
        }
    }
    return {byRatio.begin(), byRatio.end()};
}
