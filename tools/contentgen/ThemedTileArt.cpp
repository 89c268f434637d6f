/*
 * Draws slot-style tile pictures with cairo, choosing the picture by tile name. drawThemedTile
 * looks the name up in a table and runs one drawing function, which paints back to front: glow,
 * large shapes, details, then highlights. Coordinates and line widths are fractions of the tile's
 * side, so one drawing serves any size. The functions share the Painter's cairo context, so
 * current path, transform, clip and fill rule carry over from step to step. Each shape is
 * therefore built, filled, stroked and then cleared with cairo_new_path, and temporary state is
 * put back before the function returns.
 */
#include "tools/contentgen/ThemedTileArt.h"

#include <cmath>
#include <functional>
#include <map>

namespace contentgen {

namespace {

// Cairo angles are in radians and run from the positive x axis towards positive y. With y pointing
// down, an arc from PI to 2 * PI is the upper half of a circle and one from 0 to PI the lower
// half.
constexpr double PI = 3.14159265358979323846;
// Gold parts across the tiles share this colour so that they match; GOLD_DARK is mostly the thin
// outline around them.
const Rgb GOLD = hex(0xffd24a);
const Rgb GOLD_DARK = hex(0x7a4a00);
const Rgb INK = hex(0x1a1030);

using Points = std::vector<std::pair<double, double>>;

// A glossy body: gradient from a light top to a dark bottom, dark outline.
void body(Painter& p, double y0, double y1, const Rgb& colour, double line) {
    // y0 and y1 should be the top and bottom of the current path, in the same coordinates, so the
    // gradient spans the whole shape. The fill has to leave the path in place, because the stroke
    // below uses it again.
    p.fillVertical(y0, y1, {{0, lighter(colour, 0.45)}, {0.5, colour}, {1, darker(colour, 0.4)}});
    // Stroked after the fill, since a line is centred on its path and the fill would otherwise
    // cover its inner half.
    p.stroke(darker(colour, 0.7), line);
    // The caller's path is used up here, so a caller that wants another pass over the same shape
    // must build it again.
    cairo_new_path(p.cr());
}

// A translucent white spot that lets the colour below show through, so it is called after the
// surface it lies on has been painted. Like body, it clears the path when done.
void shine(Painter& p, double cx, double cy, double rx, double ry) {
    p.ellipse(cx, cy, rx, ry);
    p.fillSolid({1, 1, 1, 0.6});
    cairo_new_path(p.cr());
}

// Card ranks: a round-cornered badge in the rank's colour with the rank lettered in gold.
void rank(Painter& p, double s, const std::string& text, const Rgb& colour) {
    // The glow comes first so that the badge covers its middle and only the halo around the edges
    // stays visible.
    p.glow(s * 0.5, s * 0.5, s * 0.5, {colour.r, colour.g, colour.b, 0.45});
    p.roundedRect(s * 0.16, s * 0.1, s * 0.68, s * 0.8, s * 0.12);
    p.fillVertical(s * 0.1, s * 0.9, {{0, lighter(colour, 0.35)}, {1, darker(colour, 0.45)}});
    // Both strokes follow the same outline. The wide one is 0.04 and the narrow one 0.012, so a
    // dark line runs down the middle with 0.014 of gold left on either side; swapping them would
    // hide the dark line.
    p.stroke(GOLD, s * 0.04);
    p.stroke(GOLD_DARK, s * 0.012);
    p.glossTop(s * 0.16, s * 0.1, s * 0.68, s * 0.8, s * 0.12, 0.4);
    cairo_new_path(p.cr());
    // The darker shade of the badge colour ties the lettering to its rank, while the two golds are
    // the same for every rank.
    p.lettering(text, s * 0.5, s * 0.52, s * 0.56, s * 0.62, hex(0xfff6c8), hex(0xffb300),
                darker(colour, 0.75), "DejaVu Serif");
}

// A cut gem: table, crown facets and pavilion, each facet its own shade.
void gem(Painter& p, double s, const Rgb& colour, double width, double height) {
    // The stone is not centred on its height: it runs from 0.42 of height above the middle to 0.5
    // below, 0.92 in all. With width 0.62 and height 0.7, top is 0.206, girdle 0.43 and bottom
    // 0.85 of s, half is 0.31 and table about 0.17.
    const double cx = s * 0.5, top = s * (0.5 - height * 0.42), girdle = s * (0.5 - height * 0.1);
    const double bottom = s * (0.5 + height * 0.5), half = s * width / 2, table = half * 0.55;
    p.glow(cx, s * 0.5, s * 0.5, {colour.r, colour.g, colour.b, 0.4});
    Points outline = {{cx - table, top},
                      {cx + table, top},
                      {cx + half, girdle},
                      {cx, bottom},
                      {cx - half, girdle}};
    p.polygon(outline);
    // A base coat under the facets. Neighbouring facets are antialiased separately along their
    // shared edges, and without this coat the background could show through as hairlines.
    p.fillSolid(colour);
    cairo_new_path(p.cr());
    // Crown facets, light to the upper left.
    p.polygon({{cx - table, top},
               {cx + table, top},
               {cx + table * 0.5, girdle},
               {cx - table * 0.5, girdle}});
    // The table facet narrows from full table width at the top to half of it at the girdle. The
    // side crown facets and the pavilion reuse those same girdle points, so the six facets meet
    // without gaps.
    p.fillSolid(lighter(colour, 0.55));
    cairo_new_path(p.cr());
    p.polygon({{cx - table, top}, {cx - table * 0.5, girdle}, {cx - half, girdle}});
    p.fillSolid(lighter(colour, 0.3));
    cairo_new_path(p.cr());
    p.polygon({{cx + table, top}, {cx + half, girdle}, {cx + table * 0.5, girdle}});
    p.fillSolid(darker(colour, 0.15));
    cairo_new_path(p.cr());
    // Pavilion.
    p.polygon({{cx - half, girdle}, {cx - table * 0.5, girdle}, {cx, bottom}});
    p.fillSolid(darker(colour, 0.1));
    cairo_new_path(p.cr());
    p.polygon({{cx - table * 0.5, girdle}, {cx + table * 0.5, girdle}, {cx, bottom}});
    // The only facet with a gradient; the flat shades beside it go from slightly dark on the left
    // to much darker on the right, which keeps the light coming from the upper left.
    p.fillVertical(girdle, bottom, {{0, lighter(colour, 0.2)}, {1, darker(colour, 0.3)}});
    cairo_new_path(p.cr());
    p.polygon({{cx + table * 0.5, girdle}, {cx + half, girdle}, {cx, bottom}});
    p.fillSolid(darker(colour, 0.45));
    cairo_new_path(p.cr());
    // The silhouette is stroked last because the facets reach right up to it and would cover the
    // inner half of the line.
    p.polygon(outline);
    p.stroke(darker(colour, 0.7), s * 0.025);
    cairo_new_path(p.cr());
    p.sparkle(cx - table * 0.6, top + s * 0.04, s * 0.09, {1, 1, 1, 0.95});
}

// A tall six-sided crystal standing on its point.
void crystal(Painter& p, double s) {
    const Rgb colour = hex(0x9d5cff);
    p.glow(s * 0.5, s * 0.5, s * 0.5, {0.6, 0.4, 1, 0.45});
    Points outline = {{s * 0.5, s * 0.06}, {s * 0.7, s * 0.25}, {s * 0.7, s * 0.72},
                      {s * 0.5, s * 0.94}, {s * 0.3, s * 0.72}, {s * 0.3, s * 0.25}};
    p.polygon(outline);
    // The whole crystal gets the base colour, and only the left half is then repainted. The right
    // half keeps this flat colour, apart from the pale strip beside the centre line.
    p.fillSolid(colour);
    cairo_new_path(p.cr());
    p.polygon({{s * 0.5, s * 0.06}, {s * 0.5, s * 0.94}, {s * 0.3, s * 0.72}, {s * 0.3, s * 0.25}});
    // The gradient covers the full tile from 0 to s, while the crystal spans 0.06 to 0.94, so the
    // shape shows nearly but not quite the end colours.
    p.fillVertical(0, s, {{0, hex(0xe6d4ff)}, {1, hex(0x7b3fe0)}});
    cairo_new_path(p.cr());
    p.polygon({{s * 0.5, s * 0.06}, {s * 0.6, s * 0.3}, {s * 0.6, s * 0.7}, {s * 0.5, s * 0.94}});
    p.fillSolid({1, 1, 1, 0.35});
    cairo_new_path(p.cr());
    p.polygon(outline);
    p.stroke(hex(0x2e0b66), s * 0.025);
    cairo_new_path(p.cr());
    p.sparkle(s * 0.38, s * 0.22, s * 0.1, {1, 1, 1, 1});
    p.sparkle(s * 0.68, s * 0.78, s * 0.06, {1, 0.9, 1, 1});
}

// Painted from glass to liquid to bubbles to cork, so each layer lies over the one before it; the
// shine on the glass comes last.
void potion(Painter& p, double s) {
    cairo_t* cr = p.cr();
    p.circle(s * 0.5, s * 0.62, s * 0.3);
    // The neck joins the path of the bowl so both are filled in one pass. It ends at 0.38, below
    // the bowl's top at 0.32, so the two overlap and leave no gap.
    cairo_rectangle(cr, s * 0.41, s * 0.16, s * 0.18, s * 0.22);
    p.fillRadial(s * 0.42, s * 0.55, s * 0.36, {{0, {1, 1, 1, 0.55}}, {1, {0.75, 0.9, 1, 0.35}}});
    p.stroke(hex(0x1d3557), s * 0.025);
    cairo_new_path(cr);
    // The liquid fills the lower part of the bowl.
    cairo_save(cr);
    // The clip circle has radius 0.27 against 0.3 for the bowl, which leaves a rim of bare glass
    // around the liquid.
    p.circle(s * 0.5, s * 0.62, s * 0.27);
    cairo_clip(cr);
    // The rectangle only sets the liquid's level at 0.55. It runs far past the bowl at the sides
    // and bottom, and the clip cuts it to the round shape.
    cairo_rectangle(cr, 0, s * 0.55, s, s);
    p.fillVertical(s * 0.55, s * 0.9, {{0, hex(0xff6ad5)}, {1, hex(0x8a0f6e)}});
    cairo_new_path(cr);
    // Drops the clip; otherwise the cork and the rest of the drawing would be cut to the bowl.
    // Cairo's save and restore do not cover the path, which is why it is cleared separately.
    cairo_restore(cr);
    for (int i = 0; i < 4; ++i) {
        // Bubbles grow from left to right and alternate between two heights: the first has radius
        // 0.02 at (0.4, 0.7), the last 0.044 at (0.61, 0.65).
        p.circle(s * (0.4 + 0.07 * i), s * (0.7 - 0.05 * (i % 2)), s * (0.02 + 0.008 * i));
        p.fillSolid({1, 1, 1, 0.7});
    }
    cairo_new_path(cr);
    p.roundedRect(s * 0.38, s * 0.08, s * 0.24, s * 0.1, s * 0.03);
    body(p, s * 0.08, s * 0.18, hex(0xb5793a), s * 0.02);
    shine(p, s * 0.38, s * 0.5, s * 0.05, s * 0.09);
}

// The page block is drawn first, and the cover, shifted 0.04 up and left and slightly narrower,
// goes over it. What stays visible is a strip of pages 0.06 wide on the right and 0.04 deep at the
// bottom.
void spellbook(Painter& p, double s) {
    p.roundedRect(s * 0.2, s * 0.14, s * 0.62, s * 0.74, s * 0.04);
    p.fillSolid(hex(0xfff1cf));
    p.stroke(hex(0x6b4a2a), s * 0.02);
    cairo_new_path(p.cr());
    p.roundedRect(s * 0.16, s * 0.1, s * 0.6, s * 0.74, s * 0.05);
    body(p, s * 0.1, s * 0.84, hex(0x7a2fc9), s * 0.025);
    p.roundedRect(s * 0.16, s * 0.1, s * 0.1, s * 0.74, s * 0.03);
    p.fillSolid(hex(0x4a1585));
    cairo_new_path(p.cr());
    p.circle(s * 0.51, s * 0.47, s * 0.17);
    p.stroke(GOLD, s * 0.025);
    cairo_new_path(p.cr());
    p.star(s * 0.51, s * 0.47, s * 0.15, s * 0.06, 5);
    p.fillRadial(s * 0.51, s * 0.47, s * 0.15, {{0, hex(0xfff6c2)}, {1, hex(0xffb300)}});
    p.stroke(GOLD_DARK, s * 0.012);
    cairo_new_path(p.cr());
    // The two values are the tops of the corner pieces. Each is 0.06 high, so the upper one starts
    // at the cover's top edge, 0.1, and the lower one ends at its bottom edge, 0.84.
    for (double y : {0.1, 0.78}) {
        p.polygon({{s * 0.7, s * y}, {s * 0.76, s * y}, {s * 0.76, s * (y + 0.06)}});
        p.fillSolid(GOLD);
        cairo_new_path(p.cr());
    }
    p.glossTop(s * 0.16, s * 0.1, s * 0.6, s * 0.74, s * 0.05, 0.3);
}

// The face is a full circle; the beard then covers its lower part and the hat its upper part. The
// brim ends at 0.53 and the eyes start at about 0.548, so moving either one can hide the eyes.
void wizard(Painter& p, double s) {
    cairo_t* cr = p.cr();
    // Beard and face under the hat.
    p.circle(s * 0.5, s * 0.6, s * 0.16);
    p.fillRadial(s * 0.5, s * 0.58, s * 0.18, {{0, hex(0xffe0c2)}, {1, hex(0xe0a27a)}});
    p.stroke(hex(0x7a4a2a), s * 0.015);
    cairo_new_path(cr);
    p.polygon({{s * 0.32, s * 0.64}, {s * 0.68, s * 0.64}, {s * 0.5, s * 0.96}});
    p.fillVertical(s * 0.64, s * 0.96, {{0, hex(0xffffff)}, {1, hex(0xc9d3e8)}});
    p.stroke(hex(0x6a7390), s * 0.015);
    cairo_new_path(cr);
    for (double x : {0.44, 0.56}) {
        p.circle(s * x, s * 0.57, s * 0.022);
        p.fillSolid(INK);
    }
    cairo_new_path(cr);
    // The pointed hat with its brim and stars.
    cairo_move_to(cr, s * 0.28, s * 0.47);
    cairo_curve_to(cr, s * 0.4, s * 0.3, s * 0.5, s * 0.1, s * 0.72, s * 0.04);
    cairo_curve_to(cr, s * 0.6, s * 0.18, s * 0.64, s * 0.32, s * 0.72, s * 0.47);
    // Closing the path draws the hat's straight lower edge at 0.47, which is also the centre line
    // of the brim, so the brim drawn next hides the join.
    cairo_close_path(cr);
    body(p, s * 0.04, s * 0.47, hex(0x3b4fd6), s * 0.022);
    p.ellipse(s * 0.5, s * 0.47, s * 0.3, s * 0.06);
    body(p, s * 0.41, s * 0.53, hex(0x2d3bb0), s * 0.02);
    p.star(s * 0.5, s * 0.32, s * 0.06, s * 0.025, 5);
    p.fillSolid(GOLD);
    cairo_new_path(cr);
    p.star(s * 0.6, s * 0.18, s * 0.035, s * 0.015, 5);
    p.fillSolid(GOLD);
    cairo_new_path(cr);
}

// Paired parts use side as -1 or 1 and measure from the centre line at 0.5, so one offset gives
// both mirrored halves: 0.46 puts the wing tips at 0.04 and 0.96. The head and then the snout are
// painted over the wings and horns.
void dragon(Painter& p, double s) {
    cairo_t* cr = p.cr();
    const Rgb green = hex(0x2fbf4a);
    // Wings behind the head.
    for (int side : {-1, 1}) {
        p.polygon({{s * (0.5 + side * 0.12), s * 0.45},
                   {s * (0.5 + side * 0.46), s * 0.12},
                   {s * (0.5 + side * 0.4), s * 0.4},
                   {s * (0.5 + side * 0.46), s * 0.6}});
        body(p, s * 0.12, s * 0.6, hex(0xd13a2a), s * 0.02);
    }
    // Horns.
    for (int side : {-1, 1}) {
        p.polygon({{s * (0.5 + side * 0.08), s * 0.3},
                   {s * (0.5 + side * 0.26), s * 0.08},
                   {s * (0.5 + side * 0.2), s * 0.34}});
        body(p, s * 0.08, s * 0.34, hex(0xf5e6b0), s * 0.015);
    }
    p.ellipse(s * 0.5, s * 0.48, s * 0.22, s * 0.2);
    body(p, s * 0.28, s * 0.68, green, s * 0.025);
    p.ellipse(s * 0.5, s * 0.66, s * 0.16, s * 0.13);
    body(p, s * 0.53, s * 0.79, lighter(green, 0.2), s * 0.022);
    for (int side : {-1, 1}) {
        p.ellipse(s * (0.5 + side * 0.1), s * 0.43, s * 0.06, s * 0.045);
        p.fillSolid(hex(0xffe14a));
        p.stroke(INK, s * 0.012);
        cairo_new_path(cr);
        // The pupil is a tall slit, 0.015 by 0.04, kept inside the eye's 0.06 by 0.045.
        p.ellipse(s * (0.5 + side * 0.1), s * 0.43, s * 0.015, s * 0.04);
        p.fillSolid(INK);
        cairo_new_path(cr);
        p.circle(s * (0.5 + side * 0.05), s * 0.66, s * 0.018);
        p.fillSolid(darker(green, 0.7));
        cairo_new_path(cr);
    }
    // A puff of fire.
    p.glow(s * 0.5, s * 0.86, s * 0.14, {1, 0.55, 0.1, 0.9});
    p.star(s * 0.5, s * 0.88, s * 0.1, s * 0.05, 7);
    p.fillRadial(s * 0.5, s * 0.88, s * 0.1, {{0, hex(0xfff3a0)}, {1, hex(0xff5a1a)}});
    cairo_new_path(cr);
}

// The stand is painted before the ball. Its top is at 0.74 and the ball reaches down to 0.77, so
// the ball overlaps it and seems to rest in it.
void orb(Painter& p, double s) {
    p.polygon({{s * 0.3, s * 0.9}, {s * 0.7, s * 0.9}, {s * 0.62, s * 0.74}, {s * 0.38, s * 0.74}});
    body(p, s * 0.74, s * 0.9, hex(0xd99a1e), s * 0.02);
    p.glow(s * 0.5, s * 0.45, s * 0.45, {0.4, 0.7, 1, 0.5});
    p.circle(s * 0.5, s * 0.45, s * 0.32);
    // The gradient's centre sits up and left of the ball's centre at (0.5, 0.45), which makes the
    // ball look round. The lower right rim is about 0.41 from it, past the radius of 0.36, and so
    // falls beyond the last stop.
    p.fillRadial(
        s * 0.44, s * 0.38, s * 0.36,
        {{0, hex(0xe8fbff)}, {0.35, hex(0x5fd0ff)}, {0.8, hex(0x3b2fc9)}, {1, hex(0x1a0f66)}});
    p.stroke(hex(0x120a44), s * 0.025);
    cairo_new_path(p.cr());
    p.sparkle(s * 0.56, s * 0.5, s * 0.12, {1, 1, 1, 0.9});
    shine(p, s * 0.38, s * 0.3, s * 0.09, s * 0.05);
}

void shovel(Painter& p, double s) {
    cairo_t* cr = p.cr();
    cairo_save(cr);
    // From here to the restore the origin is the tile's centre and coordinates may be negative.
    // The tool is drawn upright and the rotation tilts it clockwise: the handle's top at (0,
    // -0.46) lands near (0.76, 0.12) of the tile, the blade's tip near (0.23, 0.90).
    cairo_translate(cr, s * 0.5, s * 0.5);
    cairo_rotate(cr, 0.6);
    p.roundedRect(-s * 0.035, -s * 0.46, s * 0.07, s * 0.56, s * 0.03);
    body(p, -s * 0.46, s * 0.1, hex(0xb5793a), s * 0.018);
    p.roundedRect(-s * 0.1, -s * 0.48, s * 0.2, s * 0.06, s * 0.03);
    body(p, -s * 0.48, -s * 0.42, hex(0xb5793a), s * 0.018);
    cairo_move_to(cr, -s * 0.16, s * 0.08);
    cairo_line_to(cr, s * 0.16, s * 0.08);
    cairo_curve_to(cr, s * 0.18, s * 0.3, s * 0.1, s * 0.42, 0, s * 0.48);
    cairo_curve_to(cr, -s * 0.1, s * 0.42, -s * 0.18, s * 0.3, -s * 0.16, s * 0.08);
    cairo_close_path(cr);
    // The gradient is given in the same turned coordinates as the path, so the shading runs along
    // the blade and not straight down the tile.
    p.fillVertical(s * 0.08, s * 0.48, {{0, hex(0xeef3f8)}, {1, hex(0x7d8a99)}});
    p.stroke(hex(0x2d3440), s * 0.02);
    cairo_new_path(cr);
    // Undoes the move and the turn; without it, anything drawn later on this context would be
    // tilted as well.
    cairo_restore(cr);
}

void lantern(Painter& p, double s) {
    cairo_t* cr = p.cr();
    // cairo_arc joins its start to the current point with a straight line if there is one, so the
    // path must be empty before the handle is drawn.
    cairo_new_path(cr);
    cairo_arc(cr, s * 0.5, s * 0.16, s * 0.1, PI, 2 * PI);
    p.stroke(hex(0x2d3440), s * 0.03);
    cairo_new_path(cr);
    p.glow(s * 0.5, s * 0.55, s * 0.45, {1, 0.8, 0.3, 0.6});
    p.roundedRect(s * 0.32, s * 0.3, s * 0.36, s * 0.48, s * 0.08);
    p.fillRadial(s * 0.5, s * 0.55, s * 0.26,
                 {{0, hex(0xfffbe0)}, {0.5, hex(0xffc93a)}, {1, hex(0xe07a00)}});
    p.stroke(hex(0x5a3a10), s * 0.02);
    cairo_new_path(cr);
    // The glass spans 0.3 to 0.78. The cap ends at 0.3 and the base starts at 0.78, and both are
    // painted afterwards so that they cover the glass's rounded corners and outline there.
    p.roundedRect(s * 0.28, s * 0.2, s * 0.44, s * 0.1, s * 0.03);
    body(p, s * 0.2, s * 0.3, hex(0xc0392b), s * 0.02);
    p.roundedRect(s * 0.28, s * 0.78, s * 0.44, s * 0.1, s * 0.03);
    body(p, s * 0.78, s * 0.88, hex(0xc0392b), s * 0.02);
    for (double x : {0.4, 0.6}) {
        cairo_rectangle(cr, s * (x - 0.012), s * 0.3, s * 0.024, s * 0.48);
        p.fillSolid(hex(0x3a2a20));
        cairo_new_path(cr);
    }
    p.ellipse(s * 0.5, s * 0.56, s * 0.04, s * 0.08);
    p.fillSolid({1, 1, 1, 0.9});
    cairo_new_path(cr);
}

void pickaxe(Painter& p, double s) {
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_translate(cr, s * 0.5, s * 0.5);
    // The negative angle leans the tool the other way from the shovel: the handle's lower end goes
    // to the bottom right, near (0.79, 0.84).
    cairo_rotate(cr, -0.7);
    p.roundedRect(-s * 0.035, -s * 0.3, s * 0.07, s * 0.75, s * 0.03);
    body(p, -s * 0.3, s * 0.45, hex(0xb5793a), s * 0.018);
    cairo_move_to(cr, -s * 0.42, -s * 0.12);
    // The head is a crescent between two tips at y -0.12. This curve peaks at -0.33 and the one
    // below returns at -0.24, so the metal is 0.09 thick in the middle and thins to nothing at the
    // tips.
    cairo_curve_to(cr, -s * 0.2, -s * 0.4, s * 0.2, -s * 0.4, s * 0.42, -s * 0.12);
    cairo_curve_to(cr, s * 0.2, -s * 0.28, -s * 0.2, -s * 0.28, -s * 0.42, -s * 0.12);
    cairo_close_path(cr);
    p.fillVertical(-s * 0.36, -s * 0.12, {{0, hex(0xf2f5f8)}, {1, hex(0x6d7a88)}});
    p.stroke(hex(0x2d3440), s * 0.02);
    cairo_new_path(cr);
    cairo_restore(cr);
}

void cart(Painter& p, double s) {
    for (int i = 0; i < 5; ++i) {  // a heap of gems on top
        // One colour for each turn of the loop, so the array and the loop's bound must change
        // together.
        static const unsigned colours[] = {0x2ee66b, 0xff3d5a, 0x3da5ff, 0xffd24a, 0xc56bff};
        // The condition on y holds only for i = 2, which lifts the middle gem to 0.30 while the
        // other four stay at 0.36, giving the heap its peak. The gems reach down to 0.45, where
        // the tub and rim painted next hide their lower points.
        const double x = s * (0.3 + 0.1 * i),
                     y = s * (0.36 - 0.06 * (i % 2 == 0 && i != 0 && i != 4));
        p.polygon({{x, y - s * 0.09}, {x + s * 0.07, y}, {x, y + s * 0.09}, {x - s * 0.07, y}});
        body(p, y - s * 0.09, y + s * 0.09, hex(colours[i]), s * 0.012);
    }
    p.polygon(
        {{s * 0.12, s * 0.4}, {s * 0.88, s * 0.4}, {s * 0.78, s * 0.74}, {s * 0.22, s * 0.74}});
    body(p, s * 0.4, s * 0.74, hex(0x8a5a34), s * 0.025);
    p.roundedRect(s * 0.1, s * 0.38, s * 0.8, s * 0.07, s * 0.02);
    body(p, s * 0.38, s * 0.45, hex(0x9aa6b4), s * 0.018);
    for (double x : {0.32, 0.68}) {
        p.circle(s * x, s * 0.8, s * 0.09);
        p.fillRadial(s * x, s * 0.8, s * 0.09, {{0, hex(0xc9d3e0)}, {1, hex(0x39424e)}});
        p.stroke(hex(0x1b2028), s * 0.02);
        cairo_new_path(p.cr());
    }
}

// The face is a whole circle whose top is hidden by the helmet, so the helmet has to be painted
// after it.
void miner(Painter& p, double s) {
    cairo_t* cr = p.cr();
    p.circle(s * 0.5, s * 0.58, s * 0.26);
    p.fillRadial(s * 0.5, s * 0.55, s * 0.28, {{0, hex(0xffe0c2)}, {1, hex(0xd8946a)}});
    p.stroke(hex(0x7a4a2a), s * 0.02);
    cairo_new_path(cr);
    // Moustache, eyes and smile.
    p.ellipse(s * 0.5, s * 0.68, s * 0.14, s * 0.05);
    p.fillSolid(hex(0x5a3418));
    cairo_new_path(cr);
    for (double x : {0.41, 0.59}) {
        p.circle(s * x, s * 0.56, s * 0.028);
        p.fillSolid(INK);
        cairo_new_path(cr);
    }
    // Leaving out 0.3 radians at each end keeps only the lower curve, from about 0.738 down to
    // 0.78. That places the smile just below the moustache, which ends at 0.73.
    cairo_arc(cr, s * 0.5, s * 0.72, s * 0.06, 0.3, PI - 0.3);
    p.stroke(hex(0x7a2a1a), s * 0.015);
    cairo_new_path(cr);
    // The helmet and its lamp.
    cairo_arc(cr, s * 0.5, s * 0.46, s * 0.28, PI, 2 * PI);
    // Closing the half circle adds the flat edge at 0.46. The dome's top is 0.46 - 0.28 = 0.18,
    // the same value body gets as the start of its gradient.
    cairo_close_path(cr);
    body(p, s * 0.18, s * 0.46, hex(0xffc21a), s * 0.022);
    p.roundedRect(s * 0.18, s * 0.43, s * 0.64, s * 0.07, s * 0.03);
    body(p, s * 0.43, s * 0.5, hex(0xe6a100), s * 0.018);
    p.glow(s * 0.5, s * 0.28, s * 0.16, {1, 1, 0.7, 0.8});
    p.circle(s * 0.5, s * 0.29, s * 0.07);
    p.fillRadial(s * 0.5, s * 0.29, s * 0.07, {{0, hex(0xffffff)}, {1, hex(0xffe66b)}});
    p.stroke(hex(0x5a5a5a), s * 0.018);
    cairo_new_path(cr);
}

// Boards first, then the diagonal brace, then the frame. The brace ends exactly on the crate's
// edge, so the frame's thick stroke covers its cut ends.
void crate(Painter& p, double s) {
    cairo_t* cr = p.cr();
    p.roundedRect(s * 0.14, s * 0.14, s * 0.72, s * 0.72, s * 0.04);
    body(p, s * 0.14, s * 0.86, hex(0xc68a4a), s * 0.025);
    for (double y : {0.36, 0.58}) {
        cairo_move_to(cr, s * 0.14, s * y);
        cairo_line_to(cr, s * 0.86, s * y);
    }
    p.stroke(hex(0x6b4423), s * 0.015);
    cairo_new_path(cr);
    p.polygon({{s * 0.2, s * 0.14}, {s * 0.86, s * 0.8}, {s * 0.8, s * 0.86}, {s * 0.14, s * 0.2}});
    body(p, s * 0.14, s * 0.86, hex(0xa86c34), s * 0.015);
    // The outline is built again because body cleared it. The 0.06 stroke reaches 0.03 to each
    // side of the edge, and the thin dark one then runs along its middle.
    p.roundedRect(s * 0.14, s * 0.14, s * 0.72, s * 0.72, s * 0.04);
    p.stroke(hex(0x8a5a2a), s * 0.06);
    p.stroke(hex(0x4a2a10), s * 0.012);
    cairo_new_path(cr);
    for (double x : {0.2, 0.8}) {
        for (double y : {0.2, 0.8}) {
            p.circle(s * x, s * y, s * 0.022);
            p.fillSolid(hex(0xd7dde5));
            cairo_new_path(cr);
        }
    }
}

// The order gives the depth: rays behind everything, then the box, the coins over its rim, the
// lid, and the metal fittings last.
void chest(Painter& p, double s) {
    cairo_t* cr = p.cr();
    p.rays(s * 0.5, s * 0.42, s * 0.5, 14, {1, 0.9, 0.4, 0.5});
    p.roundedRect(s * 0.14, s * 0.48, s * 0.72, s * 0.38, s * 0.04);
    body(p, s * 0.48, s * 0.86, hex(0x9a5a2a), s * 0.025);
    // Gold spilling over the rim.
    for (int i = 0; i < 7; ++i) {
        // Seven coins 0.09 apart and 0.12 wide, so neighbours overlap. Their heights repeat as
        // 0.46, 0.43, 0.40, and the lowest reach down to 0.52, past the box's rim at 0.48.
        p.circle(s * (0.24 + 0.09 * i), s * (0.46 - 0.03 * (i % 3)), s * 0.06);
        p.fillRadial(s * (0.23 + 0.09 * i), s * 0.43, s * 0.07,
                     {{0, hex(0xfff6c2)}, {1, hex(0xd99a1e)}});
        p.stroke(GOLD_DARK, s * 0.01);
        cairo_new_path(cr);
    }
    cairo_move_to(cr, s * 0.12, s * 0.4);
    cairo_curve_to(cr, s * 0.16, s * 0.14, s * 0.84, s * 0.14, s * 0.88, s * 0.4);
    cairo_line_to(cr, s * 0.86, s * 0.32);
    // The second curve runs back from right to left beneath the first, so the lid is a thin arch:
    // in the middle its edges are at about 0.205 and 0.23. The space below it stays open for the
    // coins.
    cairo_curve_to(cr, s * 0.8, s * 0.2, s * 0.2, s * 0.2, s * 0.14, s * 0.32);
    cairo_close_path(cr);
    body(p, s * 0.16, s * 0.4, hex(0x9a5a2a), s * 0.02);
    for (double x : {0.22, 0.78}) {
        cairo_rectangle(cr, s * (x - 0.03), s * 0.48, s * 0.06, s * 0.38);
        body(p, s * 0.48, s * 0.86, GOLD, s * 0.012);
    }
    p.roundedRect(s * 0.44, s * 0.54, s * 0.12, s * 0.14, s * 0.02);
    body(p, s * 0.54, s * 0.68, GOLD, s * 0.015);
    p.sparkle(s * 0.7, s * 0.3, s * 0.1, {1, 1, 0.9, 1});
}

void dynamite(Painter& p, double s) {
    cairo_t* cr = p.cr();
    for (int i = 0; i < 3; ++i) {
        // The sticks are 0.14 wide and 0.14 apart, so they stand edge to edge, centred at 0.3,
        // 0.44 and 0.58.
        const double x = s * (0.3 + 0.14 * i);
        p.roundedRect(x - s * 0.07, s * 0.34, s * 0.14, s * 0.54, s * 0.04);
        // Lit from the left, so each stick reads as round.
        cairo_pattern_t* pattern = cairo_pattern_create_linear(x - s * 0.07, 0, x + s * 0.07, 0);
        cairo_pattern_add_color_stop_rgb(pattern, 0, 0.65, 0.05, 0.05);
        cairo_pattern_add_color_stop_rgb(pattern, 0.35, 1, 0.45, 0.4);
        cairo_pattern_add_color_stop_rgb(pattern, 1, 0.5, 0.02, 0.02);
        cairo_set_source(cr, pattern);
        // The preserving form keeps the path for the outline stroke that follows.
        cairo_fill_preserve(cr);
        // The context holds its own reference to the source pattern, so this gives up only the one
        // from the create call. Leaving it out would leak a pattern for each stick.
        cairo_pattern_destroy(pattern);
        p.stroke(hex(0x3a0505), s * 0.018);
        cairo_new_path(cr);
    }
    cairo_rectangle(cr, s * 0.2, s * 0.56, s * 0.6, s * 0.08);
    body(p, s * 0.56, s * 0.64, hex(0x3a2a20), s * 0.012);
    cairo_move_to(cr, s * 0.44, s * 0.34);
    cairo_curve_to(cr, s * 0.44, s * 0.2, s * 0.6, s * 0.24, s * 0.66, s * 0.14);
    p.stroke(hex(0x3a3a3a), s * 0.022);
    cairo_new_path(cr);
    p.glow(s * 0.68, s * 0.12, s * 0.14, {1, 0.7, 0.2, 0.9});
    p.sparkle(s * 0.68, s * 0.12, s * 0.1, {1, 1, 0.7, 1});
}

void lotus(Painter& p, double s) {
    cairo_t* cr = p.cr();
    const Rgb pink = hex(0xff7ab8);
    // Five petals share a base at (0.5, 0.72) and fan out by 0.42 radians each, up to 0.84, about
    // 48 degrees, on either side. They are painted from left to right, so each one overlaps its
    // left neighbour.
    for (int i = -2; i <= 2; ++i) {
        // Save and restore wrap each petal so that every turn starts from the upright position;
        // otherwise the angles would add up.
        cairo_save(cr);
        cairo_translate(cr, s * 0.5, s * 0.72);
        cairo_rotate(cr, i * 0.42);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, -s * 0.16, -s * 0.2, -s * 0.1, -s * 0.45, 0, -s * 0.55);
        cairo_curve_to(cr, s * 0.1, -s * 0.45, s * 0.16, -s * 0.2, 0, 0);
        cairo_close_path(cr);
        // The gradient runs from tip to base, and the base gets darker away from the middle: 0 for
        // the centre petal, then 0.12 and 0.24.
        p.fillVertical(-s * 0.55, 0,
                       {{0, lighter(pink, 0.6)}, {1, darker(pink, std::abs(i) * 0.12)}});
        p.stroke(hex(0x8a1a50), s * 0.015);
        cairo_new_path(cr);
        cairo_restore(cr);
    }
    // The leaf's top edge is at 0.72, where the petals meet, and it is painted last so that it
    // sits in front of them.
    p.ellipse(s * 0.5, s * 0.8, s * 0.34, s * 0.08);
    body(p, s * 0.72, s * 0.88, hex(0x2fae6a), s * 0.02);
}

void feather(Painter& p, double s) {
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_translate(cr, s * 0.5, s * 0.5);
    cairo_rotate(cr, 0.35);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -s * 0.44);
    cairo_curve_to(cr, s * 0.2, -s * 0.3, s * 0.18, s * 0.15, 0, s * 0.3);
    cairo_curve_to(cr, -s * 0.18, s * 0.15, -s * 0.2, -s * 0.3, 0, -s * 0.44);
    cairo_close_path(cr);
    p.fillVertical(-s * 0.44, s * 0.3,
                   {{0, hex(0xffffff)}, {0.6, hex(0xe8eef8)}, {1, hex(0x3da5ff)}});
    p.stroke(hex(0x2a4a7a), s * 0.02);
    cairo_new_path(cr);
    for (int i = 0; i < 5; ++i) {
        // The barb pairs start 0.11 apart, with y running from -0.3 to 0.14. Each barb leaves the
        // shaft 0.06 lower than its outer end, so the pairs form a row of V shapes.
        const double y = -s * 0.3 + i * s * 0.11;
        cairo_move_to(cr, 0, y + s * 0.06);
        cairo_line_to(cr, -s * 0.13, y);
        cairo_move_to(cr, 0, y + s * 0.06);
        cairo_line_to(cr, s * 0.13, y);
    }
    // All the barbs are stroked as one path. With half-transparent ink, separate strokes would
    // come out darker where two barbs meet at the shaft.
    p.stroke({0.2, 0.35, 0.6, 0.5}, s * 0.01);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -s * 0.4);
    // The shaft goes on to 0.46, past the vane's end at 0.3, and the bare part is the quill.
    cairo_line_to(cr, 0, s * 0.46);
    p.stroke(GOLD_DARK, s * 0.02);
    cairo_new_path(cr);
    cairo_restore(cr);
}

void ankh(Painter& p, double s) {
    cairo_t* cr = p.cr();
    p.glow(s * 0.5, s * 0.5, s * 0.5, {1, 0.85, 0.3, 0.45});
    cairo_new_path(cr);
    // Even-odd filling turns the inner ellipse into a hole, so the glow shows through the loop.
    // The save below comes after this setting, so the restore does not undo it.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    p.ellipse(s * 0.5, s * 0.26, s * 0.15, s * 0.2);
    // Starts a separate outline; otherwise cairo_arc would draw a line from the outer ellipse to
    // the inner one.
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, s * 0.5, s * 0.27);
    cairo_scale(cr, s * 0.07, s * 0.12);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    // The scale turns the unit circle into an ellipse and is dropped before the stroke. The path
    // keeps its shape, but the pen would be squashed and hugely enlarged if the scale were still
    // on.
    cairo_restore(cr);
    cairo_close_path(cr);
    p.fillVertical(s * 0.06, s * 0.46, {{0, hex(0xfff3b0)}, {1, hex(0xd99a1e)}});
    p.stroke(GOLD_DARK, s * 0.02);
    cairo_new_path(cr);
    // The fill rule stays on the context until it is changed, so the winding rule is put back for
    // the shapes that follow and for whatever is drawn next.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    p.roundedRect(s * 0.2, s * 0.44, s * 0.6, s * 0.1, s * 0.03);
    body(p, s * 0.44, s * 0.54, GOLD, s * 0.02);
    p.polygon(
        {{s * 0.44, s * 0.54}, {s * 0.56, s * 0.54}, {s * 0.6, s * 0.94}, {s * 0.4, s * 0.94}});
    body(p, s * 0.54, s * 0.94, GOLD, s * 0.02);
    p.sparkle(s * 0.36, s * 0.14, s * 0.08, {1, 1, 1, 1});
}

// The ears go first so that the head covers their inner bases, and the eyes, earrings and nose are
// laid over the fur.
void cat(Painter& p, double s) {
    cairo_t* cr = p.cr();
    const Rgb fur = hex(0x2a2440);
    for (int side : {-1, 1}) {
        p.polygon({{s * (0.5 + side * 0.08), s * 0.3},
                   {s * (0.5 + side * 0.28), s * 0.08},
                   {s * (0.5 + side * 0.3), s * 0.42}});
        body(p, s * 0.08, s * 0.42, fur, s * 0.02);
    }
    p.ellipse(s * 0.5, s * 0.5, s * 0.3, s * 0.27);
    body(p, s * 0.23, s * 0.77, fur, s * 0.025);
    for (int side : {-1, 1}) {
        p.ellipse(s * (0.5 + side * 0.12), s * 0.46, s * 0.07, s * 0.05);
        p.fillRadial(s * (0.5 + side * 0.12), s * 0.46, s * 0.07,
                     {{0, hex(0xfff6a0)}, {1, hex(0x4ad66b)}});
        cairo_new_path(cr);
        p.ellipse(s * (0.5 + side * 0.12), s * 0.46, s * 0.015, s * 0.045);
        p.fillSolid(INK);
        cairo_new_path(cr);
        // A gold earring.
        cairo_arc(cr, s * (0.5 + side * 0.27), s * 0.56, s * 0.04, 0, 2 * PI);
        p.stroke(GOLD, s * 0.018);
        cairo_new_path(cr);
    }
    p.polygon({{s * 0.46, s * 0.58}, {s * 0.54, s * 0.58}, {s * 0.5, s * 0.63}});
    p.fillSolid(hex(0xff8ab0));
    cairo_new_path(cr);
    // A collar of lapis and gold.
    cairo_arc(cr, s * 0.5, s * 0.6, s * 0.3, 0.35 * PI, 0.65 * PI);
    p.stroke(hex(0x2a5ad6), s * 0.08);
    cairo_new_path(cr);
    // The same arc again, because the path was cleared. The gold is a quarter of the blue's width
    // and must come second to show as a stripe along its middle.
    cairo_arc(cr, s * 0.5, s * 0.6, s * 0.3, 0.35 * PI, 0.65 * PI);
    p.stroke(GOLD, s * 0.02);
    cairo_new_path(cr);
}

void falcon(Painter& p, double s) {
    cairo_t* cr = p.cr();
    // Spread wings, then the body and head facing right.
    for (int side : {-1, 1}) {
        // Both wings start and end on the centre line, at 0.5 and 0.64. The body ellipse painted
        // next spans 0.4 to 0.8 and hides the seam.
        cairo_move_to(cr, s * 0.5, s * 0.5);
        cairo_curve_to(cr, s * (0.5 + side * 0.2), s * 0.2, s * (0.5 + side * 0.42), s * 0.24,
                       s * (0.5 + side * 0.46), s * 0.36);
        cairo_curve_to(cr, s * (0.5 + side * 0.36), s * 0.5, s * (0.5 + side * 0.24), s * 0.62,
                       s * 0.5, s * 0.64);
        cairo_close_path(cr);
        p.fillVertical(s * 0.2, s * 0.64, {{0, hex(0x3d8bff)}, {0.5, GOLD}, {1, hex(0xc0392b)}});
        p.stroke(GOLD_DARK, s * 0.02);
        cairo_new_path(cr);
    }
    p.ellipse(s * 0.5, s * 0.6, s * 0.1, s * 0.2);
    body(p, s * 0.4, s * 0.8, hex(0xb5793a), s * 0.02);
    p.polygon(
        {{s * 0.42, s * 0.8}, {s * 0.58, s * 0.8}, {s * 0.62, s * 0.92}, {s * 0.38, s * 0.92}});
    body(p, s * 0.8, s * 0.92, hex(0x3d8bff), s * 0.018);
    p.circle(s * 0.5, s * 0.34, s * 0.1);
    body(p, s * 0.24, s * 0.44, hex(0x9a6a3a), s * 0.02);
    // The beak and the eye are not mirrored, unlike the wings: they sit right of centre, which
    // makes the head face right.
    p.polygon({{s * 0.58, s * 0.31}, {s * 0.68, s * 0.35}, {s * 0.58, s * 0.39}});
    body(p, s * 0.31, s * 0.39, GOLD, s * 0.012);
    p.circle(s * 0.53, s * 0.32, s * 0.022);
    p.fillSolid(INK);
    cairo_new_path(cr);
}

// The gold face of a burial mask, used by the mask and under the pharaoh's headdress.
void goldFace(Painter& p, double s, double cy) {
    cairo_t* cr = p.cr();
    // cy is a fraction of the tile and not a length in pixels, so it is multiplied by s here.
    // Every feature is placed relative to it: with cy 0.46 the mouth lies at 0.56, and changing cy
    // moves the whole face.
    p.ellipse(s * 0.5, s * cy, s * 0.17, s * 0.21);
    p.fillRadial(s * 0.46, s * (cy - 0.05), s * 0.24,
                 {{0, hex(0xfff3b0)}, {0.6, hex(0xf0b429)}, {1, hex(0xa86a00)}});
    p.stroke(GOLD_DARK, s * 0.018);
    cairo_new_path(cr);
    for (int side : {-1, 1}) {
        p.ellipse(s * (0.5 + side * 0.075), s * (cy - 0.04), s * 0.05, s * 0.025);
        p.fillSolid(hex(0xffffff));
        p.stroke(INK, s * 0.014);
        cairo_new_path(cr);
        p.circle(s * (0.5 + side * 0.075), s * (cy - 0.04), s * 0.018);
        p.fillSolid(INK);
        cairo_new_path(cr);
    }
    cairo_move_to(cr, s * 0.45, s * (cy + 0.1));
    cairo_line_to(cr, s * 0.55, s * (cy + 0.1));
    p.stroke(hex(0x8a3a1a), s * 0.02);
    cairo_new_path(cr);
}

void mask(Painter& p, double s) {
    p.glow(s * 0.5, s * 0.5, s * 0.5, {1, 0.8, 0.3, 0.45});
    // A broad collar of lapis and gold bands.
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(p.cr());
        // The radii are 0.4, 0.35 and 0.3, and each stroke is 0.05 wide, so the bands touch
        // without gaps. The colours go blue, gold, blue from the outside in.
        cairo_arc(p.cr(), s * 0.5, s * 0.5, s * (0.4 - 0.05 * i), 0.1 * PI, 0.9 * PI);
        p.stroke(i % 2 ? GOLD : hex(0x2a5ad6), s * 0.05);
    }
    cairo_new_path(p.cr());
    goldFace(p, s, 0.46);
    p.sparkle(s * 0.34, s * 0.28, s * 0.07, {1, 1, 1, 1});
}

void pharaoh(Painter& p, double s) {
    cairo_t* cr = p.cr();
    // The striped headdress falls behind the face to the shoulders.
    p.polygon({{s * 0.5, s * 0.08},
               {s * 0.78, s * 0.3},
               {s * 0.84, s * 0.86},
               {s * 0.16, s * 0.86},
               {s * 0.22, s * 0.3}});
    cairo_save(cr);
    // The clip keeps the path so that the same outline can be filled with gold straight away.
    cairo_clip_preserve(cr);
    p.fillSolid(GOLD);
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        // Stripes are 0.05 high and start every 0.1, so blue and gold are equally wide. The last
        // runs from 0.82 to 0.87, past the headdress's lower edge at 0.86, and the clip trims it.
        cairo_rectangle(cr, 0, s * (0.12 + i * 0.1), s, s * 0.05);
    }
    p.fillSolid(hex(0x2a5ad6));
    cairo_new_path(cr);
    cairo_restore(cr);
    // The outline is built again for its stroke, since the stripes replaced the path. It is
    // stroked after the restore because the clip would cut away the outer half of the line.
    p.polygon({{s * 0.5, s * 0.08},
               {s * 0.78, s * 0.3},
               {s * 0.84, s * 0.86},
               {s * 0.16, s * 0.86},
               {s * 0.22, s * 0.3}});
    p.stroke(GOLD_DARK, s * 0.022);
    cairo_new_path(cr);
    goldFace(p, s, 0.5);
    // The cobra on the brow and the beard.
    p.ellipse(s * 0.5, s * 0.22, s * 0.035, s * 0.05);
    body(p, s * 0.17, s * 0.27, hex(0xd13a2a), s * 0.012);
    // The beard starts at 0.7 and the chin ends at 0.71, so painting it after the face joins the
    // two.
    p.roundedRect(s * 0.46, s * 0.7, s * 0.08, s * 0.16, s * 0.03);
    body(p, s * 0.7, s * 0.86, hex(0x2a5ad6), s * 0.015);
}

// Built up from the white, through iris and pupil, to the shine, with the brow and the lower marks
// as separate open strokes.
void eye(Painter& p, double s) {
    cairo_t* cr = p.cr();
    p.glow(s * 0.5, s * 0.45, s * 0.48, {0.3, 0.6, 1, 0.4});
    cairo_move_to(cr, s * 0.1, s * 0.44);
    cairo_curve_to(cr, s * 0.3, s * 0.2, s * 0.7, s * 0.2, s * 0.9, s * 0.44);
    cairo_curve_to(cr, s * 0.7, s * 0.62, s * 0.3, s * 0.62, s * 0.1, s * 0.44);
    cairo_close_path(cr);
    p.fillSolid(hex(0xffffff));
    p.stroke(hex(0x1a2a66), s * 0.04);
    cairo_new_path(cr);
    p.circle(s * 0.5, s * 0.43, s * 0.11);
    p.fillRadial(s * 0.5, s * 0.43, s * 0.11,
                 {{0, hex(0x7ad0ff)}, {0.6, hex(0x2a5ad6)}, {1, hex(0x0a1a55)}});
    cairo_new_path(cr);
    p.circle(s * 0.5, s * 0.43, s * 0.045);
    p.fillSolid(INK);
    cairo_new_path(cr);
    shine(p, s * 0.46, s * 0.39, s * 0.025, s * 0.018);
    // Brow above, the falcon's marks below.
    cairo_move_to(cr, s * 0.12, s * 0.26);
    cairo_curve_to(cr, s * 0.35, s * 0.1, s * 0.7, s * 0.12, s * 0.9, s * 0.24);
    p.stroke(hex(0x1a2a66), s * 0.05);
    cairo_new_path(cr);
    cairo_move_to(cr, s * 0.44, s * 0.56);
    cairo_line_to(cr, s * 0.4, s * 0.86);
    // A second move starts a new line in the same path, so one stroke draws both marks without
    // joining them.
    cairo_move_to(cr, s * 0.62, s * 0.56);
    cairo_curve_to(cr, s * 0.66, s * 0.8, s * 0.8, s * 0.86, s * 0.84, s * 0.72);
    p.stroke(hex(0x1a2a66), s * 0.04);
    cairo_new_path(cr);
    p.sparkle(s * 0.82, s * 0.14, s * 0.07, {1, 0.95, 0.7, 1});
}

void pyramid(Painter& p, double s) {
    p.glow(s * 0.72, s * 0.22, s * 0.16, {1, 0.75, 0.2, 0.9});
    p.circle(s * 0.72, s * 0.22, s * 0.08);
    p.fillRadial(s * 0.72, s * 0.22, s * 0.08, {{0, hex(0xfff6c2)}, {1, hex(0xff9a1a)}});
    cairo_new_path(p.cr());
    // The lit and the shaded face share the vertical edge at x 0.42 below the peak. They have no
    // outline of their own, so only the change of colour marks the ridge.
    p.polygon({{s * 0.42, s * 0.18}, {s * 0.06, s * 0.84}, {s * 0.42, s * 0.84}});
    p.fillVertical(s * 0.18, s * 0.84, {{0, hex(0xffe9a8)}, {1, hex(0xe0a24a)}});
    cairo_new_path(p.cr());
    p.polygon({{s * 0.42, s * 0.18}, {s * 0.42, s * 0.84}, {s * 0.94, s * 0.84}});
    p.fillVertical(s * 0.18, s * 0.84, {{0, hex(0xd99a4a)}, {1, hex(0x8a5a2a)}});
    cairo_new_path(p.cr());
    for (int i = 1; i < 5; ++i) {  // courses of stone
        // t is how far down the slope a course lies, and the line ends follow both slopes. For i =
        // 1, t is 0.2, y is 0.312 and the line runs from 0.348 to 0.524. The loop stops before 5,
        // which would be the base line itself.
        const double y = s * (0.18 + 0.66 * i / 5.0), t = i / 5.0;
        cairo_move_to(p.cr(), s * (0.42 - 0.36 * t), y);
        cairo_line_to(p.cr(), s * (0.42 + 0.52 * t), y);
    }
    p.stroke({0.45, 0.28, 0.1, 0.5}, s * 0.01);
    cairo_new_path(p.cr());
    // One triangle around both faces, painted after the courses so that it covers their ends.
    p.polygon({{s * 0.42, s * 0.18}, {s * 0.06, s * 0.84}, {s * 0.94, s * 0.84}});
    p.stroke(hex(0x5a3410), s * 0.022);
    cairo_new_path(p.cr());
    p.polygon({{s * 0.42, s * 0.18}, {s * 0.37, s * 0.27}, {s * 0.47, s * 0.27}});
    p.fillSolid(GOLD);
    cairo_new_path(p.cr());
}

// The legs are painted before the body so that the wing cases cover their inner ends.
void scarab(Painter& p, double s) {
    cairo_t* cr = p.cr();
    p.glow(s * 0.5, s * 0.16, s * 0.16, {1, 0.6, 0.2, 0.9});
    p.circle(s * 0.5, s * 0.16, s * 0.1);
    p.fillRadial(s * 0.5, s * 0.16, s * 0.1, {{0, hex(0xfff3a0)}, {1, hex(0xe0401a)}});
    cairo_new_path(cr);
    for (int side : {-1, 1}) {  // legs
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, s * 0.5, s * (0.5 + 0.1 * i));
            // The outer ends are spread wider than the roots: they lie at 0.44, 0.58 and 0.72
            // against 0.5, 0.6 and 0.7, so the front legs point up and the rear ones slightly
            // down.
            cairo_line_to(cr, s * (0.5 + side * 0.3), s * (0.44 + 0.14 * i));
        }
    }
    p.stroke(hex(0x0a3a2a), s * 0.025);
    cairo_new_path(cr);
    p.ellipse(s * 0.5, s * 0.33, s * 0.1, s * 0.07);
    body(p, s * 0.26, s * 0.4, hex(0x1f8a6a), s * 0.018);
    for (int side : {-1, 1}) {
        cairo_move_to(cr, s * 0.5, s * 0.4);
        // The curve bulges three quarters of the way to its control points, about 0.195 from the
        // centre, so the legs at 0.3 stick out by roughly 0.1. Closing each half along the centre
        // line gives the seam between the wing cases.
        cairo_curve_to(cr, s * (0.5 + side * 0.26), s * 0.4, s * (0.5 + side * 0.26), s * 0.78,
                       s * 0.5, s * 0.86);
        cairo_close_path(cr);
        p.fillVertical(s * 0.4, s * 0.86,
                       {{0, hex(0x6bf0c0)}, {0.5, hex(0x1fae8a)}, {1, hex(0x0a4a5a)}});
        p.stroke(hex(0x06302a), s * 0.02);
        cairo_new_path(cr);
    }
    shine(p, s * 0.42, s * 0.5, s * 0.04, s * 0.08);
    shine(p, s * 0.58, s * 0.5, s * 0.04, s * 0.08);
}

}  // namespace

// Names must match a table key exactly, including case. An unknown name returns false and leaves
// the painter untouched, so the caller can tell that nothing was drawn.
bool drawThemedTile(Painter& p, const std::string& tileName, double size) {
    using Draw = std::function<void(Painter&, double)>;
    // Built once, on the first call, and only read afterwards. Functions that take just a painter
    // and a size are listed directly, while rank and gem need a lambda to supply their text,
    // colour or proportions. A new tile needs an entry here to be reachable.
    static const std::map<std::string, Draw> art = {
        {"Ten", [](Painter& p, double s) { rank(p, s, "10", hex(0x1f7fe0)); }},
        {"Jack", [](Painter& p, double s) { rank(p, s, "J", hex(0x1fae4a)); }},
        {"Queen", [](Painter& p, double s) { rank(p, s, "Q", hex(0xd12a8a)); }},
        {"King", [](Painter& p, double s) { rank(p, s, "K", hex(0xd1261f)); }},
        {"Ace", [](Painter& p, double s) { rank(p, s, "A", hex(0x7a2fc9)); }},
        {"Potion", potion},
        {"Spellbook", spellbook},
        {"Wizard", wizard},
        {"Dragon", dragon},
        {"Crystal", crystal},
        {"Orb", orb},
        {"Shovel", shovel},
        {"Lantern", lantern},
        {"Pickaxe", pickaxe},
        {"Cart", cart},
        {"Emerald", [](Painter& p, double s) { gem(p, s, hex(0x1fc25a), 0.62, 0.7); }},
        {"Sapphire", [](Painter& p, double s) { gem(p, s, hex(0x1f5ae0), 0.74, 0.62); }},
        {"Diamond", [](Painter& p, double s) { gem(p, s, hex(0xa8e6ff), 0.84, 0.7); }},
        {"Ruby", [](Painter& p, double s) { gem(p, s, hex(0xe0142b), 0.7, 0.74); }},
        {"Miner", miner},
        {"Crate", crate},
        {"Chest", chest},
        {"Dynamite", dynamite},
        {"Lotus", lotus},
        {"Feather", feather},
        {"Ankh", ankh},
        {"Cat", cat},
        {"Falcon", falcon},
        {"Mask", mask},
        {"Pharaoh", pharaoh},
        {"Eye", eye},
        {"Pyramid", pyramid},
        {"Scarab", scarab},
    };
    auto it = art.find(tileName);
    if (it == art.end()) {
        return false;
    }
    it->second(p, size);
    return true;
}

}  // namespace contentgen
