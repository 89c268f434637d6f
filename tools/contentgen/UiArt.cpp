/*
 * Builds the catalogue of interface pictures: buttons, panels, coins, gems, reels, banners, badges
 * and backdrops. uiPictures pairs each file name and size with a drawing function and draws
 * nothing itself; the work happens when that function is run on a Painter. namedSheets groups card
 * art and a name-based selection of uiPictures into sheets, while drawLevelButton composes a
 * level's picture from drawTile symbols. The helpers place shapes as fractions of the width and
 * height they are given, painting from back to front. A path is commonly filled and stroked
 * several times, and cairo_new_path then drops it so it cannot leak into the next shape.
 */
#include "tools/contentgen/UiArt.h"

#include "tools/contentgen/TileArt.h"
#include "tools/contentgen/WheelArt.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

// Declared out here because levelButton, in the unnamed namespace, calls it before its definition
// near the end. A declaration inside the unnamed namespace would name a different function with no
// definition.
void drawTileLikeSeven(Painter& p, double size);

namespace {

constexpr double PI = 3.14159265358979323846;

enum class ButtonState { Normal, Pressed, Disabled };

const Rgb GOLD = hex(0xffc928);
const Rgb GOLD_DARK = hex(0x8a5200);
const Rgb CREAM = hex(0xfff7d6);

// Both button shapes derive their rim, face and thin outline shades from this one colour, so a
// state changes them together. There is no default case, so a compiler that checks switches over
// enums can point out a state added without a colour.
Rgb stateColour(const Rgb& base, ButtonState state) {
    switch (state) {
        case ButtonState::Pressed:
            return darker(base, 0.25);
        case ButtonState::Disabled:
            return mix(base, hex(0x8c8c8c), 0.85);
        case ButtonState::Normal:
            break;
    }
    return base;
}

void button(Painter& p, double w, double h, const Rgb& base, ButtonState state,
            const std::string& title) {
    const Rgb colour = stateColour(base, state);
    // Only the face, gloss and title move down; the rim stays. The rim ends at 0.96h and the face
    // at 0.88h, so 0.08h extends beneath it, or 0.04h when pressed: on a 140-unit button, 11.2
    // against 5.6.
    const double sink = state == ButtonState::Pressed ? h * 0.04 : 0.0;
    const double r = h * 0.45;
    // Raised rim under the face; a pressed face sits lower on it.
    p.roundedRect(w * 0.02, h * 0.08, w * 0.96, h * 0.88, r);
    p.fillSolid(darker(colour, 0.55));
    cairo_new_path(p.cr());
    p.roundedRect(w * 0.02, h * 0.04 + sink, w * 0.96, h * 0.84, r);
    p.fillVertical(h * 0.04, h * 0.88,
                   {{0, lighter(colour, 0.35)}, {0.5, colour}, {1, darker(colour, 0.3)}});
    p.stroke(state == ButtonState::Disabled ? hex(0xb0b0b0) : GOLD, h * 0.05);
    p.stroke(darker(colour, 0.6), h * 0.015);
    cairo_new_path(p.cr());
    if (state != ButtonState::Disabled) {
        p.glossTop(w * 0.02, h * 0.04 + sink, w * 0.96, h * 0.84, r, 0.5);
    }
    // An empty title leaves a blank face, as button_plain and the sale badge use it.
    if (!title.empty()) {
        const Rgb face = state == ButtonState::Disabled ? hex(0xe0e0e0) : hex(0xffffff);
        p.lettering(title, w / 2, h * 0.46 + sink, h * 0.42, w * 0.82, face,
                    state == ButtonState::Disabled ? hex(0xa0a0a0) : CREAM, darker(colour, 0.7));
    }
}

// The icon runs last, on top of the face, and receives the face's shifted centre, so it moves with
// a press. It is not told the state, so an icon keeps its colours on a disabled button. The r it
// gets is that of the base disc; the face itself is 0.96r.
void roundButton(Painter& p, double w, double h, const Rgb& base, ButtonState state,
                 const std::function<void(Painter&, double cx, double cy, double r)>& icon) {
    const Rgb colour = stateColour(base, state);
    const double r = std::min(w, h) * 0.46;
    // At 140 by 140, r is 64.4 and a press lowers the face by 3.22, half of the 0.1r by which the
    // base disc extends below it.
    const double cx = w / 2, cy = h / 2 + (state == ButtonState::Pressed ? r * 0.05 : 0.0);
    p.circle(w / 2, h / 2 + r * 0.06, r);
    p.fillSolid(darker(colour, 0.55));
    cairo_new_path(p.cr());
    p.circle(cx, cy, r * 0.96);
    p.fillRadial(cx, cy, r, {{0, lighter(colour, 0.5)}, {0.6, colour}, {1, darker(colour, 0.4)}});
    p.stroke(state == ButtonState::Disabled ? hex(0xb0b0b0) : GOLD, r * 0.1);
    p.stroke(darker(colour, 0.6), r * 0.03);
    cairo_new_path(p.cr());
    icon(p, cx, cy, r);
}

void cross(Painter& p, double cx, double cy, double r) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    double d = r * 0.38;
    // Both bars share one path so the dark stroke lies under both white ones. Stroked bar by bar,
    // the second bar's dark edge would cut across the first.
    cairo_move_to(cr, cx - d, cy - d);
    cairo_line_to(cr, cx + d, cy + d);
    cairo_move_to(cr, cx + d, cy - d);
    cairo_line_to(cr, cx - d, cy + d);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    p.stroke(hex(0x5a0000), r * 0.3);
    p.stroke(hex(0xffffff), r * 0.18);
    cairo_new_path(cr);
}

void plusMinus(Painter& p, double cx, double cy, double r, bool plus) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    double d = r * 0.42;
    cairo_move_to(cr, cx - d, cy);
    cairo_line_to(cr, cx + d, cy);
    if (plus) {
        cairo_move_to(cr, cx, cy - d);
        cairo_line_to(cr, cx, cy + d);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    p.stroke(hex(0x00305a), r * 0.3);
    p.stroke(hex(0xffffff), r * 0.18);
    cairo_new_path(cr);
}

// The menu's corner buttons: a white gear (settings), a gold cup (leaderboard), a gold star
// over "RATE" (rate the game). Each is drawn into a round button face of radius r.
void gearIcon(Painter& p, double cx, double cy, double r) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    const int teeth = 8;
    const double outer = r * 0.62, inner = r * 0.46;
    for (int i = 0; i < teeth * 4; ++i) {
        const double angle = 2 * PI * i / (teeth * 4.0);
        // Four points make one tooth and its gap: two on the outer radius, two on the inner. For
        // tooth 0 those are 0 and 11.25 degrees at 0.62r, then 22.5 and 33.75 degrees at 0.46r.
        const double radius = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    // A new subpath keeps the arc from being joined to the outline by a line. The arc runs against
    // the outline's direction, so under cairo's default winding rule the counts cancel and the
    // centre stays a hole.
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, r * 0.2, 2 * PI, 0);
    cairo_close_path(cr);
    // Stroking before filling lets the fill cover the inner half of the 0.12r line, leaving 0.06r
    // of outline around the teeth and the same inside the hole.
    p.stroke(hex(0x0a2a55), r * 0.12);
    p.fillVertical(cy - outer, cy + outer, {{0, hex(0xffffff)}, {1, hex(0xc8d8f0)}});
    cairo_new_path(cr);
}

void trophyIcon(Painter& p, double cx, double cy, double r) {
    cairo_t* cr = p.cr();
    const double top = cy - r * 0.5, bowl = r * 0.36;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Handles first, so the bowl covers their inner ends.
    for (double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + side * bowl * 0.95, top + r * 0.2, r * 0.17, 0, 2 * PI);
        p.stroke(hex(0x5a3000), r * 0.11);
        p.stroke(GOLD, r * 0.06);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, cx - bowl, top);
    cairo_line_to(cr, cx + bowl, top);
    cairo_curve_to(cr, cx + bowl, top + r * 0.45, cx + bowl * 0.4, top + r * 0.55, cx,
                   top + r * 0.58);
    cairo_curve_to(cr, cx - bowl * 0.4, top + r * 0.55, cx - bowl, top + r * 0.45, cx - bowl, top);
    cairo_close_path(cr);
    // The stem starts at 0.55r, just above the bowl's lowest point at 0.58r, and ends where the
    // base begins. All three are in one path, stroked before it is filled, so the fill hides the
    // dark lines where the parts meet.
    cairo_rectangle(cr, cx - r * 0.07, top + r * 0.55, r * 0.14, r * 0.2);
    cairo_rectangle(cr, cx - r * 0.26, top + r * 0.75, r * 0.52, r * 0.2);
    p.stroke(hex(0x5a3000), r * 0.08);
    p.fillVertical(top, top + r * 0.95, {{0, hex(0xfff2a0)}, {0.5, GOLD}, {1, hex(0xb87400)}});
    cairo_new_path(cr);
    p.star(cx, top + r * 0.25, r * 0.16, r * 0.07, 5);
    p.fillSolid(hex(0xffffff));
    cairo_new_path(cr);
}

void menuIcon(Painter& p, double cx, double cy, double r) {
    // Three bars in the upper part of the face; the HUD writes its caption under them.
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    for (int i = 0; i < 3; ++i) {
        // The bars land at 0.42r, 0.22r and 0.02r above the centre. With a dark stroke of 0.16r,
        // 0.04r of the face shows between neighbours.
        const double y = cy - r * 0.42 + i * r * 0.2;
        cairo_move_to(cr, cx - r * 0.36, y);
        cairo_line_to(cr, cx + r * 0.36, y);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    p.stroke(hex(0x0a2a55), r * 0.16);
    p.stroke(hex(0xffffff), r * 0.1);
    cairo_new_path(cr);
}

void rateIcon(Painter& p, double cx, double cy, double r) {
    p.star(cx, cy - r * 0.12, r * 0.5, r * 0.22, 5);
    p.stroke(hex(0x5a3000), r * 0.1);
    p.fillVertical(cy - r * 0.62, cy + r * 0.3,
                   {{0, hex(0xfff2a0)}, {0.5, GOLD}, {1, hex(0xd08a00)}});
    cairo_new_path(p.cr());
    p.lettering("RATE", cx, cy + r * 0.52, r * 0.34, r * 1.3, hex(0xffffff), CREAM, hex(0x4a1a00));
}

// The picture may be any shape; the coin is a circle centred in it and sized by the shorter side.
// The darker disc set 0.05r lower shows as the coin's edge.
void coin(Painter& p, double w, double h, const std::string& mark) {
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.46;
    p.circle(cx, cy + r * 0.05, r);
    p.fillSolid(hex(0x7a4300));
    cairo_new_path(p.cr());
    p.circle(cx, cy, r);
    p.fillRadial(cx, cy, r, {{0, hex(0xfff3b0)}, {0.5, GOLD}, {1, hex(0xb87400)}});
    p.stroke(GOLD_DARK, r * 0.06);
    cairo_new_path(p.cr());
    p.circle(cx, cy, r * 0.76);
    p.stroke(hex(0xc98a00), r * 0.06);
    cairo_new_path(p.cr());
    p.lettering(mark, cx, cy, r * 0.9, r * 1.2, hex(0xfff8d0), hex(0xf0a800), GOLD_DARK,
                "DejaVu Serif");
    p.sparkle(cx + r * 0.5, cy - r * 0.55, r * 0.28, {1, 1, 0.8, 1});
}

void coinPile(Painter& p, double w, double h) {
    const double r = w * 0.16;
    // Centres as fractions of the picture, listed from the bottom row to the top because later
    // coins cover earlier ones.
    const double spots[][2] = {{0.3, 0.72},  {0.7, 0.72},  {0.5, 0.74},
                               {0.38, 0.52}, {0.62, 0.52}, {0.5, 0.32}};
    for (const auto& spot : spots) {
        p.save();
        // coin centres itself in a 2r square, so the origin moves to that square's corner. At 320
        // units r is 51.2 and the first coin's origin is (44.8, 179.2).
        cairo_translate(p.cr(), spot[0] * w - r, spot[1] * h - r);
        coin(p, r * 2, r * 2, "$");
        p.restore();
    }
}

void gem(Painter& p, double w, double h, const Rgb& colour) {
    const double cx = w / 2, top = h * 0.18, girdle = h * 0.38, bottom = h * 0.9;
    const double half = w * 0.44, table = w * 0.24;
    p.glow(cx, h * 0.5, w * 0.5, {colour.r, colour.g, colour.b, 0.35});
    // Crown and pavilion as facets of alternating brightness.
    p.polygon({{cx - table, top},
               {cx + table, top},
               {cx + half, girdle},
               {cx, bottom},
               {cx - half, girdle}});
    p.fillVertical(top, bottom, {{0, lighter(colour, 0.4)}, {1, darker(colour, 0.45)}});
    p.stroke(darker(colour, 0.7), w * 0.02);
    cairo_new_path(p.cr());
    // The facets are translucent white or black laid over one body gradient, so a new gem colour
    // needs no facet shades of its own: bright on the table, faintly light on the left, dark on
    // the right.
    p.polygon({{cx - table, top},
               {cx + table, top},
               {cx + table * 0.6, girdle},
               {cx - table * 0.6, girdle}});
    p.fillSolid({1, 1, 1, 0.35});
    cairo_new_path(p.cr());
    p.polygon({{cx - half, girdle}, {cx - table * 0.6, girdle}, {cx, bottom}});
    p.fillSolid({1, 1, 1, 0.18});
    cairo_new_path(p.cr());
    p.polygon({{cx + half, girdle}, {cx + table * 0.6, girdle}, {cx, bottom}});
    p.fillSolid({0, 0, 0, 0.18});
    cairo_new_path(p.cr());
    p.sparkle(cx - table * 0.5, top + h * 0.06, w * 0.12, {1, 1, 1, 1});
}

void gemPile(Painter& p, double w, double h) {
    // x and y are the corner and s the scale of each gem, all as fractions of the picture. The
    // green one, higher up, is drawn last and so lies in front.
    const struct {
        double x, y, s;
        unsigned colour;
    } gems[] = {
        {0.08, 0.4, 0.45, 0x2fa8ff}, {0.47, 0.42, 0.45, 0xff2f6a}, {0.27, 0.12, 0.5, 0x33d17a}};
    for (const auto& g : gems) {
        p.save();
        cairo_translate(p.cr(), g.x * w, g.y * h);
        gem(p, g.s * w, g.s * h, hex(g.colour));
        p.restore();
    }
}

void starPicture(Painter& p, double w, double h, const Rgb& colour) {
    const double r = std::min(w, h) * 0.46;
    p.star(w / 2, h * 0.53, r, r * 0.45, 5);
    p.fillRadial(w / 2, h * 0.53, r,
                 {{0, lighter(colour, 0.7)}, {0.5, colour}, {1, darker(colour, 0.45)}});
    p.stroke(darker(colour, 0.65), r * 0.07);
    cairo_new_path(p.cr());
    p.star(w / 2, h * 0.53, r * 0.6, r * 0.27, 5);
    p.fillSolid({1, 1, 1, 0.22});
    cairo_new_path(p.cr());
}

void panel(Painter& p, double w, double h, const Rgb& colour) {
    // Corner radius and line widths follow the shorter side, so long strips keep thin frames: at
    // 2048 by 180 the gold line is 4.5 and the radius 14.4. The insets follow each side
    // separately, so the gap to the inner line is wider at the ends of such a strip than above and
    // below.
    const double r = std::min(w, h) * 0.08;
    p.roundedRect(w * 0.01, h * 0.015, w * 0.98, h * 0.97, r);
    p.fillVertical(0, h, {{0, lighter(colour, 0.2)}, {1, darker(colour, 0.4)}});
    p.stroke(GOLD, std::min(w, h) * 0.025);
    p.stroke(GOLD_DARK, std::min(w, h) * 0.008);
    cairo_new_path(p.cr());
    p.roundedRect(w * 0.04, h * 0.05, w * 0.92, h * 0.9, r * 0.7);
    p.stroke({1, 1, 1, 0.12}, std::min(w, h) * 0.006);
    cairo_new_path(p.cr());
}

void popup(Painter& p, double w, double h) {
    // The panel gets 92% of the height and the ribbon is laid over its top edge, which lies at
    // 0.0138h, within the ribbon's 0.01h to 0.15h. The area below the panel stays unpainted.
    panel(p, w, h * 0.92, hex(0x3b1670));
    // Title ribbon across the top edge.
    const double rh = h * 0.14, ry = h * 0.01;
    p.polygon({{w * 0.12, ry},
               {w * 0.88, ry},
               {w * 0.92, ry + rh / 2},
               {w * 0.88, ry + rh},
               {w * 0.12, ry + rh},
               {w * 0.08, ry + rh / 2}});
    p.fillVertical(ry, ry + rh, {{0, hex(0xff5277)}, {1, hex(0xb0103a)}});
    p.stroke(GOLD, h * 0.012);
    cairo_new_path(p.cr());
    for (double x : {0.2, 0.8}) {
        p.sparkle(w * x, ry + rh / 2, rh * 0.3, {1, 0.9, 0.6, 1});
    }
}

void reelBackground(Painter& p, double w, double h) {
    p.roundedRect(0, 0, w, h, w * 0.06);
    p.fillVertical(
        0, h,
        {{0, hex(0xcfd6e6)}, {0.12, hex(0xffffff)}, {0.88, hex(0xffffff)}, {1, hex(0xcfd6e6)}});
    cairo_new_path(p.cr());
    // Edge shading makes the strip read as a turning drum.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0.1, 0.28);
    cairo_pattern_add_color_stop_rgba(shade, 0.18, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0.82, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0.1, 0.28);
    p.roundedRect(0, 0, w, h, w * 0.06);
    cairo_set_source(p.cr(), shade);
    cairo_fill(p.cr());
    // cairo_set_source took its own reference, so this releases only the one held here; without it
    // the pattern would leak.
    cairo_pattern_destroy(shade);
}

void reelFrame(Painter& p, double w, double h) {
    const double t = h * 0.05;
    cairo_t* cr = p.cr();
    // Even-odd filling turns the inner rectangle into a hole whichever way it is traced. The rule
    // belongs to the context and would persist, so winding is set again below before the bulbs are
    // drawn.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_path(cr);
    p.roundedRect(0, 0, w, h, t * 1.5);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, t, t, w - 2 * t, h - 2 * t);
    p.fillVertical(0, h, {{0, hex(0xffe680)}, {0.5, hex(0xd99a00)}, {1, hex(0x8a5200)}});
    p.stroke(hex(0x5a3000), t * 0.2);
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (int i = 0; i < 14; ++i) {  // marquee bulbs along the top and bottom
        // Bulbs sit at the centres of 14 equal steps between the inner edges. At 1500 by 880, t is
        // 44, a step is about 100.9 and the first bulb is at 94.4; y is the middle of each bar, 22
        // and 858.
        double x = t + (w - 2 * t) * (i + 0.5) / 14;
        for (double y : {t / 2, h - t / 2}) {
            p.glow(x, y, t * 0.6, {1, 1, 0.7, 0.8});
            p.circle(x, y, t * 0.22);
            p.fillSolid(hex(0xfffbe0));
            cairo_new_path(cr);
        }
    }
}

void dayRibbon(Painter& p, double w, double h, const Rgb& colour) {
    p.polygon({{w * 0.06, h * 0.1},
               {w * 0.94, h * 0.1},
               {w * 0.99, h * 0.5},
               {w * 0.94, h * 0.9},
               {w * 0.06, h * 0.9},
               {w * 0.01, h * 0.5}});
    p.fillVertical(h * 0.1, h * 0.9, {{0, lighter(colour, 0.4)}, {1, darker(colour, 0.35)}});
    p.stroke(GOLD, h * 0.08);
    cairo_new_path(p.cr());
}

void banner(Painter& p, double w, double h, const std::string& text, const Rgb& top,
            const Rgb& bottom) {
    // Rays and glow come first, as a backing for the text. At 1400 by 400 the ray radius is
    // min(770, 300) = 300, more than half the height, so the height decides and the rays run to
    // the top and bottom edges.
    p.rays(w / 2, h / 2, std::min(w * 0.55, h * 0.75), 24, {1, 0.85, 0.3, 0.55});
    p.glow(w / 2, h / 2, h * 0.6, {1, 0.95, 0.6, 0.7});
    p.lettering(text, w / 2, h / 2, h * 0.5, w * 0.9, top, bottom, hex(0x4a1600));
    p.sparkle(w * 0.12, h * 0.25, h * 0.12, {1, 1, 0.8, 1});
    p.sparkle(w * 0.86, h * 0.7, h * 0.1, {1, 1, 0.8, 1});
    p.sparkle(w * 0.75, h * 0.18, h * 0.07, {1, 1, 0.8, 1});
}

void loadingWheel(Painter& p, double w, double h) {
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.4;
    for (int i = 0; i < 12; ++i) {
        double a = 2 * PI * i / 12;
        p.circle(cx + r * std::cos(a), cy + r * std::sin(a), r * 0.14);
        // Opacity climbs from 0.25 on the first dot to 1 on the last and green drops from 0.85 to
        // 0.52, so the ring has a bright head and a fading tail. Dividing by 11, not 12, is what
        // lets the last dot reach full opacity.
        p.fillSolid({1, 0.85 - i * 0.03, 0.3, 0.25 + 0.75 * i / 11.0});
        cairo_new_path(p.cr());
    }
}

void payCell(Painter& p, double w, double h, const Rgb& colour) {
    p.roundedRect(w * 0.06, h * 0.06, w * 0.88, h * 0.88, w * 0.14);
    p.fillVertical(0, h, {{0, lighter(colour, 0.3)}, {1, darker(colour, 0.2)}});
    p.stroke(darker(colour, 0.5), w * 0.05);
    cairo_new_path(p.cr());
}

void levelButton(Painter& p, double w, double h, const std::string& title, bool comingSoon) {
    panel(p, w, h, comingSoon ? hex(0x4a4a5a) : hex(0x1d5fbf));
    p.save();
    cairo_translate(p.cr(), w * 0.5 - h * 0.3, h * 0.1);
    drawTileLikeSeven(p, h * 0.6);
    p.restore();
    p.lettering(title, w / 2, h * 0.82, h * 0.14, w * 0.86, hex(0xffffff), CREAM, hex(0x10204a));
}

// Laid over a locked level's picture: the panel darkened (same outline as `panel`) and a banner
// over the picture's PLAY pill where the unlock condition is written.
void lockedLevelShade(Painter& p, double w, double h) {
    const double r = std::min(w, h) * 0.08;
    // These four fractions and r have to stay equal to those in panel, or the shade would miss the
    // frame or spill past it.
    p.roundedRect(w * 0.01, h * 0.015, w * 0.98, h * 0.97, r);
    p.fillSolid({0.02, 0.0, 0.08, 0.5});
    cairo_new_path(p.cr());
    // Has to cover the pill drawLevelButton paints from 0.3w to 0.7w and 0.73h to 0.93h, so move
    // both together. At 0.96 opacity the pill barely shows through.
    p.roundedRect(w * 0.05, h * 0.69, w * 0.9, h * 0.27, h * 0.08);
    p.fillVertical(h * 0.69, h * 0.96, {{0, hex(0x2a1a55, 0.96)}, {1, hex(0x0e0828, 0.96)}});
    p.stroke(GOLD, h * 0.012);
    cairo_new_path(p.cr());
}

// A playing card of the bonus game: a cream face with a gold frame where the prize is shown.
void cardFace(Painter& p, double w, double h, const Rgb& accent) {
    const double r = w * 0.1;
    p.roundedRect(w * 0.03, h * 0.02, w * 0.94, h * 0.96, r);
    p.fillVertical(0, h, {{0, hex(0xfffdf2)}, {1, hex(0xf1e2b8)}});
    p.stroke(GOLD, w * 0.05);
    p.stroke(GOLD_DARK, w * 0.015);
    cairo_new_path(p.cr());
    p.roundedRect(w * 0.12, h * 0.1, w * 0.76, h * 0.8, r * 0.6);
    p.stroke({accent.r, accent.g, accent.b, 0.5}, w * 0.02);
    cairo_new_path(p.cr());
    for (double y : {0.16, 0.84}) {
        p.star(w * 0.5, h * y, w * 0.07, w * 0.03, 5);
        p.fillSolid(accent);
        cairo_new_path(p.cr());
    }
}

// Its back: a jewel-toned pattern with a star emblem, one colour per stage.
void cardBack(Painter& p, double w, double h, const Rgb& colour) {
    const double r = w * 0.1;
    p.roundedRect(w * 0.03, h * 0.02, w * 0.94, h * 0.96, r);
    p.fillVertical(0, h, {{0, lighter(colour, 0.25)}, {1, darker(colour, 0.4)}});
    p.stroke(GOLD, w * 0.05);
    p.stroke(GOLD_DARK, w * 0.015);
    cairo_new_path(p.cr());
    cairo_save(p.cr());
    p.roundedRect(w * 0.1, h * 0.07, w * 0.8, h * 0.86, r * 0.6);
    // cairo_clip also uses up the path, so the lattice starts from an empty one. A clip can only
    // be narrowed, so the surrounding save and restore is what lifts it for the glow and star.
    cairo_clip(p.cr());
    for (int i = -6; i < 12; ++i) {  // diagonal lattice
        // Each i adds two lines from the same x, one falling and one rising, both leaning right by
        // h. That lean is why i begins below zero: lines starting left of the card still cross it.
        cairo_move_to(p.cr(), i * w * 0.16, 0);
        cairo_line_to(p.cr(), i * w * 0.16 + h, h);
        cairo_move_to(p.cr(), i * w * 0.16, h);
        cairo_line_to(p.cr(), i * w * 0.16 + h, 0);
    }
    p.stroke({1, 1, 1, 0.12}, w * 0.02);
    cairo_new_path(p.cr());
    cairo_restore(p.cr());
    p.glow(w / 2, h / 2, w * 0.4, {1, 0.9, 0.5, 0.5});
    p.star(w / 2, h / 2, w * 0.26, w * 0.11, 5);
    p.fillRadial(w / 2, h / 2, w * 0.26, {{0, hex(0xfffbe0)}, {0.5, GOLD}, {1, hex(0xb87400)}});
    p.stroke(GOLD_DARK, w * 0.02);
    cairo_new_path(p.cr());
}

void higherWinBadge(Painter& p, double w, double h) {
    p.glow(w / 2, h / 2, w * 0.5, {1, 0.9, 0.4, 0.6});
    p.polygon({{w * 0.5, h * 0.08},
               {w * 0.86, h * 0.45},
               {w * 0.64, h * 0.45},
               {w * 0.64, h * 0.62},
               {w * 0.36, h * 0.62},
               {w * 0.36, h * 0.45},
               {w * 0.14, h * 0.45}});
    p.fillVertical(h * 0.08, h * 0.62, {{0, hex(0x8dff7a)}, {1, hex(0x1f9a2a)}});
    p.stroke(hex(0x0b4a16), w * 0.025);
    cairo_new_path(p.cr());
    p.lettering("HIGHER", w / 2, h * 0.74, h * 0.13, w * 0.9, hex(0xffffff), CREAM, hex(0x0b4a16));
    p.lettering("WIN", w / 2, h * 0.9, h * 0.13, w * 0.9, hex(0xfff6a0), hex(0xffa800),
                hex(0x4a1600));
}

void checkboxBox(Painter& p, double w, double h) {
    p.roundedRect(w * 0.06, h * 0.06, w * 0.88, h * 0.88, w * 0.18);
    p.fillVertical(0, h, {{0, hex(0x2a1a5e)}, {1, hex(0x120a2e)}});
    p.stroke(GOLD, w * 0.06);
    p.stroke(GOLD_DARK, w * 0.02);
    cairo_new_path(p.cr());
    p.glossTop(w * 0.06, h * 0.06, w * 0.88, h * 0.88, w * 0.18, 0.25);
}

void tick(Painter& p, double w, double h) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    // One continuous line, on the same square as checkboxBox and drawn at the same 120 by 120 in
    // uiPictures, so it can be laid over the box unchanged.
    cairo_move_to(cr, w * 0.22, h * 0.52);
    cairo_line_to(cr, w * 0.43, h * 0.72);
    cairo_line_to(cr, w * 0.8, h * 0.28);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    p.stroke(hex(0x0b4a16), w * 0.2);
    p.stroke(hex(0x6ee06a), w * 0.12);
    cairo_new_path(cr);
}

void padlock(Painter& p, double w, double h) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    // cairo_arc adds full turns until the end angle exceeds the start, so PI to 0 runs through 3/2
    // PI, the upper half with y pointing down. Its ends stop at 0.4h, where the body begins, and
    // the body drawn next covers the round caps.
    cairo_arc(cr, w / 2, h * 0.4, w * 0.26, PI, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    p.stroke(hex(0x5a5a66), w * 0.13);
    p.stroke(hex(0xc8d0dc), w * 0.07);
    cairo_new_path(cr);
    p.roundedRect(w * 0.12, h * 0.4, w * 0.76, h * 0.52, w * 0.12);
    p.fillVertical(h * 0.4, h * 0.92, {{0, hex(0xffe680)}, {0.5, GOLD}, {1, hex(0xa86a00)}});
    p.stroke(GOLD_DARK, w * 0.04);
    cairo_new_path(cr);
    p.glossTop(w * 0.12, h * 0.4, w * 0.76, h * 0.52, w * 0.12, 0.4);
    p.circle(w / 2, h * 0.62, w * 0.08);
    p.fillSolid(hex(0x3a2000));
    cairo_new_path(cr);
    // The slot starts at 0.63h, inside the circle, and uses the same colour, so the two read as
    // one keyhole.
    p.roundedRect(w * 0.46, h * 0.63, w * 0.08, h * 0.14, w * 0.03);
    p.fillSolid(hex(0x3a2000));
    cairo_new_path(cr);
}

void progressBar(Painter& p, double w, double h) {
    p.roundedRect(0, 0, w, h, h / 2);
    p.fillVertical(0, h, {{0, hex(0xfff07a)}, {0.5, hex(0xffb300)}, {1, hex(0xd06a00)}});
    cairo_new_path(p.cr());
    p.glossTop(0, 0, w, h, h / 2, 0.55);
}

void sliderBar(Painter& p, double w, double h) {
    p.roundedRect(w * 0.01, h * 0.25, w * 0.98, h * 0.5, h * 0.25);
    p.fillVertical(h * 0.25, h * 0.75, {{0, hex(0x0a0620)}, {1, hex(0x3a2a70)}});
    p.stroke(GOLD, h * 0.08);
    cairo_new_path(p.cr());
}

void sliderBall(Painter& p, double w, double h) {
    const double r = std::min(w, h) * 0.44;
    p.circle(w / 2, h / 2, r);
    p.fillRadial(w / 2, h / 2, r, {{0, hex(0xfffbe0)}, {0.5, GOLD}, {1, hex(0xb87400)}});
    p.stroke(GOLD_DARK, r * 0.12);
    cairo_new_path(p.cr());
}

// A full-screen backdrop: a deep radial gradient, soft rays, scattered sparkles and a row of
// marquee bulbs along the top and bottom.
void backdrop(Painter& p, double w, double h, const Rgb& centre, const Rgb& edge, bool bulbs) {
    cairo_pattern_t* pattern =
        cairo_pattern_create_radial(w / 2, h * 0.45, h * 0.05, w / 2, h * 0.5, w * 0.7);
    cairo_pattern_add_color_stop_rgb(pattern, 0, centre.r, centre.g, centre.b);
    cairo_pattern_add_color_stop_rgb(pattern, 1, edge.r, edge.g, edge.b);
    cairo_set_source(p.cr(), pattern);
    // Paints everything within the current clip, not just a w by h box. The gradient's outer
    // radius of 0.7w is 1433.6 at 2048 by 1152, while the corners lie about 1175 from the centre,
    // so even they stop short of the full edge colour.
    cairo_paint(p.cr());
    cairo_pattern_destroy(pattern);
    p.rays(w / 2, h * 0.45, w * 0.7, 28, {1, 0.85, 0.6, 0.12});
    unsigned seed = 12345;  // fixed, so every build draws the same sky
    auto next = [&seed] {
        // A linear congruential step that wraps modulo 2^32. The low bits of such a generator
        // repeat quickly, so eight are dropped and the next sixteen are scaled to 0 to 1
        // inclusive.
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xffff) / 65535.0;
    };
    for (int i = 0; i < 40; ++i) {
        // Three draws per sparkle, taken in the order x, y, r; adding or moving a draw shifts the
        // sparkles after it. Sizes run from 0.006h to 0.02h. The seed restarts on each call, so
        // equal-sized backdrops share one layout.
        double x = next() * w, y = next() * h, r = h * (0.006 + 0.014 * next());
        p.sparkle(x, y, r, {1, 0.95, 0.8, 1});
    }
    if (bulbs) {
        const double t = h * 0.03;
        for (int i = 0; i < 32; ++i) {
            double x = w * (i + 0.5) / 32;
            for (double y : {t, h - t}) {
                p.glow(x, y, t * 1.2, {1, 0.9, 0.5, 0.7});
                p.circle(x, y, t * 0.35);
                p.fillSolid(hex(0xfffbe0));
                cairo_new_path(p.cr());
            }
        }
    }
}

}  // namespace

std::vector<std::pair<std::string, std::vector<UiPicture>>> namedSheets() {
    std::vector<UiPicture> cards;
    const unsigned stageColours[] = {0x7b2fbe, 0x1f6fd0, 0xc8102e};
    for (int stage = 0; stage < 3; ++stage) {
        Rgb colour = hex(stageColours[stage]);
        // The first digit is the stage from 0 to 2 and the second the side, 1 for the face and 2
        // for the back, so stage 2 gives bonusgame1_21.png and bonusgame1_22.png. colour is
        // captured by value because the functions outlive this loop.
        cards.push_back({"bonusgame1_" + std::to_string(stage) + "1.png", 180, 240,
                         [colour](Painter& p, double w, double h) { cardFace(p, w, h, colour); }});
        cards.push_back({"bonusgame1_" + std::to_string(stage) + "2.png", 180, 240,
                         [colour](Painter& p, double w, double h) { cardBack(p, w, h, colour); }});
    }
    cards.push_back({"bonusgame1_higherwin.png", 140, 140, higherWinBadge});
    std::vector<UiPicture> daily;
    for (const auto& picture : uiPictures()) {
        // rfind with position 0 is a starts-with test. Selection goes by name alone, so a renamed
        // picture drops out without an error. As the list stands, six pictures match, and being
        // copies they also remain in uiPictures.
        if (picture.name.rfind("daily_bonus_", 0) == 0 ||
            picture.name == "consecutiveDay_coin.png") {
            daily.push_back(picture);
        }
    }
    return {{"MagiLairBonus", cards}, {"consecutiveDay", daily}};
}

void drawLevelButton(Painter& p, double w, double h, const std::vector<std::string>& symbols) {
    panel(p, w, h, hex(0x1d5fbf));
    p.rays(w / 2, h * 0.42, h * 0.5, 18, {1, 0.9, 0.5, 0.35});
    const double size = h * 0.5;
    const double count = static_cast<double>(symbols.size());
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        // The middle symbol stands in front and a little larger.
        const bool middle = symbols.size() == 3 && i == 1;
        const double s = middle ? size * 1.15 : size;
        // Spreads the symbols 0.27w apart around the middle: three land at 0.23w, 0.5w and 0.77w,
        // one at 0.5w. Working in double matters, since i minus (count - 1) / 2 goes negative and
        // would wrap in std::size_t. An empty list draws no symbols but still gets the panel and
        // PLAY.
        const double cx = w * (0.5 + (static_cast<double>(i) - (count - 1) / 2) * 0.27);
        p.save();
        cairo_translate(p.cr(), cx - s / 2, h * 0.42 - s / 2);
        drawTile(p, symbols[i], s);
        p.restore();
    }
    // The loop paints left to right, so the third symbol overlaps the second. This repeats the
    // second at the position and size the loop gave it; if one of the two sizes changes, change
    // both.
    if (symbols.size() == 3) {  // redraw the middle one over its neighbours
        const double s = size * 1.15;
        p.save();
        cairo_translate(p.cr(), w / 2 - s / 2, h * 0.42 - s / 2);
        drawTile(p, symbols[1], s);
        p.restore();
    }
    p.roundedRect(w * 0.3, h * 0.73, w * 0.4, h * 0.2, h * 0.1);
    p.fillVertical(h * 0.73, h * 0.93, {{0, hex(0x6ee06a)}, {1, hex(0x1f9a2a)}});
    p.stroke(GOLD, h * 0.015);
    cairo_new_path(p.cr());
    p.lettering("PLAY", w / 2, h * 0.83, h * 0.13, w * 0.36, hex(0xffffff), CREAM, hex(0x0b4a16));
}

void drawTileLikeSeven(Painter& p, double size) {
    p.glow(size * 0.5, size * 0.5, size * 0.5, {1, 0.85, 0.2, 0.5});
    p.lettering("777", size * 0.5, size * 0.52, size * 0.5, size * 1.3, hex(0xff6060),
                hex(0xb00010), hex(0xffd24a), "DejaVu Serif");
}

// Lists pictures in a fixed order and defers the drawing: each entry carries a function to be
// called later with a Painter and the width and height. The list is rebuilt on each call, and
// namedSheets calls it too, so nothing here may depend on being run once.
std::vector<UiPicture> uiPictures() {
    std::vector<UiPicture> pictures;
    auto add = [&](std::string name, int w, int h,
                   std::function<void(Painter&, double, double)> f) {
        pictures.push_back({std::move(name), w, h, std::move(f)});
    };
    const struct {
        const char* name;
        unsigned colour;
        const char* title;
    } wideButtons[] = {{"button_green", 0x2fbf4a, "OK"},   {"button_blue", 0x1f7fe0, "PLAY"},
                       {"button_red", 0xe0283c, "CANCEL"}, {"button_orange", 0xff8a00, "COLLECT"},
                       {"button_purple", 0x8e2fd1, "BUY"}, {"button_plain", 0x1f7fe0, ""}};
    const struct {
        ButtonState state;
        const char* suffix;
    } states[] = {{ButtonState::Normal, "normal"},
                  {ButtonState::Pressed, "pressed"},
                  {ButtonState::Disabled, "disabled"}};
    for (const auto& b : wideButtons) {
        for (const auto& s : states) {
            // Copies of colour, title and state are captured because these locals are gone by the
            // time the function runs.
            Rgb colour = hex(b.colour);
            std::string title = b.title;
            ButtonState state = s.state;
            add(std::string(b.name) + "_" + s.suffix + ".png", 400, 140,
                [=](Painter& p, double w, double h) { button(p, w, h, colour, state, title); });
        }
    }
    for (const auto& s : states) {
        ButtonState state = s.state;
        std::string suffix = std::string("_") + s.suffix + ".png";
        add("button_spin" + suffix, 320, 320, [=](Painter& p, double w, double h) {
            // SPIN is passed as the icon, so the caption follows the pressed face. Capturing by
            // reference works in the inner function because roundButton calls it before returning.
            roundButton(p, w, h, hex(0x2fbf4a), state,
                        [&](Painter& q, double cx, double cy, double r) {
                            q.lettering("SPIN", cx, cy, r * 0.5, r * 1.5, hex(0xffffff), CREAM,
                                        hex(0x0b4a16));
                        });
        });
        add("button_settings" + suffix, 140, 140, [=](Painter& p, double w, double h) {
            roundButton(p, w, h, hex(0x1f7fe0), state, gearIcon);
        });
        add("button_leaderboard" + suffix, 140, 140, [=](Painter& p, double w, double h) {
            roundButton(p, w, h, hex(0x8e2fd1), state, trophyIcon);
        });
        add("button_rate" + suffix, 140, 140, [=](Painter& p, double w, double h) {
            roundButton(p, w, h, hex(0xff8a00), state, rateIcon);
        });
        add("button_menu" + suffix, 140, 140, [=](Painter& p, double w, double h) {
            roundButton(p, w, h, hex(0x1f7fe0), state, menuIcon);
        });
        add("button_close" + suffix, 110, 110, [=](Painter& p, double w, double h) {
            roundButton(p, w, h, hex(0xe0283c), state, cross);
        });
        add("button_plus" + suffix, 120, 120, [=](Painter& p, double w, double h) {
            roundButton(
                p, w, h, hex(0x1f7fe0), state,
                [](Painter& q, double cx, double cy, double r) { plusMinus(q, cx, cy, r, true); });
        });
        add("button_minus" + suffix, 120, 120, [=](Painter& p, double w, double h) {
            roundButton(
                p, w, h, hex(0x1f7fe0), state,
                [](Painter& q, double cx, double cy, double r) { plusMinus(q, cx, cy, r, false); });
        });
    }
    add("panel.png", 900, 600,
        [](Painter& p, double w, double h) { panel(p, w, h, hex(0x3b1670)); });
    // The HUD's experience strip: stars, progress bar and experience on one plate.
    add("hud_experience_plate.png", 580, 66,
        [](Painter& p, double w, double h) { panel(p, w, h, hex(0x1a0f3d)); });
    add("panel_small.png", 420, 120,
        [](Painter& p, double w, double h) { panel(p, w, h, hex(0x1a0f3d)); });
    add("hud_bar.png", 2048, 180,
        [](Painter& p, double w, double h) { panel(p, w, h, hex(0x24124f)); });
    add("popup_background.png", 1200, 820, popup);
    // The same coin is issued under four names, at 128 or 160 units, so a change to coin reaches
    // them all, as well as the coin pile.
    add("icon_home_coin.png", 128, 128, [](Painter& p, double w, double h) { coin(p, w, h, "$"); });
    add("coin.png", 128, 128, [](Painter& p, double w, double h) { coin(p, w, h, "$"); });
    add("inapp_coin_icon.png", 160, 160,
        [](Painter& p, double w, double h) { coin(p, w, h, "$"); });
    add("consecutiveDay_coin.png", 160, 160,
        [](Painter& p, double w, double h) { coin(p, w, h, "$"); });
    add("daily_bonus_coins.png", 320, 320, coinPile);
    add("Gem_big.png", 192, 192,
        [](Painter& p, double w, double h) { gem(p, w, h, hex(0xff2f6a)); });
    add("gem_blue.png", 128, 128,
        [](Painter& p, double w, double h) { gem(p, w, h, hex(0x2fa8ff)); });
    add("gem_green.png", 128, 128,
        [](Painter& p, double w, double h) { gem(p, w, h, hex(0x33d17a)); });
    add("daily_bonus_gems.png", 320, 320, gemPile);
    add("star.png", 160, 160,
        [](Painter& p, double w, double h) { starPicture(p, w, h, hex(0xffc928)); });
    add("Module_Leaderboard_gold-star.png", 128, 128,
        [](Painter& p, double w, double h) { starPicture(p, w, h, hex(0xffc928)); });
    add("Module_Leaderboard_silver-star.png", 128, 128,
        [](Painter& p, double w, double h) { starPicture(p, w, h, hex(0xc8d0dc)); });
    add("Module_Leaderboard_bronze-star.png", 128, 128,
        [](Painter& p, double w, double h) { starPicture(p, w, h, hex(0xd08a4a)); });
    add("reel_bg.png", 280, 800, reelBackground);
    add("reel_frame.png", 1500, 880, reelFrame);
    add("big_win.png", 1400, 400, [](Painter& p, double w, double h) {
        banner(p, w, h, "BIG WIN!", hex(0xfff6a0), hex(0xff9a00));
    });
    add("mega_win.png", 1400, 400, [](Painter& p, double w, double h) {
        banner(p, w, h, "MEGA WIN!", hex(0xffd0f0), hex(0xff2fa0));
    });
    add("top_win.png", 1400, 400, [](Painter& p, double w, double h) {
        banner(p, w, h, "TOP WIN!", hex(0xd0f4ff), hex(0x2f9aff));
    });
    add("five_of_a_kind.png", 1400, 400, [](Painter& p, double w, double h) {
        banner(p, w, h, "5 OF A KIND", hex(0xe0ffd0), hex(0x2fbf4a));
    });
    add("level_up.png", 1200, 360, [](Painter& p, double w, double h) {
        banner(p, w, h, "LEVEL UP!", hex(0xfff6a0), hex(0xff6a00));
    });
    add("free_spins.png", 1200, 360, [](Painter& p, double w, double h) {
        banner(p, w, h, "FREE SPINS", hex(0xf0d8ff), hex(0x9b2fff));
    });
    add("glow_rays.png", 512, 512, [](Painter& p, double w, double h) {
        p.rays(w / 2, h / 2, w / 2, 20, {1, 0.9, 0.4, 0.9});
    });
    add("bonus_wheel.png", 800, 800, drawBonusWheel);
    add("wheel_pointer.png", 100, 140, drawWheelPointer);
    add("sparkle.png", 64, 64, [](Painter& p, double w, double h) {
        p.sparkle(w / 2, h / 2, w * 0.48, {1, 1, 0.8, 1});
    });
    add("particle_dot.png", 32, 32, [](Painter& p, double w, double h) {
        p.glow(w / 2, h / 2, w / 2, {1, 1, 1, 1});
    });
    add("common_loading.png", 160, 160, loadingWheel);
    add("checkbox_off.png", 120, 120, checkboxBox);
    add("checkbox_tick.png", 120, 120, tick);
    add("lock.png", 160, 200, padlock);
    add("progress_bar.png", 300, 24, progressBar);
    add("slider_bar.png", 600, 40, sliderBar);
    add("slider_ball.png", 56, 56, sliderBall);
    add("main_menu_bg.png", 2048, 1152, [](Painter& p, double w, double h) {
        backdrop(p, w, h, hex(0x7a1f8f), hex(0x1a0630), true);
    });
    add("hidden_selection_bg.png", 2048, 1152, [](Painter& p, double w, double h) {
        backdrop(p, w, h, hex(0x1f5f7a), hex(0x06121f), false);
    });
    add("pay_table_line_orange.png", 36, 36,
        [](Painter& p, double w, double h) { payCell(p, w, h, hex(0xff9a1f)); });
    add("pay_table_line_green.png", 36, 36,
        [](Painter& p, double w, double h) { payCell(p, w, h, hex(0x2fbf4a)); });
    add("pay_table_line_red.png", 36, 36,
        [](Painter& p, double w, double h) { payCell(p, w, h, hex(0xe0283c)); });
    add("pay_table_line_white.png", 36, 36,
        [](Painter& p, double w, double h) { payCell(p, w, h, hex(0xf4f4f4)); });
    add("best_value.png", 360, 140, [](Painter& p, double w, double h) {
        button(p, w, h, hex(0x2fbf4a), ButtonState::Normal, "BEST VALUE");
    });
    add("most_popular.png", 360, 140, [](Painter& p, double w, double h) {
        button(p, w, h, hex(0x1f7fe0), ButtonState::Normal, "MOST POPULAR");
    });
    // The sale badge carries its percentage as a label of the cell.
    add("sale_badge.png", 360, 140, [](Painter& p, double w, double h) {
        button(p, w, h, hex(0xff2f6a), ButtonState::Normal, "");
    });
    add("special_offer.png", 360, 140, [](Painter& p, double w, double h) {
        button(p, w, h, hex(0xff2f6a), ButtonState::Normal, "SPECIAL OFFER");
    });
    // The day boxes' title ribbons (the day is a label over them): plain, and gold once the
    // day is collected.
    add("daily_bonus_day_title.png", 800, 160,
        [](Painter& p, double w, double h) { dayRibbon(p, w, h, hex(0x6a2fd0)); });
    add("daily_bonus_golden_title.png", 800, 160,
        [](Painter& p, double w, double h) { dayRibbon(p, w, h, hex(0xf0a800)); });
    add("daily_bonus_info_block_gold.png", 300, 220,
        [](Painter& p, double w, double h) { panel(p, w, h, hex(0xb07a10)); });
    add("level_button.png", 480, 320,
        [](Painter& p, double w, double h) { levelButton(p, w, h, "LUCKY FRUITS", false); });
    // Same 480 by 320 as the level button, since the shade's fractions only line up on a picture
    // of equal proportions.
    add("level_button_locked.png", 480, 320, lockedLevelShade);
    add("ComingSoonButton.png", 480, 320,
        [](Painter& p, double w, double h) { levelButton(p, w, h, "COMING SOON", true); });
    add("download_badge.png", 96, 96, [](Painter& p, double w, double h) {
        roundButton(p, w, h, hex(0x1f7fe0), ButtonState::Normal,
                    [](Painter& q, double cx, double cy, double r) {
                        // An arrow pointing down, head first. The shaft reaches to cy and the head
                        // starts at cy - 0.05r, so they overlap by 0.05r in the same white and no
                        // seam shows.
                        q.polygon({{cx - r * 0.4, cy - r * 0.05},
                                   {cx + r * 0.4, cy - r * 0.05},
                                   {cx, cy + r * 0.5}});
                        q.fillSolid(hex(0xffffff));
                        cairo_new_path(q.cr());
                        q.roundedRect(cx - r * 0.14, cy - r * 0.55, r * 0.28, r * 0.55, r * 0.05);
                        q.fillSolid(hex(0xffffff));
                        cairo_new_path(q.cr());
                    });
    });
    return pictures;
}

}  // namespace contentgen
