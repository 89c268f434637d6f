#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/sprites/Sprite.h"

namespace engine {

class Canvas;

// One picture a widget draws: a sprite frame of that name or a file, loaded at the first draw.
// A picture that cannot be had is reported once (by the sprite) and then drawn as nothing.
class WidgetPicture {
public:
    void setName(const std::string& name);
    const std::string& getName() const { return m_name; }
    bool empty() const { return m_name.empty(); }

    // Stretched over `destination` (the widget's coordinates), tinted and faded.
    void draw(Canvas& canvas, const Rect& destination, const AffineTransform& nodeToWorld,
              const Color3B& color, std::uint8_t opacity);
    // Nine-sliced: the corners keep their size, the edges stretch along one axis and the middle
    // along both. `capInsets` is the middle part in the picture's points, from its top-left; an
    // empty rectangle takes the middle third. Pictures packed turned or trimmed in a sheet are
    // stretched whole instead.
    void drawNineSlice(Canvas& canvas, const Rect& destination, const Rect& capInsets,
                       const AffineTransform& nodeToWorld, const Color3B& color,
                       std::uint8_t opacity);
    // The picture's own size once loaded; none when it cannot be had.
    std::optional<Size> getSize();

private:
    Sprite* load();

    std::string m_name;
    RefPtr<Sprite> m_sprite;
    bool m_tried = false;
};

// The colour a widget is drawn with: dimmed when not bright or disabled.
Color3B widgetTint(const Color3B& displayed, bool dimmed);

}  // namespace engine
