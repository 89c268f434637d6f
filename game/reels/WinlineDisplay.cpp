/*
 * Builds the line's shape once, in init: valid cell centres are collected first, then joined by
 * segments, with a level stub out to each grid edge.
 */
#include "game/reels/WinlineDisplay.h"

engine::RefPtr<WinlineDisplay> WinlineDisplay::create(
    const Winline& winline, float leftX, float rightX,
    const std::vector<std::vector<engine::Vec2>>& cellPositions) {
    return engine::createInitialized<WinlineDisplay>(winline, leftX, rightX, cellPositions);
}

bool WinlineDisplay::init(const Winline& winline, float leftX, float rightX,
                          const std::vector<std::vector<engine::Vec2>>& cellPositions) {
    m_winline = winline;
    std::vector<engine::Vec2> centres;
    for (std::size_t reel = 0; reel < winline.size() && reel < cellPositions.size(); ++reel) {
        const int row = winline[reel];
        // The sign is tested before the cast to an unsigned index. A skipped reel leaves no gap,
        // since its neighbours' centres are joined directly.
        if (row >= 0 && row < static_cast<int>(cellPositions[reel].size())) {
            centres.push_back(cellPositions[reel][static_cast<std::size_t>(row)]);
        }
    }
    // Still a success: the node is just blank, and front() and back() below need at least one
    // centre.
    if (centres.empty()) {
        return true;
    }
    drawSegment(engine::Vec2(leftX, centres.front().y), centres.front(), LINE_THICKNESS,
                LINE_COLOR);
    for (std::size_t i = 1; i < centres.size(); ++i) {
        drawSegment(centres[i - 1], centres[i], LINE_THICKNESS, LINE_COLOR);
    }
    drawSegment(centres.back(), engine::Vec2(rightX, centres.back().y), LINE_THICKNESS, LINE_COLOR);
    return true;
}
