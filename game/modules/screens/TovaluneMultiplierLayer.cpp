/*
 * Presents a reward in a popup, counts its numbers up and pays the total through the completion
 * callback. init leaves the buttons switched off, so show() must follow create(): it plays the
 * opening and enables them at its end. The buttons and the back key lead to collect(), which sends
 * the coins flying and has finish() called a moment later. onExit calls finish() as well, so a
 * removed layer still pays, and emptying m_complete keeps that to one payment.
 */
#include "game/modules/screens/TovaluneMultiplierLayer.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/hud/NumberAnimator.h"
#include "game/modules/screens/ScreenWidgets.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

using module_screens::findWidget;

namespace {
constexpr const char* COIN_IMAGE = "consecutiveDay_coin.png";

// Counts `label` (inside `box`, fitted into its "WinAmountBounds") up to `target` after
// `delay`; the animator is a child of `owner`, so it ends with it.
void countUp(engine::Node& owner, engine::Node* box, long long target, float duration,
             float delay) {
    auto* label = box ? box->getChildByName<engine::Text>("WinAmount") : nullptr;
    auto* bounds = box ? box->getChildByName("WinAmountBounds") : nullptr;
    if (!label) {
        return;
    }
    label->setString("0");
    auto animator = NumberAnimator::create();
    owner.addChild(animator);
    const engine::Size fitting = bounds ? bounds->getContentSize() : label->getContentSize();
    // The label is held by a counted reference because it could leave the layout before the delay
    // ends. The animator is captured raw: it runs this action itself, and a counted reference
    // would form a cycle while the action waits.
    engine::RefPtr<engine::Text> held(label);
    animator->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::CallFunc::create([animator = animator.get(), held, fitting, target, duration] {
            animator->animateLabelToNumber(held.get(), fitting, target, duration, false);
        })));
}
}  // namespace

TovaluneMultiplierLayer::TovaluneMultiplierLayer(int amount, int installedCount, bool isGems,
                                                 int knownGames, CompletionCallback complete)
    : m_amount(amount),
      m_installedCount(installedCount),
      m_isGems(isGems),
      m_knownGames(knownGames),
      m_total(0),
      m_complete(std::move(complete)) {}

engine::RefPtr<TovaluneMultiplierLayer> TovaluneMultiplierLayer::create(
    int amount, int installedCount, bool isGems, int knownGames, CompletionCallback complete) {
    auto layer = engine::RefPtr<TovaluneMultiplierLayer>::adopt(new TovaluneMultiplierLayer(
        amount, installedCount, isGems, knownGames, std::move(complete)));
    if (!layer->init()) {
        layer->m_complete = nullptr;  // never shown: the dialog pays instead
        return nullptr;
    }
    return layer;
}

bool TovaluneMultiplierLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    const engine::RefPtr<engine::Node> root =
        screen_layout::addLayout(*this, LAYOUT_FILE, screen_layout::RootSize::VisibleScreen);
    if (!root) {
        return false;
    }
    m_panel = findWidget<engine::Node>(root.get(), "PnlDialog", LAYOUT_FILE);
    m_popup = findWidget<engine::Node>(root.get(), "CollectPop", LAYOUT_FILE);
    engine::Node* background = findWidget<engine::Node>(m_popup, "popBg", LAYOUT_FILE);
    m_collect = findWidget<engine::Button>(background, "BtnCollect", LAYOUT_FILE);
    m_multiplier = findWidget<engine::Button>(background, "BtnCollectMultiplier", LAYOUT_FILE);
    m_close = findWidget<engine::Button>(background, "BtnClose", LAYOUT_FILE);
    if (!m_popup || !background || !m_collect) {
        return false;
    }
    screen_layout::centreOnScreen(m_popup);
    if (m_panel) {
        m_panel->setContentSize(engine::Director::getInstance()->getVisibleSize());
    }
    // An amount of 500 with 3 installed gives 1500; with 0 installed it stays 500 instead of
    // becoming 0.
    m_total = m_installedCount >= 1 ? m_amount * m_installedCount : m_amount;
    if (!ConsecutiveXDayBonusHandler::shouldOfferMultiplierButton(m_knownGames, m_installedCount) &&
        m_multiplier) {
        m_multiplier->setVisible(false);
        // The collect button moves to the middle of the two places: 200 and 400 give 300. Clearing
        // m_multiplier afterwards makes setButtonsEnabled and collect() pass the hidden button
        // over.
        m_collect->setPositionX((m_collect->getPositionX() + m_multiplier->getPositionX()) / 2);
        m_multiplier = nullptr;
    }
    for (auto [button, key] : {std::pair{m_collect, "daily_collect"},
                               std::pair{m_multiplier, "daily_collect_multiplier"}}) {
        if (button && LocalizationHandler::hasKey(key)) {
            button->setTitleText(LocalizationHandler::getLocalizedValue(key));
        }
    }
    module_screens::onTap(m_collect, [this] { collect(false); });
    module_screens::onTap(m_multiplier, [this] { collect(true); });
    module_screens::onTap(m_close, [this] { collect(false); });
    popup_input::addBackKeyListener(*this, [this] {
        // The back key follows the close button's state, so it does nothing during the opening,
        // once collecting has begun, or in a layout without that button.
        if (m_close && m_close->isEnabled()) {
            collect(false);
        }
    });
    setButtonsEnabled(false);
    return true;
}

void TovaluneMultiplierLayer::show() {
    engine::Node* background = m_popup->getChildByName("popBg");
    if (m_panel) {
        // The layout's own opacity is the fade's goal, so it must be read before it is set to 0.
        const std::uint8_t opacity = m_panel->getOpacity();
        m_panel->setOpacity(0);
        m_panel->runAction(engine::FadeTo::create(0.45f, opacity));
    }
    m_popup->setScale(0.0f);
    m_popup->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.9f),
                                                engine::ScaleTo::create(0.25f, 0.8f)));
    // The counts follow one another: the amount starts at once, the installed count after 1 s, the
    // total after 2 s. For 500 and 3 they end at 500, 3 and 1500. With nothing installed the
    // middle one is left out, but the total still waits its 2 s.
    countUp(*this, background ? background->getChildByName("DailyBonusBg") : nullptr, m_amount,
            1.0f, 0.0f);
    if (m_installedCount > 0) {
        countUp(*this, background ? background->getChildByName("MultiplierBg") : nullptr,
                m_installedCount, 0.3f, 1.0f);
    }
    countUp(*this, background, m_total, 1.0f, 2.0f);
    // m_collecting is read when the delay ends, not now, so a collect begun meanwhile keeps the
    // buttons off.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(BUTTONS_DELAY),
        engine::CallFunc::create([this] { setButtonsEnabled(!m_collecting); })));
}

void TovaluneMultiplierLayer::setButtonsEnabled(bool enabled) {
    for (engine::Button* button : {m_collect, m_multiplier, m_close}) {
        if (button) {
            button->setEnabled(enabled);
        }
    }
}

void TovaluneMultiplierLayer::onEnter() {
    engine::Layer::onEnter();
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void TovaluneMultiplierLayer::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    // Taken away before collecting: the total is the player's all the same.
    m_collecting = true;
    finish(false);
    engine::Layer::onExit();
}

void TovaluneMultiplierLayer::collect(bool multiplierChosen) {
    if (m_collecting) {
        return;
    }
    m_collecting = true;
    SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
    setButtonsEnabled(false);
    engine::Button* from = multiplierChosen && m_multiplier ? m_multiplier : m_collect;
    postCoinFlight(*this, *from, {.coinImageName = COIN_IMAGE});
    // The payment waits 0.6 s while the coins fly, and the layer goes 0.1 s later. By then
    // m_complete is empty, so the finish() in onExit does nothing.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.6f),
        engine::CallFunc::create([this, multiplierChosen] { finish(multiplierChosen); }),
        engine::DelayTime::create(0.1f), engine::RemoveSelf::create()));
}

// m_total is the same whichever button was tapped; the choice only goes along as a flag. The
// callback is moved out before the call, so one that removes the layer, and so reaches onExit, is
// not called again.
void TovaluneMultiplierLayer::finish(bool multiplierChosen) {
    if (auto complete = std::move(m_complete)) {
        m_complete = nullptr;
        complete(m_total, m_isGems ? CONSECUTIVE_DAY_REWARD_GEMS : CONSECUTIVE_DAY_REWARD_COINS,
                 multiplierChosen);
    }
}
