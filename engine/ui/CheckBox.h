/*
 * Holds the state of a toggle: its five pictures, the selected flag and one listener. Touches
 * change the flag through onReleased, code changes it through setSelected, and draw reads it.
 */
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine {

// A box that toggles its selection when a touch ends on it.
class CheckBox : public Widget {
public:
    enum class EventType { Selected, Unselected };
    using SelectCallback = std::function<void(CheckBox*, EventType)>;

    static RefPtr<CheckBox> create();

    // backgroundSelected, backgroundDisabled and crossDisabled may be empty: drawing then uses the
    // plainer picture.
    struct Pictures {
        std::string background;
        std::string backgroundSelected;
        std::string cross;
        std::string backgroundDisabled;
        std::string crossDisabled;
    };
    void loadTextures(const Pictures& pictures);
    const Pictures& getPictures() const { return m_pictures; }

    // Without an event: the screen sets the box from stored state.
    void setSelected(bool selected) { m_selected = selected; }
    bool isSelected() const { return m_selected; }
    // One listener at a time: a new one replaces the last, and an empty function turns reporting
    // off.
    void addEventListener(SelectCallback callback) { m_selectCallback = std::move(callback); }

    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;

    CheckBox() = default;
    bool init() override;

protected:
    ~CheckBox() override = default;

    void onReleased() override;

private:
    // The names as given, kept for getPictures(); the WidgetPicture members below do the drawing.
    Pictures m_pictures;
    WidgetPicture m_background, m_backgroundSelected, m_cross, m_backgroundDisabled,
        m_crossDisabled;
    bool m_selected = false;
    SelectCallback m_selectCallback;
};

}  // namespace engine
