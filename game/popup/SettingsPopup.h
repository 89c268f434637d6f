#pragma once

#include "game/popup/MenuPopup.h"

namespace engine {
class CheckBox;
}

// The sound settings, "SettingsPopup.csb": effects and music on or off (stored by the sound
// service). The close button and the back key call `onClose` and remove the popup.
class SettingsPopup : public MenuPopup {
public:
    static constexpr const char* LAYOUT_FILE = "SettingsPopup.csb";

    static engine::RefPtr<SettingsPopup> create(CloseCallback onClose);

private:
    explicit SettingsPopup(CloseCallback onClose) { m_onClose = std::move(onClose); }
    bool init() override;
    void onBackKey() override { close(); }
    void close();
};
