#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/render/Image.h"

// How far a screenshot moved from its reference, for the screenshot tests.
namespace image_difference {

// A pixel has moved when one of its colour channels changed by more than this.
constexpr int MOVED_CHANNEL = 48;

// The share of pixels that moved; 1 when the sizes differ or the first image is empty.
inline double changedShare(const engine::Image& a, const engine::Image& b) {
    if (a.width != b.width || a.height != b.height || a.empty()) {
        return 1.0;
    }
    long changed = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t* p = a.pixel(x, y);
            const std::uint8_t* q = b.pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(p[c]) - int(q[c])) > MOVED_CHANNEL) {
                    ++changed;
                    break;
                }
            }
        }
    }
    return static_cast<double>(changed) / (static_cast<double>(a.width) * a.height);
}

}  // namespace image_difference
