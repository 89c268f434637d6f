/*
 * Builds popups from layout files and, for the three game-mode kinds, ties their lifetime to an
 * animation. Each init() loads and centres its box, writes the texts, then starts the timeline,
 * whose last frame calls onClose(). That runs the callback and removes the popup from its parent,
 * and onExit() then drops the touch listener and the loaded content. The order matters: the
 * timeline runs on m_root, which exists only once the layout has been loaded.
 */
#include "game/popup/TemplatePopup.h"

#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ScreenLayout.h"
#include "game/popup/GameModeLimitedTimePopup.h"

namespace {

using screen_layout::setAndFit;
using screen_layout::setText;

// Ties a widget search to the layout's file name and the popups' log function.
screen_layout::WidgetFinder widgetsOf(const char* file) {
    return {file, screen_layout::logToPopups};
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
    // Creation may fail, so the callback is attached only to a popup that exists; the null is
    // returned for the caller to check.
    if (popup) {
        popup->setCallback(std::move(callback));
    }
    return popup;
}

// Reached from the timeline's last frame, and public so that others can end the popup early.
// Whichever call comes first does the work.
void TemplatePopup::onClose() {
    if (m_closed) {
        return;
    }
    // Set before the callback runs, so a callback that calls onClose() again returns at once
    // instead of closing twice.
    m_closed = true;
    // The callback may release the last outside hold on us (the link that showed us).
    engine::RefPtr<TemplatePopup> self(this);
    if (m_onClose) {
        // Moved into a local so that the function being run is no longer the member, which the
        // callback could replace through setCloseCallback(). The member is then set to null
        // explicitly because a moved-from std::function has an unspecified value.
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
    // Goes through the virtual onTouchBegan(), so a subclass can change which touches are claimed
    // without registering its own listener.
    listener.onTouchBegan = [this](engine::Touch& touch, engine::EventTouch& event) {
        return onTouchBegan(touch, event);
    };
    listener.swallowTouches = true;
    m_touchListener = getEventDispatcher().addTouchListener(std::move(listener), *this);
}

// Does not call the close callback; only onClose() does that. The id is cleared along with the
// listener, so a later entry starts from zero.
void TemplatePopup::onExit() {
    if (m_touchListener != 0) {
        getEventDispatcher().removeEventListener(m_touchListener);
        m_touchListener = 0;
    }
    engine::Node::onExit();
    removeAllChildrenWithCleanup(true);
}

// m_root keeps the whole layout, while the returned node is just the box inside it. Later searches
// start from that box, so the widgets they look for must lie beneath it.
engine::Node* TemplatePopup::loadCentredBox(const char* fileName, const char* box,
                                            bool fromOrigin) {
    m_root = screen_layout::addLayout(*this, fileName);
    if (!m_root) {
        return nullptr;
    }
    engine::Node* found = widgetsOf(fileName).find<engine::Node>(m_root.get(), box);
    screen_layout::centreOnScreen(found, fromOrigin);
    return found;
}

engine::Node* TemplatePopup::loadTitledBox(const char* fileName, const char* box, bool fromOrigin,
                                           const std::string& title, CloseCallback onClose) {
    // Title and callback are stored before loading, so they are kept even when the layout fails
    // and null is returned.
    m_title = title;
    m_onClose = std::move(onClose);
    engine::Node* found = loadCentredBox(fileName, box, fromOrigin);
    if (found) {
        setText(widgetsOf(fileName).find<engine::Text>(found, "TitleText"), title);
    }
    return found;
}

// Needs m_root to be loaded, as it is used without a check; the init() methods ensure this by
// returning early when their box is null. fileName must be the file m_root came from, because the
// timeline animates that layout's nodes. False means there is no timeline, and init() passes the
// failure on, as the popup would otherwise never close itself.
bool TemplatePopup::playOnceAndClose(const char* fileName) {
    m_timeline = engine::LayoutLoader::createTimeline(fileName);
    if (!m_timeline) {
        return false;
    }
    m_root->runAction(m_timeline);
    // Plays frames 0 to 105; the final false turns looping off, so the end is reached once.
    m_timeline->gotoFrameAndPlay(0, LAST_FRAME, false);
    m_timeline->setLastFrameCallFunc([this] { onClose(); });
    return true;
}

// The result is that of playOnceAndClose(), so a box that loads without its animation still counts
// as a failure.
bool BonusStartPopup::init(const std::string& title, const std::string& description,
                           CloseCallback onClose) {
    m_description = description;
    engine::Node* container =
        loadTitledBox(LAYOUT_FILE, "panelContainer", true, title, std::move(onClose));
    if (!container) {
        return false;
    }
    const screen_layout::WidgetFinder widgets = widgetsOf(LAYOUT_FILE);
    setAndFit(widgets.find<engine::Text>(container, "DescriptionText"), description);
    return playOnceAndClose(LAYOUT_FILE);
}

// Fills three texts in a row: a localised one, the caller's number, and another localised one.
// With a description of "10", only the middle text shows it.
bool FreeSpinStartPopup::init(const std::string& title, const std::string& description,
                              CloseCallback onClose) {
    m_description = description;
    engine::Node* container =
        loadTitledBox(LAYOUT_FILE, "panelContainer", true, title, std::move(onClose));
    if (!container) {
        return false;
    }
    const screen_layout::WidgetFinder widgets = widgetsOf(LAYOUT_FILE);
    setAndFit(widgets.find<engine::Text>(container, "DescriptionText1"),
              LocalizationHandler::getLocalizedValue(TEXT1_KEY));
    engine::Text* amount = widgets.find<engine::Text>(container, "DescriptionText2");
    engine::Node* amountBounds = widgets.find<engine::Node>(container, "DescriptionText2Bounds");
    // The number is fitted to the size of a separate bounds node instead of going through
    // setAndFit(). Without that node the text is still set, just not fitted.
    if (amount) {
        amount->setString(description);
        if (amountBounds) {
            CommonModuleUtils::autofitString(amount, amountBounds->getBoundingBox().size, 0);
        }
    }
    setAndFit(widgets.find<engine::Text>(container, "DescriptionText3"),
              LocalizationHandler::getLocalizedValue(TEXT3_KEY));
    return playOnceAndClose(LAYOUT_FILE);
}

// Unlike the two start popups, this box is centred without the visible origin. The amounts arrive
// as finished text and are stored unchanged for the getters; credits are fitted to their space,
// gems are only set.
bool GameModeEndPopup::init(const std::string& title, const std::string& credits,
                            const std::string& gems, CloseCallback onClose) {
    m_credits = credits;
    m_gems = gems;
    engine::Node* dialog = loadTitledBox(LAYOUT_FILE, "PnlDlg", false, title, std::move(onClose));
    if (!dialog) {
        return false;
    }
    const screen_layout::WidgetFinder widgets = widgetsOf(LAYOUT_FILE);
    setAndFit(widgets.find<engine::Text>(dialog, "CreditsText"), credits);
    setText(widgets.find<engine::Text>(dialog, "GemsText"), gems);
    return playOnceAndClose(LAYOUT_FILE);
}
