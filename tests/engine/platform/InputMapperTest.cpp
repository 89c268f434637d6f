/*
 * Feeds hand-made SDL events to an InputMapper and compares the touches and keys that reach a
 * Director's listeners with an expected list of strings. Each event goes through feed() to the
 * mapper, which is handed the director; the listeners registered by the fixture then append one
 * line each to log. Because log is one ordered list, a single comparison checks order, count and
 * coordinates together. The fixture sets the frame and design sizes before any event is fed, since
 * the expected coordinates depend on both.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/platform/InputMapper.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {

// SDL counts y down from the top of the window, so y 0 is the top edge here, while the logged
// touches count y up.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// state is the mask of buttons held during the move; 0 stands for a move with no button down.
SDL_Event mouseMotion(int x, int y, Uint32 state) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = state;
    return event;
}

SDL_Event key(Uint32 type, SDL_Keycode code, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = code;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

class InputMapperTest : public ::testing::Test {
protected:
    InputMapperTest() {
        // A 1280x720 window over the game's 2048x1152 design: 0.625 pixels per unit.
        director.setFrameSize(Size(1280, 720));
        director.setDesignResolutionSize(2048, 1152, ResolutionPolicy::FixedHeight);
        TouchListener touches;
        // The callbacks capture this and write to the fixture's log. gtest builds a new fixture
        // for each test, so every log starts empty.
        touches.onTouchBegan = [this](Touch& touch, EventTouch&) {
            log.push_back("began " + where(touch));
            return true;
        };
        touches.onTouchMoved = [this](Touch& touch, EventTouch&) {
            log.push_back("moved " + where(touch));
        };
        touches.onTouchEnded = [this](Touch& touch, EventTouch&) {
            log.push_back("ended " + where(touch));
        };
        touches.onTouchCancelled = [this](Touch&, EventTouch&) { log.push_back("cancelled"); };
        director.getEventDispatcher().addTouchListener(touches, 1);
        KeyboardListener keys;
        keys.onKeyPressed = [this](KeyCode code, EventKeyboard&) {
            log.push_back("press " + std::to_string(static_cast<int>(code)));
        };
        keys.onKeyReleased = [this](KeyCode code, EventKeyboard&) {
            log.push_back("release " + std::to_string(static_cast<int>(code)));
        };
        director.getEventDispatcher().addKeyboardListener(keys, 1);
    }
    // Rounds to whole units, so that float error in the conversion can't make a string comparison
    // fail.
    static std::string where(const Touch& touch) {
        return std::to_string(static_cast<int>(std::lround(touch.getLocation().x))) + "," +
               std::to_string(static_cast<int>(std::lround(touch.getLocation().y)));
    }
    void feed(const SDL_Event& event) { mapper.handleEvent(event, director); }

    Director director;
    InputMapper mapper;
    std::vector<std::string> log;
};

TEST_F(InputMapperTest, ALeftButtonDragIsOneTouchInDesignUnits) {
    feed(mouseMotion(10, 10, 0));  // hovering is no touch
    // Pixel (640, 360) becomes 640 / 0.625 = 1024 and (720 - 360) / 0.625 = 576. The release at
    // pixel (1280, 0) is the top right corner, hence 2048,1152.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 640, 360));
    feed(mouseMotion(0, 720, SDL_BUTTON_LMASK));
    feed(mouseButton(SDL_MOUSEBUTTONUP, 1280, 0));
    feed(mouseButton(SDL_MOUSEBUTTONUP, 1280, 0));  // a second release is nothing
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT));
    EXPECT_EQ(log, (std::vector<std::string>{"began 1024,576", "moved 0,0", "ended 2048,1152"}));
}

TEST_F(InputMapperTest, LosingTheWindowOrTheButtonMidDragCancelsTheTouch) {
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    feed(focus);
    // A second began is expected, so the cancel must leave the mapper ready for a new touch. Pixel
    // (100, 100) gives 100 / 0.625 = 160 and (720 - 100) / 0.625 = 992.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    feed(mouseMotion(120, 100, 0));  // released outside the window
    EXPECT_EQ(log, (std::vector<std::string>{"began 160,992", "cancelled", "began 160,992",
                                             "cancelled"}));
    EXPECT_FALSE(mapper.isTouching());
}

TEST_F(InputMapperTest, EscapeIsTheBackKeyAndRepeatsAreDropped) {
    feed(key(SDL_KEYDOWN, SDLK_ESCAPE));
    // Only the repeat flag differs from the event before; if it were ignored, log would hold a
    // second press.
    feed(key(SDL_KEYDOWN, SDLK_ESCAPE, true));
    feed(key(SDL_KEYUP, SDLK_ESCAPE));
    feed(key(SDL_KEYDOWN, SDLK_a));
    const std::string back = std::to_string(static_cast<int>(KeyCode::Back));
    const std::string other = std::to_string(static_cast<int>(KeyCode::Other));
    EXPECT_EQ(log,
              (std::vector<std::string>{"press " + back, "release " + back, "press " + other}));
}

TEST_F(InputMapperTest, HighDensityWindowsScalePointsToFramePixels) {
    // The window is 640x360 points over the 1280x720 pixels the director knows.
    mapper.setWindowScale(Size(640, 360), Size(1280, 720));
    // The scale is 1280 / 640 = 2, so this press counts as pixel (640, 360) and lands on the same
    // design point as the press of the drag test.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 320, 180));
    EXPECT_EQ(log, (std::vector<std::string>{"began 1024,576"}));
}

}  // namespace
}  // namespace engine
