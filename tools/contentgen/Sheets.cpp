/*
 * Packs pictures into one texture sheet, draws that sheet and writes the property list that
 * locates each frame. packSheet fixes the layout in whole design units; drawSheet and sheetPlist
 * both read that layout, so the pixels and the listed rectangles agree as long as both use the
 * same scale. Entry i of frames and entry i of art describe the same picture, and code that
 * changes one list must change the other.
 */
#include "tools/contentgen/Sheets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace contentgen {

namespace {

int scaled(int value, double scale) {
    return static_cast<int>(std::lround(value * scale));
}

std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

std::string sizeText(int w, int h) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on `"literal" + std::string&&`.
    std::string text = "{";
    text += std::to_string(w);
    text += ',';
    text += std::to_string(h);
    text += '}';
    return text;
}

}  // namespace

SpriteSheet packSheet(const std::string& base, const std::vector<UiPicture>& frames,
                      const std::string& owner, std::vector<std::string>& errors, int maxWidth,
                      int padding) {
    SpriteSheet sheet;
    sheet.plist = base + ".plist";
    sheet.texture = base + ".png";
    std::set<std::string> names;
    int x = 0, y = 0, rowHeight = 0;
    for (const auto& frame : frames) {
        if (!names.insert(frame.name).second) {
            errors.push_back(owner + ": frame \"" + frame.name +
                             "\" is named twice; the first is kept");
            continue;
        }
        const int cellWidth = frame.width + 2 * padding;
        const int cellHeight = frame.height + 2 * padding;
        // Frames keep their given order and fill rows left to right. With the defaults a 128-wide
        // frame takes a 144-wide cell, so eight fill 1152 exactly and the ninth wraps. Testing x >
        // 0 keeps a cell wider than maxWidth from opening a new row when the current one is still
        // empty.
        if (x > 0 && x + cellWidth > maxWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        sheet.frames.push_back({frame.name, x + padding, y + padding, frame.width, frame.height});
        sheet.art.push_back(frame);
        x += cellWidth;
        rowHeight = std::max(rowHeight, cellHeight);
        sheet.width = std::max(sheet.width, x);
    }
    // With no frames, width and height both stay 0.
    sheet.height = y + rowHeight;
    return sheet;
}

void drawSheet(const SpriteSheet& sheet, Painter& painter) {
    for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        const PackedFrame& frame = sheet.frames[i];
        // save and restore undo the translation and the clip; clips only ever shrink in cairo, so
        // without them the next frame would have nothing left to draw in.
        painter.save();
        cairo_translate(painter.cr(), frame.x, frame.y);
        // Nothing a frame draws may bleed into its neighbours.
        cairo_rectangle(painter.cr(), 0, 0, frame.width, frame.height);
        cairo_clip(painter.cr());
        sheet.art[i].draw(painter, frame.width, frame.height);
        painter.restore();
    }
}

std::string sheetPlist(const SpriteSheet& sheet, double scale) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const auto& frame : sheet.frames) {
        // Position and size are rounded separately, halves away from zero: at scale 0.5 a width of
        // 33 gives 17.
        const int w = scaled(frame.width, scale), h = scaled(frame.height, scale);
        out += "    <key>" + frame.name + "</key>\n    <dict>\n";
        out += "      <key>frame</key><string>" +
               rectText(scaled(frame.x, scale), scaled(frame.y, scale), w, h) + "</string>\n";
        out += "      <key>offset</key><string>{0,0}</string>\n";
        out += "      <key>rotated</key><false/>\n";
        out += "      <key>sourceColorRect</key><string>" + rectText(0, 0, w, h) + "</string>\n";
        out += "      <key>sourceSize</key><string>" + sizeText(w, h) + "</string>\n    </dict>\n";
    }
    out += "  </dict>\n  <key>metadata</key>\n  <dict>\n";
    out += "    <key>format</key><integer>2</integer>\n";
    out += "    <key>size</key><string>" +
           sizeText(scaled(sheet.width, scale), scaled(sheet.height, scale)) + "</string>\n";
    // Only the file name is written: "tiles/level0/tiles.png" becomes "tiles.png".
    out += "    <key>textureFileName</key><string>" +
           std::filesystem::path(sheet.texture).filename().string() +
           "</string>\n  </dict>\n</dict>\n</plist>\n";
    return out;
}

}  // namespace contentgen
