/*
 * Collects shapes as coloured triangles and fills them when the node is drawn. Outlines, segments,
 * polygons and circles are all reduced to point lists that pass through addTriangles(), which
 * keeps them in drawing order. Shapes stay until clear(), in the node's own coordinates; the
 * node's colour and opacity are applied only in draw(), so changing them also affects shapes added
 * earlier.
 */
#include "engine/sprites/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Canvas.h"

namespace engine {

namespace {

// Scales each channel by tint / 255 in whole numbers, rounding down: 255 leaves a channel as it
// is, and 128 with a tint of 128 gives 64.
Color4B tinted(const Color4B& color, const Color3B& tint, std::uint8_t opacity) {
    return Color4B{static_cast<unsigned char>(color.r * tint.r / 255),
                   static_cast<unsigned char>(color.g * tint.g / 255),
                   static_cast<unsigned char>(color.b * tint.b / 255),
                   static_cast<unsigned char>(color.a * opacity / 255)};
}

// Each triangle shares points[0]: four points give 0-1-2 and 0-2-3. This fills a convex outline
// exactly; a concave one may be covered outside its edges. Fewer than three points give an empty
// list, which addTriangles() ignores.
std::vector<Vec2> fan(const std::vector<Vec2>& points) {
    std::vector<Vec2> triangles;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        triangles.push_back(points[0]);
        triangles.push_back(points[i]);
        triangles.push_back(points[i + 1]);
    }
    return triangles;
}

// The angle is in radians and places the first point; the rest follow counter-clockwise with y up.
// Four segments of radius 10 at angle 0 give about (10, 0), (0, 10), (-10, 0), (0, -10). The count
// is held within 3 to 1024, and the closing point is not repeated.
std::vector<Vec2> circlePoints(const Vec2& center, float radius, float angle, unsigned segments) {
    segments = std::max(3u, std::min(segments, 1024u));
    std::vector<Vec2> points;
    points.reserve(segments);
    const float step = 2.0f * 3.14159265358979f / static_cast<float>(segments);
    for (unsigned i = 0; i < segments; ++i) {
        const float a = angle + step * static_cast<float>(i);
        points.emplace_back(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
    }
    return points;
}

}  // namespace

RefPtr<DrawNode> DrawNode::create() {
    return createInitialized<DrawNode>();
}

void DrawNode::addTriangles(std::vector<Vec2> points, const Color4B& color) {
    // Fully transparent shapes are not stored, so they do not widen getShapesBounds() either, and
    // hence not a clip made from it.
    if (points.size() < 3 || color.a == 0) {
        return;
    }
    // Consecutive shapes of one colour share a draw.
    if (!m_triangles.empty() && m_triangles.back().color == color) {
        // Only the last batch may grow. Joining an earlier one would change what covers what: red,
        // blue, red must stay three batches.
        auto& last = m_triangles.back().points;
        last.insert(last.end(), points.begin(), points.end());
        return;
    }
    m_triangles.push_back(Triangles{std::move(points), color});
}

void DrawNode::addSegment(const Vec2& from, const Vec2& to, float halfWidth, const Color4B& color) {
    const Vec2 along = to - from;
    const float length = along.length();
    // Also keeps the division by length below from dividing by zero.
    if (length <= 0.0f || halfWidth <= 0.0f) {
        return;
    }
    // The normal is scaled to half the width. From (0, 0) to (10, 0) with half width 2, n is (0,
    // 2) and the corners are (0, 2), (0, -2), (10, -2), (10, 2).
    const Vec2 n = Vec2(-along.y, along.x) * (halfWidth / length);
    addTriangles(fan({from + n, from - n, to - n, to + n}), color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4B& color) {
    // The width is taken now, so a later change of line width leaves stored lines alone.
    addSegment(from, to, m_lineWidth * 0.5f, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4B& color) {
    addSegment(from, to, radius, color);
    // Round ends, as a segment of that thickness is expected to have.
    drawDot(from, radius, color);
    // When both ends coincide, addSegment() adds nothing and the dots alone remain visible.
    drawDot(to, radius, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4B& color) {
    // Any two opposite corners will do; the other two are built from their coordinates.
    drawPoly({origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)},
             true, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4B& color) {
    drawSolidPoly(
        {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)}, color);
}

void DrawNode::drawPolygon(const std::vector<Vec2>& points, const Color4B& fillColor,
                           float borderWidth, const Color4B& borderColor) {
    drawSolidPoly(points, fillColor);
    if (borderWidth > 0.0f) {
        addPolyline(points, true, borderWidth * 0.5f, borderColor);
    }
}

void DrawNode::addPolyline(const std::vector<Vec2>& points, bool closed, float halfWidth,
                           const Color4B& color) {
    const std::size_t n = points.size();
    if (n < 2 || halfWidth <= 0.0f) {
        return;
    }
    // A closed line has one more segment, from the last point back to the first, which the modulo
    // below provides: four points give 4 segments closed and 3 open.
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        addSegment(points[i], points[(i + 1) % n], halfWidth, color);
    }
    auto normal = [halfWidth](const Vec2& from, const Vec2& to) {
        const Vec2 along = to - from;
        const float length = along.length();
        // Repeated points give a zero normal, so their join collapses to nothing instead of
        // dividing by zero.
        return length > 0.0f ? Vec2(-along.y, along.x) * (halfWidth / length) : Vec2();
    };
    std::vector<Vec2> joins;
    // Two straight segments leave a wedge open on the outer side of a bend. Each join fills it
    // with a triangle from the point to both segment edges, on both sides, so the turning
    // direction need not be known. The ends of an open line have no neighbour to join and are left
    // out.
    for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
        const Vec2& p = points[i];
        const Vec2 n1 = normal(points[(i + n - 1) % n], p);
        const Vec2 n2 = normal(p, points[(i + 1) % n]);
        joins.insert(joins.end(), {p, p + n1, p + n2, p, p - n1, p - n2});
    }
    addTriangles(std::move(joins), color);
}

void DrawNode::drawSolidPoly(const std::vector<Vec2>& points, const Color4B& color) {
    addTriangles(fan(points), color);
}

void DrawNode::drawPoly(const std::vector<Vec2>& points, bool closed, const Color4B& color) {
    if (points.size() < 2) {
        return;
    }
    addPolyline(points, closed, m_lineWidth * 0.5f, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned segments,
                          bool drawLineToCenter, const Color4B& color) {
    std::vector<Vec2> points = circlePoints(center, radius, angle, segments);
    // A ring of quads between the inner and outer edge: no gaps where segments meet.
    const float half = m_lineWidth * 0.5f;
    // Both edges use the same angle and segment count, so equal indexes lie on the same ray and
    // can be paired. A line wider than the diameter gets inner radius 0 and fills the disc: radius
    // 1 and width 4 give edges at 3 and 0.
    const std::vector<Vec2> outer = circlePoints(center, radius + half, angle, segments);
    const std::vector<Vec2> inner =
        circlePoints(center, std::max(0.0f, radius - half), angle, segments);
    std::vector<Vec2> ring;
    ring.reserve(outer.size() * 6);
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const std::size_t next = (i + 1) % outer.size();
        ring.insert(ring.end(),
                    {inner[i], outer[i], outer[next], inner[i], outer[next], inner[next]});
    }
    addTriangles(std::move(ring), color);
    if (drawLineToCenter) {
        // The first point is the one at the given angle, so the line shows the circle's rotation.
        addSegment(center, points.front(), m_lineWidth * 0.5f, color);
    }
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments,
                               const Color4B& color) {
    drawSolidPoly(circlePoints(center, radius, angle, segments), color);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4B& color) {
    if (radius > 0.0f) {
        drawSolidCircle(position, radius, 0.0f, 24, color);
    }
}

void DrawNode::clear() {
    m_triangles.clear();
}

Rect DrawNode::getShapesBounds() const {
    // Tells the first point apart, so that the bounds start there and do not take in the origin.
    // Without shapes the result is a default Rect. Line thickness is included, since the stored
    // triangles are measured.
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const Triangles& shape : m_triangles) {
        for (const Vec2& p : shape.points) {
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect();
}

void DrawNode::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    Canvas* canvas = Canvas::from(context);
    if (!canvas) {
        return;
    }
    const Color3B tint = getDisplayedColor();
    const std::uint8_t opacity = getDisplayedOpacity();
    for (const Triangles& shape : m_triangles) {
        canvas->fillTriangles(shape.points, nodeToWorld, tinted(shape.color, tint, opacity),
                              m_blend);
    }
}

}  // namespace engine
