#pragma once

#include "game/popup/MenuPopup.h"

// The offer-wall notice, "WallOfferPopup.csb": its OK and close buttons (and the back key)
// call `onClose` and remove it.
class WallOfferPopup : public MenuPopup {
public:
    static constexpr const char* LAYOUT_FILE = "WallOfferPopup.csb";

    static engine::RefPtr<WallOfferPopup> create(CloseCallback onClose);

private:
    explicit WallOfferPopup(CloseCallback onClose) { m_onClose = std::move(onClose); }
    bool init() override;
    void onBackKey() override { close(); }
    void close();
};
