#pragma once

#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "game/reels/CircularWinBorderSpinItemView.h"
#include "game/reels/IWinBorderAnimationView.h"
#include "game/reels/WinAnimationsManager.h"

// Half of a circular border around rows x columns cells: the light runs along the bottom
// edge, turns the bottom-right corner, climbs the right edge and turns the top-right corner,
// taking exactly `duration`. A second view turned by 180 degrees draws the other half.
// The view's origin is the centre of the span; it is scaled so a border cell is 1.1 cells.
class CircularWinBorderAnimationView : public IWinBorderAnimationView {
public:
    static engine::RefPtr<CircularWinBorderAnimationView> create(
        const CircularWinBorderAnimationData& data, float duration, const engine::Size& cellSize,
        int rows, int columns, bool loop);

    // d = duration / ((rows + columns) * LB + 2 * CB + CE).
    static float frameDelayFor(const CircularWinBorderAnimationData& data, float duration, int rows,
                               int columns);

    void playAnimation() override;
    void stopAnimation() override;
    void playTopEdgeAnimation() override;
    void playTopLeftCornerAnimation() override;
    void playLeftEdgeAnimation() override;
    void playBottomLeftCornerAnimation() override;
    void playBottomEdgeAnimation() override;
    void playBottomRightCornerAnimation() override;
    void playRightEdgeAnimation() override;
    void playTopRightCornerAnimation() override;

    float getFrameDelay() const { return m_frameDelay; }
    int getRows() const { return m_rows; }
    int getColumns() const { return m_columns; }
    // Row 0 at the bottom.
    CircularWinBorderSpinItemView* getCell(int row, int column) const;

    using IWinBorderAnimationView::init;
    bool init(const CircularWinBorderAnimationData& data, float duration,
              const engine::Size& cellSize, int rows, int columns, bool loop);

protected:
    ~CircularWinBorderAnimationView() override = default;

private:
    // Plays the edge on the given cells one after another, LB frames apart.
    void runAlong(const std::vector<std::pair<int, int>>& cells, BorderEdge edge);

    CircularWinBorderAnimationData m_data;
    float m_frameDelay = 0.0f;
    engine::Size m_cellSize;
    int m_rows = 1;
    int m_columns = 1;
    bool m_loop = false;
    std::vector<std::vector<engine::RefPtr<CircularWinBorderSpinItemView>>> m_cells;
    engine::RefPtr<engine::ActionInterval> m_animation;
};
