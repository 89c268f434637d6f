/*
 * Draws the line and corner pieces of one border cell by rotating shared artwork. `init` creates
 * two line views and two corner views from one sheet, and the play methods pick a view, turn it
 * and start it. Two views of each kind let neighbouring edges or corners of the same cell run at
 * once, while opposite ones share a view.
 */
#include "game/reels/CircularWinBorderSpinItemView.h"

#include "engine/sprites/SpriteFrameCache.h"

engine::RefPtr<CircularWinBorderSpinItemView> CircularWinBorderSpinItemView::create(
    const CircularWinBorderAnimationData& data, float frameDelay) {
    return engine::createInitialized<CircularWinBorderSpinItemView>(data, frameDelay);
}

bool CircularWinBorderSpinItemView::init(const CircularWinBorderAnimationData& data,
                                         float frameDelay) {
    if (!engine::Sprite::init()) {
        return false;
    }
    m_data = data;
    const std::string file = "win_border/" + data.animationName + ".plist";
    // A line view plays its beginning and its ending frames, but the border starts the next cell
    // after the beginning alone. With 4 and 6 frames a line lasts 10, and the next cell joins in
    // after 4, so the light overlaps.
    const int lineFrames = data.lineBeginFrameCount + data.lineEndingFrameCount;
    const int cornerFrames = data.curveBeginFrameCount + data.curveEndingFrameCount;
    const std::string linePrefix = data.animationName + "_l_";
    const std::string cornerPrefix = data.animationName + "_c_";
    m_firstLine = AnimationView::create(file, lineFrames, frameDelay, linePrefix);
    m_secondLine = AnimationView::create(file, lineFrames, frameDelay, linePrefix);
    m_firstCorner = AnimationView::create(file, cornerFrames, frameDelay, cornerPrefix);
    m_secondCorner = AnimationView::create(file, cornerFrames, frameDelay, cornerPrefix);
    if (!m_firstLine || !m_secondLine || !m_firstCorner || !m_secondCorner) {
        return false;
    }
    // This lookup comes after the views are created because creating them loads the sheet. If the
    // frame is missing the size stays as it was, and the border reads it as the cell size.
    if (const engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName(linePrefix + "1.png")) {
        m_size = frame->getOriginalSize();
    }
    setContentSize(m_size);
    const engine::Vec2 centre(m_size.width * 0.5f, m_size.height * 0.5f);
    for (AnimationView* view :
         {m_firstLine.get(), m_secondLine.get(), m_firstCorner.get(), m_secondCorner.get()}) {
        // Being placed at the cell's centre lets a view turn to any side without being moved.
        view->setPosition(centre);
        addChild(engine::RefPtr<engine::Node>(view));
    }
    return true;
}

void CircularWinBorderSpinItemView::playTurned(AnimationView* view, float degrees) {
    view->setRotation(degrees);
    view->play();
}

// Top and Bottom use the first line, Left and Right the second, so a corner cell can show its two
// edges together. Starting the edge opposite to a running one turns and restarts the same view.
void CircularWinBorderSpinItemView::playEdgeAnimation(BorderEdge edge) {
    switch (edge) {
        case BorderEdge::Top:
            playTurned(m_firstLine.get(), 0.0f);
            break;
        case BorderEdge::Left:
            playTurned(m_secondLine.get(), 270.0f);
            break;
        case BorderEdge::Bottom:
            playTurned(m_firstLine.get(), 180.0f);
            break;
        case BorderEdge::Right:
            playTurned(m_secondLine.get(), 90.0f);
            break;
    }
}

// Diagonal corners share a view. In a border one row high the last cell plays bottom-right on the
// first view and top-right on the second, so the later corner does not cut off the earlier one.
void CircularWinBorderSpinItemView::playCornerAnimation(BorderCorner corner) {
    switch (corner) {
        case BorderCorner::TopLeft:
            playTurned(m_firstCorner.get(), 0.0f);
            break;
        case BorderCorner::BottomLeft:
            playTurned(m_secondCorner.get(), 270.0f);
            break;
        case BorderCorner::BottomRight:
            playTurned(m_firstCorner.get(), 180.0f);
            break;
        case BorderCorner::TopRight:
            playTurned(m_secondCorner.get(), 90.0f);
            break;
    }
}

void CircularWinBorderSpinItemView::stopAnimation() {
    for (AnimationView* view :
         {m_firstLine.get(), m_secondLine.get(), m_firstCorner.get(), m_secondCorner.get()}) {
        view->stop();
    }
    // The members still hold the four views, but they are no longer children and would not be
    // drawn if played again.
    removeAllChildren();
    removeFromParent();
}
