/*
 * Flies coins along bezier curves in two effects: a collect flight with a glow at its target, and
 * a fountain that drops off the bottom. Each play call adds a new container to the parent as the
 * counter for its coins, which are children of that same parent and not of the container. A coin's
 * action sequence waits its turn, shows the coin, flies it and ends in a call to the container.
 * The container counts these landings in m_landedCoins and leaves the parent when the coins are
 * done, so the effects end only if the actions run.
 */
#include "game/hud/AnimationsContainer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/hud/IAnimationCallBack.h"
#include "game/hud/PictureNames.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/sound/SoundsHandler.h"

namespace {

long random48() {
    return lrand48();
}

// random mod n for a range that may be empty (a parent without height): 0 then.
int randomBelow(int n) {
    return n > 0 ? static_cast<int>(random48() % n) : 0;
}

// How long a lone coin's glow shows before its container goes.
constexpr float LONE_COIN_GLOW_TIME = 1.0f;

}  // namespace

AnimationsContainer* AnimationsContainer::getInstance() {
    static AnimationsContainer* shared = [] {
        engine::RefPtr<AnimationsContainer> made = create();
        return made.detach();  // kept for the life of the process
    }();
    return shared;
}

engine::RefPtr<AnimationsContainer> AnimationsContainer::create() {
    return engine::createInitialized<AnimationsContainer>();
}

bool AnimationsContainer::init() {
    addResourceSearchPaths();
    return engine::Node::init();
}

void AnimationsContainer::addResourceSearchPaths() {
    // Once per process: every coin effect makes a container, and the list must not grow.
    static bool added = false;
    if (added) {
        return;
    }
    added = true;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.addSearchPath("ModuleAnimationsContainerResources");
    files.addSearchPath("ModuleAnimationsContainerResources/particles");
    files.addSearchPath("ModuleAnimationsContainerResources/gfx/" +
                        CommonModuleUtils::getDeviceType());
    files.addSearchPath("ModuleAnimationsContainerResources/gfx/CSB");
}

engine::RefPtr<engine::Sprite> AnimationsContainer::makeCoin(const std::string& image) {
    engine::RefPtr<engine::Sprite> coin;
    // A loaded sprite frame wins over a picture file of the same name.
    if (engine::SpriteFrameCache::getInstance().getSpriteFrameByName(image)) {
        coin = engine::Sprite::createWithSpriteFrameName(image);
    } else {
        coin = engine::Sprite::create(hud_pictures::resolve(image));
        if (!coin) {
            // The generated pictures live in the shared "ui/" folder.
            coin = engine::Sprite::create("ui/" + image);
        }
    }
    // Without its picture a coin still flies (invisibly), so the effect still ends.
    return coin ? coin : engine::Sprite::create();
}

AnimationsContainer* AnimationsContainer::playCollectAnimation(
    engine::Node* parent, const engine::Vec2& from, const engine::Vec2& to,
    const std::string& image, bool wide, float duration, int count, bool sounds) {
    if (!parent) {
        std::fprintf(stderr, "[animations] collect animation without a parent\n");
        return nullptr;
    }
    engine::RefPtr<AnimationsContainer> container = create();
    parent->addChild(container);
    container->m_expectedCoins = count;

    container->m_glow = engine::ParticleSystem::create(GLOW_FILE);
    if (container->m_glow) {
        // The glow is the container's child, so the world point is converted to the container's
        // space, after the container has joined the parent; the coins below use the parent's
        // space.
        container->m_glow->setPosition(container->convertToNodeSpace(to));
        container->m_glow->setVisible(false);
        container->addChild(container->m_glow);
    }

    const engine::Vec2 f = parent->convertToNodeSpace(from);
    const engine::Vec2 t = parent->convertToNodeSpace(to);
    int scatter = 10;
    // The narrow flight bends close to the target's height: for a target at y 300 the control
    // height is drawn from 290 to 309.
    int low = static_cast<int>(t.y - 10);
    int high = static_cast<int>(t.y + 10);
    float step = 0.05f;
    if (wide) {
        // A plain grouping node (the popup layer) has no height of its own: use the screen's.
        float height = parent->getContentSize().height;
        if (!(height > 0.0f)) {
            height = engine::Director::getInstance()->getVisibleSize().height;
        }
        // The wide band is measured from the parent's zero line, not from the target: a height of
        // 1000 gives control heights from 200 to 299.
        scatter = 100;
        low = static_cast<int>(0.2f * height);
        high = static_cast<int>(0.3f * height);
        step = 0.1f;
    }

    for (int i = 0; i < count; ++i) {
        engine::RefPtr<engine::Sprite> coin = makeCoin(image);
        // Gives a scale from 0.80 to 0.99.
        coin->setScale(static_cast<float>(80 + random48() % 20) / 100.0f);
        // The scatter only ever shifts to the right, by 0 to scatter - 1 units; the end point
        // below gets its own draw.
        const float startX = f.x + static_cast<float>(random48() % scatter);
        coin->setPosition(startX, f.y);
        coin->setRotation(static_cast<float>(random48() % 360));
        coin->setVisible(false);
        parent->addChild(coin);

        engine::BezierConfig curve;
        const float controlY = static_cast<float>(low + randomBelow(high - low));
        // The bend sits halfway between start and target: from x 200 to x 400 it is at x 300.
        // Using the same point twice gives a curve with a single bend.
        curve.controlPoint1 = engine::Vec2((t.x + startX) / 2, controlY);
        curve.controlPoint2 = curve.controlPoint1;
        curve.endPosition = engine::Vec2(t.x + static_cast<float>(random48() % scatter), t.y);

        std::vector<engine::RefPtr<engine::FiniteTimeAction>> steps;
        // All coins fly equally long, so this delay sets the order in which they land. Ten coins
        // at a step of 0.05 with a duration of 1 second start from 0 to 0.45 seconds, and the last
        // lands at 1.45.
        steps.push_back(engine::DelayTime::create(static_cast<float>(i) * step));
        steps.push_back(engine::Show::create());
        if (sounds) {
            steps.push_back(engine::CallFunc::create(
                [] { SoundsHandler::getInstance().playSfx(COIN_FLIGHT_SFX, false); }));
        }
        steps.push_back(engine::BezierTo::create(duration, curve));
        // The coin is captured as a plain pointer, since a RefPtr would make the coin's own action
        // hold the coin. The container is captured by RefPtr and so outlives the flight.
        engine::Sprite* flying = coin.get();
        steps.push_back(engine::CallFunc::create(
            [container, flying] { container->coinsAnimationCallBack(flying); }));
        coin->runAction(engine::Sequence::create(std::move(steps)));
        // Turns 0 to 49 degrees every 0.4 seconds, as a separate endless action beside the flight;
        // it stops when the coin is removed.
        const float turn = static_cast<float>(random48() % 50);
        coin->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.4f, turn)));
    }
    return container.get();
}

void AnimationsContainer::coinsAnimationCallBack(engine::Node* coin) {
    // Removing the coin or this container can drop the last reference to the container, so it is
    // held until the method returns.
    engine::RefPtr<AnimationsContainer> self(this);
    coin->removeFromParent();
    // The count is raised at the end, so it holds the coins landed before this one. With 5
    // expected, the first coin sees 0 and lights the glow, and the fifth sees 4 and removes the
    // container.
    if (m_landedCoins == 0) {
        if (m_glow) {
            m_glow->setVisible(true);
            m_glow->resetSystem();
        }
        if (m_expectedCoins <= 1) {
            // A lone coin is also the last: let its glow show, then go.
            runAction(engine::Sequence::create(engine::DelayTime::create(LONE_COIN_GLOW_TIME),
                                               engine::RemoveSelf::create(true)));
        }
    } else if (m_landedCoins >= m_expectedCoins - 1) {
        removeFromParent();
    }
    m_landedCoins += 1;
}

AnimationsContainer* AnimationsContainer::playFountainAnimation(
    engine::Node* parent, IAnimationCallBack* callback, const std::string& image,
    const engine::Vec2& position, const std::string& tag,
    const std::optional<engine::ValueMap>& values, bool sounds) {
    if (!parent) {
        std::fprintf(stderr, "[animations] coin fountain without a parent\n");
        return nullptr;
    }
    engine::RefPtr<AnimationsContainer> container = create();
    // Kept as a plain pointer, so a callback that is given must stay valid until the last coin has
    // gone.
    container->m_fountainCallback = callback;
    parent->addChild(container);
    container->setAnimationTag(tag);
    if (values) {
        container->m_customValues = *values;
    }

    const float x = position.x;
    const float y = position.y;
    if (sounds) {
        SoundsHandler::getInstance().playSfx(FOUNTAIN_SFX, false);
    }
    for (int i = 0; i < container->m_fountainCoins; ++i) {
        engine::RefPtr<engine::Sprite> coin = engine::Sprite::create(hud_pictures::resolve(image));
        if (!coin) {
            coin = engine::Sprite::create();
        }
        // Gives a scale from 0.50 to 0.99, a wider spread than in the collect flight.
        coin->setScale(static_cast<float>(50 + random48() % 50) / 100.0f);
        coin->setPosition(x, y);
        coin->setVisible(false);
        parent->addChild(coin);

        // The sideways reach u runs from -383 to 383, the sign coming from a separate draw; v, the
        // height of the bend above the start, is never negative.
        int u = static_cast<int>(random48() % 384);
        const int v = static_cast<int>(random48() % 384);
        const int sign = (random48() & 1) != 0 ? -1 : 1;
        u *= sign;
        engine::BezierConfig curve;
        // From (500, 300) with u -100 and v 200 the bend is at about (454.6, 500) and the flight
        // ends at x 405. The end height is minus the coin's own height, which puts it below the
        // parent's zero line.
        curve.controlPoint1 = engine::Vec2(x + static_cast<float>(u / 2) + 0.03f * FOUNTAIN_WIDTH,
                                           y + static_cast<float>(v));
        curve.controlPoint2 = curve.controlPoint1;
        curve.endPosition =
            engine::Vec2(x + static_cast<float>(u) + 0.01f * x, -coin->getContentSize().height);

        engine::Sprite* flying = coin.get();
        // Coins start 0.04 seconds apart, so the fortieth starts after 1.56 seconds and is gone at
        // about 2.86.
        coin->runAction(engine::Sequence::create(
            engine::DelayTime::create(static_cast<float>(i) * 0.04f), engine::Show::create(),
            engine::BezierTo::create(FOUNTAIN_FLIGHT, curve),
            engine::CallFunc::create([container, flying] {
                flying->removeFromParent();
                container->fountainAnimationCallBack();
            })));
        const float turn = static_cast<float>(random48() % 60);
        coin->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.2f, turn)));
    }
    return container.get();
}

void AnimationsContainer::fountainAnimationCallBack() {
    // Unlike in the collect flight, the coin is counted before the check, so the last of 40 sees
    // 40 and goes on.
    m_landedCoins += 1;
    if (m_landedCoins < m_fountainCoins) {
        return;
    }
    // Keeps the container alive through the callback and its own removal, whatever other
    // references go meanwhile.
    engine::RefPtr<AnimationsContainer> self(this);
    if (m_fountainCallback) {
        // Called before the container removes itself, so the receiver can still read its tag and
        // custom values.
        m_fountainCallback->onAnimationFinished(this);
    }
    m_landedCoins = 0;
    // Without a callback the container goes too, or every win would leave one behind.
    removeFromParent();
}
