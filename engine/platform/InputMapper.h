#pragma once

#include "engine/base/Geometry.h"

union SDL_Event;

namespace engine {

class Director;

// Desktop input as the game expects it from a phone: the left mouse button is touch 0 (press
// begins, motion while held moves, release ends; losing the window or the button mid-drag
// cancels), Escape is the back key, a few other keys map to KeyCode values. Window points are
// scaled to frame pixels when the renderer's output is larger (high-density screens).
class InputMapper {
public:
    // The window's size in points and its renderer's output in pixels.
    void setWindowScale(const Size& windowPoints, const Size& outputPixels);

    // Feeds one event to the director; true when the event was input it used.
    bool handleEvent(const SDL_Event& event, Director& director);
    bool isTouching() const { return m_touching; }

    static constexpr int MOUSE_TOUCH_ID = 0;

private:
    Vec2 toFramePoint(int x, int y) const;

    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    bool m_touching = false;
    Vec2 m_lastPoint;
};

}  // namespace engine
