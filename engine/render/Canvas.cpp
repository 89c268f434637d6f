/*
 * Walks a node tree and turns its drawing into pixel-space quads and triangles for a RenderDevice.
 * A point goes from node to world by the transform handed down the walk, then to pixels by
 * m_mapping, which therefore has to be set before anything is drawn. Clips form a stack of pixel
 * rectangles, each already cut to the one around it, and m_clippedAway lets the primitives return
 * early when the top one is empty. beginFrame and endFrame bracket the drawing and both reset that
 * clip state.
 */
#include "engine/render/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// A node scaled by a NaN or an infinity (a division by zero in screen code) draws nothing
// rather than handing the device coordinates it cannot round.
template <std::size_t N>
bool allFinite(const DeviceVertex (&vertices)[N]) {
    // Finite values beyond ten million pixels fail as well, and a single bad vertex rejects the
    // whole array.
    for (const DeviceVertex& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || std::fabs(v.x) > 1e7f ||
            std::fabs(v.y) > 1e7f) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Scales design units to frame units, then frame units to output pixels. With a 960x640 design at
// scale 1.125 in a 1280x720 frame, the side margin is (1280 - 1080) / 2 = 100; over a 2560x1440
// output both ratios are 2, giving a scale of 2.25 and an offsetX of 200.
ViewMapping ViewMapping::fromDirector(const Director& director, const Size& outputPixels) {
    const Size& frame = director.getFrameSize();
    const Size& design = director.getDesignResolutionSize();
    const float ratioX = frame.width > 0.0f ? outputPixels.width / frame.width : 1.0f;
    const float ratioY = frame.height > 0.0f ? outputPixels.height / frame.height : 1.0f;
    // The design area is centred in the frame, as Director::convertFramePointToDesign assumes.
    const float viewportX = (frame.width - design.width * director.getScaleX()) * 0.5f;
    const float viewportY = (frame.height - design.height * director.getScaleY()) * 0.5f;
    ViewMapping mapping;
    mapping.scaleX = director.getScaleX() * ratioX;
    mapping.scaleY = director.getScaleY() * ratioY;
    mapping.offsetX = viewportX * ratioX;
    mapping.offsetY = viewportY * ratioY;
    mapping.outputHeight = outputPixels.height;
    return mapping;
}

// Offsets stay zero, so only the y axis is turned: on an output 100 pixels high, y = 0 lands at
// pixel 100, the bottom edge.
ViewMapping ViewMapping::identity(const Size& outputPixels, float pixelsPerUnit) {
    ViewMapping mapping;
    mapping.scaleX = pixelsPerUnit;
    mapping.scaleY = pixelsPerUnit;
    mapping.outputHeight = outputPixels.height;
    return mapping;
}

// Keeps a plain pointer, so the device must outlive the canvas. The identity mapping makes one
// unit one pixel until setViewMapping is called.
Canvas::Canvas(RenderDevice& device) : m_device(&device) {
    m_mapping = ViewMapping::identity(device.getOutputSizeInPixels());
}

void Canvas::beginFrame(const Color4B& clearColor) {
    // Drops clips that an unmatched pushClipRect left behind, so they cannot limit this frame.
    m_clipStack.clear();
    m_clippedAway = false;
    m_device->setClipRect(std::nullopt);
    m_device->beginFrame(clearColor);
}

void Canvas::endFrame() {
    m_clipStack.clear();
    m_clippedAway = false;
    m_device->setClipRect(std::nullopt);
    m_device->endFrame();
}

void Canvas::drawScene(Node& root) {
    drawNodeTree(root, AffineTransform::identity());
}

void Canvas::drawSubtree(Node& node, const AffineTransform& parentToWorld) {
    drawNodeTree(node, parentToWorld);
}

// Draws back to front: children with a negative z-order, the node itself, then the other children.
// An invisible node returns before its hooks are called, so beginSubtree and endSubtree stay
// paired.
void Canvas::drawNodeTree(Node& node, const AffineTransform& parentToWorld) {
    if (!node.isVisible()) {
        return;
    }
    const AffineTransform nodeToWorld = parentToWorld * node.getNodeToParentTransform();
    auto* hooks = dynamic_cast<SubtreeDrawHooks*>(&node);
    if (hooks) {
        hooks->beginSubtree(*this, nodeToWorld);
    }
    // A copy, as Node::visit takes: a draw hook that changes the tree cannot free a node
    // while it is being drawn.
    const std::vector<RefPtr<Node>> children = node.getChildren();
    // `i` is shared by both loops. The first stops at the first child whose order is zero or more,
    // so negative ones must stand at the front of the list; one further back would be drawn over
    // the node.
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        drawNodeTree(*children[i], nodeToWorld);
    }
    if (auto* layer = dynamic_cast<LayerColor*>(&node)) {
        const Color3B color = layer->getDisplayedColor();
        const Size& size = layer->getContentSize();
        fillRect(Rect(0.0f, 0.0f, size.width, size.height), nodeToWorld,
                 Color4B{color.r, color.g, color.b, layer->getDisplayedOpacity()});
    }
    // Layers that draw more over their colour still get their draw().
    node.draw(*this, nodeToWorld);
    for (; i < children.size(); ++i) {
        drawNodeTree(*children[i], nodeToWorld);
    }
    if (hooks) {
        hooks->endSubtree(*this);
    }
}

DeviceVertex Canvas::vertexAt(const Vec2& nodePoint, const AffineTransform& nodeToWorld,
                              const Color4B& color) const {
    // Leaves the texture coordinates alone; drawTexture fills them in afterwards.
    const Vec2 pixel = m_mapping.toPixels(nodeToWorld.apply(nodePoint));
    DeviceVertex vertex;
    vertex.x = pixel.x;
    vertex.y = pixel.y;
    vertex.color = color;
    return vertex;
}

// Pairs four destination corners with four texture corners, both listed bottom-left, bottom-right,
// top-right, top-left. Texture v grows downwards while node y grows upwards, so the bottom corners
// take the larger v in an upright, unflipped picture.
void Canvas::drawTexture(const Texture& texture, const TextureRegion& region,
                         const Rect& destination, const AffineTransform& nodeToWorld,
                         const Color4B& color, BlendMode blend, bool flipX, bool flipY) {
    // Besides skipping work that would not show, this keeps the divisions by width and height
    // below away from zero.
    if (m_clippedAway || color.a == 0 || texture.getPixelsWide() <= 0 ||
        texture.getPixelsHigh() <= 0 || destination.size.width == 0.0f ||
        destination.size.height == 0.0f) {
        return;
    }
    const float width = static_cast<float>(texture.getPixelsWide());
    const float height = static_cast<float>(texture.getPixelsHigh());
    const Rect& r = region.pixels;
    DeviceVertex corners[4] = {
        vertexAt(Vec2(destination.getMinX(), destination.getMinY()), nodeToWorld, color),
        vertexAt(Vec2(destination.getMaxX(), destination.getMinY()), nodeToWorld, color),
        vertexAt(Vec2(destination.getMaxX(), destination.getMaxY()), nodeToWorld, color),
        vertexAt(Vec2(destination.getMinX(), destination.getMaxY()), nodeToWorld, color),
    };
    // Texture coordinates of the picture's bottom-left, bottom-right, top-right, top-left.
    float u[4];
    float v[4];
    if (!region.rotated) {
        // A 64x32 picture at (10, 20) in a 256x256 texture spans u from 10/256 to 74/256 and v
        // from 20/256 to 52/256.
        const float left = r.origin.x / width;
        const float right = (r.origin.x + r.size.width) / width;
        const float top = r.origin.y / height;
        const float bottom = (r.origin.y + r.size.height) / height;
        const float l = flipX ? right : left;
        const float rr = flipX ? left : right;
        const float t = flipY ? bottom : top;
        const float b = flipY ? top : bottom;
        u[0] = l, v[0] = b;
        u[1] = rr, v[1] = b;
        u[2] = rr, v[2] = t;
        u[3] = l, v[3] = t;
    } else {
        // Turned a quarter clockwise: the picture's left edge runs along the stored top edge.
        const float left = r.origin.x / width;
        // Width and height trade places: the same 64x32 picture stored turned covers 32 across and
        // 64 down, so u ends at 42/256 and v at 84/256.
        const float right = (r.origin.x + r.size.height) / width;
        const float top = r.origin.y / height;
        const float bottom = (r.origin.y + r.size.width) / height;
        float bl[2] = {left, top}, br[2] = {left, bottom}, tr[2] = {right, bottom},
              tl[2] = {right, top};
        // Whole corners are swapped, not u or v alone, because a horizontal flip of the upright
        // picture runs vertically in the stored one. With both flips set, each corner ends up at
        // its diagonal opposite.
        if (flipX) {
            std::swap(bl, br);
            std::swap(tl, tr);
        }
        if (flipY) {
            std::swap(bl, tl);
            std::swap(br, tr);
        }
        u[0] = bl[0], v[0] = bl[1];
        u[1] = br[0], v[1] = br[1];
        u[2] = tr[0], v[2] = tr[1];
        u[3] = tl[0], v[3] = tl[1];
    }
    for (int i = 0; i < 4; ++i) {
        corners[i].u = u[i];
        corners[i].v = v[i];
    }
    if (allFinite(corners)) {
        m_device->drawTexturedQuad(texture, corners, blend);
    }
}

void Canvas::fillRect(const Rect& rect, const AffineTransform& nodeToWorld, const Color4B& color,
                      BlendMode blend) {
    // A fully transparent colour is skipped only when it is blended; with BlendMode::None the quad
    // still goes to the device.
    if (m_clippedAway || (color.a == 0 && blend != BlendMode::None) || rect.size.width == 0.0f ||
        rect.size.height == 0.0f) {
        return;
    }
    const DeviceVertex corners[4] = {
        vertexAt(Vec2(rect.getMinX(), rect.getMinY()), nodeToWorld, color),
        vertexAt(Vec2(rect.getMaxX(), rect.getMinY()), nodeToWorld, color),
        vertexAt(Vec2(rect.getMaxX(), rect.getMaxY()), nodeToWorld, color),
        vertexAt(Vec2(rect.getMinX(), rect.getMaxY()), nodeToWorld, color),
    };
    if (allFinite(corners)) {
        m_device->fillQuad(corners, blend);
    }
}

void Canvas::fillTriangles(const std::vector<Vec2>& points, const AffineTransform& nodeToWorld,
                           const Color4B& color, BlendMode blend) {
    // Points that do not complete a triple are ignored: 7 points draw two triangles from the first
    // 6.
    const std::size_t count = points.size() - points.size() % 3;
    if (m_clippedAway || color.a == 0 || count == 0) {
        return;
    }
    // The buffer is a member so its storage is reused from call to call.
    m_scratch.clear();
    m_scratch.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const DeviceVertex vertex[1] = {vertexAt(points[i], nodeToWorld, color)};
        // One unusable point drops the whole batch; nothing has reached the device yet, as the
        // draw call comes after the loop.
        if (!allFinite(vertex)) {
            return;
        }
        m_scratch.push_back(vertex[0]);
    }
    m_device->drawTriangles(m_scratch.data(), m_scratch.size(), blend);
}

void Canvas::fillConvexPolygon(const std::vector<Vec2>& points, const AffineTransform& nodeToWorld,
                               const Color4B& color, BlendMode blend) {
    if (points.size() < 3) {
        return;
    }
    std::vector<Vec2> triangles;
    triangles.reserve((points.size() - 2) * 3);
    // Five points give (0,1,2), (0,2,3) and (0,3,4): n - 2 triangles, which is what the reserve
    // above counts. A concave outline would be filled wrongly, since the fan can leave it.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        triangles.push_back(points[0]);
        triangles.push_back(points[i]);
        triangles.push_back(points[i + 1]);
    }
    fillTriangles(triangles, nodeToWorld, color, blend);
}

void Canvas::drawLine(const Vec2& from, const Vec2& to, float width,
                      const AffineTransform& nodeToWorld, const Color4B& color, BlendMode blend) {
    const Vec2 along = to - from;
    const float length = along.length();
    if (length <= 0.0f || width <= 0.0f) {
        return;
    }
    // `along` turned by 90 degrees and scaled to half the width. From (0,0) to (10,0) with width 4
    // it is (0,2), so the quad runs from y = -2 to y = 2. The ends are cut flat at the two points.
    // The length test above keeps this division away from zero.
    const Vec2 normal = Vec2(-along.y, along.x) * (width * 0.5f / length);
    fillConvexPolygon({from + normal, from - normal, to - normal, to + normal}, nodeToWorld, color,
                      blend);
}

// Each call pushes exactly one entry, even for an empty or unusable rectangle, so popClipRect can
// be paired with it unconditionally. A rotated rectangle clips to its upright bounding box in
// pixels.
void Canvas::pushClipRect(const Rect& rect, const AffineTransform& nodeToWorld) {
    const Vec2 corners[4] = {
        m_mapping.toPixels(nodeToWorld.apply(Vec2(rect.getMinX(), rect.getMinY()))),
        m_mapping.toPixels(nodeToWorld.apply(Vec2(rect.getMaxX(), rect.getMinY()))),
        m_mapping.toPixels(nodeToWorld.apply(Vec2(rect.getMaxX(), rect.getMaxY()))),
        m_mapping.toPixels(nodeToWorld.apply(Vec2(rect.getMinX(), rect.getMaxY()))),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) {
            // Nothing sensible to clip to: clip everything away.
            m_clipStack.push_back(PixelRect{0, 0, 0, 0});
            m_clippedAway = true;
            return;
        }
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const float limit = 1e7f;
    // Keeps the rounded edges, and the sums with the outer clip below, within the range of int.
    minX = std::clamp(minX, -limit, limit);
    maxX = std::clamp(maxX, -limit, limit);
    minY = std::clamp(minY, -limit, limit);
    maxY = std::clamp(maxY, -limit, limit);
    // Whole pixels whose centres lie inside the rectangle.
    int left = static_cast<int>(std::lround(minX));
    int top = static_cast<int>(std::lround(minY));
    int right = static_cast<int>(std::lround(maxX));
    int bottom = static_cast<int>(std::lround(maxY));
    if (!m_clipStack.empty()) {
        const PixelRect& outer = m_clipStack.back();
        // Intersects with the enclosing clip only, which is enough because that one was already
        // cut to its own parents. An outer clip of x 0 to 100 and a new one of 80 to 150 leave x =
        // 80, width 20.
        left = std::max(left, outer.x);
        top = std::max(top, outer.y);
        right = std::min(right, outer.x + outer.width);
        bottom = std::min(bottom, outer.y + outer.height);
    }
    // Rectangles that do not overlap would give a negative size; zero marks them empty. Whatever
    // is nested in an empty clip comes out empty too.
    PixelRect clip{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    m_clipStack.push_back(clip);
    m_clippedAway = clip.width == 0 || clip.height == 0;
    // An empty clip is not sent to the device, which keeps its previous rectangle; m_clippedAway
    // is what stops the drawing.
    if (!m_clippedAway) {
        m_device->setClipRect(clip);
    }
}

void Canvas::popClipRect() {
    // A pop without a push does nothing.
    if (m_clipStack.empty()) {
        return;
    }
    m_clipStack.pop_back();
    if (m_clipStack.empty()) {
        m_clippedAway = false;
        m_device->setClipRect(std::nullopt);
        return;
    }
    const PixelRect& clip = m_clipStack.back();
    // Recomputed for the enclosing clip, which may itself be empty. If it is not, it is sent
    // again, as the device may still hold the popped rectangle.
    m_clippedAway = clip.width == 0 || clip.height == 0;
    if (!m_clippedAway) {
        m_device->setClipRect(clip);
    }
}

// An empty clip comes back as a rectangle with a zero side, which is different from nullopt.
std::optional<PixelRect> Canvas::getClipRect() const {
    if (m_clipStack.empty()) {
        return std::nullopt;
    }
    return m_clipStack.back();
}

}  // namespace engine
