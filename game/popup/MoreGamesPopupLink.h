#pragma once

#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "game/popup/IPopupCallback.h"
#include "game/popup/PopUpTask.h"

class NormalPopup;

// The "more games" box as a queued popup, for the main menu's more-games button: asks the host
// which of the maker's games are installed and lists them all with their state. Left out (the
// task completes at once) when the games list says not to show more games or lists no usable
// game. Broken list entries are logged and skipped. Completes when the box is closed.
class MoreGamesPopupLink final : public PopUpTask, public IPopupCallback {
public:
    static constexpr const char* TITLE = "More Games";

    ~MoreGamesPopupLink() override;
    void process() override;
    void onOkButtonPressed(engine::Node* popup) override;
    void onCloseButtonPressed(engine::Node* popup) override;

    NormalPopup* getPopup() const { return m_popup.get(); }

private:
    void show(const std::map<std::string, bool>& installed);
    void finish();

    engine::RefPtr<NormalPopup> m_popup;
};
