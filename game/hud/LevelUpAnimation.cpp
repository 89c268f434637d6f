/*
 * Runs the level-up popup as a small state machine over one layout and its timeline. Setup binds
 * the widgets, removes those the chosen offer has no use for and enters the share or the reward
 * state; taps then move it on. Collecting credits goes through a timed coin flight, everything
 * else goes straight to endShareCollectPopup, which shows the unlocked machine or plays the exit.
 * The blanket and the buttons can both report taps, so the handlers check m_state before they act.
 * One-shot animations lead to the next step through the timeline's last-frame hook.
 */
#include "game/hud/LevelUpAnimation.h"

#include <iterator>
#include <utility>

#include "engine/actions/Actions.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/app/TextUtils.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/sound/SoundsHandler.h"

namespace {

// A label the layout lacks is skipped, so one setup path serves layouts with fewer texts.
void setText(engine::Node* root, const char* name, const std::string& text) {
    if (auto* label = root->getDescendantByName<engine::Text>(name)) {
        label->setString(text);
    }
}

// Shown only once the unlocked machine comes up, in place of the reward.
const char* const UNLOCKED_GAME_NODES[] = {"txtLevelUnlocked", "btnNewGame", "btnPlay",
                                           "txtBtnPlay"};
const char* const REWARD_NODES[] = {"btnCollect",  "txtBtnCollect",   "btnShare",
                                    "txtBtnShare", "pnlBonusCredits", "pnlMaxBet",
                                    "message_bg",  "txtLevelNumber",  "txtLevelNumberStroke"};

// Looks at direct children of the root only, unlike setText, which searches all descendants. The
// count is passed because the array arrives here as a plain pointer. Names already removed by init
// are skipped.
void setNodesVisible(engine::Node* root, const char* const* names, std::size_t count,
                     bool visible) {
    for (std::size_t i = 0; i < count; ++i) {
        if (engine::Node* node = root->getChildByName(names[i])) {
            node->setVisible(visible);
        }
    }
}

void setLocalized(engine::Node* root, const char* name, const char* key) {
    setText(root, name, LocalizationHandler::getLocalizedValue(key));
}

// The amount with thousands separators, fitted into the box `boundsName`.
void setAmount(engine::Node* root, const char* name, const char* boundsName, int amount) {
    auto* label = root->getDescendantByName<engine::Text>(name);
    if (!label) {
        return;
    }
    label->setString(TextUtils::formatWithCommas(amount, -1));
    // The fitting comes after setString because it has to work on the final text. Without the
    // bounds node the amount is still written, just not fitted.
    if (engine::Node* bounds = root->getDescendantByName(boundsName)) {
        CommonModuleUtils::autofitString(label, bounds->getBoundingBox().size, 0);
    }
}

}  // namespace

engine::RefPtr<LevelUpAnimation> LevelUpAnimation::create(int stars, int credits, int maxBet,
                                                          const std::string& imagePath,
                                                          bool canPlay, Callback share,
                                                          Callback collect, Callback play,
                                                          Callback finish, bool active) {
    return engine::createInitialized<LevelUpAnimation>(stars, credits, maxBet, imagePath, canPlay,
                                                       std::move(share), std::move(collect),
                                                       std::move(play), std::move(finish), active);
}

bool LevelUpAnimation::init(int stars, int credits, int maxBet, const std::string& imagePath,
                            bool canPlay, Callback share, Callback collect, Callback play,
                            Callback finish, bool active) {
    if (!engine::Layer::init()) {
        return false;
    }
    // The -1 sentinels choose the mode. Credits 500 with maximum bet -1 is a reward with coins;
    // credits -1 with maximum bet 200 is a reward without them; -1 for both is the share offer.
    // Credits of 0 still count as credits.
    m_shareMode = credits == -1 && maxBet == -1;
    m_hasCredits = credits != -1;
    // An empty path means no machine was unlocked; m_canPlay has an effect only when there is one.
    m_hasUnlockedGame = !imagePath.empty();
    m_canPlay = canPlay;
    m_playPressed = false;
    m_credits = credits;
    m_maxBet = maxBet;
    m_imagePath = imagePath;
    m_share = std::move(share);
    m_collect = std::move(collect);
    m_play = std::move(play);
    m_finish = std::move(finish);
    m_active = active;

    m_root = engine::LayoutLoader::tryCreateNode(FILE_NAME);
    m_timeline = engine::LayoutLoader::createTimeline(FILE_NAME);
    if (!m_root || !m_timeline) {
        return false;
    }
    engine::Node* root = m_root.get();
    if (auto* blanket = root->getChildByName<engine::Widget>("blanket")) {
        blanket->setTouchEnabled(true);
        onEnded(blanket, [this] { blanketPressed(); });
    }
    m_collectButton = root->getChildByName<engine::Button>("btnCollect");
    m_shareButton = root->getChildByName<engine::Button>("btnShare");
    m_playButton = root->getChildByName<engine::Button>("btnPlay");
    m_bonusCreditsPanel = root->getChildByName("pnlBonusCredits");
    m_maxBetPanel = root->getChildByName("pnlMaxBet");
    m_tapMessage = root->getChildByName("pnlTapMessageContainer");
    m_coinsIcon = root->getDescendantByName("coinsIcon");

    setText(root, "txtLevelNumber", std::to_string(stars));
    setText(root, "txtLevelNumberStroke", std::to_string(stars));
    // Both amounts are written even when they are -1. The branches below then remove the label
    // concerned, so the player doesn't see "-1".
    setAmount(root, "txtBonusCreditsValue", "bonusCreditsBounds", credits);
    setLocalized(root, "txtMaxBet", "TEXT_LEVELUP_MAX_BET");
    setAmount(root, "txtMaxBetValue", "maxBetBounds", maxBet);
    setLocalized(root, "txtTapMessage", "TEXT_LEVELUP_TAP_MSG");

    const engine::Node* messageBackground = root->getChildByName("message_bg");
    const float messageY = messageBackground ? messageBackground->getPositionY() : 0.0f;
    if (m_shareMode) {
        setLocalized(root, "txtBtnShare", "TEXT_LEVELUP_SHARE_BUTTON");
        onEnded(m_shareButton, [this] { shareButtonPressed(); });
        // These nodes belong to the reward offer. m_collectButton and m_coinsIcon are raw pointers
        // into the layout, so they are cleared along with the removal and later null checks skip
        // them.
        for (const char* name : {"btnCollect", "txtBtnCollect", "message_bg", "coinsIcon",
                                 "txtBonusCreditsValue", "txtMaxBet", "txtMaxBetValue"}) {
            removeChildNamed(root, name);
        }
        m_collectButton = nullptr;
        m_coinsIcon = nullptr;
        m_state = STATE_SHARE_OFFER;
    } else {
        if (m_hasCredits) {
            // With credits the collect button leads the way, so the tap hint stays hidden until
            // the unlocked machine comes up. Tapping the blanket collects all the same.
            if (m_tapMessage) {
                m_tapMessage->setVisible(false);
            }
            setLocalized(root, "txtBtnCollect", "TEXT_LEVELUP_COLLECT_BUTTON");
            onEnded(m_collectButton, [this] { collectButtonPressed(); });
        } else {
            removeChildNamed(root, "btnCollect");
            removeChildNamed(root, "txtBtnCollect");
            m_collectButton = nullptr;
        }
        removeChildNamed(root, "btnShare");
        removeChildNamed(root, "txtBtnShare");
        m_shareButton = nullptr;
        // With just one reward left, its panel moves to the height of message_bg. For credits 500
        // and maximum bet -1 that is the credits panel; for credits -1 and maximum bet 200 it is
        // the maximum bet panel.
        if (maxBet == -1) {
            removeChildNamed(root, "txtMaxBet");
            removeChildNamed(root, "txtMaxBetValue");
            if (m_bonusCreditsPanel) {
                m_bonusCreditsPanel->setPositionY(messageY);
            }
        }
        if (credits == -1) {
            removeChildNamed(root, "coinsIcon");
            removeChildNamed(root, "txtBonusCreditsValue");
            m_coinsIcon = nullptr;
            if (m_maxBetPanel) {
                m_maxBetPanel->setPositionY(messageY);
            }
        }
        m_state = STATE_REWARD_OFFER;
    }
    setLocalized(root, "txtLevelUnlocked", "TEXT_LEVELUP_GAME_UNLOCKED");

    if (m_hasUnlockedGame) {
        if (auto* picture = root->getChildByName<engine::Sprite>("btnNewGame")) {
            picture->setTexture(m_imagePath);
        }
        // Without permission to play, the picture comes up with no button, and a tap on the
        // blanket is the way out, which ends in m_finish.
        if (m_canPlay) {
            setLocalized(root, "txtBtnPlay", "TEXT_LEVELUP_PLAY_BUTTON");
            onEnded(m_playButton, [this] { playButtonPressed(); });
        } else {
            removeChildNamed(root, "btnPlay");
            removeChildNamed(root, "txtBtnPlay");
            m_playButton = nullptr;
        }
    }

    // Hidden nodes take no touches: the play button, where the collect button is, waits for the
    // machine's picture.
    setNodesVisible(root, UNLOCKED_GAME_NODES, std::size(UNLOCKED_GAME_NODES), false);

    const engine::Director& director = *engine::Director::getInstance();
    const engine::Size visible = director.getVisibleSize();
    // The centre anchor and the visible origin together keep the layout centred when the visible
    // area doesn't start at (0, 0).
    m_root->setAnchorPoint({0.5f, 0.5f});
    m_root->setPosition(director.getVisibleOrigin() +
                        engine::Vec2(visible.width / 2, visible.height / 2));
    addChild(m_root);
    m_timeline->setTimeSpeed(TIMELINE_SPEED);
    m_root->runAction(m_timeline);
    // An inactive popup is fully built, with its handlers and state in place, but no named
    // animation is started.
    if (m_active) {
        playLevelUpAppearAnimation();
    }
    return true;
}

// Acts only when a touch ends on the widget, not when it begins, moves or is cancelled. A null
// widget is ignored, so init can pass lookup results unchecked.
void LevelUpAnimation::onEnded(engine::Widget* widget, std::function<void()> handler) {
    if (!widget) {
        return;
    }
    widget->addTouchEventListener(
        [handler = std::move(handler)](engine::Widget*, engine::Widget::TouchEventType type) {
            if (type == engine::Widget::TouchEventType::Ended) {
                handler();
            }
        });
}

// Searches at any depth, since some of the names sit inside panels. A caller that keeps a raw
// pointer to the removed node must clear it too.
void LevelUpAnimation::removeChildNamed(engine::Node* root, const char* name) {
    if (engine::Node* node = root->getDescendantByName(name)) {
        node->removeFromParentAndCleanup(true);
    }
}

void LevelUpAnimation::playSound(const char* name) {
    // m_active is set only in init, so a popup created inactive stays silent even if its
    // animations are started later.
    if (m_active) {
        SoundsHandler::getInstance().playSfx(name, false);
    }
}

void LevelUpAnimation::playOnce(const char* name, std::function<void()> then) {
    m_timeline->play(name, false);
    m_timeline->setLastFrameCallFunc([this, then = std::move(then)] {
        m_timeline->clearLastFrameCallFunc();
        then();
    });
}

void LevelUpAnimation::playLevelUpAppearAnimation() {
    playSound("Level_Up_Start_Sound");
    playOnce("appear", [this] { playLevelUpIdleAnimation(); });
}

void LevelUpAnimation::playLevelUpIdleAnimation() {
    // The idle animation loops, so a hook left over from a one-shot animation could fire at its
    // last frame and trigger that step again.
    m_timeline->clearLastFrameCallFunc();
    m_timeline->play("idle", true);
}

void LevelUpAnimation::playLevelUpDisappearAnimation() {
    playSound("Level_Up_Finish_Sound");
    // From here the blanket and the buttons do nothing, so a late tap can't restart the exit or
    // collect again.
    m_state = STATE_LEAVING;
    playOnce("disappear", [this] { levelUpDisappearAnimationCompleted(); });
}

void LevelUpAnimation::levelUpDisappearAnimationCompleted() {
    // The finish callback or the removal from the parent may drop the last other reference; this
    // one keeps the object alive until the method returns.
    engine::RefPtr<LevelUpAnimation> keepAlive(this);
    if (m_finish) {
        m_finish();
    }
    removeFromParentAndCleanup(true);
}

void LevelUpAnimation::playGameUnlockedAppearAnimation() {
    playSound("Level_Unlocked_Start_Sound");
    // The state changes before the animation starts, so the blanket and the play button already
    // work while the picture is appearing.
    m_state = STATE_GAME_UNLOCKED;
    if (m_tapMessage) {
        m_tapMessage->setVisible(true);
    }
    // The reward nodes go before the machine's nodes come up, because the two sets share the same
    // place on screen.
    setNodesVisible(m_root.get(), REWARD_NODES, std::size(REWARD_NODES), false);
    setNodesVisible(m_root.get(), UNLOCKED_GAME_NODES, std::size(UNLOCKED_GAME_NODES), true);
    playOnce("game_unlocked_appear", [this] { playGameUnlockedIdleAnimation(); });
}

void LevelUpAnimation::playGameUnlockedIdleAnimation() {
    m_timeline->clearLastFrameCallFunc();
    m_timeline->play("game_unlocked_idle", true);
}

void LevelUpAnimation::playGameUnlockedDisappearAnimation() {
    playSound("Level_Unlocked_Finish_Sound");
    m_state = STATE_LEAVING;
    if (m_canPlay && m_playButton) {
        m_playButton->setEnabled(false);
    }
    playOnce("game_unlocked_disappear", [this] { gameUnlockedDisappearAnimationCompleted(); });
}

void LevelUpAnimation::gameUnlockedDisappearAnimationCompleted() {
    engine::RefPtr<LevelUpAnimation> keepAlive(this);
    // After the play button, m_play has already ended the celebration, so m_finish is left out.
    // Leaving by the blanket has run neither, so m_finish runs here.
    if (!m_playPressed && m_finish) {
        m_finish();
    }
    removeFromParentAndCleanup(true);
}

// The common way out of both offers: from the share button, the blanket, a reward without credits,
// or the end of the coin wait. It doesn't check the state itself, so callers must make sure the
// offer is still theirs to end.
void LevelUpAnimation::endShareCollectPopup() {
    if (m_shareMode && m_shareButton) {
        m_shareButton->setEnabled(false);
    }
    if (m_hasUnlockedGame) {
        playGameUnlockedAppearAnimation();
    } else {
        playLevelUpDisappearAnimation();
    }
}

void LevelUpAnimation::performCollect() {
    // Only from the reward offer: a second tap while the coins fly (or later) must not
    // collect again.
    if (m_state != STATE_REWARD_OFFER) {
        return;
    }
    if (m_collect) {
        m_collect();
    }
    // A reward of only a maximum bet has no coins to fly, so it moves on at once. m_collect has
    // run by then in either case.
    if (!m_hasCredits) {
        endShareCollectPopup();
        return;
    }
    if (m_collectButton) {
        m_collectButton->setEnabled(false);
    }
    playCollectAnimation();
}

void LevelUpAnimation::playCollectAnimation() {
    // While collecting, the blanket and button handlers ignore taps; only the delayed call below
    // moves the popup on.
    m_state = STATE_COLLECTING;
    CoinAnimationRequest request;
    if (m_coinsIcon && m_coinsIcon->getParent()) {
        // The icon's position is relative to its parent, so the parent converts it to world space
        // for a listener that draws elsewhere. Without the icon the request keeps its default
        // start point.
        request.startPoint =
            m_coinsIcon->getParent()->convertToWorldSpace(m_coinsIcon->getPosition());
    }
    request.endPoint = engine::Vec2(0, 0);
    request.coinCount = 0;
    request.duration = 0.0f;
    request.coinImageName = COIN_IMAGE;
    request.isWide = false;
    // The request is a local passed by address, so a listener must copy what it needs before it
    // returns.
    getEventDispatcher().dispatchCustomEvent(events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT,
                                             &request);
    // The popup goes on after a fixed COLLECT_WAIT of 0.8 seconds, not on a signal from the coins,
    // so it can't hang if nothing answers the event.
    m_root->runAction(
        engine::Sequence::create(engine::DelayTime::create(COLLECT_WAIT),
                                 engine::CallFunc::create([this] { endShareCollectPopup(); })));
}

// A tap beside the buttons does what fits the state: it collects the reward, declines the share
// offer without running m_share, or leaves the unlocked machine. While collecting or leaving it
// does nothing.
void LevelUpAnimation::blanketPressed() {
    switch (m_state) {
        case STATE_REWARD_OFFER:
            performCollect();
            break;
        case STATE_GAME_UNLOCKED:
            playGameUnlockedDisappearAnimation();
            break;
        case STATE_SHARE_OFFER:
            endShareCollectPopup();
            break;
        default:
            break;
    }
}

void LevelUpAnimation::collectButtonPressed() {
    performCollect();
}

void LevelUpAnimation::shareButtonPressed() {
    if (m_state != STATE_SHARE_OFFER) {
        return;
    }
    if (m_share) {
        m_share();
    }
    endShareCollectPopup();
}

void LevelUpAnimation::playButtonPressed() {
    if (m_state != STATE_GAME_UNLOCKED) {
        return;  // the machine's picture is not up yet, or the celebration is leaving
    }
    // Set before the exit starts, because gameUnlockedDisappearAnimationCompleted reads it to
    // decide whether m_finish still has to run.
    m_playPressed = true;
    // m_play may take the celebration off the scene, and the exit animation below still needs this
    // object.
    engine::RefPtr<LevelUpAnimation> keepAlive(this);
    if (m_play) {
        m_play();
    }
    playGameUnlockedDisappearAnimation();
}
