/*
 * Creates animation nodes, attaches them to the parent the caller passes and returns counted
 * references to them. Skeletons are loaded from a file base name, with failed names remembered
 * through MissingContent. Borders are looked up in the win animation catalogue by the id in the
 * item's view. The bank itself keeps no list of what it made, so stopping and removing the nodes
 * is up to the caller.
 */
#include "game/reels/SlotAnimationBank.h"

#include "game/reels/CircularWinBorderAnimationView.h"
#include "game/reels/MissingContent.h"

engine::RefPtr<engine::SkeletonAnimation> SlotAnimationBank::createSkeletonAnimation(
    const std::string& fileBase, const engine::Vec2& position, engine::Node* parent, int zOrder,
    const std::string& animationName, bool loop) const {
    if (parent == nullptr || fileBase.empty()) {
        MissingContent::report("skeleton", fileBase.empty() ? "(no file named)" : fileBase);
        return nullptr;
    }
    if (MissingContent::wasReported("skeleton", fileBase)) {
        return nullptr;  // tried and failed before: no second message from the loader
    }
    engine::RefPtr<engine::SkeletonAnimation> skeleton =
        engine::SkeletonAnimation::create(fileBase + ".json", fileBase + ".atlas", 1.0f);
    if (!skeleton) {
        MissingContent::report("skeleton", fileBase);
        return nullptr;
    }
    skeleton->setTimeScale(1.0f);
    skeleton->update(0.0f);
    skeleton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    skeleton->setPosition(position);
    parent->addChild(skeleton, zOrder);
    skeleton->setAnimation(0, animationName, loop);
    return skeleton;
}

SlotAnimationBank::BorderPair SlotAnimationBank::createWinBorderAnimationsForSpinItem(
    engine::Node* parent, const engine::Vec2& position, const SpinItem* item,
    const engine::Size& cellSize, float duration, int rows, int columns, bool loop) const {
    if (item == nullptr || parent == nullptr) {
        return {};
    }
    const int borderId = item->getTileView().winBorderAnimationId;
    // Id 0 means the tile has no border, so the catalogue is not asked.
    if (borderId == 0) {
        return {};
    }
    const CircularWinBorderAnimationData* data =
        m_winAnimationsManager.getWinBorderAnimationDataById(borderId);
    if (data == nullptr || data->type != WinBorderAnimationType::Circular) {
        return {};
    }
    // The given position is the centre of the top cell and y grows upwards, so the middle lies
    // half of the remaining rows lower. With 3 rows of height 100 and y = 500 the centre is at
    // 400. The x value is used as given.
    const engine::Vec2 centre(position.x,
                              position.y - static_cast<float>(rows - 1) * cellSize.height * 0.5f);
    engine::RefPtr<CircularWinBorderAnimationView> first =
        CircularWinBorderAnimationView::create(*data, duration, cellSize, rows, columns, loop);
    engine::RefPtr<CircularWinBorderAnimationView> second =
        CircularWinBorderAnimationView::create(*data, duration, cellSize, rows, columns, loop);
    // Both halves are made before either is added, so a failure never leaves half a border on the
    // screen.
    if (!first || !second) {
        return {};
    }
    first->setPosition(centre);
    second->setPosition(centre);
    // Both halves share one centre, so the half turn puts the second exactly opposite the first.
    second->setRotation(180.0f);
    parent->addChild(first);
    parent->addChild(second);
    return {first, second};
}
