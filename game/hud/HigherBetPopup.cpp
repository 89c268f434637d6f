/*
 * Builds a hint panel from a layout and shows it for a limited time. init() gathers the plus and
 * minus signs of two ruby groups, starts an endless pulse on each group, and leaves the panel
 * hidden in the raised state. A caller then sets the state and the ruby value and calls show(),
 * which makes the panel visible and schedules hide().
 */
#include "game/hud/HigherBetPopup.h"

#include "engine/actions/Actions.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "game/app/TextUtils.h"
#include "game/hud/HudTexts.h"
#include "game/modulecommon/CommonModuleUtils.h"

engine::RefPtr<HigherBetPopup> HigherBetPopup::create() {
    return engine::createInitialized<HigherBetPopup>();
}

bool HigherBetPopup::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    m_root = engine::LayoutLoader::tryCreateNode(LAYOUT_FILE);
    if (!m_root) {
        return false;
    }
    setContentSize(m_root->getContentSize());
    addChild(m_root);
    engine::Node* content = hud_texts::find<engine::Node>(m_root.get(), LAYOUT_FILE, "content");
    if (!content) {
        return false;
    }
    // Both groups and their signs are optional: whatever is missing is skipped, so the two vectors
    // hold only non-null nodes and setState() can use them unchecked.
    for (const char* group : {"spinPlusRubies", "bonusPlusRubies"}) {
        engine::Node* rubies = hud_texts::find<engine::Node>(content, LAYOUT_FILE, group);
        if (!rubies) {
            continue;
        }
        if (auto* plus = hud_texts::find<engine::Node>(rubies, LAYOUT_FILE, "plusSign")) {
            m_plusSigns.push_back(plus);
        }
        if (auto* minus = hud_texts::find<engine::Node>(rubies, LAYOUT_FILE, "minusSign")) {
            m_minusSigns.push_back(minus);
        }
        startScaleAnimaiton(rubies);
    }
    // Without "rubyValue" the label stays null, and setRubiesCount() then does nothing.
    if (engine::Node* ruby = hud_texts::find<engine::Node>(content, LAYOUT_FILE, "rubyImage")) {
        m_rubyValue = hud_texts::find<engine::Text>(ruby, LAYOUT_FILE, "rubyValue");
        if (auto* bounds = hud_texts::find<engine::Node>(ruby, LAYOUT_FILE, "rubyValueBounds")) {
            m_rubyValueSize = bounds->getBoundingBox().size;
        }
    }
    if (auto* spin = hud_texts::find<engine::Node>(content, LAYOUT_FILE, "spinLabel")) {
        hud_texts::setCaption(spin, "text", "TEXT_SPIN_BUTTON");
    }
    if (auto* bonus = hud_texts::find<engine::Node>(content, LAYOUT_FILE, "bonusLabel")) {
        hud_texts::setCaption(bonus, "text", "TEXT_BONUS");
    }
    hud_texts::setCaption(content, "higherBetText", "TEXT_HIGHER_BET");
    hud_texts::setCaption(content, "moreRubiesText", "TEXT_MORE_RUBIES");
    // Comes after the signs are collected, because setState() reaches only the nodes already in
    // the vectors.
    setState(HigherBetPopupState::BetRaised);
    setVisible(false);
    return true;
}

// One pulse takes 0.8 s: 0.4 s up to scale 1.2 and 0.4 s back to 1.0. The scales are absolute, so
// they replace any scale the layout gave the group.
void HigherBetPopup::startScaleAnimaiton(engine::Node* sprite) {
    sprite->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.4f, 1.2f), engine::ScaleTo::create(0.4f, 1.0f))));
}

// A repeated call goes through hide() first, which drops the pending auto-hide, so the time counts
// from the latest call: shown at 0 s and again at 6 s, the panel hides at 16 s.
void HigherBetPopup::show() {
    if (isVisible()) {
        hide();
    }
    setVisible(true);
    engine::RefPtr<engine::Action> autoHide = engine::Sequence::create(
        engine::DelayTime::create(m_showTime), engine::CallFunc::create([this] { hide(); }));
    autoHide->setTag(AUTO_HIDE_TAG);
    runAction(autoHide);
}

void HigherBetPopup::hide() {
    setVisible(false);
    stopAllActions();  // the auto-hide; the pulses run on the ruby groups
}

void HigherBetPopup::setState(HigherBetPopupState state) {
    m_state = state;
    const bool raised = state == HigherBetPopupState::BetRaised;
    for (engine::Node* plus : m_plusSigns) {
        plus->setVisible(raised);
    }
    for (engine::Node* minus : m_minusSigns) {
        minus->setVisible(!raised);
    }
}

void HigherBetPopup::setRubiesCount(float value) {
    if (!m_rubyValue) {
        return;
    }
    m_rubyValue->setString(TextUtils::formatWithCommas(static_cast<double>(value), 0));
    // Fitted after setString() so that the fit works on the new text.
    CommonModuleUtils::autofitString(m_rubyValue, m_rubyValueSize, 0);
}
