/*
 * Works out a few small sprites pixel by pixel, packs three of them into one sheet and writes them
 * as PNG files beside a fixed plist. The shape functions return straight RGBA buffers, blit and
 * cropped arrange these, and writePicture encodes a buffer through Cairo in memory before
 * writeBytes puts it on disk. A file that fails adds an error and the next one is still tried;
 * only a folder that cannot be created ends the run early. The sheet's pixel positions and the
 * plist text state the same layout separately, so they must change together.
 */
#include "tools/contentgen/GalleryArt.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "engine/files/AtomicFile.h"

namespace contentgen {
namespace {

namespace fs = std::filesystem;

// Straight (not premultiplied) RGBA, the way the shading below is worked out per pixel.
struct Picture {
    int width = 0;
    int height = 0;
    // Rows run from the top without padding: pixel (x, y) starts at byte (y * width + x) * 4.
    std::vector<std::uint8_t> rgba;

    // Zero bytes mean fully transparent, so the shape functions can simply skip pixels outside
    // their outline.
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    // Does not check x and y, which must lie inside the picture. Channels are cut to whole numbers
    // and then clamped, so shading may overshoot: 260 is stored as 255.
    void put(int x, int y, double r, double g, double b, double a) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        const double channels[4] = {r, g, b, a};
        for (int c = 0; c < 4; ++c) {
            rgba[i + c] =
                static_cast<std::uint8_t>(std::clamp(static_cast<int>(channels[c]), 0, 255));
        }
    }
};

Picture coin(int size) {
    Picture px(size, size);
    const double r = size / 2.0 - 1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - size / 2.0;
            const double dy = y + 0.5 - size / 2.0;
            const double d = std::hypot(dx, dy);
            if (d > r) {
                continue;
            }
            // Fades the outermost pixel of the radius: at a quarter pixel inside, alpha is 63.
            const double edge = std::min(1.0, r - d);
            const double light = 0.75 + 0.25 * (-dx - dy) / (r * 1.4);
            const bool rim = d > r * 0.8;
            const double base[3] = {rim ? 230.0 : 255.0, rim ? 170.0 : 214.0, rim ? 30.0 : 70.0};
            px.put(x, y, base[0] * light, base[1] * light, base[2] * light * 0.8, 255 * edge);
        }
    }
    return px;
}

// A rhombus reaching 0.92 c sideways but 1.15 c up and down, so the picture's edge cuts its top
// and bottom flat.
Picture gem(int size) {
    Picture px(size, size);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - c;
            const double dy = y + 0.5 - c;
            if (std::abs(dx) + std::abs(dy) * 0.8 > c * 0.92) {
                continue;
            }
            // Bit 0 is the right half and bit 1 the lower half, so the upper left quarter is
            // brightest and the lower right darkest.
            const int facet = (dx > 0 ? 1 : 0) + (dy > 0 ? 2 : 0);
            static constexpr double kShades[4] = {1.0, 0.8, 0.65, 0.5};
            const double shade = kShades[facet];
            const double sparkle =
                std::abs(dx + c * 0.3) + std::abs(dy + c * 0.3) < c * 0.12 ? 60 : 0;
            px.put(x, y, 200 * shade + sparkle, 30 * shade + sparkle, 90 * shade + sparkle, 255);
        }
    }
    return px;
}

// The cosine's absolute value peaks every 72 degrees, which gives five points; one of them faces
// right, at angle 0. The outline swings between 0.55 c and 0.95 c.
Picture star(int size) {
    Picture px(size, size);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - c;
            const double dy = y + 0.5 - c;
            const double a = std::atan2(dy, dx);
            const double reach = c * (0.55 + 0.4 * std::abs(std::cos(2.5 * a)));
            if (std::hypot(dx, dy) <= reach) {
                px.put(x, y, 255, 240 - 60 * (dy / c + 1) / 2, 90, 255);
            }
        }
    }
    return px;
}

// The height must be at least 2, because the gradient divides by height - 1.
Picture bar(int width, int height) {
    Picture px(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double t = static_cast<double>(y) / (height - 1);
            px.put(x, y, 60 + 120 * t, 180 - 60 * t, 255, 255);
        }
    }
    return px;
}

// Copies `tile` into `sheet` at (ox, oy); turned a quarter clockwise, picture (x, y) lands at
// (ox + height - 1 - y, oy + x).
void blit(Picture& sheet, const Picture& tile, int ox, int oy, bool turned = false) {
    // Overwrites the sheet's pixels, alpha included, without blending or bounds checks. The 80 x
    // 24 bar turned at (96, 0) fills columns 96 to 119 and rows 0 to 79.
    for (int y = 0; y < tile.height; ++y) {
        for (int x = 0; x < tile.width; ++x) {
            const int tx = turned ? ox + tile.height - 1 - y : ox + x;
            const int ty = turned ? oy + x : oy + y;
            const std::size_t from = (static_cast<std::size_t>(y) * tile.width + x) * 4;
            const std::size_t to = (static_cast<std::size_t>(ty) * sheet.width + tx) * 4;
            std::copy_n(tile.rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                        sheet.rgba.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
}

// The rectangle must lie wholly inside the picture; each row is copied in one piece.
Picture cropped(const Picture& picture, int x0, int y0, int width, int height) {
    Picture out(width, height);
    for (int y = 0; y < height; ++y) {
        const std::size_t from = (static_cast<std::size_t>(y + y0) * picture.width + x0) * 4;
        std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(from), width * 4,
                    out.rgba.begin() + static_cast<std::ptrdiff_t>(y) * width * 4);
    }
    return out;
}

// Cairo may deliver the PNG in several chunks, so each is appended to the string behind the
// closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool writeBytes(const fs::path& path, const std::string& bytes, std::vector<std::string>& errors) {
    std::string error;
    if (!engine::writeFileAtomically(path.string(), bytes, &error)) {
        errors.push_back(path.string() + ": cannot write: " + error);
        return false;
    }
    return true;
}

// Through a Cairo surface (premultiplied), which its PNG writer turns back to straight alpha.
bool writePicture(const fs::path& path, const Picture& picture, std::vector<std::string>& errors) {
    // A failed creation still returns a surface object, one in an error state with null data. That
    // is why the loop tests the data and the status is read only afterwards.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.height && data != nullptr; ++y) {
        // Cairo's stride is in bytes and may be larger than width * 4, so rows are found through
        // it.
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p =
                &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            const unsigned a = p[3];
            auto premultiply = [a](unsigned c) { return (c * a + 127) / 255; };
            // ARGB32 is a native-endian 32-bit value with alpha on top, so shifts give the right
            // layout on any byte order.
            row[x] = (a << 24) | (premultiply(p[0]) << 16) | (premultiply(p[1]) << 8) |
                     premultiply(p[2]);
        }
    }
    // Cairo must be told that its pixels were changed directly before it reads them again.
    cairo_surface_mark_dirty(surface);
    std::string png;
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_write_to_png_stream(surface, appendBytes, &png);
    }
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        errors.push_back(path.string() + ": drawing failed: " + cairo_status_to_string(status));
        return false;
    }
    return writeBytes(path, png, errors);
}

// A rotated frame keeps its unturned size here: the bar says 80 x 24 though it covers 24 x 80 in
// the sheet. The star's offset is zero because 8 px are trimmed on each side of its 64.
const char* SHEET_PLIST = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>sheet_coin.png</key>
        <dict>
            <key>frame</key><string>{{0,0},{48,48}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{0,0},{48,48}}</string>
            <key>sourceSize</key><string>{48,48}</string>
        </dict>
        <key>sheet_star.png</key>
        <dict>
            <key>frame</key><string>{{48,0},{48,48}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{8,8},{48,48}}</string>
            <key>sourceSize</key><string>{64,64}</string>
        </dict>
        <key>sheet_bar.png</key>
        <dict>
            <key>frame</key><string>{{96,0},{80,24}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><true/>
            <key>sourceColorRect</key><string>{{0,0},{80,24}}</string>
            <key>sourceSize</key><string>{80,24}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>size</key><string>{128,96}</string>
        <key>textureFileName</key><string>sheet.png</string>
    </dict>
</dict>
</plist>
)";

}  // namespace

// Returns 4 when everything succeeds; the sheet counts once, and only if both its PNG and its
// plist were written.
std::size_t writeGalleryPictures(const std::string& dir, std::vector<std::string>& errors) {
    const fs::path root(dir);
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) {
        errors.push_back(dir + ": cannot create: " + ec.message());
        return 0;
    }
    std::size_t written = 0;
    written += writePicture(root / "coin.png", coin(64), errors) ? 1 : 0;
    written += writePicture(root / "gem.png", gem(96), errors) ? 1 : 0;

    Picture sheet(128, 96);
    blit(sheet, coin(48), 0, 0);
    blit(sheet, cropped(star(64), 8, 8, 48, 48), 48, 0);
    blit(sheet, bar(80, 24), 96, 0, true);
    if (writePicture(root / "sheet.png", sheet, errors) &&
        writeBytes(root / "sheet.plist", SHEET_PLIST, errors)) {
        ++written;
    }
    // The signature contains no zero byte, so the literal reaches the string whole.
    written += writeBytes(root / "broken.png", "\x89PNG\r\n\x1a\nthis is not a picture", errors);
    return written;
}

}  // namespace contentgen
