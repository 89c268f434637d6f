/*
 * Works backwards from the output: for each pixel centre it solves where that point lies along the
 * quad's two edges, turns this into a texture position and takes a filtered sample there. Pixels
 * well outside the quad stay transparent, and those within about a pixel of an edge get a reduced
 * alpha.
 */
#include "engine/render/sdl2/QuadResampler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Bilinear sample at texel coordinates (x, y), edges clamped; RGBA not premultiplied, so the
// colour is weighted by alpha to keep transparent texels from darkening the edges.
void sample(const Image& image, float x, float y, std::uint8_t* out) {
    // Texel centres lie at half coordinates. x = 2.5 becomes 2.0 and takes texel 2 alone, while x
    // = 3.0 becomes 2.5 and mixes texels 2 and 3 equally.
    x -= 0.5f;
    y -= 0.5f;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    float sum[4] = {0, 0, 0, 0};
    const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const int xs[4] = {x0, x0 + 1, x0, x0 + 1};
    const int ys[4] = {y0, y0, y0 + 1, y0 + 1};
    for (int i = 0; i < 4; ++i) {
        const int px = std::clamp(xs[i], 0, image.width - 1);
        const int py = std::clamp(ys[i], 0, image.height - 1);
        const std::uint8_t* p = image.pixel(px, py);
        // Halfway between an opaque texel of red 200 and a fully transparent one, the red sum is
        // 200 * 127.5 and the weight sum 127.5: red stays 200 and alpha becomes 128.
        const float w = weights[i] * static_cast<float>(p[3]);
        sum[0] += p[0] * w;
        sum[1] += p[1] * w;
        sum[2] += p[2] * w;
        sum[3] += w;
    }
    // All four texels are transparent, and the divisions below would be by zero.
    if (sum[3] <= 0.0f) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    out[0] = static_cast<std::uint8_t>(std::lround(sum[0] / sum[3]));
    out[1] = static_cast<std::uint8_t>(std::lround(sum[1] / sum[3]));
    out[2] = static_cast<std::uint8_t>(std::lround(sum[2] / sum[3]));
    out[3] = static_cast<std::uint8_t>(std::lround(std::min(255.0f, sum[3])));
}

}  // namespace

Image resampleQuad(const Image& texture, const DeviceVertex (&c)[4], float originX, float originY,
                   int width, int height) {
    Image out = Image::filled(width, height, 0, 0, 0, 0);
    if (texture.empty() || width <= 0 || height <= 0) {
        return out;
    }
    // Screen point = bl + s * (br - bl) + t * (tl - bl); invert that 2x2 map.
    const float ax = c[1].x - c[0].x, ay = c[1].y - c[0].y;
    const float bx = c[3].x - c[0].x, by = c[3].y - c[0].y;
    const float det = ax * by - ay * bx;
    // The edges are parallel or one has no length, so the map has no inverse and the picture stays
    // transparent.
    if (std::fabs(det) < 1e-6f) {
        return out;
    }
    const float texW = static_cast<float>(texture.width);
    const float texH = static_cast<float>(texture.height);
    const float du_s = c[1].u - c[0].u, dv_s = c[1].v - c[0].v;
    const float du_t = c[3].u - c[0].u, dv_t = c[3].v - c[0].v;
    // A soft edge one pixel wide, so turned pictures do not look cut with scissors.
    const float edgeS = 1.0f / std::max(1.0f, std::hypot(ax, ay));
    // One screen pixel measured in t, as edgeS is in s: an edge 50 pixels long gives 0.02. The
    // inner maximum keeps the fringe from exceeding the whole edge when that edge is shorter than
    // a pixel.
    const float edgeT = 1.0f / std::max(1.0f, std::hypot(bx, by));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float px = originX + static_cast<float>(x) + 0.5f - c[0].x;
            const float py = originY + static_cast<float>(y) + 0.5f - c[0].y;
            const float s = (px * by - py * bx) / det;
            const float t = (ax * py - ay * px) / det;
            if (s < -edgeS || s > 1.0f + edgeS || t < -edgeT || t > 1.0f + edgeT) {
                continue;
            }
            // Fringe pixels lie just outside the quad, so they borrow the colour of the nearest
            // point on its border.
            const float cs = std::clamp(s, 0.0f, 1.0f);
            const float ct = std::clamp(t, 0.0f, 1.0f);
            const float u = c[0].u + cs * du_s + ct * du_t;
            const float v = c[0].v + cs * dv_s + ct * dv_t;
            std::uint8_t* target = out.pixel(x, y);
            sample(texture, u * texW, v * texH, target);
            float coverage = 1.0f;
            // With edgeS = 0.02, s = -0.01 is half a pixel outside and leaves a coverage of 0.5.
            // Near a corner the factors for s and t multiply.
            if (s < 0.0f) {
                coverage *= 1.0f + s / edgeS;
            } else if (s > 1.0f) {
                coverage *= 1.0f - (s - 1.0f) / edgeS;
            }
            if (t < 0.0f) {
                coverage *= 1.0f + t / edgeT;
            } else if (t > 1.0f) {
                coverage *= 1.0f - (t - 1.0f) / edgeT;
            }
            // Colour is not premultiplied, so fading touches alpha alone.
            target[3] = static_cast<std::uint8_t>(std::lround(target[3] * coverage));
        }
    }
    return out;
}

}  // namespace engine
