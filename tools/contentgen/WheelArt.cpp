#include "tools/contentgen/WheelArt.h"

#include <cmath>
#include <string>

#include "game/modules/WheelSpinMotion.h"

namespace contentgen {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double SEGMENT_DEGREES = 360.0 / modules::WHEEL_SEGMENTS;

std::string withCommas(int value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

double radians(double degreesClockwiseFromTop) {
    // Cairo's angles run clockwise from the +x axis (y points down).
    return (degreesClockwiseFromTop - 90.0) * PI / 180.0;
}

}  // namespace

unsigned wheelSegmentColour(int prize) {
    switch (prize) {
        case 500000:
            return 0xe0283c;  // the top prize
        case 100000:
            return 0x9b2fff;
        case 50000:
            return 0x1f7fe0;
        case 25000:
            return 0x2fbf4a;
        default:
            return 0xff9a1f;
    }
}

double wheelSegmentCentreDegrees(int index) {
    // The wheel turns clockwise and comes to rest at stop m (11, 33, ..., 341 degrees), so
    // the face's point at 360 - m sits under the pointer. Stops are 22 degrees apart and the
    // segments 22.5: centring the segments 7.25 degrees on from each stop keeps every stop
    // within 3.75 degrees of its segment's middle.
    const int k = modules::WHEEL_SEGMENTS - 1 - index;  // stop 11 + 22 k pays `index`
    return std::fmod(360.0 - (7.25 + SEGMENT_DEGREES * k), 360.0);
}

void drawBonusWheel(Painter& p, double w, double h) {
    cairo_t* cr = p.cr();
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 * 0.98;
    const double face = r * 0.9;
    // Gold rim.
    p.circle(cx, cy, r);
    p.fillRadial(cx, cy, r, {{0.85, hex(0xffe27a)}, {0.93, hex(0xffc928)}, {1, hex(0x8a5200)}});
    cairo_new_path(cr);
    for (int i = 0; i < modules::WHEEL_SEGMENTS; ++i) {
        const int prize = modules::WHEEL_SEGMENT_PRIZES[static_cast<std::size_t>(i)];
        const Rgb colour = hex(wheelSegmentColour(prize));
        const double centre = wheelSegmentCentreDegrees(i);
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, face, radians(centre - SEGMENT_DEGREES / 2),
                  radians(centre + SEGMENT_DEGREES / 2));
        cairo_close_path(cr);
        p.fillRadial(cx, cy, face,
                     {{0, darker(colour, 0.35)}, {0.55, colour}, {1, lighter(colour, 0.15)}});
        p.stroke(hex(0xfff3c0), r * 0.012);
        cairo_new_path(cr);
        // The prize along the segment, read from the rim towards the hub.
        p.save();
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, centre * PI / 180.0 + PI / 2);
        p.lettering(withCommas(prize), -face * 0.56, 0, face * 0.13, face * 0.5, hex(0xffffff),
                    hex(0xfff0b0), darker(colour, 0.6));
        p.restore();
    }
    // Pegs on the rim between the segments, and the hub.
    for (int i = 0; i < modules::WHEEL_SEGMENTS; ++i) {
        const double a = radians(wheelSegmentCentreDegrees(i) + SEGMENT_DEGREES / 2);
        p.circle(cx + std::cos(a) * r * 0.95, cy + std::sin(a) * r * 0.95, r * 0.025);
        p.fillSolid(hex(0xfff8e0));
        cairo_new_path(cr);
    }
    p.circle(cx, cy, r * 0.16);
    p.fillRadial(cx, cy, r * 0.16, {{0, hex(0xfff3b0)}, {0.6, hex(0xffc928)}, {1, hex(0x8a5200)}});
    p.stroke(hex(0x8a5200), r * 0.015);
    cairo_new_path(cr);
    p.lettering("SPIN", cx, cy, r * 0.09, r * 0.26, hex(0xffffff), hex(0xfff0b0), hex(0x8a5200));
}

void drawWheelPointer(Painter& p, double w, double h) {
    // A gold drop pointing down at the segment that pays.
    p.polygon({{w * 0.5, h * 0.99}, {w * 0.08, h * 0.38}, {w * 0.92, h * 0.38}});
    p.fillVertical(h * 0.3, h, {{0, hex(0xfff3b0)}, {0.5, hex(0xffc928)}, {1, hex(0xb87400)}});
    p.stroke(hex(0x8a5200), w * 0.05);
    cairo_new_path(p.cr());
    p.circle(w * 0.5, h * 0.36, w * 0.42);
    p.fillRadial(w * 0.5, h * 0.36, w * 0.42,
                 {{0, hex(0xfff3b0)}, {0.6, hex(0xffc928)}, {1, hex(0xb87400)}});
    p.stroke(hex(0x8a5200), w * 0.05);
    cairo_new_path(p.cr());
    p.circle(w * 0.5, h * 0.36, w * 0.16);
    p.fillSolid(hex(0xe0283c));
    cairo_new_path(p.cr());
}

}  // namespace contentgen
