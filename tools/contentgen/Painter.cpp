/*
 * Builds shapes as Cairo paths and paints them with solid colours, gradients and outlines. A shape
 * method replaces the current path, and the fill and stroke methods keep it, so one shape can be
 * filled and then outlined. The glossTop, glow, rays, sparkle and lettering methods paint complete
 * effects with paths of their own and leave the path empty, so finish a shape's stroke before
 * calling them.
 */
#include "tools/contentgen/Painter.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

constexpr double PI = 3.14159265358979323846;

void addStops(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops) {
    for (const auto& stop : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, stop.colour.r, stop.colour.g,
                                          stop.colour.b, stop.colour.a);
    }
}

}  // namespace

// 0xFF8000 gives r = 1, g = 128/255 (about 0.5) and b = 0. Bits above the lowest 24 are ignored.
Rgb hex(unsigned value, double alpha) {
    return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0,
            alpha};
}

// Linear in all four channels, alpha included. `t` is not clamped, so values outside 0 to 1
// extrapolate.
Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// The white target takes the alpha of `c`, so only the colour moves and the opacity stays.
Rgb lighter(const Rgb& c, double amount) {
    return mix(c, {1, 1, 1, c.a}, amount);
}

Rgb darker(const Rgb& c, double amount) {
    return mix(c, {0, 0, 0, c.a}, amount);
}

void Painter::roundedRect(double x, double y, double w, double h, double radius) {
    // Caps the radius at half the shorter side, or the corner arcs would overlap: a 100 by 40 box
    // with radius 30 gets 20 and round ends. Cairo joins successive arcs with lines, which form
    // the straight edges.
    double r = std::min({radius, w / 2, h / 2});
    cairo_new_path(m_cr);
    cairo_arc(m_cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(m_cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(m_cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(m_cr, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(m_cr);
}

void Painter::circle(double cx, double cy, double r) {
    cairo_new_path(m_cr);
    cairo_arc(m_cr, cx, cy, r, 0, 2 * PI);
    cairo_close_path(m_cr);
}

// Draws a unit circle under a stretched transform. The path survives the restore, while the
// stretch does not, so a later stroke has an even width. Both radii must be nonzero, since Cairo
// rejects a scale of zero.
void Painter::ellipse(double cx, double cy, double rx, double ry) {
    cairo_save(m_cr);
    cairo_new_path(m_cr);
    cairo_translate(m_cr, cx, cy);
    cairo_scale(m_cr, rx, ry);
    cairo_arc(m_cr, 0, 0, 1, 0, 2 * PI);
    cairo_close_path(m_cr);
    cairo_restore(m_cr);
}

void Painter::star(double cx, double cy, double outer, double inner, int points) {
    cairo_new_path(m_cr);
    for (int i = 0; i < points * 2; ++i) {
        double r = i % 2 == 0 ? outer : inner;
        // Tips and notches alternate at equal steps, 36 degrees apart for 5 points. The start at
        // -90 degrees points up because y grows downwards.
        double angle = -PI / 2 + i * PI / points;
        double x = cx + r * std::cos(angle);
        double y = cy + r * std::sin(angle);
        i == 0 ? cairo_move_to(m_cr, x, y) : cairo_line_to(m_cr, x, y);
    }
    cairo_close_path(m_cr);
}

void Painter::polygon(const std::vector<std::pair<double, double>>& points) {
    cairo_new_path(m_cr);
    for (std::size_t i = 0; i < points.size(); ++i) {
        i == 0 ? cairo_move_to(m_cr, points[i].first, points[i].second)
               : cairo_line_to(m_cr, points[i].first, points[i].second);
    }
    cairo_close_path(m_cr);
}

void Painter::fillSolid(const Rgb& c) {
    cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a);
    cairo_fill_preserve(m_cr);
}

// The gradient runs between the given y values, not the bounds of the path; beyond them the end
// colours continue. Destroying the pattern drops only this reference, as the context holds its
// own.
void Painter::fillVertical(double y0, double y1, const std::vector<GradientStop>& stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    addStops(pattern, stops);
    cairo_set_source(m_cr, pattern);
    cairo_fill_preserve(m_cr);
    cairo_pattern_destroy(pattern);
}

void Painter::fillRadial(double cx, double cy, double r, const std::vector<GradientStop>& stops) {
    // Light falls from the upper left, so the bright centre sits there.
    cairo_pattern_t* pattern =
        cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r);
    addStops(pattern, stops);
    cairo_set_source(m_cr, pattern);
    cairo_fill_preserve(m_cr);
    cairo_pattern_destroy(pattern);
}

void Painter::stroke(const Rgb& c, double width) {
    cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a);
    cairo_set_line_width(m_cr, width);
    // Round joins keep sharp corners, such as star tips, from growing long spikes.
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(m_cr);
}

void Painter::glossTop(double x, double y, double w, double h, double radius, double strength) {
    cairo_save(m_cr);
    // The inset of 0.06 and height of 0.44 end the shine exactly at half of `h`, where the
    // gradient also ends.
    roundedRect(x + w * 0.06, y + h * 0.06, w * 0.88, h * 0.44, radius * 0.8);
    fillVertical(y, y + h * 0.5, {{0, {1, 1, 1, strength}}, {1, {1, 1, 1, 0.02}}});
    cairo_new_path(m_cr);
    cairo_restore(m_cr);
}

void Painter::glow(double cx, double cy, double r, const Rgb& c) {
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(pattern, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, c.r, c.g, c.b, 0);
    cairo_set_source(m_cr, pattern);
    circle(cx, cy, r);
    cairo_fill(m_cr);
    cairo_pattern_destroy(pattern);
}

void Painter::rays(double cx, double cy, double r, int count, const Rgb& c) {
    cairo_save(m_cr);
    cairo_new_path(m_cr);
    for (int i = 0; i < count; ++i) {
        double a0 = 2 * PI * i / count;
        // Each ray takes half of its step, so rays and gaps are equally wide: 15 degrees each for
        // a count of 12.
        double a1 = a0 + PI / count;
        cairo_move_to(m_cr, cx, cy);
        cairo_arc(m_cr, cx, cy, r, a0, a1);
        cairo_close_path(m_cr);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(pattern, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, c.r, c.g, c.b, 0);
    cairo_set_source(m_cr, pattern);
    cairo_fill(m_cr);
    cairo_pattern_destroy(pattern);
    cairo_restore(m_cr);
}

void Painter::sparkle(double cx, double cy, double r, const Rgb& c) {
    // The alpha of `c` is replaced by 0.6, and the colour tints only the glow; the star itself is
    // near-opaque white.
    glow(cx, cy, r, {c.r, c.g, c.b, 0.6});
    star(cx, cy, r, r * 0.18, 4);
    fillSolid({1, 1, 1, 0.95});
    cairo_new_path(m_cr);
}

void Painter::lettering(const std::string& text, double cx, double cy, double size, double maxWidth,
                        const Rgb& top, const Rgb& bottom, const Rgb& outline, const char* family) {
    cairo_save(m_cr);
    cairo_select_font_face(m_cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_text_extents_t extents;
    for (;;) {
        cairo_set_font_size(m_cr, size);
        cairo_text_extents(m_cr, text.c_str(), &extents);
        // The extra 0.16 of the size leaves room for the outline, which is 0.14 wide. At size 40 a
        // 200-unit text needs 206.4; with 190 allowed, two cuts of 6% bring it to about 182. Below
        // size 4 the loop gives up, so very long text can still overflow.
        if (extents.width + size * 0.16 <= maxWidth || size < 4) {
            break;
        }
        size *= 0.94;
    }
    // Subtracting the bearings centres the visible ink rather than the text origin. With height 30
    // and a y bearing of -30, the baseline lands 15 below `cy`.
    double x = cx - extents.width / 2 - extents.x_bearing;
    double y = cy - extents.height / 2 - extents.y_bearing;
    // Shadow, outline, face: the order that keeps small text readable on any background.
    cairo_new_path(m_cr);
    cairo_move_to(m_cr, x + size * 0.05, y + size * 0.07);
    cairo_text_path(m_cr, text.c_str());
    cairo_set_source_rgba(m_cr, 0, 0, 0, 0.45);
    cairo_fill(m_cr);
    cairo_move_to(m_cr, x, y);
    cairo_text_path(m_cr, text.c_str());
    // The stroke is centred on the glyph edge, and the face painted next covers its inner half,
    // leaving about 0.07 of the size visible outside.
    stroke(outline, size * 0.14);
    fillVertical(cy - extents.height / 2, cy + extents.height / 2, {{0, top}, {1, bottom}});
    cairo_new_path(m_cr);
    cairo_restore(m_cr);
}

}  // namespace contentgen
