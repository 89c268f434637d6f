#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/sprites/DrawNode.h"
#include "game/slot/LevelData.h"

// One winline drawn over the reels: from the grid's left edge through the centre of each
// reel's cell on the line to the grid's right edge, 10 points each side of the path.
class WinlineDisplay : public engine::DrawNode {
public:
    static constexpr float LINE_THICKNESS = 10.0f;
    static constexpr engine::Color4B LINE_COLOR{25, 212, 228, 255};  // (0.098, 0.831, 0.894)

    // `cellPositions` is [reel][row] of visible cell centres, row 0 at the top. Rows the grid
    // does not have are skipped, so a line longer than the grid draws what it can.
    static engine::RefPtr<WinlineDisplay> create(
        const Winline& winline, float leftX, float rightX,
        const std::vector<std::vector<engine::Vec2>>& cellPositions);

    const Winline& getWinline() const { return m_winline; }

    using engine::DrawNode::init;
    bool init(const Winline& winline, float leftX, float rightX,
              const std::vector<std::vector<engine::Vec2>>& cellPositions);

protected:
    ~WinlineDisplay() override = default;

private:
    Winline m_winline;
};
