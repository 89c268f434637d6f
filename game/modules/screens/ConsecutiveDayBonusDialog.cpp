/*
 * Shows the seven-day bonus, marks the days already collected and pays out the current day once.
 * Setup binds the layout's widgets, fills each day's box and then applies the day index, which
 * also fixes the pending amount, currency and multiplier flag. Collecting either hands the
 * completion callback to a multiplier layer or pays after a short delay. Leaving the scene early
 * pays as well. All these paths share one callback that is cleared as it is used or handed over,
 * which keeps the reward from being reported twice.
 */
#include "game/modules/screens/ConsecutiveDayBonusDialog.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/app/TextUtils.h"
#include "game/modules/screens/ScreenWidgets.h"
#include "game/modules/screens/TovaluneMultiplierLayer.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

using module_screens::findWidget;

namespace {
constexpr const char* GOLD_BOX = "daily_bonus_info_block_gold.png";
constexpr const char* GOLD_TITLE = "daily_bonus_golden_title.png";

// A collected day's box turns gold at the size the layout gives it: its title, coins and
// amount stay where they are.
void goldBox(engine::Button* box) {
    // A box missing from the layout is kept as null in m_boxes, so callers may pass it on
    // unchecked.
    if (box) {
        const engine::Size size = box->getContentSize();
        box->loadTextureNormal(GOLD_BOX);
        box->setContentSize(size);
    }
}
constexpr const char* COINS_PICTURE = "daily_bonus_coins.png";
constexpr const char* GEMS_PICTURE = "daily_bonus_gems.png";
constexpr int DAY_COUNT = 7;

void dispatchCoinFlight(engine::Node& from, const char* image) {
    postCoinFlight(from, from, {.coinImageName = image});
}
}  // namespace

ConsecutiveDayBonusDialog::ConsecutiveDayBonusDialog(const ConsecutiveDayMap& days, int dayIndex,
                                                     CompletionCallback complete,
                                                     InstalledGamesQuery installed)
    : m_days(days),
      m_dayIndex(dayIndex),
      m_complete(std::move(complete)),
      m_installed(std::move(installed)) {}

engine::RefPtr<ConsecutiveDayBonusDialog> ConsecutiveDayBonusDialog::create(
    const ConsecutiveDayMap& days, int dayIndex, CompletionCallback complete,
    InstalledGamesQuery installed) {
    auto dialog = engine::RefPtr<ConsecutiveDayBonusDialog>::adopt(
        new ConsecutiveDayBonusDialog(days, dayIndex, std::move(complete), std::move(installed)));
    if (!dialog->init()) {
        dialog->m_complete = nullptr;  // never shown: the caller is answered by whoever asked
        return nullptr;
    }
    return dialog;
}

// Only the base layer, the layout, "ImgDialog" and "ButtonCollect" are essential. Without any
// other widget the dialog still opens and can be collected.
bool ConsecutiveDayBonusDialog::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    if (!engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(SPRITE_SHEET)) {
        modulecommon::logModuleLine(std::string(SPRITE_SHEET) +
                                    ": cannot be read; the boxes keep their layout pictures");
    }
    const engine::RefPtr<engine::Node> root =
        screen_layout::addLayout(*this, LAYOUT_FILE, screen_layout::RootSize::VisibleScreen);
    if (!root) {
        return false;
    }
    m_dialog = findWidget<engine::Node>(root.get(), "ImgDialog", LAYOUT_FILE);
    m_collectButton =
        m_dialog ? findWidget<engine::Button>(m_dialog, "ButtonCollect", LAYOUT_FILE) : nullptr;
    if (!m_dialog || !m_collectButton) {
        return false;
    }
    screen_layout::centreOnScreen(m_dialog);
    if (auto* panel = findWidget<engine::Node>(root.get(), "PnlDialog", LAYOUT_FILE)) {
        panel->setContentSize(engine::Director::getInstance()->getVisibleSize());
        // The layout's opacity is read before it is set to 0, because it is the value the fade
        // must end on.
        const std::uint8_t opacity = panel->getOpacity();
        panel->setOpacity(0);
        panel->runAction(engine::FadeTo::create(0.45f, opacity));
    }
    // The pop-in overshoots to 1.1 and settles at 1.0. Its 0.2 and 0.25 seconds add up to the
    // panel's 0.45-second fade, so both end together.
    m_dialog->setScale(0.0f);
    m_dialog->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f),
                                                 engine::ScaleTo::create(0.25f, 1.0f)));
    for (int i = 0; i < DAY_COUNT; ++i) {
        // Boxes are numbered from 0 and configured days from 1: "Button_0" shows day 1 and
        // "Button_6" day 7.
        const std::string name = "Button_" + std::to_string(i);
        m_boxes[i] = findWidget<engine::Button>(m_dialog, name.c_str(), LAYOUT_FILE);
        if (!m_boxes[i]) {
            continue;
        }
        const auto day = m_days.find(i + 1);
        if (day == m_days.end() || !day->second) {
            modulecommon::logModuleLine(std::string(LAYOUT_FILE) + ": day " +
                                        std::to_string(i + 1) +
                                        " is not configured; its box shows nothing");
            module_screens::setVisible(m_boxes[i], false);
            continue;
        }
        if (auto* picture = findWidget<engine::Sprite>(m_boxes[i], "daily_coins", LAYOUT_FILE)) {
            const char* frame = day->second->isGems() ? GEMS_PICTURE : COINS_PICTURE;
            // The sheet may have failed to load above; the box then keeps its layout picture.
            if (engine::SpriteFrameCache::getInstance().hasSpriteFrame(frame)) {
                picture->setSpriteFrame(frame);
            }
        }
        module_screens::setText(findWidget<engine::Text>(m_boxes[i], "TextCoins", LAYOUT_FILE),
                                TextUtils::formatWithCommas(day->second->getRewardAmount(), -1));
        // Only the collect button acts; the boxes just click.
        module_screens::onTap(m_boxes[i], [] {
            SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
        });
    }
    module_screens::setLocalizedText(
        findWidget<engine::Text>(m_collectButton, "collectText", LAYOUT_FILE), "daily_collect",
        LAYOUT_FILE);
    module_screens::onTap(m_collectButton, [this] { collect(); });
    // The back key collects just like the button, so the dialog cannot be dismissed without its
    // reward.
    popup_input::addBackKeyListener(*this, [this] { collect(); });
    // The answer may come late, or after the dialog is gone: it only writes the shared count.
    if (m_installed.countInstalled) {
        // A negative answer is counted as 0 installed games.
        m_installed.countInstalled(
            [count = m_installedCount](int answer) { *count = answer > 0 ? answer : 0; });
    }
    // Runs last because it recolours the boxes found in the loop above.
    setDayIndex(m_dayIndex);
    return true;
}

void ConsecutiveDayBonusDialog::setDayIndex(int dayIndex) {
    // An index outside 0 to 6 falls back to day 1, so 7 becomes 0.
    m_dayIndex = dayIndex < 0 || dayIndex >= DAY_COUNT ? 0 : dayIndex;
    const int k = m_dayIndex;
    // Boxes turn gold for the days before the current one, titles up to and including it. For
    // index 3, boxes 0 to 2 and titles 1 to 3 change; box 3 follows when it is collected. For
    // index 6 the titles stop at 5, so the last day keeps its own.
    for (int i = 0; i < k; ++i) {
        goldBox(m_boxes[i]);
    }
    const auto goldTitle = [this](int i) {
        const std::string name = "daily_day_" + std::to_string(i);
        auto* title = m_boxes[i] ? m_boxes[i]->getDescendantByName<engine::Sprite>(name) : nullptr;
        if (title && engine::SpriteFrameCache::getInstance().hasSpriteFrame(GOLD_TITLE)) {
            title->setSpriteFrame(GOLD_TITLE);
        }
    };
    for (int i = 1; i < k; ++i) {
        goldTitle(i);
    }
    if (k != DAY_COUNT - 1) {
        goldTitle(k);
    }
    const auto day = m_days.find(k + 1);
    if (day != m_days.end() && day->second) {
        m_pendingAmount = day->second->getRewardAmount();
        m_pendingGems = day->second->isGems();
        m_pendingMultiplier = day->second->getMultiplierFlag();
    }
}

void ConsecutiveDayBonusDialog::onEnter() {
    engine::Layer::onEnter();
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void ConsecutiveDayBonusDialog::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    // Taken away (a scene change) before the reward was handed over: the reward is the
    // player's all the same, and the caller must not wait for ever.
    m_collecting = true;
    // Does nothing when the reward has already been paid or the multiplier layer has taken over
    // the callback.
    finish(plainTotal(), pendingReward(), false);
    engine::Layer::onExit();
}

// Uses the installed count known at the moment of the call, so an answer that arrived after
// opening is included. A day that is not configured pays 0.
int ConsecutiveDayBonusDialog::plainTotal() const {
    const auto day = m_days.find(m_dayIndex + 1);
    return day != m_days.end() && day->second
               ? ConsecutiveXDayBonusHandler::rewardFor(*day->second, *m_installedCount)
               : 0;
}

ConsecutiveDayReward ConsecutiveDayBonusDialog::pendingReward() const {
    return m_pendingGems ? CONSECUTIVE_DAY_REWARD_GEMS : CONSECUTIVE_DAY_REWARD_COINS;
}

void ConsecutiveDayBonusDialog::collect() {
    // The button and the back key both lead here; only the first press counts.
    if (m_collecting) {
        return;
    }
    m_collecting = true;
    // Holds a reference so that the dialog outlives this method even if a call below removes it
    // from its parent.
    engine::RefPtr<ConsecutiveDayBonusDialog> self(this);
    SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
    m_collectButton->setEnabled(false);
    // The layer is added beside this dialog, one step above it, which needs a parent.
    if (m_pendingMultiplier && getParent()) {
        const int known = m_installed.knownGames ? m_installed.knownGames() : 0;
        // The callback is passed without being moved, so it is still here for the plain payout if
        // the layer cannot be created.
        if (auto layer = TovaluneMultiplierLayer::create(m_pendingAmount, *m_installedCount,
                                                         m_pendingGems, known, m_complete)) {
            // The multiplier layer answers from here on.
            m_complete = nullptr;
            layer->setBonusDay(m_dayIndex + 1);
            getParent()->addChild(layer, getLocalZOrder() + 1);
            layer->show();
            // Removal triggers onExit, whose finish call then finds no callback left and stays
            // silent.
            runAction(engine::Sequence::create(engine::DelayTime::create(HAND_OVER_DELAY),
                                               engine::RemoveSelf::create()));
            return;
        }
    }
    if (m_boxes[m_dayIndex]) {
        goldBox(m_boxes[m_dayIndex]);
    }
    dispatchCoinFlight(*m_collectButton, COIN_IMAGE);
    // A multiplier day without its layer pays its plain total here.
    const int amount = m_pendingMultiplier ? plainTotal() : m_pendingAmount;
    // Amount and currency are fixed now, so an installed count arriving during the delay no longer
    // changes this payout.
    const ConsecutiveDayReward reward = pendingReward();
    // The caller is answered first and the dialog removed later. If it is taken away before the
    // first delay ends, onExit answers instead.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(COMPLETE_DELAY),
        engine::CallFunc::create([this, amount, reward] { finish(amount, reward, false); }),
        engine::DelayTime::create(REMOVE_DELAY), engine::RemoveSelf::create()));
}

void ConsecutiveDayBonusDialog::finish(int amount, ConsecutiveDayReward reward,
                                       bool multiplierChosen) {
    // The callback is moved to a local and the member cleared before the call, so a callback that
    // removes the dialog cannot be answered again through onExit. The explicit null is needed
    // because a moved-from std::function need not be empty.
    if (auto complete = std::move(m_complete)) {
        m_complete = nullptr;
        complete(amount, reward, multiplierChosen);
    }
}
