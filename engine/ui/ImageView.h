#pragma once

#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine {

// One picture. A known picture sizes the widget unless the layout gave it a size to stretch
// (nine-sliced with cap insets when scale9 is on) to.
class ImageView : public Widget {
public:
    static RefPtr<ImageView> create();
    static RefPtr<ImageView> create(const std::string& picture);

    void loadTexture(const std::string& picture);
    const std::string& getPicture() const { return m_picture.getName(); }

    void setScale9Enabled(bool enabled) { m_scale9 = enabled; }
    bool isScale9Enabled() const { return m_scale9; }
    void setCapInsets(const Rect& insets) { m_capInsets = insets; }
    const Rect& getCapInsets() const { return m_capInsets; }
    // When set, a new picture does not change the size the layout gave.
    void setKeepSize(bool keep) { m_keepSize = keep; }

    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;

    ImageView() = default;
    bool init() override;
    bool init(const std::string& picture);

protected:
    ~ImageView() override = default;

private:
    WidgetPicture m_picture;
    bool m_scale9 = false;
    bool m_keepSize = false;
    Rect m_capInsets;
};

}  // namespace engine
