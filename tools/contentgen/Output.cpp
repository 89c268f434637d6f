/*
 * Renders a picture through Cairo into PNG bytes held in memory, then writes them atomically, so a
 * failed drawing never reaches the disk.
 */
#include "tools/contentgen/Output.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/files/AtomicFile.h"

namespace fs = std::filesystem;

namespace contentgen {

namespace {
// Cairo may deliver the PNG in several pieces, so each is appended to the string behind `closure`.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

PixelSize scaledSize(int width, int height, double scale) {
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

bool writeFile(const fs::path& path, const std::string& bytes, std::vector<std::string>& errors) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string error;
    // If creating the folders failed, the write is skipped and `error` stays empty, so the message
    // comes from `ec`.
    if (ec || !engine::writeFileAtomically(path.string(), bytes, &error)) {
        errors.push_back(path.string() + ": cannot write: " + (ec ? ec.message() : error));
        return false;
    }
    return true;
}

bool renderPicture(const fs::path& path, int designWidth, int designHeight, double scale,
                   const std::function<void(Painter&, double, double)>& draw,
                   std::vector<std::string>& errors) {
    const PixelSize size = scaledSize(designWidth, designHeight, scale);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    // Uses the rounded pixel size rather than `scale`, so the design fills the surface exactly:
    // 101 units at 0.5 become 51 pixels and a factor of about 0.505.
    cairo_scale(cr, static_cast<double>(size.width) / designWidth,
                static_cast<double>(size.height) / designHeight);
    Painter painter(cr);
    draw(painter, designWidth, designHeight);
    // A Cairo context keeps its first error and ignores later drawing, so one check after `draw`
    // covers all of it.
    cairo_status_t status = cairo_status(cr);
    std::string png;
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_write_to_png_stream(surface, appendToString, &png);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        errors.push_back(path.string() + ": drawing failed: " + cairo_status_to_string(status));
        return false;
    }
    return writeFile(path, png, errors);
}

}  // namespace contentgen
