#pragma once

#include <functional>
#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine {

// A bar with a ball: a touch on it moves the ball to the touch along the bar's x axis (turn the
// node for a vertical slider) and reports the new percent while it moves.
class Slider : public Widget {
public:
    enum class EventType { PercentChanged, SlideBallDown, SlideBallUp, SlideBallCancel };
    using SliderCallback = std::function<void(Slider*, EventType)>;

    static RefPtr<Slider> create();

    struct Pictures {
        std::string bar;
        std::string progressBar;
        std::string ballNormal;
        std::string ballPressed;
        std::string ballDisabled;
    };
    void loadTextures(const Pictures& pictures);
    const Pictures& getPictures() const { return m_pictures; }

    // Clamped to [0, max]; no event (the screen follows its list).
    void setPercent(int percent);
    int getPercent() const { return m_percent; }
    void setMaxPercent(int maxPercent);
    int getMaxPercent() const { return m_maxPercent; }
    void addEventListener(SliderCallback callback) { m_callback = std::move(callback); }

    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;

    Slider() = default;
    bool init() override;

protected:
    ~Slider() override = default;

    bool onTouchBegan(Touch& touch, EventTouch& event) override;
    void onTouchMoved(Touch& touch, EventTouch& event) override;
    void onTouchEnded(Touch& touch, EventTouch& event) override;
    void onTouchCancelled(Touch& touch, EventTouch& event) override;

private:
    void slideTo(const Vec2& worldPoint);
    void notify(EventType type);

    Pictures m_pictures;
    WidgetPicture m_bar, m_progress, m_ballNormal, m_ballPressed, m_ballDisabled;
    int m_percent = 0;
    int m_maxPercent = 100;
    SliderCallback m_callback;
};

// A bar filled to a percent (progress of a star, a download).
class LoadingBar : public Widget {
public:
    enum class Direction { Left, Right };  // the side the fill grows from

    static RefPtr<LoadingBar> create();
    static RefPtr<LoadingBar> create(const std::string& picture, float percent = 0.0f);

    void loadTexture(const std::string& picture);
    const std::string& getPicture() const { return m_picture.getName(); }
    // Clamped to [0, 100].
    void setPercent(float percent);
    float getPercent() const { return m_percent; }
    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    // The filled part in node coordinates, for drawing.
    Rect getFilledRect() const;

    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;

    LoadingBar() = default;
    bool init() override;
    bool init(const std::string& picture, float percent);

protected:
    ~LoadingBar() override = default;

private:
    WidgetPicture m_picture;
    float m_percent = 0.0f;
    Direction m_direction = Direction::Left;
};

}  // namespace engine
