/*
 * Shows one picture, stretched or nine-sliced over the widget's size, and takes its size from the
 * picture unless told to keep it.
 */
#include "engine/ui/ImageView.h"

#include "engine/render/Canvas.h"
#include "engine/ui/UiBackend.h"

namespace engine {

RefPtr<ImageView> ImageView::create() {
    return createInitialized<ImageView>();
}

RefPtr<ImageView> ImageView::create(const std::string& picture) {
    return createInitialized<ImageView>(picture);
}

bool ImageView::init() {
    return Widget::init();
}

bool ImageView::init(const std::string& picture) {
    if (!Widget::init()) {
        return false;
    }
    loadTexture(picture);
    return true;
}

void ImageView::loadTexture(const std::string& picture) {
    m_picture.setName(picture);
    // Both flags count only at loading time, so they must be set before the picture that should
    // not resize the widget. create(picture) loads in init(), before a caller can set either, and
    // so takes the picture's size when it is known.
    if (m_keepSize || m_scale9) {
        return;
    }
    if (auto size = measurePicture(picture)) {
        setContentSize(*size);
    }
}

void ImageView::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    if (Canvas* canvas = Canvas::from(context)) {
        const Rect area(Vec2(), getContentSize());
        const Color3B tint = widgetTint(getDisplayedColor(), !isBright());
        if (m_scale9) {
            m_picture.drawNineSlice(*canvas, area, m_capInsets, nodeToWorld, tint,
                                    getDisplayedOpacity());
        } else {
            m_picture.draw(*canvas, area, nodeToWorld, tint, getDisplayedOpacity());
        }
    }
}

}  // namespace engine
