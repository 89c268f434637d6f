/*
 * Builds a grid of border cells and a timeline that lights them one after another along two edges
 * and two corners. `init` turns the wanted duration into a frame delay, lays out the cells and
 * stores the timeline in `m_animation`, which `playAnimation` runs once or forever. The timeline
 * calls the edge and corner methods, and these start the line and corner views inside the cells.
 * `stopAnimation` takes the cells off the screen, so a border that is to be shown again needs a
 * new view.
 */
#include "game/reels/CircularWinBorderAnimationView.h"

#include <algorithm>

#include "engine/actions/Actions.h"

engine::RefPtr<CircularWinBorderAnimationView> CircularWinBorderAnimationView::create(
    const CircularWinBorderAnimationData& data, float duration, const engine::Size& cellSize,
    int rows, int columns, bool loop) {
    return engine::createInitialized<CircularWinBorderAnimationView>(data, duration, cellSize, rows,
                                                                     columns, loop);
}

// Divides the duration by the number of frames on the path. With 3 rows, 1 column, LB 4, CB 3 and
// CE 5 there are 4 * 4 + 2 * 3 + 5 = 27 frames, so a duration of 2.7 s gives 0.1 s a frame. When
// the count is not positive the duration itself is returned, which avoids a division by zero.
float CircularWinBorderAnimationView::frameDelayFor(const CircularWinBorderAnimationData& data,
                                                    float duration, int rows, int columns) {
    const int frames = (rows + columns) * data.lineBeginFrameCount + 2 * data.curveBeginFrameCount +
                       data.curveEndingFrameCount;
    return frames > 0 ? duration / static_cast<float>(frames) : duration;
}

bool CircularWinBorderAnimationView::init(const CircularWinBorderAnimationData& data,
                                          float duration, const engine::Size& cellSize, int rows,
                                          int columns, bool loop) {
    if (!IWinBorderAnimationView::init()) {
        return false;
    }
    m_data = data;
    m_cellSize = cellSize;
    // At least one row and one column are kept, so the cell loops, the delay and the edge methods
    // have a cell to work on.
    m_rows = std::max(1, rows);
    m_columns = std::max(1, columns);
    m_loop = loop;
    m_frameDelay = frameDelayFor(data, duration, m_rows, m_columns);

    engine::Size size;
    for (int i = 0; i < m_rows; ++i) {
        std::vector<engine::RefPtr<CircularWinBorderSpinItemView>> row;
        for (int j = 0; j < m_columns; ++j) {
            engine::RefPtr<CircularWinBorderSpinItemView> cell =
                CircularWinBorderSpinItemView::create(data, m_frameDelay);
            if (!cell) {
                return false;
            }
            // One cell's size stands for the whole grid, since the cells are all made from the
            // same data.
            if (i == 0 && j == 0) {
                size = cell->getSize();
            }
            row.push_back(cell);
        }
        m_cells.push_back(std::move(row));
    }
    const float w = size.width;
    const float h = size.height;
    for (int i = 0; i < m_rows; ++i) {
        for (int j = 0; j < m_columns; ++j) {
            CircularWinBorderSpinItemView* cell = m_cells[i][j].get();
            // Bottom-left anchored, so the cells tile the span centred on the view's origin.
            cell->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
            // With 3 rows and a cell height of 100 the rows start at y = -150, -50 and 50, so row
            // 0 is the lowest and the grid is centred on 0.
            cell->setPosition(-w * static_cast<float>(m_columns) * 0.5f + static_cast<float>(j) * w,
                              -h * static_cast<float>(m_rows) * 0.5f + static_cast<float>(i) * h);
            addChild(m_cells[i][j]);
        }
    }

    // Start times follow the light along its path. With the 3 x 1 example above (d = 0.1) a line
    // step is 0.4 s and a corner step 0.3 s: bottom edge at 0, bottom-right corner at 0.4, right
    // edge at 0.7, top-right corner at 1.9, end at 2.7.
    const float d = m_frameDelay;
    const float lineStep = static_cast<float>(data.lineBeginFrameCount) * d;
    const float cornerStep = static_cast<float>(data.curveBeginFrameCount) * d;
    const float toBottomRight = static_cast<float>(m_columns) * lineStep;
    const float toRight = toBottomRight + cornerStep;
    const float toTopRight = toRight + static_cast<float>(m_rows) * lineStep;
    // The callback holds a plain `this`: the view owns the stored action, and a counted reference
    // would tie the two into a cycle that keeps both alive.
    auto at = [this](float delay, void (CircularWinBorderAnimationView::*step)()) {
        return engine::Sequence::create(
            engine::DelayTime::create(delay),
            engine::CallFunc::create([this, step]() { (this->*step)(); }));
    };
    // The spawn lasts the whole half border, so a looping border restarts where it began.
    const float total =
        toTopRight + static_cast<float>(data.curveBeginFrameCount + data.curveEndingFrameCount) * d;
    m_animation = engine::Spawn::create(
        at(0.0f, &CircularWinBorderAnimationView::playBottomEdgeAnimation),
        at(toBottomRight, &CircularWinBorderAnimationView::playBottomRightCornerAnimation),
        at(toRight, &CircularWinBorderAnimationView::playRightEdgeAnimation),
        at(toTopRight, &CircularWinBorderAnimationView::playTopRightCornerAnimation),
        engine::DelayTime::create(total));
    // Only the width sets the scale, for both axes: a 200 wide border cell over 100 wide grid
    // cells gets 0.55. A zero width, left when the first line frame was not found, skips the
    // division.
    if (w > 0.0f) {
        setScale(1.1f * cellSize.width / w);
    }
    return true;
}

// Indices outside the grid give null, and the callers here test for it.
CircularWinBorderSpinItemView* CircularWinBorderAnimationView::getCell(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(m_cells.size()) || column < 0 ||
        column >= static_cast<int>(m_cells[row].size())) {
        return nullptr;
    }
    return m_cells[row][column].get();
}

void CircularWinBorderAnimationView::playAnimation() {
    if (!m_animation) {
        return;
    }
    if (m_loop) {
        runAction(engine::RepeatForever::create(m_animation));
    } else {
        runAction(m_animation);
    }
}

// The timeline and the delayed starts from `runAlong` are actions of this view, so stopping them
// first means no cell is started again after it was stopped. `m_cells` keeps the cells alive while
// they detach themselves.
void CircularWinBorderAnimationView::stopAnimation() {
    stopAllActions();
    for (auto& row : m_cells) {
        for (auto& cell : row) {
            cell->stopAnimation();
        }
    }
}

void CircularWinBorderAnimationView::runAlong(const std::vector<std::pair<int, int>>& cells,
                                              BorderEdge edge) {
    const float step = static_cast<float>(m_data.lineBeginFrameCount) * m_frameDelay;
    for (std::size_t n = 0; n < cells.size(); ++n) {
        CircularWinBorderSpinItemView* cell = getCell(cells[n].first, cells[n].second);
        if (cell == nullptr) {
            continue;
        }
        // The first cell starts at once, without a zero delay; cell n follows after n steps, so at
        // 0.4 s a step the third one starts at 0.8 s.
        if (n == 0) {
            cell->playEdgeAnimation(edge);
            continue;
        }
        // The delayed call holds its own reference, so the cell still exists when it fires.
        engine::RefPtr<CircularWinBorderSpinItemView> keep(cell);
        runAction(engine::Sequence::create(
            engine::DelayTime::create(step * static_cast<float>(n)),
            engine::CallFunc::create([keep, edge]() { keep->playEdgeAnimation(edge); })));
    }
}

void CircularWinBorderAnimationView::playBottomEdgeAnimation() {
    std::vector<std::pair<int, int>> cells;
    for (int j = 0; j < m_columns; ++j) {
        cells.emplace_back(0, j);
    }
    runAlong(cells, BorderEdge::Bottom);
}

void CircularWinBorderAnimationView::playRightEdgeAnimation() {
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < m_rows; ++i) {
        cells.emplace_back(i, m_columns - 1);
    }
    runAlong(cells, BorderEdge::Right);
}

// The cells are listed from right to left, and those of the left edge from top to bottom, which
// carries on the counter-clockwise direction of the bottom and right edges.
void CircularWinBorderAnimationView::playTopEdgeAnimation() {
    std::vector<std::pair<int, int>> cells;
    for (int j = m_columns - 1; j >= 0; --j) {
        cells.emplace_back(m_rows - 1, j);
    }
    runAlong(cells, BorderEdge::Top);
}

void CircularWinBorderAnimationView::playLeftEdgeAnimation() {
    std::vector<std::pair<int, int>> cells;
    for (int i = m_rows - 1; i >= 0; --i) {
        cells.emplace_back(i, 0);
    }
    runAlong(cells, BorderEdge::Left);
}

void CircularWinBorderAnimationView::playTopLeftCornerAnimation() {
    if (auto* cell = getCell(m_rows - 1, 0)) {
        cell->playCornerAnimation(BorderCorner::TopLeft);
    }
}

void CircularWinBorderAnimationView::playBottomLeftCornerAnimation() {
    if (auto* cell = getCell(0, 0)) {
        cell->playCornerAnimation(BorderCorner::BottomLeft);
    }
}

void CircularWinBorderAnimationView::playBottomRightCornerAnimation() {
    if (auto* cell = getCell(0, m_columns - 1)) {
        cell->playCornerAnimation(BorderCorner::BottomRight);
    }
}

void CircularWinBorderAnimationView::playTopRightCornerAnimation() {
    if (auto* cell = getCell(m_rows - 1, m_columns - 1)) {
        cell->playCornerAnimation(BorderCorner::TopRight);
    }
}
