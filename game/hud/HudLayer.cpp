/*
 * Runs the control bar of a level: it turns button touches into bet changes, sounds and custom
 * events, and writes credits, bet, win and message values into labels fitted to boxes measured
 * from the layout. init() has to succeed first, because it finds the widgets whose raw pointers
 * the other methods use unchecked. Credits pass through m_creditsToDisplay, which is either
 * written at once or counted up by an animator. Experience gems fly on a layer of their own, and
 * the landing of a leading gem hands the new stars and experience to the updater.
 */
#include "game/hud/HudLayer.h"

#include <algorithm>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/app/TextUtils.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/hud/AnimationsContainer.h"
#include "game/hud/ExperienceUpdater.h"
#include "game/hud/HigherBetPopup.h"
#include "game/hud/HudSoundNames.h"
#include "game/hud/HudTexts.h"
#include "game/hud/NumberAnimator.h"
#include "game/hud/PictureNames.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ScreenLayout.h"
#include "game/popup/NormalPopup.h"
#include "game/slot/GameModeManager.h"
#include "game/sound/SoundsHandler.h"

namespace {

using TouchType = engine::Widget::TouchEventType;

constexpr float PANEL_IN_TIME = 0.36f;
constexpr float PANEL_OUT_TIME = 0.8f;
// Seconds between the starts of neighbouring gems: the fourth gem leaves 0.15 s after the first.
constexpr float GEM_STEP = 0.05f;
constexpr float RUBY_GEM_FLIGHT = 0.8f;
constexpr float MENU_CAPTION_PRESSED = 0.5f / 0.55f;  // of its resting scale
constexpr int GEM_Z_ORDER = 100;

constexpr float BAR_DESIGN_WIDTH = 2048.0f;

// The bottom bar's panels are placed for the 2048-point design width. On a wider screen the
// bar keeps that width and is centred; on a narrower one (4:3, 5:4) it is scaled down to the
// screen's width, so the spin button never falls off the right edge.
void fitBottomBar(engine::Node* root, const engine::Size& visible) {
    engine::Node* bar = root->getChildByName("bottomCenter");
    if (bar == nullptr || visible.width <= 0.0f) {
        return;
    }
    bar->setContentSize(engine::Size(BAR_DESIGN_WIDTH, bar->getContentSize().height));
    // A visible width of 1536 gives scale 0.75 and x 0; a width of 2732 keeps scale 1 and gives x
    // 342, which leaves equal margins on both sides.
    const float scale = std::min(1.0f, visible.width / BAR_DESIGN_WIDTH);
    // With the anchor at the bottom left, the x set below is the bar's left edge, as the centring
    // formula assumes.
    bar->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    bar->setScale(scale);
    bar->setPositionX((visible.width - BAR_DESIGN_WIDTH * scale) * 0.5f);
}

void playSfx(const std::string& name) {
    SoundsHandler::getInstance().playSfx(name, false);
}

// A node's position is expressed in its parent's space, so the parent does the conversion. A node
// without a parent has its position returned unchanged.
engine::Vec2 worldPositionOf(const engine::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// The bound is cut to a whole number first: 37.9 gives results from 0 to 36. A bound below 1 gives
// 0, which also avoids a modulo by zero.
int randomBelow(float bound) {
    const int n = static_cast<int>(bound);
    return n > 0 ? static_cast<int>(lrand48() % n) : 0;
}

}  // namespace

engine::RefPtr<HudLayer> HudLayer::create(PlayerProgressManager& playerProgress,
                                          SoundEngine& sounds,
                                          const GameSettingsManager& settings) {
    return engine::createInitialized<HudLayer>(playerProgress, sounds, settings);
}

// The listener callbacks capture this, so each id gathered by listenToEvents() has to be removed
// before the layer is gone.
HudLayer::~HudLayer() {
    for (engine::ListenerId id : m_listeners) {
        getEventDispatcher().removeEventListener(id);
    }
    SoundsHandler::getInstance().stopAllSfxs(false);
}

bool HudLayer::init(PlayerProgressManager& playerProgress, SoundEngine& sounds,
                    const GameSettingsManager& settings) {
    if (!engine::Layer::init()) {
        return false;
    }
    m_playerProgress = &playerProgress;
    m_sounds = &sounds;
    m_settings = &settings;
    m_creditsToDisplay = playerProgress.getCurrentCredits();

    m_root =
        screen_layout::addLayout(*this, LAYOUT_FILE, screen_layout::RootSize::VisibleScreenLaidOut);
    if (!m_root) {
        return false;
    }
    // Done before the popup is placed and the first texts are written, so that later conversions
    // work with the bar's final scale and position.
    fitBottomBar(m_root.get(), engine::Director::getInstance()->getVisibleSize());
    if (!findWidgets()) {
        return false;
    }
    // Puts the two spin buttons into a matching state whatever the layout says. It needs the
    // widgets, so it follows findWidgets().
    activateAutoSpin(false);
    listenToEvents();
    setCaptions();

    // The bounds nodes are dereferenced without a check because findWidgets() has already made
    // init() fail if either is missing. The updater starts from the player's present stars and
    // experience.
    m_experienceUpdater = std::make_unique<ExperienceUpdater>(
        m_starsLabel,
        hud_texts::find<engine::Node>(m_root.get(), LAYOUT_FILE, "starsAmountBounds")
            ->getBoundingBox()
            .size,
        m_experienceLabel,
        hud_texts::find<engine::Node>(m_root.get(), LAYOUT_FILE, "rubiesAmountBounds")
            ->getBoundingBox()
            .size,
        m_progressBar, playerProgress.getCurrentStars(), playerProgress.getCurrentXp(), settings);

    // The popup is optional: the bar works without it, so other methods test the pointer before
    // using it.
    m_higherBetPopup = HigherBetPopup::create();
    if (m_higherBetPopup) {
        // Above the bet panel, centred on it.
        engine::Node* betPanel = m_betLabel->getParent();
        // Takes the middle of the bet panel's top edge and carries it through world space into the
        // root's space, where the popup will live.
        const engine::Vec2 above = m_root->convertToNodeSpace(betPanel->convertToWorldSpace(
            engine::Vec2(betPanel->getContentSize().width / 2, betPanel->getContentSize().height)));
        const engine::Size size = m_higherBetPopup->getContentSize();
        // Clear of the message line and the experience panel above the bar.
        m_higherBetPopup->setPosition(above.x - size.width / 2, above.y + 110.0f);
        m_root->addChild(m_higherBetPopup, 10);
    }

    // The layout places the panel where it is shown, so that position is read before the panel is
    // moved away. The hidden place is one scaled panel height higher: shown at y 900 with height
    // 200 and scale 0.5, it hides at y 1000.
    m_freeSpinPanelPosition = m_freeSpinPanel->getPosition();
    m_freeSpinPanelHiddenPosition =
        m_freeSpinPanelPosition +
        engine::Vec2(0.0f, m_freeSpinPanel->getContentSize().height * m_freeSpinPanel->getScaleY());
    m_freeSpinPanel->setPosition(m_freeSpinPanelHiddenPosition);

    m_creditsAnimator = NumberAnimator::create();
    addChild(m_creditsAnimator);
    // Gems get their own layer, a direct child of this one at a high z-order, so they pass in
    // front of the bar and of the popups added to m_root.
    m_gemLayer = engine::Node::create();
    addChild(m_gemLayer, GEM_Z_ORDER);

    attachTouchHandlers();
    // The labels get their first values only now, when the widgets, their boxes and m_autoSpin are
    // set. displayDefaultTexts() reads m_autoSpin to choose its message.
    updateCreditsText();
    updateBetValueText();
    displayDefaultTexts();
    updateBetButtonsState();
    return true;
}

// Finds the widgets, checks them, and then measures the text boxes. False makes init() fail, so
// the measuring below the check never meets a null pointer.
bool HudLayer::findWidgets() {
    engine::Node* root = m_root.get();
    const char* file = LAYOUT_FILE;
    m_spinButton = hud_texts::find<engine::Button>(root, file, "btnSpin");
    m_autoSpinButton = hud_texts::find<engine::Button>(root, file, "btnSpinAuto");
    m_betMinusButton = hud_texts::find<engine::Button>(root, file, "btnBetMinus");
    m_betPlusButton = hud_texts::find<engine::Button>(root, file, "btnBetPlus");
    m_menuButton = hud_texts::find<engine::Button>(root, file, "btnMenu");
    m_menuCaption = hud_texts::find<engine::Text>(m_menuButton, file, "menuButtonText");
    m_betLabel = hud_texts::find<engine::Text>(root, file, "txtBetValue");
    m_messageLabel = hud_texts::find<engine::Text>(root, file, "textMessage");
    m_creditsPanel = hud_texts::find<engine::Node>(root, file, "pnlCredits");
    m_creditsLabel = hud_texts::find<engine::Text>(m_creditsPanel, file, "txtCredits");
    m_coinIcon = hud_texts::find<engine::Node>(m_creditsPanel, file, "coin_icon");
    m_winLabel = hud_texts::find<engine::Text>(root, file, "txtWin");
    m_freeSpinPanel = hud_texts::find<engine::Node>(root, file, "freeSpinPanel");
    m_freeSpinCountLabel = hud_texts::find<engine::Text>(m_freeSpinPanel, file, "txtFreeSpinCount");
    m_starsLabel = hud_texts::find<engine::Text>(root, file, "starsAmount");
    m_experienceLabel = hud_texts::find<engine::Text>(root, file, "rubiesAmount");
    m_progressBar = hud_texts::find<engine::LoadingBar>(root, file, "rubyProgressBar");
    m_rubyIcon = hud_texts::find<engine::Node>(root, file, "rubyIcon");
    engine::Node* betBounds = hud_texts::find<engine::Node>(root, file, "betValueBounds");
    engine::Node* messageBounds = hud_texts::find<engine::Node>(root, file, "textMessageBounds");
    engine::Node* winBounds = hud_texts::find<engine::Node>(root, file, "winAmountBounds");
    engine::Node* freeSpinBounds =
        hud_texts::find<engine::Node>(m_freeSpinPanel, file, "freeSpinCountBounds");
    engine::Node* starsBounds = hud_texts::find<engine::Node>(root, file, "starsAmountBounds");
    engine::Node* rubiesBounds = hud_texts::find<engine::Node>(root, file, "rubiesAmountBounds");
    // The pointers have different types, so they are cast to const void* for one shared null
    // check. Checking after all the lookups lets one run report all the missing names instead of
    // stopping at the first.
    for (const void* part : {static_cast<const void*>(m_spinButton),
                             static_cast<const void*>(m_autoSpinButton),
                             static_cast<const void*>(m_betMinusButton),
                             static_cast<const void*>(m_betPlusButton),
                             static_cast<const void*>(m_menuButton),
                             static_cast<const void*>(m_menuCaption),
                             static_cast<const void*>(m_betLabel),
                             static_cast<const void*>(m_messageLabel),
                             static_cast<const void*>(m_creditsLabel),
                             static_cast<const void*>(m_coinIcon),
                             static_cast<const void*>(m_winLabel),
                             static_cast<const void*>(m_freeSpinCountLabel),
                             static_cast<const void*>(m_starsLabel),
                             static_cast<const void*>(m_experienceLabel),
                             static_cast<const void*>(m_progressBar),
                             static_cast<const void*>(m_rubyIcon),
                             static_cast<const void*>(betBounds),
                             static_cast<const void*>(messageBounds),
                             static_cast<const void*>(winBounds),
                             static_cast<const void*>(freeSpinBounds),
                             static_cast<const void*>(starsBounds),
                             static_cast<const void*>(rubiesBounds)}) {
        if (part == nullptr) {
            return false;  // each missing part has been named on the log
        }
    }
    m_betSize = betBounds->getBoundingBox().size;
    m_messageSize = messageBounds->getBoundingBox().size;
    m_winSize = winBounds->getBoundingBox().size;
    // The credits label has no bounds node here, so its own box from the layout serves instead. It
    // has to be read before the first text is written, since new text can change the label's size.
    m_creditsSize = m_creditsLabel->getBoundingBox().size;
    m_freeSpinCountSize = freeSpinBounds->getBoundingBox().size;
    // The resting scale is kept so that menuBtnPressed() can shrink the caption and restore it
    // exactly, however often it is pressed.
    m_menuCaptionScale = m_menuCaption->getScaleX();
    return true;
}

void HudLayer::setCaptions() {
    engine::Node* root = m_root.get();
    hud_texts::setCaption(root, "spinButtonText", "TEXT_SPIN_BUTTON");
    hud_texts::setCaption(root, "spinButtonAutoText", "TEXT_SPIN_BUTTON_AUTO");
    hud_texts::setCaption(root, "betsTitleLabel", "TEXT_TOTAL_BET");
    hud_texts::setCaption(root, "creditsTitleLabel", "TEXT_CREDIT");
    hud_texts::setCaption(root, "winTitleLabel", "TEXT_WIN");
    hud_texts::setCaption(root, "menuButtonText", "TEXT_MENU");
    hud_texts::setCaption(root, "freeSpinTitleLabelLine1", "TEXT_FREE_SPIN_LINE1");
    hud_texts::setCaption(root, "freeSpinTitleLabelLine2", "TEXT_FREE_SPIN_LINE2");
    hud_texts::setCaption(root, "starsText", "TEXT_STARS");
}

// Needs the widgets in place, since the callbacks write to them. Each returned id is stored for
// the destructor.
void HudLayer::listenToEvents() {
    engine::EventDispatcher& events = getEventDispatcher();
    m_listeners.push_back(events.addCustomEventListener(
        events::RESET_SPIN_BUTTON, [this](engine::EventCustom&) { activateAutoSpin(false); }, 1));
    // The sender has to pass a GameModeManager as user data, since the cast is unchecked. Null is
    // accepted and leaves the count as it was.
    m_listeners.push_back(events.addCustomEventListener(
        events::UPDATE_FREE_SPIN_COUNT,
        [this](engine::EventCustom& event) {
            const auto* modes = static_cast<const GameModeManager*>(event.getUserData());
            if (modes) {
                setFitted(m_freeSpinCountLabel, std::to_string(modes->getFreeSpinsLeft()),
                          m_freeSpinCountSize);
            }
        },
        1));
    // The amount is read from the progress manager, not from the event. Because
    // updateCreditsText() stops a running count-up, the label jumps straight to the new value.
    m_listeners.push_back(events.addCustomEventListener(
        events::PLAYER_CREDITS_UPDATED,
        [this](engine::EventCustom&) {
            m_creditsToDisplay = m_playerProgress->getCurrentCredits();
            updateCreditsText();
        },
        1));
    m_listeners.push_back(events.addCustomEventListener(
        events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT,
        [this](engine::EventCustom& event) { onShowCoinsAnimation(event); }, 1));
}

void HudLayer::attachTouchHandlers() {
    // These buttons play their own sounds instead of the game's click.
    for (engine::Button* button :
         {m_spinButton, m_autoSpinButton, m_betPlusButton, m_betMinusButton, m_menuButton}) {
        button->setClickSound(nullptr);
    }
    m_spinButton->addTouchEventListener(
        [this](engine::Widget*, TouchType type) { spinBtnPressed(type); });
    m_autoSpinButton->addTouchEventListener(
        [this](engine::Widget*, TouchType type) { spinAutoBtnPressed(type); });
    m_betPlusButton->addTouchEventListener(
        [this](engine::Widget*, TouchType type) { btnBetPlusTapped(type); });
    m_betMinusButton->addTouchEventListener(
        [this](engine::Widget*, TouchType type) { btnBetMinusTapped(type); });
    m_menuButton->addTouchEventListener(
        [this](engine::Widget*, TouchType type) { menuBtnPressed(type); });
}

// Carries no user data, so listeners to these events receive null and have to get what they need
// elsewhere.
void HudLayer::post(const std::string& eventName) {
    getEventDispatcher().dispatchCustomEvent(eventName, nullptr);
}

// A press arms a timer of AUTO_SPIN_HOLD seconds, and the release asks for the spin. Released
// after 0.4 s, the timer is stopped and one plain spin is requested. Held for 1.2 s, auto-spin
// comes on at 1 s, and the release still posts the event, so the first automatic spin is requested
// the same way. Canceled counts as a release, so sliding off the button also spins.
void HudLayer::spinBtnPressed(TouchType type) {
    switch (type) {
        case TouchType::Began: {
            // A timer left from an earlier press would otherwise go on running and could switch
            // auto-spin on before this press has lasted long enough.
            if (m_holdAction) {
                stopAction(m_holdAction.get());
            }
            m_holdAction = engine::Sequence::create(
                engine::DelayTime::create(AUTO_SPIN_HOLD), engine::CallFunc::create([this] {
                    activateAutoSpin(true);
                    playSfx(currentHudSoundNames(m_sounds).spinAuto);
                }));
            runAction(m_holdAction);
            break;
        }
        case TouchType::Ended:
        case TouchType::Canceled:
            // With auto-spin on, the hold timer has already done its work, so only an unfinished
            // one is stopped.
            if (!m_autoSpin && m_holdAction) {
                stopAction(m_holdAction.get());
            }
            m_holdAction.reset();
            playSfx(currentHudSoundNames(m_sounds).spin);
            // The bet hint gives way as soon as a spin is asked for, without waiting for its own
            // timer.
            if (m_higherBetPopup) {
                m_higherBetPopup->hide();
            }
            post(events::SPIN_BTN_PRESSED_EVENT);
            break;
        case TouchType::Moved:
            break;
    }
}

// Auto-spin is switched off before the event goes out, so a listener that asks
// isAutoSpinActivated() already gets false.
void HudLayer::spinAutoBtnPressed(TouchType type) {
    if (type == TouchType::Ended || type == TouchType::Canceled) {
        activateAutoSpin(false);
        post(events::SPIN_BTN_PRESSED_EVENT);
    }
}

// The two buttons share one role: exactly one of them is visible and enabled after each call. No
// event is posted and no sound is played, so callers do that themselves where it is wanted.
void HudLayer::activateAutoSpin(bool on) {
    m_autoSpin = on;
    m_spinButton->setVisible(!on);
    m_spinButton->setEnabled(!on);
    m_autoSpinButton->setVisible(on);
    m_autoSpinButton->setEnabled(on);
}

// The state is the numeric value of HigherBetPopupState: 0 for raised, 1 for lowered. The bet has
// to be changed before the call, because the bet text, the button limits and the experience per
// ruby are all read from the current bet.
void HudLayer::showBetHint(int state) {
    updateBetValueText();
    updateBetButtonsState();
    if (!m_higherBetPopup) {
        return;
    }
    m_higherBetPopup->setState(static_cast<HigherBetPopupState>(state));
    m_higherBetPopup->setRubiesCount(
        m_settings->getXpPerRuby(m_playerProgress->getPlayerCurrentBet()));
    // Shown last, so the hint appears with its signs and value already right. A hint still on
    // screen starts its time again.
    m_higherBetPopup->show();
}

// Acts only on Ended, so a touch that slides off the button changes nothing, unlike on the spin
// button.
void HudLayer::btnBetPlusTapped(TouchType type) {
    if (type != TouchType::Ended) {
        return;
    }
    playSfx(currentHudSoundNames(m_sounds).increaseBet);
    m_playerProgress->nextValidBet();
    showBetHint(0);
}

// Mirrors btnBetPlusTapped(): the bet moves first, then the hint is shown, here with the minus
// signs.
void HudLayer::btnBetMinusTapped(TouchType type) {
    if (type != TouchType::Ended) {
        return;
    }
    playSfx(currentHudSoundNames(m_sounds).decreaseBet);
    m_playerProgress->prevValidBet();
    showBetHint(1);
}

// The caption shrinks while the button is held: a resting scale of 1.1 becomes 1.0. Both Ended and
// Canceled restore it, so it can't stay small after the finger leaves, but only Ended opens the
// menu.
void HudLayer::menuBtnPressed(TouchType type) {
    switch (type) {
        case TouchType::Began:
            m_menuCaption->setScale(m_menuCaptionScale * MENU_CAPTION_PRESSED);
            break;
        case TouchType::Ended:
            m_menuCaption->setScale(m_menuCaptionScale);
            playSfx(SoundsHandler::BUTTON_CLICK_SFX);
            post(events::OPEN_GAME_MENU_POPUP);
            break;
        case TouchType::Canceled:
            m_menuCaption->setScale(m_menuCaptionScale);
            break;
        case TouchType::Moved:
            break;
    }
}

// True also enables the plus button at the highest bet and the minus button at the lowest, so a
// caller that wants the limits respected calls updateBetButtonsState() afterwards. The flag keeps
// the last value for isMainMenuButtonEnabled().
void HudLayer::enableButtonsOnSpinEnded(bool enabled) {
    m_betPlusButton->setEnabled(enabled);
    m_betMinusButton->setEnabled(enabled);
    m_menuButton->setEnabled(enabled);
    m_mainMenuButtonEnabled = enabled;
}

// Looks at the bet limits alone and not at whether a spin is running, so a call made during a spin
// can enable buttons that enableButtonsOnSpinEnded(false) had turned off. The menu button is left
// as it is.
void HudLayer::updateBetButtonsState() {
    m_betMinusButton->setEnabled(m_playerProgress->isPrevBetAvailable());
    m_betPlusButton->setEnabled(m_playerProgress->isNextBetAvailable());
}

void HudLayer::updateBetValueText() {
    setFitted(m_betLabel, TextUtils::formatWithCommas(m_playerProgress->getPlayerCurrentBet(), -1),
              m_betSize);
}

// The text is set first because the fit has to work on the new string. The box is the size stored
// at start-up, not the label's present size, so one long text doesn't affect how the next is
// fitted.
void HudLayer::setFitted(engine::Text* label, const std::string& text, const engine::Size& box) {
    label->setString(text);
    CommonModuleUtils::autofitString(label, box, 0);
}

// The message tells the player to hold the spin button, which is pointless during auto-spin, so
// the line is then left empty. The win amount goes back to zero in both cases.
void HudLayer::displayDefaultTexts() {
    setFitted(
        m_messageLabel,
        m_autoSpin ? std::string() : LocalizationHandler::getLocalizedValue("MESSAGE_HOLD_SPIN"),
        m_messageSize);
    setFitted(m_winLabel, "0", m_winSize);
}

void HudLayer::displayWinTexts(const std::string& text) {
    setFitted(m_messageLabel, text, m_messageSize);
}

// Changes the message line only. The win label is written by displayTotalWinAmount(), so a caller
// that wants both has to call both.
void HudLayer::displayTotalWinMessage(long long amount) {
    setFitted(m_messageLabel,
              LocalizationHandler::getLocalizedValue("MESSAGE_GAME_PAYS",
                                                     {TextUtils::formatWithCommas(amount, -1)}),
              m_messageSize);
}

void HudLayer::displayTotalWinAmount(long long amount) {
    setFitted(m_winLabel, TextUtils::formatWithCommas(amount, -1), m_winSize);
}

// Shows m_creditsToDisplay as it stands and doesn't ask the progress manager, so a value stored
// through setCurrentCreditsToDisplay() is what appears.
void HudLayer::updateCreditsText() {
    // The last word wins: a count-up still running would overwrite this value.
    if (m_creditsAnimator) {
        m_creditsAnimator->stopCounting();
    }
    setFitted(m_creditsLabel, TextUtils::formatWithCommas(m_creditsToDisplay, -1), m_creditsSize);
}

// The target is stored before the count-up starts, so getCurrentCreditsToDisplay() returns the
// final amount while the label is still running. A call to updateCreditsText() in that time jumps
// to the same final amount.
void HudLayer::onCreditsUpdated() {
    m_creditsToDisplay = m_playerProgress->getCurrentCredits();
    m_creditsAnimator->animateLabelToNumber(m_creditsLabel, m_creditsSize, m_creditsToDisplay,
                                            CREDITS_COUNT_UP, false);
}

void HudLayer::showLowCoinsPopup() {
    engine::RefPtr<NormalPopup> popup = NormalPopup::createDoubleButtonPopup(
        LocalizationHandler::getLocalizedValue("LOW_COINS_POPUP_TITLE"),
        LocalizationHandler::getLocalizedValue("LOW_COINS_POPUP_DESCRIPTION"),
        LocalizationHandler::getLocalizedValue("LOW_COINS_POPUP_YES"),
        LocalizationHandler::getLocalizedValue("LOW_COINS_POPUP_NO"), false);
    if (!popup) {
        return;
    }
    // The answer comes back through this layer's IPopupCallback methods: OK opens the shop, Cancel
    // adjusts the bet. The z-order 20 places the popup above the bet hint, which sits at 10 under
    // the same root.
    popup->setDelegate(this);
    m_root->addChild(popup, 20);
}

void HudLayer::onOkButtonPressed(engine::Node*) {
    post(events::OPEN_PURCHASE_MINI_SHOP);
}

// The bet may be different after the first call, so both its text and the button limits are
// refreshed from the progress manager.
void HudLayer::onCancelButtonPressed(engine::Node*) {
    m_playerProgress->setMaxPossibleBet();
    updateBetValueText();
    updateBetButtonsState();
}

void HudLayer::displayCoinFountain() {
    AnimationsContainer::playFountainAnimation(m_creditsPanel, nullptr, FOUNTAIN_COIN,
                                               m_coinIcon->getPosition(), "0", std::nullopt, true);
}

// Writes the end point into the sender's own request object, so the sender can read it once this
// listener has run. The request therefore has to be writable and alive during the dispatch.
void HudLayer::onShowCoinsAnimation(engine::EventCustom& event) {
    auto* request = static_cast<CoinAnimationRequest*>(event.getUserData());
    if (request) {
        request->endPoint = worldPositionOf(m_coinIcon);
    }
}

// The moves go to fixed positions, not by an offset, so running one twice or in the middle of
// another still ends in the right place.
engine::RefPtr<engine::FiniteTimeAction> HudLayer::getFreeSpinPanelAnimation(GameMode mode) {
    engine::RefPtr<engine::FiniteTimeAction> move;
    if (mode == GameMode::FreeSpin) {
        move = engine::EaseBackOut::create(
            engine::MoveTo::create(PANEL_IN_TIME, m_freeSpinPanelPosition));
    } else if (mode == GameMode::Default) {
        move = engine::EaseBackOut::create(
            engine::MoveTo::create(PANEL_OUT_TIME, m_freeSpinPanelHiddenPosition));
    } else {
        // A delay of zero keeps the result non-null, so a caller can put it into a sequence
        // without treating other modes specially.
        move = engine::DelayTime::create(0.0f);
    }
    return engine::TargetedAction::create(engine::RefPtr<engine::Node>(m_freeSpinPanel), move);
}

// The centre is taken in the icon's own space and then converted, so the result doesn't depend on
// the icon's anchor or scale.
engine::Vec2 HudLayer::rubyIconWorldCentre() const {
    const engine::Size size = m_rubyIcon->getContentSize();
    return m_rubyIcon->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

engine::RefPtr<engine::Sprite> HudLayer::createXpCollectionRubySprite() {
    engine::RefPtr<engine::Sprite> gem = engine::Sprite::create(hud_pictures::resolve(GEM_PICTURE));
    if (!gem) {
        gem = engine::Sprite::create();  // the flight still fills the bar
    }
    gem->setScale(GEM_SCALE);
    // Gems are added all at once but leave one after another. Each stays hidden until the Show
    // step of its action, or the waiting ones would be seen lying at the start.
    gem->setVisible(false);
    return gem;
}

// A gem waits, appears, flies along the curve and removes itself on landing. Only the gem marked
// as first passes the values on, so a group of 20 causes one update, at the moment its first gem
// lands, and the others simply vanish.
engine::RefPtr<engine::FiniteTimeAction> HudLayer::createXpCollectionAction(
    float delay, float duration, engine::Sprite* gem, const engine::BezierConfig& curve, int stars,
    float experience, bool first) {
    return engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create(),
                                    engine::BezierTo::create(duration, curve),
                                    engine::CallFunc::create([this, gem, stars, experience, first] {
                                        gem->removeFromParent();
                                        if (first) {
                                            m_experienceUpdater->update(static_cast<float>(stars),
                                                                        experience);
                                        }
                                    }));
}

// Gems still hidden and waiting for their turn are counted too, since they join the layer before
// their delay starts.
std::size_t HudLayer::getFlyingGemCount() const {
    return m_gemLayer ? m_gemLayer->getChildrenCount() : 0;
}

void HudLayer::playSpinXpCollectAnimations(int experience, int stars, float currentExperience) {
    const int gems = std::min(experience, MAX_SPIN_GEMS);
    if (gems <= 0) {
        // Nothing to fly, but the panel still shows where the player stands.
        m_experienceUpdater->update(static_cast<float>(stars), currentExperience);
        return;
    }
    const float duration = experience >= MAX_SPIN_GEMS ? 0.7f : 1.0f;
    const engine::Vec2 spin = worldPositionOf(m_spinButton);
    const engine::Size button = m_spinButton->getBoundingBox().size;
    const float quarterWidth = button.width / 4;
    const float quarterHeight = button.height / 4;
    // Half the height is added because the button's position is taken as its centre: a button 200
    // high at y 150 has its top at 250.
    const float buttonTop = spin.y + button.height / 2;
    const engine::Vec2 target = m_gemLayer->convertToNodeSpace(rubyIconWorldCentre());
    const float topInLayer = m_gemLayer->convertToNodeSpace(engine::Vec2(spin.x, buttonTop)).y;
    for (int i = 0; i < gems; ++i) {
        // Starts are scattered around the button's centre so that the gems don't form a single
        // line. For a button 200 wide and 200 high, dx runs from 0 to 49 to the right and dy from
        // 49 below to 49 above.
        const float dx = static_cast<float>(randomBelow(quarterWidth));
        const float dy =
            static_cast<float>(randomBelow(quarterHeight)) * ((lrand48() & 1) != 0 ? -1.0f : 1.0f);
        const engine::Vec2 start =
            m_gemLayer->convertToNodeSpace(engine::Vec2(spin.x + dx, spin.y + dy));
        // The first control point lifts the gem by half or a quarter of the button's height, but
        // not past the button's top. With a height of 200 and a start 30 above the centre, a raise
        // of 100 would reach 130 and is cut to 100, while a raise of 50 gives 80.
        const float raise = button.height / ((lrand48() & 1) != 0 ? 2.0f : 4.0f);
        engine::BezierConfig curve;
        curve.controlPoint1 = engine::Vec2(start.x - 200.0f, std::min(start.y + raise, topInLayer));
        // The second control point lies close to the target, slightly left and above, so that the
        // scattered paths come together and drop onto the icon from the same side.
        curve.controlPoint2 = engine::Vec2(target.x - 5.0f, target.y + 30.0f);
        curve.endPosition = target;
        engine::RefPtr<engine::Sprite> gem = createXpCollectionRubySprite();
        gem->setPosition(start);
        // The layer takes hold of the gem here, which keeps it alive after the local reference
        // goes at the end of the loop body.
        m_gemLayer->addChild(gem);
        gem->runAction(createXpCollectionAction(static_cast<float>(i) * GEM_STEP, duration,
                                                gem.get(), curve, stars, currentExperience,
                                                i == 0));
    }
}

// Sends GEMS_PER_RUBY gems from each tile, and all tiles start together. Three tiles make 36 gems,
// with the last of each group leaving at 0.55 s and landing at 1.35 s. The first gem of each tile
// reports the same final values, so the updater is called once per tile.
void HudLayer::playRubyGemFlights(const std::vector<float>& itemHeights,
                                  const std::vector<engine::Vec2>& worldPositions, int stars,
                                  float currentExperience) {
    const engine::Vec2 target = m_gemLayer->convertToNodeSpace(rubyIconWorldCentre());
    // Heights and positions are paired by index, and entries without a partner are ignored. If
    // either list is empty, nothing flies and the updater isn't called.
    const std::size_t count = std::min(itemHeights.size(), worldPositions.size());
    for (std::size_t item = 0; item < count; ++item) {
        const engine::Vec2 at = m_gemLayer->convertToNodeSpace(worldPositions[item]);
        for (int j = 0; j < GEMS_PER_RUBY; ++j) {
            engine::RefPtr<engine::Sprite> gem = createXpCollectionRubySprite();
            // The content size doesn't include the node's scale, so the drawn height has to be
            // worked out with GEM_SCALE.
            const float gemHeight = gem->getContentSize().height * GEM_SCALE;
            // Each gem starts up to a quarter of the tile's height below its position: a height of
            // 160 gives a drop of 0 to 39. A height of 0, as passed for a null item, gives no
            // drop.
            const engine::Vec2 start(at.x,
                                     at.y - static_cast<float>(randomBelow(itemHeights[item] / 4)));
            engine::BezierConfig curve;
            // The control points make a nearly straight path with a small lift at the start. From
            // (100, 200) to (500, 600), the first has x 200 and lies half a gem above the start,
            // and the second is the midpoint (300, 400).
            curve.controlPoint1 =
                engine::Vec2(start.x + (target.x - start.x) / 4, start.y + gemHeight / 2);
            curve.controlPoint2 = (start + target) * 0.5f;
            curve.endPosition = target;
            gem->setPosition(start);
            m_gemLayer->addChild(gem);
            gem->runAction(createXpCollectionAction(static_cast<float>(j) * GEM_STEP,
                                                    RUBY_GEM_FLIGHT, gem.get(), curve, stars,
                                                    currentExperience, j == 0));
        }
    }
}
