/*
 * Implements two bar widgets: one whose ball follows a touch, and one that fills to a percent. A
 * touch goes through the base widget first, then its position becomes a whole percent, and the
 * callback hears of it only when the stored value changed. Both bars draw their fill at full
 * length under a clip rectangle, so the picture is revealed rather than stretched. Drawing works
 * from the stored percent, so setting it from code needs no further call.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Canvas.h"
#include "engine/ui/UiBackend.h"

namespace engine {

RefPtr<Slider> Slider::create() {
    return createInitialized<Slider>();
}

bool Slider::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void Slider::loadTextures(const Pictures& pictures) {
    m_pictures = pictures;
    m_bar.setName(pictures.bar);
    m_progress.setName(pictures.progressBar);
    m_ballNormal.setName(pictures.ballNormal);
    m_ballPressed.setName(pictures.ballPressed);
    m_ballDisabled.setName(pictures.ballDisabled);
    // Only the bar picture sizes the widget. If it can't be measured, the earlier content size
    // stays.
    if (auto size = measurePicture(pictures.bar)) {
        setContentSize(*size);
    }
}

void Slider::setPercent(int percent) {
    m_percent = std::clamp(percent, 0, m_maxPercent);
}

void Slider::setMaxPercent(int maxPercent) {
    // A maximum of at least 1 keeps the division in draw from dividing by zero.
    m_maxPercent = std::max(1, maxPercent);
    // Clamps the current value again: at 80, lowering the maximum to 50 leaves 50, with no event.
    setPercent(m_percent);
}

void Slider::slideTo(const Vec2& worldPoint) {
    const float width = getContentSize().width;
    if (width <= 0.0f) {
        return;
    }
    const float x = convertToNodeSpace(worldPoint).x;
    // With width 200 and maximum 10, x = 50 gives 2.5, which rounds to 3. A touch at x = 230 gives
    // 12, which setPercent cuts to 10.
    const int percent = static_cast<int>(std::lround(x / width * static_cast<float>(m_maxPercent)));
    const int before = m_percent;
    setPercent(percent);
    if (m_percent != before) {
        notify(EventType::PercentChanged);
    }
}

void Slider::notify(EventType type) {
    if (m_callback) {
        // Holds a reference during the call, so a callback that drops the last outside one doesn't
        // destroy the slider midway.
        RefPtr<Slider> self(this);
        m_callback(this, type);
    }
}

bool Slider::onTouchBegan(Touch& touch, EventTouch& event) {
    if (!Widget::onTouchBegan(touch, event)) {
        return false;
    }
    // Sent before slideTo, so a listener gets the press ahead of the first PercentChanged.
    notify(EventType::SlideBallDown);
    slideTo(touch.getLocation());
    return true;
}

void Slider::onTouchMoved(Touch& touch, EventTouch& event) {
    // The ball follows the finger even when it leaves the bar.
    Widget::onTouchMoved(touch, event);
    slideTo(touch.getLocation());
}

void Slider::onTouchEnded(Touch& touch, EventTouch& event) {
    Widget::onTouchEnded(touch, event);
    // The release point isn't applied; the percent stays where the last move put it.
    notify(EventType::SlideBallUp);
}

void Slider::onTouchCancelled(Touch& touch, EventTouch& event) {
    Widget::onTouchCancelled(touch, event);
    notify(EventType::SlideBallCancel);
}

RefPtr<LoadingBar> LoadingBar::create() {
    return createInitialized<LoadingBar>();
}

RefPtr<LoadingBar> LoadingBar::create(const std::string& picture, float percent) {
    return createInitialized<LoadingBar>(picture, percent);
}

bool LoadingBar::init() {
    return Widget::init();
}

bool LoadingBar::init(const std::string& picture, float percent) {
    if (!Widget::init()) {
        return false;
    }
    loadTexture(picture);
    setPercent(percent);
    return true;
}

void LoadingBar::loadTexture(const std::string& picture) {
    m_picture.setName(picture);
    if (auto size = measurePicture(picture)) {
        setContentSize(*size);
    }
}

void LoadingBar::setPercent(float percent) {
    // NaN would pass through clamp unchanged, so anything not finite, infinity included, becomes
    // 0.
    m_percent = std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
}

Rect LoadingBar::getFilledRect() const {
    const Size& size = getContentSize();
    // At width 200 and 25 percent, 50 units are filled: x is 0 when growing from the left, 150
    // from the right.
    const float filled = size.width * m_percent / 100.0f;
    const float x = m_direction == Direction::Left ? 0.0f : size.width - filled;
    return Rect(x, 0.0f, filled, size.height);
}

void Slider::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    Canvas* canvas = Canvas::from(context);
    if (canvas == nullptr) {
        return;
    }
    const Size& size = getContentSize();
    const Color3B tint = widgetTint(getDisplayedColor(), !isBright() || !isEnabled());
    const std::uint8_t opacity = getDisplayedOpacity();
    const float share = static_cast<float>(m_percent) / static_cast<float>(m_maxPercent);
    m_bar.draw(*canvas, Rect(Vec2(), size), nodeToWorld, tint, opacity);
    if (share > 0.0f && !m_progress.empty()) {
        // The progress picture is shown as far as the ball, not squeezed into that length.
        canvas->pushClipRect(Rect(0.0f, 0.0f, size.width * share, size.height), nodeToWorld);
        m_progress.draw(*canvas, Rect(Vec2(), size), nodeToWorld, tint, opacity);
        canvas->popClipRect();
    }
    WidgetPicture* ball = &m_ballNormal;
    // Disabled wins over pressed, and a state without its own picture falls back to the normal
    // ball.
    if (!isEnabled() && !m_ballDisabled.empty()) {
        ball = &m_ballDisabled;
    } else if (isHighlighted() && !m_ballPressed.empty()) {
        ball = &m_ballPressed;
    }
    // A ball whose picture has no known size is drawn as a square as high as the bar.
    const Size ballSize = ball->getSize().value_or(Size(size.height, size.height));
    // The ball is centred on the end of the fill: at width 200, share 0.25 and ball width 40, its
    // left edge is at 30. At either end of the range half of it hangs outside the bar.
    ball->draw(*canvas,
               Rect(size.width * share - ballSize.width * 0.5f,
                    (size.height - ballSize.height) * 0.5f, ballSize.width, ballSize.height),
               nodeToWorld, tint, opacity);
}

void LoadingBar::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    Canvas* canvas = Canvas::from(context);
    if (canvas == nullptr || m_percent <= 0.0f) {
        return;
    }
    // The whole picture, shown only as far as the bar is filled.
    canvas->pushClipRect(getFilledRect(), nodeToWorld);
    m_picture.draw(*canvas, Rect(Vec2(), getContentSize()), nodeToWorld,
                   widgetTint(getDisplayedColor(), !isBright()), getDisplayedOpacity());
    canvas->popClipRect();
}

}  // namespace engine
