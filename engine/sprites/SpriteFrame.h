#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

namespace engine {

// A picture inside a texture: its rectangle in texture pixels (y down), whether the sheet
// stored it turned, and the trim of a packed sheet: the untrimmed size and the offset of the
// trimmed rectangle's centre from the untrimmed centre (pixels, y up). Sizes in points divide
// the pixels by the content scale factor of the Director when the frame was made.
class SpriteFrame : public Ref {
public:
    // The whole texture, or a rectangle of it.
    static RefPtr<SpriteFrame> createWithTexture(const RefPtr<Texture>& texture);
    static RefPtr<SpriteFrame> createWithTexture(const RefPtr<Texture>& texture,
                                                 const Rect& rectInPixels, bool rotated = false,
                                                 const Vec2& offsetInPixels = Vec2(),
                                                 const Size& originalSizeInPixels = Size());
    // A picture file through the texture cache; null (with a message) when it cannot be read.
    static RefPtr<SpriteFrame> create(const std::string& filename);
    static RefPtr<SpriteFrame> create(const std::string& filename, const Rect& rectInPixels);

    Texture* getTexture() const { return m_texture.get(); }
    const RefPtr<Texture>& getTextureRef() const { return m_texture; }
    const Rect& getRectInPixels() const { return m_rectInPixels; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffsetInPixels() const { return m_offsetInPixels; }
    const Size& getOriginalSizeInPixels() const { return m_originalSizeInPixels; }
    float getContentScale() const { return m_contentScale; }

    // The same in points.
    Rect getRect() const;
    Vec2 getOffset() const;
    Size getOriginalSize() const;

    SpriteFrame(RefPtr<Texture> texture, const Rect& rectInPixels, bool rotated,
                const Vec2& offsetInPixels, const Size& originalSizeInPixels);

protected:
    ~SpriteFrame() override = default;

private:
    RefPtr<Texture> m_texture;
    Rect m_rectInPixels;
    bool m_rotated = false;
    Vec2 m_offsetInPixels;
    Size m_originalSizeInPixels;
    float m_contentScale = 1.0f;
};

}  // namespace engine
