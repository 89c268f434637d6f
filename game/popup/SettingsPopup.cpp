/*
 * Turns two check boxes into volume settings and closes on the button or the back key. The initial
 * ticks are read from the sound service and each change is written straight back to it, so the
 * popup keeps no copy and has nothing to save on closing.
 */
#include "game/popup/SettingsPopup.h"

#include "engine/ui/CheckBox.h"
#include "game/modules/screens/ScreenWidgets.h"
#include "game/sound/SoundsHandler.h"

using module_screens::findWidget;

engine::RefPtr<SettingsPopup> SettingsPopup::create(CloseCallback onClose) {
    auto popup = engine::RefPtr<SettingsPopup>::adopt(new SettingsPopup(std::move(onClose)));
    return initOrDrop(*popup) ? popup : nullptr;
}

bool SettingsPopup::init() {
    engine::Node* content = initWithCentredBox(LAYOUT_FILE, "content");
    if (!content) {
        return false;
    }
    SoundsHandler& sounds = SoundsHandler::getInstance();
    // Sets up one check box; the member function pointer says which volume it controls. A box not
    // found in the layout is skipped and the popup still opens.
    const auto box = [&](const char* name, float volume, void (SoundsHandler::*set)(float)) {
        auto* check = findWidget<engine::CheckBox>(content, name, LAYOUT_FILE);
        if (!check) {
            return;
        }
        // Any volume above zero shows as ticked, but a change writes only 1 or 0: a stored 0.4
        // appears ticked, and unticking then ticking it leaves 1.0. The tick is set before the
        // listener is added, so this listener cannot mistake it for a player's change.
        check->setSelected(volume > 0.0f);
        check->addEventListener([set](engine::CheckBox*, engine::CheckBox::EventType type) {
            SoundsHandler& handler = SoundsHandler::getInstance();
            // Clicks at the volume it had before the change.
            handler.playButtonClickSfx();
            (handler.*set)(type == engine::CheckBox::EventType::Selected ? 1.0f : 0.0f);
        });
    };
    box("soundCheckbox", sounds.getSoundVolume(), &SoundsHandler::setSoundVolume);
    box("musicCheckbox", sounds.getMusicVolume(), &SoundsHandler::setMusicVolume);
    module_screens::onTap(findWidget<engine::Button>(content, "closeButton", LAYOUT_FILE),
                          [this] { close(); });
    return true;
}

void SettingsPopup::close() {
    // Holds the popup until the end of this method, since the callback or the removal may drop the
    // last other reference to it.
    engine::RefPtr<SettingsPopup> self(this);
    callClose();
    SoundsHandler::getInstance().playButtonClickSfx();
    removeFromParent();
}
