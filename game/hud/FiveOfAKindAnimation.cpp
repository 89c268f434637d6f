/*
 * Shows a celebration that plays its timeline once and then calls the callback and removes itself.
 * init loads the layout and starts the timeline on the "bg" child, whose last frame leads to
 * finished. The touch listener and the sound belong to the time on screen and are handled in
 * onEnter and onExit.
 */
#include "game/hud/FiveOfAKindAnimation.h"

#include <utility>

#include "engine/events/InputEvents.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "game/sound/SoundsHandler.h"

namespace {
const char* const FILE_NAME = "FiveOfAKind.csb";
}

engine::RefPtr<FiveOfAKindAnimation> FiveOfAKindAnimation::create(DoneCallback done, bool sounds) {
    return engine::createInitialized<FiveOfAKindAnimation>(std::move(done), sounds);
}

bool FiveOfAKindAnimation::init(DoneCallback done, bool sounds) {
    if (!engine::Layer::init()) {
        return false;
    }
    m_done = std::move(done);
    m_sounds = sounds;
    engine::RefPtr<engine::Node> root = engine::LayoutLoader::tryCreateNode(FILE_NAME);
    m_timeline = engine::LayoutLoader::createTimeline(FILE_NAME);
    // The timeline runs on this child, so a layout without it counts as a failed load, just like a
    // missing file.
    engine::Node* bg = root ? root->getChildByName("bg") : nullptr;
    if (!bg || !m_timeline) {
        return false;
    }
    addChild(root);
    bg->setPositionX(engine::Director::getInstance()->getVisibleSize().width / 2);
    bg->runAction(m_timeline);
    m_timeline->gotoFrameAndPlay(0, false);
    m_timeline->setLastFrameCallFunc([this] { finished(); });
    return true;
}

void FiveOfAKindAnimation::finished() {
    // Removing the layer may release its last owner, so this reference holds the object until the
    // method ends.
    engine::RefPtr<FiveOfAKindAnimation> keepAlive(this);
    m_timeline->clearLastFrameCallFunc();
    // The member is emptied before the call, so the callback cannot run a second time; it may also
    // be null, and then only the removal happens.
    DoneCallback done = std::move(m_done);
    m_done = nullptr;
    if (done) {
        done();
    }
    removeFromParentAndCleanup(true);
}

void FiveOfAKindAnimation::onEnter() {
    engine::Layer::onEnter();
    engine::TouchListener touches;
    touches.swallowTouches = true;
    touches.onTouchBegan = [this](engine::Touch& touch, engine::EventTouch& event) {
        return onTouchBegan(touch, event);
    };
    m_touchListener = getEventDispatcher().addTouchListener(touches, *this);
    if (m_sounds) {
        SoundsHandler::getInstance().playSfx("5_of_a_Kind_Sound", false);
    }
}

void FiveOfAKindAnimation::onExit() {
    if (m_touchListener != 0) {
        getEventDispatcher().removeEventListener(m_touchListener);
        // Clearing the id keeps a repeated exit from removing the same listener twice.
        m_touchListener = 0;
    }
    engine::Layer::onExit();
    // The layout is discarded on exit, so each showing needs a newly created layer.
    removeAllChildrenWithCleanup(true);
}
