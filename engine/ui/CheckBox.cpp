#include "engine/ui/CheckBox.h"

#include "engine/ui/UiBackend.h"

namespace engine {

RefPtr<CheckBox> CheckBox::create() {
    return createInitialized<CheckBox>();
}

bool CheckBox::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void CheckBox::loadTextures(const Pictures& pictures) {
    m_pictures = pictures;
    if (auto size = measurePicture(pictures.background)) {
        setContentSize(*size);
    }
}

void CheckBox::onReleased() {
    m_selected = !m_selected;
    if (m_selectCallback) {
        RefPtr<CheckBox> self(this);
        m_selectCallback(this, m_selected ? EventType::Selected : EventType::Unselected);
    }
}

}  // namespace engine
