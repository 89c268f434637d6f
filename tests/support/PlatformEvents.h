#pragma once

#include <SDL.h>

#include "engine/platform/InputMapper.h"
#include "engine/scene/Director.h"

// Input for the screen tests, sent the way the window sends it: SDL events in frame pixels
// (y down) through the platform's input mapper to the director.
namespace platform_events {

// The left mouse button going down or up (SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP) at a pixel.
inline void sendMouseButton(engine::InputMapper& input, engine::Director& director, Uint32 type,
                            int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    input.handleEvent(event, director);
}

// The mouse moving to a pixel with the left button held.
inline void sendMouseDrag(engine::InputMapper& input, engine::Director& director, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = SDL_BUTTON_LMASK;
    input.handleEvent(event, director);
}

// The back key (Escape on the desktop) pressed and released.
inline void sendBackKey(engine::InputMapper& input, engine::Director& director) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = SDLK_ESCAPE;
        input.handleEvent(event, director);
    }
}

}  // namespace platform_events
