#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "game/events/CustomEvents.h"

// The payload of "AnimationContainer_CoinsAnimationEvent": coins flying from a point to the
// credits counter. The poster builds it on its stack and fills in the start; the running
// scene's layer (priority 1) writes the end point before the animation is played (priority 2).
// A request with no coins and no duration asks for the default flight.
struct CoinAnimationRequest {
    engine::Vec2 startPoint;  // world coordinates
    engine::Vec2 endPoint;    // world coordinates
    int coinCount = 0;
    float duration = 0.0f;  // seconds
    std::string coinImageName;
    bool isWide = false;  // handed unchanged to the collect animation
};

// Starts `request` at the middle of `from` (world coordinates) and posts it on `poster`'s
// dispatcher; the request lives for the call only.
inline void postCoinFlight(engine::Node& poster, const engine::Node& from,
                           CoinAnimationRequest request) {
    const engine::Size size = from.getContentSize();
    request.startPoint = from.convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    poster.getEventDispatcher().dispatchCustomEvent(
        events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT, &request);
}
