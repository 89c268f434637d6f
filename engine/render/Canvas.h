#pragma once

#include <optional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/DrawContext.h"

namespace engine {

class Director;
class Node;
class Texture;

// Where design units (y up) land in the output (pixels, y down).
struct ViewMapping {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;  // pixels from the left edge to design x = 0
    float offsetY = 0.0f;  // pixels from the bottom edge to design y = 0
    float outputHeight = 0.0f;

    Vec2 toPixels(const Vec2& world) const {
        return {world.x * scaleX + offsetX, outputHeight - (world.y * scaleY + offsetY)};
    }
    // The director's design resolution over an output of `outputPixels` (normally its frame).
    static ViewMapping fromDirector(const Director& director, const Size& outputPixels);
    // One design unit per `pixelsPerUnit` pixels, origin at the bottom-left (render textures).
    static ViewMapping identity(const Size& outputPixels, float pixelsPerUnit = 1.0f);
};

// A part of a texture in texture pixels (y down from its top-left). `pixels.size` is the
// picture's upright size. A rotated region is stored turned a quarter clockwise in the texture
// (sprite sheets do that to pack tighter): from `pixels.origin` it covers size.height pixels
// across and size.width down.
struct TextureRegion {
    Rect pixels;
    bool rotated = false;
};

// Nodes that wrap the drawing of their subtree (clipping) implement this besides Node: the
// canvas calls beginSubtree before the node's own drawing and its children, endSubtree after.
class SubtreeDrawHooks {
public:
    virtual ~SubtreeDrawHooks() = default;
    virtual void beginSubtree(class Canvas& canvas, const AffineTransform& nodeToWorld) = 0;
    virtual void endSubtree(class Canvas& canvas) = 0;
};

// The draw interface: what a node's draw(context, nodeToWorld) hook receives, behind the
// engine's DrawContext. Nodes that draw cast the context with Canvas::from(context) and call
// the primitives below in their own coordinates (origin at the bottom-left of the content),
// passing the nodeToWorld transform they were given.
//
// The canvas walks the tree itself (drawScene/drawSubtree) in the scene's drawing order:
// invisible subtrees are skipped, colour layers are filled, every other node's draw() is
// called. Overriding Node::visit therefore does not change drawing; wrap children with
// SubtreeDrawHooks instead.
class Canvas : public DrawContext {
public:
    explicit Canvas(RenderDevice& device);

    static Canvas* from(DrawContext& context) { return dynamic_cast<Canvas*>(&context); }

    RenderDevice& getDevice() const { return *m_device; }
    void setViewMapping(const ViewMapping& mapping) { m_mapping = mapping; }
    const ViewMapping& getViewMapping() const { return m_mapping; }

    // --- frames -------------------------------------------------------------------------
    void beginFrame(const Color4B& clearColor);
    void endFrame();
    // The whole tree from its root, which sits at the world origin.
    void drawScene(Node& root);
    // A subtree whose parent maps to the world by `parentToWorld`.
    void drawSubtree(Node& node, const AffineTransform& parentToWorld);

    // --- primitives (node coordinates, mapped by nodeToWorld) ---------------------------
    // `color` tints the picture (white leaves it as it is); its alpha is the opacity.
    void drawTexture(const Texture& texture, const TextureRegion& region, const Rect& destination,
                     const AffineTransform& nodeToWorld, const Color4B& color,
                     BlendMode blend = BlendMode::Alpha, bool flipX = false, bool flipY = false);
    void fillRect(const Rect& rect, const AffineTransform& nodeToWorld, const Color4B& color,
                  BlendMode blend = BlendMode::Alpha);
    // Triangles as consecutive point triples.
    void fillTriangles(const std::vector<Vec2>& points, const AffineTransform& nodeToWorld,
                       const Color4B& color, BlendMode blend = BlendMode::Alpha);
    // A convex polygon, as a fan from its first point.
    void fillConvexPolygon(const std::vector<Vec2>& points, const AffineTransform& nodeToWorld,
                           const Color4B& color, BlendMode blend = BlendMode::Alpha);
    // A straight line `width` design units thick.
    void drawLine(const Vec2& from, const Vec2& to, float width, const AffineTransform& nodeToWorld,
                  const Color4B& color, BlendMode blend = BlendMode::Alpha);

    // --- clipping -----------------------------------------------------------------------
    // Limits drawing to the screen-aligned bounds of `rect` (also within any enclosing clip)
    // until the matching popClipRect.
    void pushClipRect(const Rect& rect, const AffineTransform& nodeToWorld);
    void popClipRect();
    // The current clip in output pixels; nullopt when nothing clips.
    std::optional<PixelRect> getClipRect() const;

private:
    void drawNodeTree(Node& node, const AffineTransform& parentToWorld);
    DeviceVertex vertexAt(const Vec2& nodePoint, const AffineTransform& nodeToWorld,
                          const Color4B& color) const;

    RenderDevice* m_device;
    ViewMapping m_mapping;
    std::vector<PixelRect> m_clipStack;
    bool m_clippedAway = false;  // the current clip is empty: nothing draws
    std::vector<DeviceVertex> m_scratch;
};

}  // namespace engine
