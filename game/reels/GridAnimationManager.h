#pragma once

#include <utility>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/reels/IWinBorderAnimationView.h"
#include "game/reels/SlotAnimationBank.h"
#include "game/reels/SpinItem.h"
#include "game/reels/WinAnimationsManager.h"

// Keeps track of the tile effects, the skeletal stand-ins and the win borders running over
// the reels so they can be stopped together. Owned by the composition root for the life of the
// process; the nodes it records are retained until stopped or cleared.
class GridAnimationManager {
public:
    explicit GridAnimationManager(const WinAnimationsManager& winAnimationsManager)
        : m_slotAnimationBank(winAnimationsManager) {}

    SlotAnimationBank& getSlotAnimationBank() { return m_slotAnimationBank; }
    const SlotAnimationBank& getSlotAnimationBank() const { return m_slotAnimationBank; }

    // The win effect of the item's view, on the item or, for a "Custom" view, on the skeleton
    // mapped to it.
    void playAnimationsForSpinItem(SpinItem* item);
    void playAnimationEffectById(engine::Node* node, int winAnimationId);
    // Three pulses down to 0.9 of the node's scale and back (0.15 s each way), a 0.1 s pause,
    // forever.
    void playScaleAnimation(engine::Node* node);
    // Stops every recorded effect and puts the nodes back at the scale they had.
    void stopAllWinAnimations();

    void playWinBorderAnimationsForSpinItem(engine::Node* parent, const engine::Vec2& position,
                                            const SpinItem* item, const engine::Size& cellSize,
                                            float duration, int cellCount, int columns, bool loop);
    void stopAllWinBorderAnimations();
    std::size_t getWinBorderAnimationCount() const { return m_borders.size(); }
    std::size_t getWinAnimationCount() const { return m_effectNodes.size(); }

    void mapSpinItemToSpineAnimation(const SpinItem* item, engine::Node* animation);
    engine::Node* getSpineAnimationForSpinItem(const SpinItem* item) const;
    void clearSpinItemToSpineAnimationMapping() { m_spineAnimations.clear(); }

private:
    struct EffectNode {
        engine::RefPtr<engine::Node> node;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
    };

    SlotAnimationBank m_slotAnimationBank;
    std::vector<EffectNode> m_effectNodes;
    std::vector<std::pair<const SpinItem*, engine::RefPtr<engine::Node>>> m_spineAnimations;
    std::vector<engine::RefPtr<IWinBorderAnimationView>> m_borders;
};
