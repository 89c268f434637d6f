#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace contentgen {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
};

// Colour from 0xRRGGBB.
Rgb hex(unsigned value, double alpha = 1.0);
Rgb mix(const Rgb& a, const Rgb& b, double t);
Rgb lighter(const Rgb& c, double amount);
Rgb darker(const Rgb& c, double amount);

struct GradientStop {
    double offset;
    Rgb colour;
};

// The drawing vocabulary every picture is made of: shapes in design units (the picture is drawn
// at its full-resolution size and scaled by the resolution class), glossy fills, outlines and
// lettering. Thin wrappers over a Cairo context.
class Painter {
public:
    explicit Painter(cairo_t* cr) : m_cr(cr) {}
    cairo_t* cr() const { return m_cr; }

    // Paths (replace the current path).
    void roundedRect(double x, double y, double w, double h, double radius);
    void circle(double cx, double cy, double r);
    void ellipse(double cx, double cy, double rx, double ry);
    // A star with `points` tips, outer and inner radius, first tip pointing up.
    void star(double cx, double cy, double outer, double inner, int points);
    void polygon(const std::vector<std::pair<double, double>>& points);

    // Fills of the current path (kept for a following stroke).
    void fillSolid(const Rgb& c);
    void fillVertical(double y0, double y1, const std::vector<GradientStop>& stops);
    void fillRadial(double cx, double cy, double r, const std::vector<GradientStop>& stops);
    void stroke(const Rgb& c, double width);

    // The shine on the top half of a rounded shape.
    void glossTop(double x, double y, double w, double h, double radius, double strength);
    // Soft round glow centred on a point.
    void glow(double cx, double cy, double r, const Rgb& c);
    // Sun rays from a centre.
    void rays(double cx, double cy, double r, int count, const Rgb& c);
    void sparkle(double cx, double cy, double r, const Rgb& c);

    // Bold centred lettering with a dark outline, a gradient face and a soft drop shadow;
    // the size is reduced until the text fits `maxWidth`.
    void lettering(const std::string& text, double cx, double cy, double size, double maxWidth,
                   const Rgb& top, const Rgb& bottom, const Rgb& outline,
                   const char* family = "DejaVu Sans");

    void save() { cairo_save(m_cr); }
    void restore() { cairo_restore(m_cr); }

private:
    cairo_t* m_cr;
};

}  // namespace contentgen
