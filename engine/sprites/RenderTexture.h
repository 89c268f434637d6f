#pragma once

#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/sprites/Sprite.h"

namespace engine {

class OffscreenRenderer;

// Draws nodes into a texture of its own (in memory, with SDL's software renderer, so it works
// with or without a window) that sprites and sprite frames can show. A node is drawn where its
// world position puts it: world (0, 0) is the texture's bottom-left corner. As a node it shows
// the texture through its sprite child.
//
//     auto target = RenderTexture::create(gemSize.width, gemSize.height);
//     target->beginWithClear(Color4B{0, 0, 0, 0});
//     target->render(*gem);
//     target->end();
//     cache.addSpriteFrame(SpriteFrame::createWithTexture(target->getTexture()), faceName);
class RenderTexture : public Node {
public:
    // Sizes in points; the texture has them times the content scale factor in pixels.
    static RefPtr<RenderTexture> create(float width, float height);

    bool init(float width, float height);

    // Starts drawing into the texture, keeping (begin) or clearing its pixels.
    void begin();
    void beginWithClear(const Color4B& color);
    // Draws the node and its subtree (between begin and end).
    void render(Node& node);
    // Finishes: the texture takes the new pixels.
    void end();
    void clear(const Color4B& color);

    const RefPtr<Texture>& getTexture() const { return m_texture; }
    Sprite* getSprite() const { return m_sprite.get(); }
    bool saveToFile(const std::string& fullPath, std::string* error = nullptr) const;

    RenderTexture();

protected:
    ~RenderTexture() override;

private:
    std::unique_ptr<OffscreenRenderer> m_renderer;
    RefPtr<Texture> m_texture;
    RefPtr<Sprite> m_sprite;
    bool m_drawing = false;
};

}  // namespace engine
