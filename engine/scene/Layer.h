#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A full-screen grouping node: sized to the visible area, positioned by its bottom-left corner,
// pivoting around its centre.
class Layer : public Node {
public:
    static RefPtr<Layer> create();

    Layer();
    bool init() override;

protected:
    ~Layer() override = default;
};

// A layer filled with one colour (drawn by the renderer). Its colour and opacity are the node's.
class LayerColor : public Layer {
public:
    // Full screen, or the given size.
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);

    LayerColor() = default;
    bool init() override;
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);

    Color4B getColor4B() const;
    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

protected:
    ~LayerColor() override = default;
};

}  // namespace engine
