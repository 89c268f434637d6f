#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Node.h"

namespace engine {

// Shapes kept until clear(): lines, rectangles, polygons, circles and dots, in the node's
// coordinates, tinted by the node's displayed colour and opacity. Also the stencil of a
// clipping node (its shapes' bounds are the clip).
class DrawNode : public Node {
public:
    static RefPtr<DrawNode> create();

    void drawLine(const Vec2& from, const Vec2& to, const Color4B& color);
    // A line `radius` thick on each side.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4B& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4B& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4B& color);
    // Convex polygons; a border of `borderWidth` when it is above 0.
    void drawPolygon(const std::vector<Vec2>& points, const Color4B& fillColor, float borderWidth,
                     const Color4B& borderColor);
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4B& color);
    void drawPoly(const std::vector<Vec2>& points, bool closed, const Color4B& color);
    // `angle` turns the first segment (radians); `segments` at least 3.
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments,
                    bool drawLineToCenter, const Color4B& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments,
                         const Color4B& color);
    void drawDot(const Vec2& position, float radius, const Color4B& color);
    void clear();

    void setLineWidth(float width) { m_lineWidth = width > 0.0f ? width : 1.0f; }
    float getLineWidth() const { return m_lineWidth; }
    void setBlendMode(BlendMode mode) { m_blend = mode; }

    // The bounds of everything drawn so far; empty (zero size at the origin) when nothing is.
    Rect getShapesBounds() const;
    bool isEmpty() const { return m_triangles.empty(); }

    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;

protected:
    ~DrawNode() override = default;

private:
    struct Triangles {
        std::vector<Vec2> points;  // triples
        Color4B color;
    };
    void addTriangles(std::vector<Vec2> points, const Color4B& color);
    void addSegment(const Vec2& from, const Vec2& to, float halfWidth, const Color4B& color);
    // Segments with bevelled joins, so thick outlines have no notches at their corners.
    void addPolyline(const std::vector<Vec2>& points, bool closed, float halfWidth,
                     const Color4B& color);

    std::vector<Triangles> m_triangles;
    float m_lineWidth = 1.0f;
    BlendMode m_blend = BlendMode::Alpha;
};

}  // namespace engine
