/*
 * Paints the large picture behind a level's reels, choosing its colours and ornaments by the
 * prefix of the picture's name. The layers go down in a fixed order: an opaque sky that covers
 * everything, then the theme's ornaments, then a vignette that darkens the rim of both. Sizes and
 * positions are fractions of the width and height, so the composition follows the size it is
 * given. Scattered details come from generators with fixed seeds, created anew in each call, so
 * the same name and size give the same picture.
 */
#include "tools/contentgen/LevelBackdropArt.h"

#include <cmath>
#include <functional>

namespace contentgen {

namespace {

constexpr double PI = 3.14159265358979323846;

// Centre and edge are the two ends of the sky's radial gradient; rays also carries an alpha, which
// keeps the beams faint over it.
struct Theme {
    Rgb centre;
    Rgb edge;
    Rgb rays;
    Rgb accent;
};

// A small fixed-seed generator: 0 to 1.
class Scatter {
public:
    explicit Scatter(unsigned seed) : m_seed(seed) {}
    double next() {
        // A linear congruential step that relies on unsigned wrap-around. The lowest 8 bits are
        // dropped because they repeat with very short periods in such a generator; the next 16
        // give a value from 0 to 1, both ends included.
        m_seed = m_seed * 1103515245u + 12345u;
        return ((m_seed >> 8) & 0xffff) / 65535.0;
    }

private:
    // Advances with each call, so an added or removed next() shifts all values drawn after it from
    // the same object.
    unsigned m_seed;
};

// Searching backwards from position 0 allows a match only at the very start, so the rest of the
// name is not scanned.
bool startsWith(const std::string& name, const char* prefix) {
    return name.rfind(prefix, 0) == 0;
}

// Must be the first layer, since cairo_paint covers the whole surface. Beyond the outer circle the
// gradient goes on in the edge colour, cairo's default for gradients, so the corners are filled
// too.
void gradientSky(Painter& p, double w, double h, const Theme& theme) {
    cairo_pattern_t* pattern =
        cairo_pattern_create_radial(w / 2, h * 0.45, h * 0.1, w / 2, h * 0.5, w * 0.55);
    cairo_pattern_add_color_stop_rgb(pattern, 0, theme.centre.r, theme.centre.g, theme.centre.b);
    cairo_pattern_add_color_stop_rgb(pattern, 1, theme.edge.r, theme.edge.g, theme.edge.b);
    cairo_set_source(p.cr(), pattern);
    cairo_paint(p.cr());
    // The context holds its own reference to the pattern, so this gives up only the local one.
    cairo_pattern_destroy(pattern);
    p.rays(w / 2, h * 0.42, w * 0.55, 36, theme.rays);
}

// Darkens the corners so the reels and the HUD stand out.
void vignette(Painter& p, double w, double h) {
    // Clear up to 0.45 * h from the middle, then darker towards 0.6 * w. At 1600 by 900 the radii
    // are 405 and 960; a corner lies about 918 away and gets roughly 0.51 black.
    cairo_pattern_t* pattern =
        cairo_pattern_create_radial(w / 2, h / 2, h * 0.45, w / 2, h / 2, w * 0.6);
    cairo_pattern_add_color_stop_rgba(pattern, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(pattern, 1, 0, 0, 0, 0.55);
    cairo_set_source(p.cr(), pattern);
    cairo_paint(p.cr());
    cairo_pattern_destroy(pattern);
}

void sparkles(Painter& p, double w, double h, int count, unsigned seed, const Rgb& colour) {
    Scatter s(seed);
    for (int i = 0; i < count; ++i) {
        // Three values per sparkle, drawn in the order x, y, radius; reordering them would move
        // the whole pattern. The radius runs from 0.004 to 0.014 of the height.
        const double x = s.next() * w, y = s.next() * h, r = h * (0.004 + 0.01 * s.next());
        p.sparkle(x, y, r, colour);
    }
}

void fruitDecor(Painter& p, double w, double h) {
    // A diamond lattice like a casino carpet, then floating coins of light.
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    const double step = h / 9;
    // Each diagonal spans h sideways, so the start at -h is needed to cover the left side. All
    // lines form one path with a single stroke, so the crossings do not come out brighter than the
    // lines.
    for (double x = -h; x < w + h; x += step) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + h, h);
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x + h, 0);
    }
    p.stroke({1, 0.9, 0.5, 0.06}, h * 0.004);
    cairo_new_path(cr);
    Scatter s(71);
    for (int i = 0; i < 26; ++i) {
        const double x = s.next() * w, y = s.next() * h, r = h * (0.01 + 0.02 * s.next());
        p.glow(x, y, r * 2.5, {1, 0.85, 0.3, 0.18});
        p.circle(x, y, r);
        p.fillSolid({1, 0.85, 0.3, 0.25});
        cairo_new_path(cr);
    }
}

void lairDecor(Painter& p, double w, double h) {
    // A night of stars, a crescent moon and two faint rune circles.
    sparkles(p, w, h, 90, 211, {0.9, 0.85, 1, 0.9});
    cairo_t* cr = p.cr();
    const double mx = w * 0.82, my = h * 0.16, mr = h * 0.09;
    p.glow(mx, my, mr * 2.4, {0.8, 0.7, 1, 0.35});
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, mx, my, mr, 0, 2 * PI);
    // Without a new sub-path cairo would join the end of the first circle to the start of the
    // second with a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, mx + mr * 0.45, my - mr * 0.2, mr * 0.85, 0, 2 * PI);
    p.fillSolid(hex(0xf4ecff));
    cairo_new_path(cr);
    // The fill rule is state of the context and would otherwise stay even-odd for later fills.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (double cx : {w * 0.14, w * 0.86}) {
        const double cy = h * 0.62;
        for (double r : {h * 0.22, h * 0.17}) {
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, r, 0, 2 * PI);
            p.stroke({0.75, 0.55, 1, 0.25}, h * 0.006);
        }
        cairo_new_path(cr);
        p.star(cx, cy, h * 0.17, h * 0.065, 5);
        p.stroke({0.75, 0.55, 1, 0.25}, h * 0.005);
        cairo_new_path(cr);
    }
}

void mineDecor(Painter& p, double w, double h) {
    // Rough rock strata, timber props at the sides and gems glinting in the walls.
    cairo_t* cr = p.cr();
    // One generator feeds the rock lines first and the gems afterwards, so changing the number of
    // bands or their steps also moves the gems.
    Scatter s(307);
    for (int band = 0; band < 7; ++band) {
        cairo_new_path(cr);
        const double y0 = h * (0.1 + band * 0.14);
        cairo_move_to(cr, 0, y0);
        for (double x = 0; x <= w; x += w / 40) {
            // Each point strays at most 0.015 * h up or down from its band's line.
            cairo_line_to(cr, x, y0 + (s.next() - 0.5) * h * 0.03);
        }
        p.stroke({0, 0, 0, 0.22}, h * 0.006);
    }
    cairo_new_path(cr);
    for (double x : {w * 0.06, w * 0.94}) {
        cairo_rectangle(cr, x - h * 0.03, 0, h * 0.06, h);
        p.fillVertical(0, h, {{0, hex(0x6a4020)}, {1, hex(0x2a1608)}});
        p.stroke(hex(0x1a0c04), h * 0.005);
        cairo_new_path(cr);
    }
    // Drawn after the props so that the beam lies across them.
    cairo_rectangle(cr, 0, h * 0.04, w, h * 0.05);
    p.fillVertical(h * 0.04, h * 0.09, {{0, hex(0x7a4a24)}, {1, hex(0x3a200c)}});
    cairo_new_path(cr);
    const Rgb gems[] = {hex(0x2fd0ff), hex(0xff3f7a), hex(0x5cff8a), hex(0xc080ff)};
    for (int i = 0; i < 30; ++i) {
        // The highest gem centre is 0.12 * h and its tip about 0.10 * h, just below the beam,
        // which ends at 0.09 * h.
        const double x = s.next() * w, y = h * (0.12 + 0.85 * s.next()), r = h * 0.018;
        const Rgb colour = gems[i % 4];
        p.glow(x, y, r * 3, {colour.r, colour.g, colour.b, 0.35});
        p.polygon({{x, y - r}, {x + r * 0.8, y}, {x, y + r}, {x - r * 0.8, y}});
        p.fillSolid(colour);
        cairo_new_path(cr);
    }
    // Lanterns hanging from the beam.
    for (double x : {w * 0.2, w * 0.8}) {
        p.glow(x, h * 0.16, h * 0.12, {1, 0.75, 0.3, 0.5});
        p.circle(x, h * 0.16, h * 0.02);
        p.fillSolid(hex(0xfff0b0));
        cairo_new_path(cr);
    }
}

void tombDecor(Painter& p, double w, double h) {
    // Sandstone courses, carved bands and two pillars.
    cairo_t* cr = p.cr();
    const double course = h / 12;
    for (int row = 0; row < 12; ++row) {
        const double y = row * course;
        cairo_new_path(cr);
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
        // Blocks are two courses wide and odd rows shift by one. With h = 1200 the joints stand at
        // 0, 200, 400 in one row and at 100, 300, 500 in the next.
        const double offset = row % 2 == 0 ? 0 : course;
        for (double x = offset; x < w; x += course * 2) {
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x, y + course);
        }
        p.stroke({0.2, 0.1, 0, 0.18}, h * 0.003);
    }
    cairo_new_path(cr);
    Scatter s(419);
    for (double y : {h * 0.08, h * 0.92}) {
        cairo_rectangle(cr, 0, y - h * 0.035, w, h * 0.07);
        p.fillSolid({0.25, 0.12, 0.02, 0.35});
        cairo_new_path(cr);
        for (double x = h * 0.04; x < w; x += h * 0.09) {
            // One value picks each sign, roughly a third each for disc, triangle and bar: 0.5
            // gives a triangle. The generator runs on from the upper band to the lower, so the two
            // differ.
            const double kind = s.next();
            if (kind < 0.33) {
                p.circle(x, y, h * 0.018);
            } else if (kind < 0.66) {
                p.polygon({{x, y - h * 0.022},
                           {x + h * 0.02, y + h * 0.018},
                           {x - h * 0.02, y + h * 0.018}});
            } else {
                cairo_rectangle(cr, x - h * 0.006, y - h * 0.025, h * 0.012, h * 0.05);
            }
            p.fillSolid({1, 0.85, 0.45, 0.55});
            cairo_new_path(cr);
        }
    }
    for (double x : {w * 0.1, w * 0.9}) {
        // The pillars reach from 0.12 * h to 0.88 * h and so fit between the bands, which end at
        // 0.115 * h and begin again at 0.885 * h.
        cairo_rectangle(cr, x - h * 0.06, h * 0.12, h * 0.12, h * 0.76);
        p.fillVertical(h * 0.12, h * 0.88, {{0, hex(0xe8b860)}, {1, hex(0x7a4a14)}});
        p.stroke(hex(0x4a2a08), h * 0.005);
        cairo_new_path(cr);
        for (int ring = 1; ring < 6; ++ring) {
            const double y = h * (0.12 + ring * 0.127);
            cairo_move_to(cr, x - h * 0.06, y);
            cairo_line_to(cr, x + h * 0.06, y);
        }
        p.stroke({0.3, 0.15, 0.02, 0.4}, h * 0.004);
        cairo_new_path(cr);
    }
}

}  // namespace

void drawLevelBackdrop(Painter& p, const std::string& name, double w, double h) {
    // Stays empty for a name with none of the prefixes; such a picture keeps the default purple
    // theme and gets plain sparkles. Calling an empty std::function would throw, hence the test
    // below.
    std::function<void(Painter&, double, double)> decor;
    Theme theme{hex(0x5a1f7a), hex(0x12041f), {1, 0.85, 0.6, 0.1}, hex(0xffc928)};
    if (startsWith(name, "fruit_")) {
        theme = {hex(0x1f8a52), hex(0x03200f), {1, 0.9, 0.45, 0.12}, hex(0xffd24a)};
        decor = fruitDecor;
    } else if (startsWith(name, "lair_")) {
        theme = {hex(0x4a2a9a), hex(0x0a0424), {0.8, 0.7, 1, 0.1}, hex(0xc8a0ff)};
        decor = lairDecor;
    } else if (startsWith(name, "mine_")) {
        theme = {hex(0x7a4a24), hex(0x140a04), {1, 0.75, 0.35, 0.1}, hex(0xffb04a)};
        decor = mineDecor;
    } else if (startsWith(name, "tomb_")) {
        theme = {hex(0xd09a4a), hex(0x3a1e06), {1, 0.9, 0.6, 0.14}, hex(0xffe0a0)};
        decor = tombDecor;
    }
    gradientSky(p, w, h, theme);
    if (decor) {
        decor(p, w, h);
    } else {
        sparkles(p, w, h, 40, 12345, {1, 0.95, 0.8, 1});
    }
    vignette(p, w, h);
}

}  // namespace contentgen
