#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/scene/Node.h"
#include "game/hud/AnimationsContainer.h"
#include "game/hud/BigWinAnimation.h"
#include "game/hud/FiveOfAKindAnimation.h"
#include "game/hud/LevelUpAnimation.h"

void AnimationsContainer::preloadAllAnimations(const std::string& image) {
    // Every celebration once, silent and unseen, so that the first real one finds its layouts,
    // timelines, particles and pictures in the caches instead of loading them mid-spin.
    // The coin effects scatter with the C library's generator: what the preload draws is put
    // back, so that a seeded run looks the same with or without it.
    std::array<unsigned short, 3> scatter{};
    std::array<unsigned short, 3> probe{};
    const unsigned short* current = ::seed48(probe.data());
    std::copy(current, current + 3, scatter.begin());
    ::seed48(scatter.data());

    engine::RefPtr<engine::Node> unseen = engine::Node::create();
    playFountainAnimation(unseen.get(), nullptr, image, engine::Vec2(0, 0), std::string(),
                          std::nullopt, false);
    for (const engine::RefPtr<engine::Node>& celebration :
         {engine::RefPtr<engine::Node>(BigWinAnimation::create(0, nullptr, false)),
          engine::RefPtr<engine::Node>(MegaWinAnimation::create(0, 0, 0, nullptr, false)),
          engine::RefPtr<engine::Node>(TovaluneWinAnimation::create(0, 0, 0, 0, nullptr, false)),
          engine::RefPtr<engine::Node>(FiveOfAKindAnimation::create(nullptr, false)),
          engine::RefPtr<engine::Node>(LevelUpAnimation::create(
              1, 0, 0, std::string(), false, nullptr, nullptr, nullptr, nullptr, false))}) {
        if (celebration) {
            unseen->addChild(celebration);
        }
    }
    playCollectAnimation(unseen.get(), engine::Vec2(0, 0), engine::Vec2(0, 0),
                         "consecutiveDay_coin.png", false, 0.0f, 1, false);
    // Nothing of it may run later: its actions and timers go with it.
    unseen->cleanup();
    ::seed48(scatter.data());
}
