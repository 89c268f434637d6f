/*
 * Connects three modules to the message boxes they need on screen. install() hands the modules
 * plain functions; when one is called it builds a box, attaches a button receiver and adds the box
 * to the given parent, answering false if nothing could be shown. A button press then goes from
 * the box through its receiver to the module singleton. The receivers hold no state, so one static
 * object of each kind serves every box.
 */
#include "game/popup/PromptPopups.h"

#include "engine/sprites/Sprite.h"
#include "game/modulecommon/RateModule.h"
#include "game/modulecommon/VersionUpdateModule.h"
#include "game/modulecommon/XPlatformShareHandler.h"
#include "game/popup/ExcitingPopup.h"
#include "game/popup/IPopupCallback.h"
#include "game/popup/NormalPopup.h"
#include "game/popup/PromptTexts.h"
#include "game/popup/RatePopup.h"

namespace prompt_popups {
namespace {

constexpr const char* SHARE_PICTURE = "ui/special_offer.png";

// Ok shares; the cancel button and closing the box both count as declining, so every way out that
// reaches this receiver gives the handler an answer.
struct SharePromptButtons final : IPopupCallback {
    void onOkButtonPressed(engine::Node*) override {
        XPlatformShareHandler::getInstance()->share();
    }
    void onCancelButtonPressed(engine::Node*) override {
        XPlatformShareHandler::getInstance()->decline();
    }
    void onCloseButtonPressed(engine::Node*) override {
        XPlatformShareHandler::getInstance()->decline();
    }
};

// Whatever ends the success box, the share did happen: it is confirmed once.
struct ShareSuccessButtons final : IPopupCallback {
    void onOkButtonPressed(engine::Node*) override { confirm(); }
    void onCancelButtonPressed(engine::Node*) override { confirm(); }
    void onCloseButtonPressed(engine::Node*) override { confirm(); }
    static void confirm() { XPlatformShareHandler::getInstance()->confirmShared(); }
};

// Used for the forced and the optional alert alike. Ok opens the store, while cancel and close
// both dismiss; the forced box simply offers no second button.
struct UpdateAlertButtons final : IPopupCallback {
    void onOkButtonPressed(engine::Node*) override {
        VersionUpdateModule::getInstance()->openStore();
    }
    void onCancelButtonPressed(engine::Node*) override {
        VersionUpdateModule::getInstance()->dismiss();
    }
    void onCloseButtonPressed(engine::Node*) override {
        VersionUpdateModule::getInstance()->dismiss();
    }
};

// The boxes get bare pointers to these objects and stay on screen after the show function has
// returned, so the receivers need static storage rather than a local's lifetime.
SharePromptButtons s_sharePromptButtons;
ShareSuccessButtons s_shareSuccessButtons;
UpdateAlertButtons s_updateAlertButtons;

// Common last step of the show functions. A null popup, from a factory that failed, becomes false
// before anything is attached to the parent. The receiver is set before addChild, so the box never
// enters the scene without one.
template <class Popup>
bool addTo(engine::Node* parent, const engine::RefPtr<Popup>& popup, IPopupCallback* buttons) {
    if (!popup) {
        return false;
    }
    popup->setDelegate(buttons);
    parent->addChild(popup);
    return true;
}

}  // namespace

// Only registers function pointers; no box is built until a module calls one of them. The
// signatures here must therefore keep matching the presenter types of the modules.
void install() {
    RateModule::setPopupPresenter(&RatePopup::present);
    XPlatformShareHandler::setPresenters(&showSharePrompt, &showShareSuccess);
    VersionUpdateModule::setAlertPresenter(&showUpdateAlert);
}

// Both variants share one receiver, so the handler gets the same share or decline calls whether or
// not a reward was promised.
bool showSharePrompt(engine::Node* parent, bool rewarded) {
    if (!parent) {
        return false;
    }
    const XPlatformShareHandler* share = XPlatformShareHandler::getInstance();
    if (rewarded) {
        engine::RefPtr<engine::Sprite> picture = engine::Sprite::create(SHARE_PICTURE);
        // A picture that cannot be created does not stop the prompt: the scaling is skipped and a
        // null pointer is passed on in its place. The local reference holds the sprite until the
        // popup has been built.
        if (picture) {
            picture->setScaleY(1.3f);
        }
        return addTo(
            parent,
            ExcitingPopup::createDoubleButtonPopup(
                picture.get(), "Share!", share->getRewardedPromptText(), "Share", "Close", false),
            &s_sharePromptButtons);
    }
    return addTo(parent,
                 NormalPopup::createDoubleButtonPopup(
                     "Sharing is Caring!", "Enjoying the game? Share it with your friends.",
                     "Share", "Close", false),
                 &s_sharePromptButtons);
}

bool showShareSuccess(engine::Node* parent) {
    if (!parent) {
        return false;
    }
    return addTo(parent,
                 NormalPopup::createSingleButtonPopup(
                     "Success!", "You successfully shared the game.", "Close", false),
                 &s_shareSuccessButtons);
}

// Every text goes through promptText, so a missing translation shows the English given here. The
// forced form differs in its description and in having one button, not in what pressing Update
// does.
bool showUpdateAlert(engine::Node* parent, bool forced) {
    if (!parent) {
        return false;
    }
    const std::string title = promptText("update_title", "Update Available");
    if (forced) {
        return addTo(parent,
                     NormalPopup::createSingleButtonPopup(
                         title,
                         promptText("force_update_desc",
                                    "A new version of the game is required to keep playing."),
                         promptText("update_ok_desc", "Update"), false),
                     &s_updateAlertButtons);
    }
    return addTo(
        parent,
        NormalPopup::createDoubleButtonPopup(
            title, promptText("update_desc", "A new version of the game is ready."),
            promptText("update_yes_desc", "Update"), promptText("update_no_desc", "Later"), false),
        &s_updateAlertButtons);
}

}  // namespace prompt_popups
