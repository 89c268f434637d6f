/*
 * Sets up nodes that cover the whole design area by default, and a variant that carries a fill
 * colour. The shorter init overloads of the coloured layer fill in defaults and end in the longest
 * one, which runs the plain layer's init first and then overrides its size. Colour and opacity are
 * stored in the node, and the four-part colour is put together again on request.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"

namespace engine {

RefPtr<Layer> Layer::create() {
    return createInitialized<Layer>();
}

Layer::Layer() {
    // With the anchor ignored for position, a 2048x1152 layer at (0, 0) has its corner there but
    // scales and turns around (1024, 576).
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color) {
    return createInitialized<LayerColor>(color);
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    return createInitialized<LayerColor>(color, width, height);
}

bool LayerColor::init() {
    return init(Color4B{0, 0, 0, 0});
}

bool LayerColor::init(const Color4B& color) {
    const Size size = Director::getInstance()->getWinSize();
    return init(color, size.width, size.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

Color4B LayerColor::getColor4B() const {
    const Color3B& color = getColor();
    return {color.r, color.g, color.b, getOpacity()};
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, getContentSize().height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(getContentSize().width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

}  // namespace engine
