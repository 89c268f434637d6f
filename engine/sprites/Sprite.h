#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/sprites/SpriteFrame.h"

namespace engine {

// A picture node: a texture or a sprite frame drawn over its content size (the untrimmed size
// of the frame, in points), tinted by its displayed colour and opacity. Anchored at its centre.
//
// create(file) and createWithSpriteFrameName(name) give null, with a message naming the file
// or frame, when the picture cannot be had; Sprite::create() is an empty sprite that draws
// nothing, the stand-in for a broken picture wherever a node must exist.
class Sprite : public Node {
public:
    static RefPtr<Sprite> create();
    static RefPtr<Sprite> create(const std::string& filename);
    static RefPtr<Sprite> create(const std::string& filename, const Rect& rectInPoints);
    static RefPtr<Sprite> createWithTexture(const RefPtr<Texture>& texture);
    static RefPtr<Sprite> createWithSpriteFrame(const RefPtr<SpriteFrame>& frame);
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);

    Sprite();
    bool init() override;
    bool init(const std::string& filename);
    bool init(const std::string& filename, const Rect& rectInPoints);
    bool initWithTexture(const RefPtr<Texture>& texture);
    bool initWithSpriteFrame(const RefPtr<SpriteFrame>& frame);
    bool initWithSpriteFrameName(const std::string& frameName);

    // Changing the picture keeps position, anchor, scale and colour. A file or frame that
    // cannot be had leaves the sprite as it was, with a message; the result says which.
    bool setTexture(const std::string& filename);
    void setTexture(const RefPtr<Texture>& texture);
    void setSpriteFrame(const RefPtr<SpriteFrame>& frame);
    bool setSpriteFrame(const std::string& frameName);
    Texture* getTexture() const;
    // The frame shown (null for an empty sprite).
    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame == m_frame.get(); }
    // The shown part of the texture, in points.
    Rect getTextureRect() const;

    void setFlippedX(bool flipped) { m_flippedX = flipped; }
    void setFlippedY(bool flipped) { m_flippedY = flipped; }
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }

    void setBlendMode(BlendMode mode) { m_blend = mode; }
    BlendMode getBlendMode() const { return m_blend; }

    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;

protected:
    ~Sprite() override = default;

private:
    RefPtr<SpriteFrame> m_frame;
    bool m_flippedX = false;
    bool m_flippedY = false;
    BlendMode m_blend = BlendMode::Alpha;
};

}  // namespace engine
