/*
 * Turns SDL mouse and key events into touch and key calls on the director. handleEvent carries one
 * mouse gesture across events in m_touching and m_lastPoint: a left press opens it, and a release,
 * a lost focus or a motion without the button closes it. Points pass through toFramePoint, so
 * setWindowScale has to run whenever the window or its output changes size; until the first call
 * the scale is 1.
 */
#include "engine/platform/InputMapper.h"

#include <SDL.h>

#include "engine/events/KeyCode.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

KeyCode toKeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        default:
            break;
    }
    // Unlisted keys still reach the director, all under this one value.
    return KeyCode::Other;
}

}  // namespace

void InputMapper::setWindowScale(const Size& windowPoints, const Size& outputPixels) {
    // A 1280-point window over 2560 output pixels gives a scale of 2; a side of zero gives 1
    // instead of a division by zero.
    m_scaleX = windowPoints.width > 0.0f ? outputPixels.width / windowPoints.width : 1.0f;
    m_scaleY = windowPoints.height > 0.0f ? outputPixels.height / windowPoints.height : 1.0f;
}

Vec2 InputMapper::toFramePoint(int x, int y) const {
    return Vec2(static_cast<float>(x) * m_scaleX, static_cast<float>(y) * m_scaleY);
}

bool InputMapper::handleEvent(const SDL_Event& event, Director& director) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports finger touches as mouse events under SDL_TOUCH_MOUSEID; these are
            // ignored, so only a real mouse drives touch 0.
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) {
                return false;
            }
            if (m_touching) {
                // A press we never saw end (released outside the window): close it first.
                director.handleTouchCancelled(MOUSE_TOUCH_ID, m_lastPoint);
            }
            m_touching = true;
            m_lastPoint = toFramePoint(event.button.x, event.button.y);
            director.handleTouchBegan(MOUSE_TOUCH_ID, m_lastPoint);
            return true;
        case SDL_MOUSEMOTION:
            if (!m_touching || event.motion.which == SDL_TOUCH_MOUSEID) {
                return false;
            }
            // The button is no longer held, so its release was missed: cancel at the last point
            // the director was told, not at this one.
            if (!(event.motion.state & SDL_BUTTON_LMASK)) {
                m_touching = false;
                director.handleTouchCancelled(MOUSE_TOUCH_ID, m_lastPoint);
                return true;
            }
            m_lastPoint = toFramePoint(event.motion.x, event.motion.y);
            director.handleTouchMoved(MOUSE_TOUCH_ID, m_lastPoint);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !m_touching ||
                event.button.which == SDL_TOUCH_MOUSEID) {
                return false;
            }
            m_touching = false;
            m_lastPoint = toFramePoint(event.button.x, event.button.y);
            director.handleTouchEnded(MOUSE_TOUCH_ID, m_lastPoint);
            return true;
        case SDL_WINDOWEVENT:
            // A focus event carries no pointer position, hence the remembered point.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_touching) {
                m_touching = false;
                director.handleTouchCancelled(MOUSE_TOUCH_ID, m_lastPoint);
                return true;
            }
            return false;
        case SDL_KEYDOWN:
            // SDL repeats key-down while a key is held; dropping repeats gives one
            // handleKeyPressed per press.
            if (event.key.repeat) {
                return false;
            }
            director.handleKeyPressed(toKeyCode(event.key.keysym.sym));
            return true;
        case SDL_KEYUP:
            director.handleKeyReleased(toKeyCode(event.key.keysym.sym));
            return true;
        default:
            break;
    }
    return false;
}

}  // namespace engine
