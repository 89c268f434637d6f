#pragma once

#include <string>

#include "engine/render/Canvas.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine {

// A panel: an optional background (colour or picture), optional clipping to its rectangle, and
// an arrangement of its children. Absolute leaves them where they are; Vertical stacks them
// from the top down, Horizontal from the left, each after the previous one's bounding box.
class Layout : public Widget, public SubtreeDrawHooks {
public:
    enum class Type { Absolute, Vertical, Horizontal };
    enum class BackGroundColorType { None, Solid };

    static RefPtr<Layout> create();

    void setLayoutType(Type type) { m_type = type; }
    Type getLayoutType() const { return m_type; }

    void setBackGroundColorType(BackGroundColorType type) { m_backgroundType = type; }
    BackGroundColorType getBackGroundColorType() const { return m_backgroundType; }
    void setBackGroundColor(const Color3B& color) { m_backgroundColor = color; }
    const Color3B& getBackGroundColor() const { return m_backgroundColor; }
    void setBackGroundColorOpacity(std::uint8_t opacity) { m_backgroundOpacity = opacity; }
    std::uint8_t getBackGroundColorOpacity() const { return m_backgroundOpacity; }
    void setBackGroundImage(const std::string& picture) { m_backgroundPicture.setName(picture); }
    const std::string& getBackGroundImage() const { return m_backgroundPicture.getName(); }

    void setClippingEnabled(bool enabled) { m_clipping = enabled; }
    bool isClippingEnabled() const override { return m_clipping; }

    void arrangeChildren() override;

    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;
    void beginSubtree(Canvas& canvas, const AffineTransform& nodeToWorld) override;
    void endSubtree(Canvas& canvas) override;

    Layout() = default;
    bool init() override;

protected:
    ~Layout() override = default;

private:
    Type m_type = Type::Absolute;
    BackGroundColorType m_backgroundType = BackGroundColorType::None;
    Color3B m_backgroundColor;
    std::uint8_t m_backgroundOpacity = 255;
    WidgetPicture m_backgroundPicture;
    bool m_clipping = false;
    bool m_clipPushed = false;
};

// Places the nodes one after another inside `size`: vertically from the top down or horizontally
// from the left, `margin` apart, each by its scaled bounding box whatever its anchor. Returns the
// length used along the axis.
float stackNodes(const std::vector<Node*>& nodes, const Size& size, bool vertical, float margin);

}  // namespace engine
