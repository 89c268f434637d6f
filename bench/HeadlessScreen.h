#pragma once

#include <memory>

#include "engine/platform/PlatformView.h"
#include "engine/scene/Director.h"

namespace bench {

// A headless 1280x720 view (a phone in landscape) attached to `director`, with the game's
// design resolution, so frames are drawn as on a device.
inline std::unique_ptr<engine::PlatformView> headlessPhone(engine::Director& director) {
    engine::PlatformOptions options;
    options.headless = true;
    std::unique_ptr<engine::PlatformView> view = engine::PlatformView::create(options);
    view->attach(director);
    director.setDesignResolutionSize(2048.0f, 1152.0f, engine::ResolutionPolicy::FixedHeight);
    return view;
}

}  // namespace bench
