#include "game/popup/TemplatePopup.h"

#include <cstdio>

#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/popup/GameModeLimitedTimePopup.h"

namespace {

template <class T>
T* findWidget(engine::Node* parent, const char* file, const char* name) {
    T* found = parent ? parent->getDescendantByName<T>(name) : nullptr;
    if (!found) {
        std::fprintf(stderr, "[popup] %s: no widget \"%s\" of the expected kind\n", file, name);
    }
    return found;
}

void setText(engine::Text* label, const std::string& text) {
    if (label) {
        label->setString(text);
    }
}

void setAndFit(engine::Text* label, const std::string& text) {
    if (label) {
        label->setString(text);
        CommonModuleUtils::autofitString(label);
    }
}

engine::Vec2 visibleCentre(bool withOrigin) {
    engine::Director* director = engine::Director::getInstance();
    const engine::Size size = director->getVisibleSize();
    const engine::Vec2 origin = withOrigin ? director->getVisibleOrigin() : engine::Vec2();
    return engine::Vec2(origin.x + size.width / 2, origin.y + size.height / 2);
}

}  // namespace

engine::RefPtr<BonusStartPopup> TemplatePopup::createGameModeBonusStartPopup(
    const std::string& title, const std::string& description, CloseCallback onClose) {
    return engine::createInitialized<BonusStartPopup>(title, description, std::move(onClose));
}

engine::RefPtr<FreeSpinStartPopup> TemplatePopup::createGameModeFreeSpinStartPopup(
    const std::string& title, const std::string& description, CloseCallback onClose) {
    return engine::createInitialized<FreeSpinStartPopup>(title, description, std::move(onClose));
}

engine::RefPtr<GameModeEndPopup> TemplatePopup::createGameModeEndPopup(const std::string& title,
                                                                       const std::string& credits,
                                                                       const std::string& gems,
                                                                       CloseCallback onClose) {
    return engine::createInitialized<GameModeEndPopup>(title, credits, gems, std::move(onClose));
}

engine::RefPtr<GameModeLimitedTimePopup> TemplatePopup::createLimitedTimePopup(
    const std::string& title, const std::string& description, const std::string& coins,
    const std::string& buttonTitle, std::function<void(LimitedTimePopupButtonType)> callback) {
    engine::RefPtr<GameModeLimitedTimePopup> popup =
        engine::createInitialized<GameModeLimitedTimePopup>(title, description, coins, buttonTitle);
    if (popup) {
        popup->setCallback(std::move(callback));
    }
    return popup;
}

void TemplatePopup::onClose() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    // The callback may release the last outside hold on us (the link that showed us).
    engine::RefPtr<TemplatePopup> self(this);
    if (m_onClose) {
        CloseCallback onClose = std::move(m_onClose);
        m_onClose = nullptr;
        onClose();
    }
    removeFromParent();
}

bool TemplatePopup::onTouchBegan(engine::Touch&, engine::EventTouch&) {
    return true;
}

void TemplatePopup::onEnter() {
    engine::Node::onEnter();
    engine::TouchListener listener;
    listener.onTouchBegan = [this](engine::Touch& touch, engine::EventTouch& event) {
        return onTouchBegan(touch, event);
    };
    listener.swallowTouches = true;
    m_touchListener = getEventDispatcher().addTouchListener(std::move(listener), *this);
}

void TemplatePopup::onExit() {
    if (m_touchListener != 0) {
        getEventDispatcher().removeEventListener(m_touchListener);
        m_touchListener = 0;
    }
    engine::Node::onExit();
    removeAllChildrenWithCleanup(true);
}

bool TemplatePopup::loadLayout(const char* fileName) {
    m_root = engine::LayoutLoader::tryCreateNode(fileName);
    if (!m_root) {
        return false;
    }
    addChild(m_root);
    return true;
}

bool TemplatePopup::playOnceAndClose(const char* fileName) {
    m_timeline = engine::LayoutLoader::createTimeline(fileName);
    if (!m_timeline) {
        return false;
    }
    m_root->runAction(m_timeline);
    m_timeline->gotoFrameAndPlay(0, LAST_FRAME, false);
    m_timeline->setLastFrameCallFunc([this] { onClose(); });
    return true;
}

bool BonusStartPopup::init(const std::string& title, const std::string& description,
                           CloseCallback onClose) {
    m_title = title;
    m_description = description;
    m_onClose = std::move(onClose);
    if (!loadLayout(LAYOUT_FILE)) {
        return false;
    }
    engine::Node* container = findWidget<engine::Node>(m_root.get(), LAYOUT_FILE, "panelContainer");
    if (!container) {
        return false;
    }
    container->setPosition(visibleCentre(true));
    setText(findWidget<engine::Text>(container, LAYOUT_FILE, "TitleText"), title);
    setAndFit(findWidget<engine::Text>(container, LAYOUT_FILE, "DescriptionText"), description);
    return playOnceAndClose(LAYOUT_FILE);
}

bool FreeSpinStartPopup::init(const std::string& title, const std::string& description,
                              CloseCallback onClose) {
    m_title = title;
    m_description = description;
    m_onClose = std::move(onClose);
    if (!loadLayout(LAYOUT_FILE)) {
        return false;
    }
    engine::Node* container = findWidget<engine::Node>(m_root.get(), LAYOUT_FILE, "panelContainer");
    if (!container) {
        return false;
    }
    container->setPosition(visibleCentre(true));
    setText(findWidget<engine::Text>(container, LAYOUT_FILE, "TitleText"), title);
    setAndFit(findWidget<engine::Text>(container, LAYOUT_FILE, "DescriptionText1"),
              LocalizationHandler::getLocalizedValue(TEXT1_KEY));
    engine::Text* amount = findWidget<engine::Text>(container, LAYOUT_FILE, "DescriptionText2");
    engine::Node* amountBounds =
        findWidget<engine::Node>(container, LAYOUT_FILE, "DescriptionText2Bounds");
    if (amount) {
        amount->setString(description);
        if (amountBounds) {
            CommonModuleUtils::autofitString(amount, amountBounds->getBoundingBox().size, 0);
        }
    }
    setAndFit(findWidget<engine::Text>(container, LAYOUT_FILE, "DescriptionText3"),
              LocalizationHandler::getLocalizedValue(TEXT3_KEY));
    return playOnceAndClose(LAYOUT_FILE);
}

bool GameModeEndPopup::init(const std::string& title, const std::string& credits,
                            const std::string& gems, CloseCallback onClose) {
    m_title = title;
    m_credits = credits;
    m_gems = gems;
    m_onClose = std::move(onClose);
    if (!loadLayout(LAYOUT_FILE)) {
        return false;
    }
    engine::Node* dialog = findWidget<engine::Node>(m_root.get(), LAYOUT_FILE, "PnlDlg");
    if (!dialog) {
        return false;
    }
    dialog->setPosition(visibleCentre(false));
    setText(findWidget<engine::Text>(dialog, LAYOUT_FILE, "TitleText"), title);
    setAndFit(findWidget<engine::Text>(dialog, LAYOUT_FILE, "CreditsText"), credits);
    setText(findWidget<engine::Text>(dialog, LAYOUT_FILE, "GemsText"), gems);
    return playOnceAndClose(LAYOUT_FILE);
}
