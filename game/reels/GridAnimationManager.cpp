/*
 * Starts win effects and borders on nodes owned by others and records them so that they can be
 * undone in one call. An effect goes through `playAnimationEffectById`, which notes the node's
 * scale before anything changes it; `stopAllWinAnimations` restores that scale. For tiles with a
 * skeleton in their place, the mapping must be made before the effect is asked for.
 */
#include "game/reels/GridAnimationManager.h"

#include <algorithm>

#include "engine/actions/Actions.h"

void GridAnimationManager::playAnimationsForSpinItem(SpinItem* item) {
    if (item == nullptr) {
        return;
    }
    const SlotTileView& view = item->getTileView();
    engine::Node* node = item;
    // A "Custom" tile with no skeleton mapped yields null here, and no effect is played on it.
    if (view.winAnimationId == WinAnimationId::Custom) {
        node = getSpineAnimationForSpinItem(item);
    }
    // "Expand" and "Custom" say how the tile is presented, not which effect it gets, so for these
    // two the effect comes from `customAnimationEffect`.
    const bool usesCustomEffect = view.winAnimationId == WinAnimationId::Expand ||
                                  view.winAnimationId == WinAnimationId::Custom;
    const int effect = usesCustomEffect ? view.customAnimationEffect : view.winAnimationId;
    if (node != nullptr) {
        playAnimationEffectById(node, effect);
    }
}

void GridAnimationManager::playAnimationEffectById(engine::Node* node, int winAnimationId) {
    if (node == nullptr) {
        return;
    }
    // A node is recorded once, with its scale at the first call. Recording it again during a pulse
    // could store, say, 0.93 in place of 1 and leave the tile shrunken after the stop.
    const bool known =
        std::any_of(m_effectNodes.begin(), m_effectNodes.end(),
                    [node](const EffectNode& effect) { return effect.node.get() == node; });
    if (!known) {
        m_effectNodes.push_back(
            {engine::RefPtr<engine::Node>(node), node->getScaleX(), node->getScaleY()});
    }
    if (winAnimationId == WinAnimationId::Scale) {
        playScaleAnimation(node);
    }
}

void GridAnimationManager::playScaleAnimation(engine::Node* node) {
    float scaleX = node->getScaleX();
    float scaleY = node->getScaleY();
    // The recorded scale is preferred to the current one, which a running pulse may have changed.
    // One round lasts 3 * 0.3 + 0.1 = 1 s.
    for (const EffectNode& effect : m_effectNodes) {
        if (effect.node.get() == node) {
            scaleX = effect.scaleX;
            scaleY = effect.scaleY;
        }
    }
    auto pulse =
        engine::Sequence::create(engine::ScaleTo::create(0.15f, scaleX * 0.9f, scaleY * 0.9f),
                                 engine::ScaleTo::create(0.15f, scaleX, scaleY));
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::Repeat::create(pulse, 3), engine::DelayTime::create(0.1f))));
}

void GridAnimationManager::stopAllWinAnimations() {
    for (const EffectNode& effect : m_effectNodes) {
        // This ends every action on the node, not just the pulse, so a movement running on it
        // stops as well.
        effect.node->stopAllActions();
        effect.node->setScale(effect.scaleX, effect.scaleY);
    }
    m_effectNodes.clear();
}

void GridAnimationManager::playWinBorderAnimationsForSpinItem(
    engine::Node* parent, const engine::Vec2& position, const SpinItem* item,
    const engine::Size& cellSize, float duration, int cellCount, int columns, bool loop) {
    SlotAnimationBank::BorderPair pair = m_slotAnimationBank.createWinBorderAnimationsForSpinItem(
        parent, position, item, cellSize, duration, cellCount, columns, loop);
    // Either half of the pair may be null; only the halves that exist are started and recorded.
    for (const engine::RefPtr<IWinBorderAnimationView>& view : {pair.first, pair.second}) {
        if (view) {
            view->playAnimation();
            m_borders.push_back(view);
        }
    }
}

void GridAnimationManager::stopAllWinBorderAnimations() {
    for (const engine::RefPtr<IWinBorderAnimationView>& view : m_borders) {
        view->stopAnimation();
        view->removeFromParent();
    }
    m_borders.clear();
}

void GridAnimationManager::mapSpinItemToSpineAnimation(const SpinItem* item,
                                                       engine::Node* animation) {
    // An item has at most one entry, so mapping it again replaces the skeleton. The item is a
    // plain pointer used only for comparison, and the mapping should be cleared before its address
    // can belong to another item.
    for (auto& entry : m_spineAnimations) {
        if (entry.first == item) {
            entry.second = animation;
            return;
        }
    }
    m_spineAnimations.emplace_back(item, engine::RefPtr<engine::Node>(animation));
}

engine::Node* GridAnimationManager::getSpineAnimationForSpinItem(const SpinItem* item) const {
    for (const auto& entry : m_spineAnimations) {
        if (entry.first == item) {
            return entry.second.get();
        }
    }
    return nullptr;
}
