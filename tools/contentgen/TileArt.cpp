/*
 * Draws slot-machine symbols on a Painter's cairo context, with coordinates given as fractions of
 * the tile size so that one routine serves different sizes. drawTile looks the name up in a fixed
 * table, then offers it to drawThemedTile, and letters it on a coloured disc when neither has art
 * for it. Art is drawn from the current origin, so a caller that wants a tile elsewhere translates
 * first. Later shapes cover earlier ones, and a path is often filled and stroked in turn before
 * cairo_new_path drops it.
 */
#include "tools/contentgen/TileArt.h"

#include <cmath>
#include <functional>
#include <map>

#include "tools/contentgen/ThemedTileArt.h"

namespace contentgen {

namespace {

constexpr double PI = 3.14159265358979323846;

// Works in a frame whose origin is the leaf's base, with the tip at (length, 0). With y pointing
// down, a negative angle lifts the tip: cherry's -0.35 with length 0.3s puts it near (0.86s,
// 0.04s).
void leaf(Painter& p, double x, double y, double length, double angle, const Rgb& colour) {
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, length * 0.3, -length * 0.35, length * 0.75, -length * 0.3, length, 0);
    cairo_curve_to(cr, length * 0.75, length * 0.3, length * 0.3, length * 0.35, 0, 0);
    cairo_close_path(cr);
    p.fillVertical(-length * 0.3, length * 0.3, {{0, lighter(colour, 0.35)}, {1, colour}});
    p.stroke(darker(colour, 0.45), length * 0.05);
    cairo_new_path(cr);
    cairo_move_to(cr, length * 0.08, 0);
    cairo_line_to(cr, length * 0.85, 0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, length * 0.03);
    // cairo_stroke consumes the path, so nothing of the leaf remains for the caller; cairo_restore
    // alone would not clear it, since the path is not part of the saved state.
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A glossy round fruit: radial body, dark outline, a white highlight.
void fruitBall(Painter& p, double cx, double cy, double r, const Rgb& colour) {
    p.circle(cx, cy, r);
    p.fillRadial(cx, cy, r,
                 {{0, lighter(colour, 0.55)}, {0.55, colour}, {1, darker(colour, 0.45)}});
    p.stroke(darker(colour, 0.65), r * 0.07);
    p.ellipse(cx - r * 0.35, cy - r * 0.4, r * 0.28, r * 0.17);
    p.fillSolid({1, 1, 1, 0.7});
    cairo_new_path(p.cr());
}

void cherry(Painter& p, double s) {
    cairo_t* cr = p.cr();
    const Rgb stem = hex(0x3f8f2a);
    cairo_new_path(cr);
    cairo_move_to(cr, s * 0.3, s * 0.62);
    cairo_curve_to(cr, s * 0.35, s * 0.4, s * 0.45, s * 0.22, s * 0.58, s * 0.14);
    cairo_move_to(cr, s * 0.7, s * 0.66);
    cairo_curve_to(cr, s * 0.68, s * 0.42, s * 0.62, s * 0.24, s * 0.58, s * 0.14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Both strokes use the same path, the wide dark one first. The 0.032s green on top leaves
    // (0.055s - 0.032s) / 2 = 0.0115s of dark edge on each side; swapped, the green would be
    // hidden.
    p.stroke(darker(stem, 0.5), s * 0.055);
    p.stroke(stem, s * 0.032);
    cairo_new_path(cr);
    leaf(p, s * 0.58, s * 0.14, s * 0.3, -0.35, hex(0x4cbb33));
    fruitBall(p, s * 0.3, s * 0.7, s * 0.19, hex(0xe0142b));
    fruitBall(p, s * 0.69, s * 0.73, s * 0.19, hex(0xd10f26));
}

void lemon(Painter& p, double s) {
    cairo_t* cr = p.cr();
    const Rgb colour = hex(0xffd83a);
    cairo_save(cr);
    cairo_translate(cr, s * 0.5, s * 0.53);
    cairo_rotate(cr, -0.35);
    cairo_new_path(cr);
    double w = s * 0.42, h = s * 0.3;
    cairo_move_to(cr, -w, 0);
    // A cubic whose two control points share a height peaks at three quarters of it, so 1.3h gives
    // a body reaching 0.975h on each side of the axis, just short of h.
    cairo_curve_to(cr, -w * 0.8, -h * 1.3, w * 0.8, -h * 1.3, w, 0);
    cairo_curve_to(cr, w * 0.8, h * 1.3, -w * 0.8, h * 1.3, -w, 0);
    cairo_close_path(cr);
    p.fillRadial(0, 0, w, {{0, hex(0xfffbd0)}, {0.5, colour}, {1, hex(0xe0a800)}});
    p.stroke(hex(0x9a6a00), s * 0.025);
    p.ellipse(-w * 0.3, -h * 0.45, w * 0.3, h * 0.17);
    p.fillSolid({1, 1, 1, 0.65});
    cairo_restore(cr);
    // Drawn after the restore, so the leaf is placed in upright tile coordinates and its angle is
    // not added to the lemon's tilt.
    leaf(p, s * 0.62, s * 0.28, s * 0.24, -0.9, hex(0x4cbb33));
}

void orange(Painter& p, double s) {
    fruitBall(p, s * 0.5, s * 0.55, s * 0.36, hex(0xff8c1a));
    cairo_t* cr = p.cr();
    // Peel dimples.
    for (int i = 0; i < 14; ++i) {
        // Steps of 2.4 radians, close to the golden angle, scatter successive dimples around the
        // fruit while the radius cycles through five values. The largest, 0.16s, stretches to
        // 0.352s sideways, just under the fruit's 0.36s.
        double a = i * 2.4, r = s * (0.08 + 0.02 * (i % 5));
        p.circle(s * 0.5 + r * std::cos(a) * 2.2, s * 0.58 + r * std::sin(a) * 2.0, s * 0.008);
        p.fillSolid({0.6, 0.25, 0, 0.35});
    }
    cairo_new_path(cr);
    p.star(s * 0.5, s * 0.2, s * 0.05, s * 0.02, 5);
    p.fillSolid(hex(0x2f6b1f));
    cairo_new_path(cr);
    leaf(p, s * 0.52, s * 0.2, s * 0.26, -0.5, hex(0x4cbb33));
}

void plum(Painter& p, double s) {
    const Rgb colour = hex(0x7b2fbe);
    p.ellipse(s * 0.5, s * 0.56, s * 0.33, s * 0.36);
    p.fillRadial(s * 0.5, s * 0.56, s * 0.36,
                 {{0, hex(0xd7a6ff)}, {0.5, colour}, {1, hex(0x2f0a57)}});
    p.stroke(hex(0x240545), s * 0.025);
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, s * 0.5, s * 0.22);
    cairo_curve_to(cr, s * 0.6, s * 0.45, s * 0.6, s * 0.7, s * 0.5, s * 0.9);
    p.stroke({0.15, 0.02, 0.3, 0.45}, s * 0.02);
    cairo_new_path(cr);
    p.ellipse(s * 0.38, s * 0.38, s * 0.08, s * 0.05);
    p.fillSolid({1, 1, 1, 0.6});
    cairo_new_path(cr);
    leaf(p, s * 0.5, s * 0.21, s * 0.27, -0.6, hex(0x4cbb33));
}

void bell(Painter& p, double s) {
    cairo_t* cr = p.cr();
    const Rgb gold = hex(0xffc928);
    cairo_new_path(cr);
    // The outline is mirrored about x = 0.5s: each x on the right has a partner on the left that
    // adds up to s, such as 0.78s and 0.22s. Change them in pairs or the bell leans.
    cairo_move_to(cr, s * 0.5, s * 0.14);
    cairo_curve_to(cr, s * 0.74, s * 0.14, s * 0.74, s * 0.42, s * 0.78, s * 0.62);
    cairo_curve_to(cr, s * 0.8, s * 0.72, s * 0.9, s * 0.74, s * 0.9, s * 0.8);
    cairo_line_to(cr, s * 0.1, s * 0.8);
    cairo_curve_to(cr, s * 0.1, s * 0.74, s * 0.2, s * 0.72, s * 0.22, s * 0.62);
    cairo_curve_to(cr, s * 0.26, s * 0.42, s * 0.26, s * 0.14, s * 0.5, s * 0.14);
    cairo_close_path(cr);
    p.fillRadial(s * 0.5, s * 0.5, s * 0.45,
                 {{0, hex(0xfff6c2)}, {0.45, gold}, {1, hex(0xa86a00)}});
    p.stroke(hex(0x6b3f00), s * 0.028);
    cairo_new_path(cr);
    p.roundedRect(s * 0.12, s * 0.76, s * 0.76, s * 0.07, s * 0.03);
    p.fillVertical(s * 0.76, s * 0.83, {{0, hex(0xffe680)}, {1, hex(0xc88400)}});
    p.stroke(hex(0x6b3f00), s * 0.02);
    fruitBall(p, s * 0.5, s * 0.87, s * 0.06, hex(0xe6a100));
    p.circle(s * 0.5, s * 0.12, s * 0.04);
    p.fillSolid(gold);
    p.stroke(hex(0x6b3f00), s * 0.018);
    cairo_new_path(cr);
    p.ellipse(s * 0.38, s * 0.36, s * 0.05, s * 0.12);
    p.fillSolid({1, 1, 1, 0.55});
    cairo_new_path(cr);
}

void watermelon(Painter& p, double s) {
    cairo_t* cr = p.cr();
    const double cx = s * 0.5, cy = s * 0.28, r = s * 0.46;
    // With y pointing down, the arc runs through the lower half, and closing it adds the flat top
    // edge at cy + radius * sin(0.12). Smaller slices therefore start slightly higher, so the
    // flesh covers most of the rind's flat edge and the rind shows along the curve.
    auto slice = [&](double radius) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, radius, 0.12, PI - 0.12);
        cairo_close_path(cr);
    };
    slice(r);
    p.fillVertical(cy, cy + r, {{0, hex(0x5fd35a)}, {1, hex(0x1d6b1a)}});
    p.stroke(hex(0x0f3d0d), s * 0.025);
    slice(r * 0.88);
    p.fillSolid(hex(0xf4ffe8));
    slice(r * 0.82);
    p.fillVertical(cy, cy + r, {{0, hex(0xff5d6c)}, {1, hex(0xd61f3a)}});
    cairo_new_path(cr);
    for (int i = 0; i < 7; ++i) {
        double a = 0.45 + i * 0.34, d = r * (i % 2 ? 0.5 : 0.62);
        p.ellipse(cx + d * std::cos(a), cy + d * std::sin(a), s * 0.018, s * 0.03);
        p.fillSolid(hex(0x1a0a0a));
        cairo_new_path(cr);
    }
}

void plate(Painter& p, double s, const Rgb& colour) {
    p.roundedRect(s * 0.08, s * 0.2, s * 0.84, s * 0.6, s * 0.1);
    p.fillVertical(s * 0.2, s * 0.8, {{0, lighter(colour, 0.3)}, {1, darker(colour, 0.35)}});
    p.stroke(hex(0xffd24a), s * 0.045);
    p.stroke(hex(0x7a4a00), s * 0.015);
    p.glossTop(s * 0.08, s * 0.2, s * 0.84, s * 0.6, s * 0.1, 0.45);
}

void bar(Painter& p, double s) {
    plate(p, s, hex(0x2a2a35));
    p.lettering("BAR", s * 0.5, s * 0.5, s * 0.34, s * 0.74, hex(0xffffff), hex(0xc9d3e8),
                hex(0x0b0b12));
}

void seven(Painter& p, double s) {
    p.glow(s * 0.5, s * 0.5, s * 0.48, {1, 0.85, 0.2, 0.5});
    p.lettering("7", s * 0.5, s * 0.52, s * 0.8, s * 0.8, hex(0xff6060), hex(0xb00010),
                hex(0xffd24a), "DejaVu Serif");
}

void wild(Painter& p, double s) {
    p.rays(s * 0.5, s * 0.5, s * 0.5, 16, {1, 0.9, 0.4, 0.7});
    plate(p, s, hex(0x9b1fd1));
    p.lettering("WILD", s * 0.5, s * 0.5, s * 0.3, s * 0.76, hex(0xfff4b0), hex(0xffa800),
                hex(0x3a0057));
}

void starTile(Painter& p, double s) {
    p.glow(s * 0.5, s * 0.52, s * 0.5, {1, 0.95, 0.5, 0.6});
    p.star(s * 0.5, s * 0.53, s * 0.44, s * 0.2, 5);
    p.fillRadial(s * 0.5, s * 0.53, s * 0.44,
                 {{0, hex(0xfffbe0)}, {0.5, hex(0xffce1f)}, {1, hex(0xd67a00)}});
    p.stroke(hex(0x7a3f00), s * 0.03);
    cairo_new_path(p.cr());
    p.lettering("SCATTER", s * 0.5, s * 0.6, s * 0.12, s * 0.5, hex(0xffffff), hex(0xffe6a0),
                hex(0x7a3f00));
    p.sparkle(s * 0.8, s * 0.2, s * 0.1, {1, 1, 0.8, 1});
}

void generic(Painter& p, const std::string& name, double s) {
    // A stable colour per name, so the same tile keeps its look between builds.
    unsigned hash = 2166136261u;
    for (char c : name) {
        // FNV-1a in 32 bits; unsigned overflow wraps by definition. The cast keeps characters
        // above 127 from being sign-extended where char is signed, which would change the colour
        // there. The name "a" hashes to 0xe40c292c, which modulo 6 is 4, giving 0x8b5cf6.
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    // The divisor below must match the number of entries; adding or reordering colours changes the
    // look of existing generic tiles.
    static const unsigned palette[] = {0x1f8fff, 0xff3d7f, 0x22c55e, 0xf59e0b, 0x8b5cf6, 0x06b6d4};
    Rgb colour = hex(palette[hash % 6]);
    p.circle(s * 0.5, s * 0.5, s * 0.42);
    p.fillRadial(s * 0.5, s * 0.5, s * 0.42,
                 {{0, lighter(colour, 0.6)}, {0.6, colour}, {1, darker(colour, 0.5)}});
    p.stroke(hex(0xffd24a), s * 0.04);
    p.stroke(darker(colour, 0.7), s * 0.012);
    cairo_new_path(p.cr());
    p.lettering(name, s * 0.5, s * 0.5, s * 0.22, s * 0.7, hex(0xffffff), hex(0xffe9a8),
                darker(colour, 0.75));
}

}  // namespace

void drawTile(Painter& p, const std::string& tileName, double size) {
    // Built on the first call and kept afterwards. Keys match exactly, including case, and "Star"
    // leads to the art lettered SCATTER.
    static const std::map<std::string, std::function<void(Painter&, double)>> art = {
        {"Cherry", cherry}, {"Lemon", lemon},           {"Orange", orange}, {"Plum", plum},
        {"Bell", bell},     {"Watermelon", watermelon}, {"Bar", bar},       {"Seven", seven},
        {"Wild", wild},     {"Star", starTile},
    };
    // Names found here win over themed art; drawThemedTile is asked only on a miss, and its false
    // result is what leads to generic.
    if (auto it = art.find(tileName); it != art.end()) {
        it->second(p, size);
    } else if (!drawThemedTile(p, tileName, size)) {
        generic(p, tileName, size);
    }
}

}  // namespace contentgen
