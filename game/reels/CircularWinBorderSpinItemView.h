#pragma once

#include "engine/base/RefPtr.h"
#include "engine/sprites/Sprite.h"
#include "game/reels/AnimationView.h"
#include "game/reels/WinAnimationsManager.h"

enum class BorderEdge { Top = 1, Left = 2, Bottom = 3, Right = 4 };
enum class BorderCorner { TopLeft = 1, BottomLeft = 2, BottomRight = 3, TopRight = 4 };

// One cell of a circular win border: two line views and two corner views from the sheet
// "win_border/<AnimationName>.plist", turned to the edge or corner they draw. Its size is the
// size of the frame "<AnimationName>_l_1.png".
class CircularWinBorderSpinItemView : public engine::Sprite {
public:
    static engine::RefPtr<CircularWinBorderSpinItemView> create(
        const CircularWinBorderAnimationData& data, float frameDelay);

    void playEdgeAnimation(BorderEdge edge);
    void playCornerAnimation(BorderCorner corner);
    // Stops the four views and takes the cell off the screen.
    void stopAnimation();
    engine::Size getSize() const { return m_size; }

    using engine::Sprite::init;
    bool init(const CircularWinBorderAnimationData& data, float frameDelay);

protected:
    ~CircularWinBorderSpinItemView() override = default;

private:
    static void playTurned(AnimationView* view, float degrees);

    CircularWinBorderAnimationData m_data;
    engine::RefPtr<AnimationView> m_firstLine;
    engine::RefPtr<AnimationView> m_secondLine;
    engine::RefPtr<AnimationView> m_firstCorner;
    engine::RefPtr<AnimationView> m_secondCorner;
    engine::Size m_size;
};
