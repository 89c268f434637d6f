#include "game/app/CommonLoadingLayer.h"

#include <cstdio>
#include <string>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"

engine::RefPtr<CommonLoadingLayer> CommonLoadingLayer::create(const engine::Color4B& color) {
    return engine::createInitialized<CommonLoadingLayer>(color);
}

bool CommonLoadingLayer::init(const engine::Color4B& color) {
    if (!engine::LayerColor::init(color)) {
        return false;
    }
    // Checked first so that a missing wheel is reported here, by name, instead of only by the
    // sprite's own message.
    engine::RefPtr<engine::Sprite> wheel;
    // The shared pictures keep the interface ones in their "ui/" folder.
    engine::FileUtils& files = engine::FileUtils::getInstance();
    std::string picture = LOADING_PICTURE;
    if (!files.isFileExist(picture) && files.isFileExist("ui/" + picture)) {
        picture = "ui/" + picture;
    }
    if (files.isFileExist(picture)) {
        wheel = engine::Sprite::create(picture);
    }
    if (!wheel) {
        std::fprintf(stderr,
                     "[loading] picture \"%s\" could not be loaded; the loading layer shows no "
                     "wheel but still blocks touches\n",
                     LOADING_PICTURE);
        return true;
    }
    const engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    wheel->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.5f);
    addChild(wheel);
    m_loadingSprite = wheel.get();
    return true;
}

void CommonLoadingLayer::onEnter() {
    engine::LayerColor::onEnter();
    // Started here rather than once at creation: a layer removed with cleanup and shown again
    // has lost its actions, and must still turn.
    if (m_loadingSprite && !m_loadingSprite->getActionByTag(TURN_ACTION_TAG)) {
        auto turn = engine::RepeatForever::create(engine::RotateBy::create(TURN_DURATION, 360.0f));
        turn->setTag(TURN_ACTION_TAG);
        m_loadingSprite->runAction(turn);
    }
    if (m_touchListener != 0) {
        return;
    }
    // Bound to the layer, so widgets drawn above it (a popup over the overlay) still hear
    // their touches while everything below hears none.
    engine::TouchListener listener;
    listener.onTouchBegan = [](engine::Touch&, engine::EventTouch&) { return true; };
    listener.swallowTouches = true;
    m_touchListener = getEventDispatcher().addTouchListener(std::move(listener), *this);
}

void CommonLoadingLayer::onExit() {
    removeTouchListener();
    engine::LayerColor::onExit();
}

void CommonLoadingLayer::removeTouchListener() {
    if (m_touchListener != 0) {
        getEventDispatcher().removeEventListener(m_touchListener);
        m_touchListener = 0;
    }
}
