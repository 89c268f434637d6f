#pragma once

#include <string>
#include <utility>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/reels/IWinBorderAnimationView.h"
#include "game/reels/SpinItem.h"
#include "game/reels/WinAnimationsManager.h"

// Makes the skeletal animations and the win borders shown over the reels. The win animation
// catalogue outlives it (the composition root owns both).
class SlotAnimationBank {
public:
    explicit SlotAnimationBank(const WinAnimationsManager& winAnimationsManager)
        : m_winAnimationsManager(winAnimationsManager) {}

    const WinAnimationsManager& getWinAnimationsManager() const { return m_winAnimationsManager; }

    // "<fileBase>.json" + "<fileBase>.atlas" at scale 1, placed and added to `parent` with the
    // animation set on track 0. Null (the name logged once) when the skeleton cannot be made
    // or the parent is missing; an unknown animation name leaves the skeleton in its pose.
    engine::RefPtr<engine::SkeletonAnimation> createSkeletonAnimation(
        const std::string& fileBase, const engine::Vec2& position, engine::Node* parent, int zOrder,
        const std::string& animationName, bool loop) const;

    using BorderPair =
        std::pair<engine::RefPtr<IWinBorderAnimationView>, engine::RefPtr<IWinBorderAnimationView>>;
    // Two half borders centred on the span whose top cell is at `position`, added to `parent`;
    // both empty when the item's view has no border or the border is not circular.
    BorderPair createWinBorderAnimationsForSpinItem(engine::Node* parent,
                                                    const engine::Vec2& position,
                                                    const SpinItem* item,
                                                    const engine::Size& cellSize, float duration,
                                                    int rows, int columns, bool loop) const;

private:
    const WinAnimationsManager& m_winAnimationsManager;
};
