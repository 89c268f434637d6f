#include "game/popup/MenuPopupLinks.h"

#include <cstdio>

#include "game/app/ViewManager.h"
#include "game/popup/FreeCoinsPopup.h"
#include "game/popup/SettingsPopup.h"

namespace {

// Shows `popup` on the popup layer, or completes at once through `done` when it cannot be.
template <class Popup>
void showOrSkip(const engine::RefPtr<Popup>& popup, const std::function<void()>& done,
                const char* what) {
    if (popup && ViewManager::showPopup(popup)) {
        return;
    }
    std::fprintf(stderr, "[popup queue] the %s popup cannot be shown; skipped\n", what);
    done();
}

}  // namespace

void SettingsPopupLink::process() {
    auto done = completer();
    showOrSkip(SettingsPopup::create(done), done, "settings");
}

void FreeCoinsPopupLink::process() {
    auto done = completer();
    showOrSkip(FreeCoinsPopup::create(m_progress, done), done, "free coins");
}
