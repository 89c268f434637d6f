/*
 * Draws and writes the art, sounds and copied files of a level, and the animated sheets of the win
 * borders. Drawing is deferred: each picture is a name, a full-size size and a callback, which
 * packSheet lays out and drawSheet later paints through renderPicture. A layout is packed once and
 * then rendered per resolution class, with the class scale applied only at that point. An item
 * enters the returned record only if its writes succeeded in each class, while the picture counter
 * goes up with each single success. Failures are added to the caller's error list and the work
 * goes on.
 */
#include "tools/contentgen/LevelArt.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/reels/WinAnimationsManager.h"
#include "tools/contentgen/Generator.h"
#include "tools/contentgen/LevelBackdropArt.h"
#include "tools/contentgen/Output.h"
#include "tools/contentgen/Sheets.h"
#include "tools/contentgen/SkeletonArt.h"
#include "tools/contentgen/Synth.h"
#include "tools/contentgen/TileArt.h"
#include "tools/contentgen/UiArt.h"

namespace fs = std::filesystem;

namespace contentgen {

namespace {

// The reel rectangles of the grid layouts: the rows and a margin above and below.
constexpr int REEL_MARGIN = 16;
// Compared for equality with the names in uiPictures(); if no entry there has this name, the reel
// sheet gets no gem frame.
constexpr const char* RUBY_FALLBACK_FRAME = "Gem_big.png";

// Three rows of 200 units give 200 * 3 + 2 * 16 = 632.
int reelBackgroundHeight(int cell, int rows) {
    return cell * rows + 2 * REEL_MARGIN;
}

// FNV-1a: xor in a byte, then multiply, with unsigned overflow wrapping by design. It is spelled
// out because std::hash may differ between standard libraries, and the colours and sparkle
// positions taken from it must stay the same for a name.
unsigned nameHash(const std::string& name) {
    unsigned h = 2166136261u;
    for (unsigned char c : name) {
        h = (h ^ c) * 16777619u;
    }
    return h;
}

// Matches the word anywhere in the name and is case-sensitive, so "reel_free.png" mentions "free"
// but "reel_Free.png" does not.
bool mentions(const std::string& name, const char* word) {
    return name.find(word) != std::string::npos;
}

// A tall column behind one reel: a deep gradient in the level's colour (free spins glow
// purple and gold, bonus rounds red), with faint cell bands.
void drawReelBackground(Painter& p, const std::string& name, double w, double h) {
    const unsigned hash = nameHash(name);
    Rgb base = hex(0x10204a);
    const Rgb themes[] = {hex(0x1d3b6e), hex(0x3a1d6e), hex(0x15543a), hex(0x5a3a12),
                          hex(0x4a1230)};
    // The divisor must equal the number of entries in themes. Adding a colour changes the
    // remainder, and so the colour, of many existing names.
    base = themes[hash % 5];
    // "free" is tested first, so a name holding both words gets the purple tint and not the red
    // one.
    if (mentions(name, "free")) {
        base = mix(base, hex(0x7a2fbf), 0.6);
    } else if (mentions(name, "bonus")) {
        base = mix(base, hex(0xa01818), 0.6);
    }
    p.roundedRect(4, 4, w - 8, h - 8, 24);
    p.fillVertical(0, h, {{0, lighter(base, 0.25)}, {0.5, base}, {1, darker(base, 0.4)}});
    p.stroke(lighter(base, 0.5), 4);
    // Two faint lines, at a third and two thirds of the height, whatever the number of rows.
    for (int band = 1; band < 3; ++band) {
        const double y = h * band / 3.0;
        p.roundedRect(16, y - 2, w - 32, 4, 2);
        p.fillSolid({1, 1, 1, 0.08});
    }
    if (mentions(name, "free") || mentions(name, "bonus")) {
        for (int i = 0; i < 6; ++i) {
            // One hash per sparkle supplies three values from different parts of its bits: the
            // remainder by 1000 sets x between 20 and w - 20, the bits from 10 up set y between 30
            // and h - 30, and the bits from 20 up give a size of 10 to 19.
            const unsigned r = nameHash(name + std::to_string(i));
            p.sparkle(20 + (r % 1000) / 1000.0 * (w - 40),
                      30 + ((r >> 10) % 1000) / 1000.0 * (h - 60), 10 + (r >> 20) % 10,
                      {1, 0.9, 0.5, 0.5});
        }
    }
}

// A stacked symbol: the symbol in every cell it covers, joined by one frame.
void drawStack(Painter& p, const std::string& tileName, int cells, double w) {
    p.roundedRect(4, 4, w - 8, w * cells - 8, 30);
    p.fillSolid({1, 1, 1, 0.12});
    p.stroke({1, 0.85, 0.4, 0.9}, 6);
    for (int i = 0; i < cells; ++i) {
        // Save and restore undo the shift after each cell. Without them the shifts would add up,
        // and the third symbol would land at 3 * w instead of 2 * w.
        p.save();
        cairo_translate(p.cr(), 0, w * i);
        drawTile(p, tileName, w);
        p.restore();
    }
}

void drawMultiplierSymbol(Painter& p, const std::string& tileName, int multiplier, double w) {
    drawTile(p, tileName, w);
    std::string text = "x";
    text += std::to_string(multiplier);
    // The plate fills the lower right of the cell. For w = 200 it starts at (100, 132) and is 92
    // by 60, so its middle is (146, 162), the same point as the lettering's 0.73 * w and 0.81 * w.
    p.roundedRect(w * 0.5, w * 0.66, w * 0.46, w * 0.3, w * 0.1);
    p.fillVertical(w * 0.66, w * 0.96, {{0, hex(0xffe066)}, {1, hex(0xd08000)}});
    p.stroke(hex(0x5a2d00), 4);
    p.lettering(text, w * 0.73, w * 0.81, w * 0.2, w * 0.4, hex(0xffffff), hex(0xffe7a0),
                hex(0x5a2d00));
}

// Chooses the drawing by the first case that fits: no tile name means a reel background, then a
// stack, then a multiplier, then the plain symbol. A frame with both a height above 1 and a
// multiplier is therefore drawn as a stack without a badge. The callbacks run after this returns,
// so they capture copies and not the frame.
UiPicture framePicture(const LevelFrame& frame, int cell, int rows) {
    if (frame.tileName.empty()) {
        const std::string name = frame.name;
        return {name, cell, reelBackgroundHeight(cell, rows),
                [name](Painter& p, double w, double h) { drawReelBackground(p, name, w, h); }};
    }
    const std::string tile = frame.tileName;
    if (frame.height > 1) {
        const int cells = frame.height;
        // The picture is one cell wide and as many cells tall as the stack: 3 cells of 200 make
        // 200 by 600.
        return {frame.name, cell, cell * cells,
                [tile, cells](Painter& p, double w, double) { drawStack(p, tile, cells, w); }};
    }
    if (frame.multiplier > 0) {
        const int m = frame.multiplier;
        return {frame.name, cell, cell,
                [tile, m](Painter& p, double w, double) { drawMultiplierSymbol(p, tile, m, w); }};
    }
    return {frame.name, cell, cell, [tile](Painter& p, double w, double) { drawTile(p, tile, w); }};
}

// Copies through memory in binary mode, so line endings arrive unchanged. A source that cannot be
// opened is reported here, and a failed write by writeFile.
bool copyFile(const fs::path& from, const fs::path& to, std::vector<std::string>& errors) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        errors.push_back(from.string() + ": cannot be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return writeFile(to, text.str(), errors);
}

// A light running along one edge of a cell: it grows in over the begin frames and fades out
// over the ending frames. Corners draw a quarter ring at the top-left.
void drawBorderFrame(Painter& p, double w, bool corner, int frame, int begin, int total) {
    const double grow = frame <= begin ? static_cast<double>(frame) / std::max(1, begin) : 1.0;
    // With begin 4 and total 10, frame 2 is half grown at full strength, frame 4 is complete,
    // frame 5 has faded to 6/7 and frame 10 to 1/7. The + 1 keeps the last frame faintly visible
    // instead of blank.
    const double fade =
        frame <= begin ? 1.0 : 1.0 - static_cast<double>(frame - begin) / (total - begin + 1);
    const Rgb light{0.75, 0.9, 1.0, 0.95 * fade};
    if (corner) {
        cairo_t* cr = p.cr();
        cairo_new_path(cr);
        // Cairo's y axis points down, so the angle pi is the left of the circle and 1.5 pi its
        // top; the arc grows clockwise from left to top.
        cairo_arc(cr, w * 0.5, w * 0.5, w * 0.46, M_PI, M_PI + M_PI / 2 * grow);
        p.stroke({0.3, 0.6, 1.0, 0.5 * fade}, 16);
        cairo_new_path(cr);
        cairo_arc(cr, w * 0.5, w * 0.5, w * 0.46, M_PI, M_PI + M_PI / 2 * grow);
        p.stroke(light, 5);
        return;
    }
    // At w = 200 the full bar is 184 long and ends at 192, leaving the same 8 units free on both
    // sides. The sparkle below rides on its moving tip.
    const double length = (w - 16) * grow;
    p.roundedRect(8, 6, length, 14, 7);
    p.fillSolid({0.3, 0.6, 1.0, 0.5 * fade});
    p.roundedRect(8, 10, length, 6, 3);
    p.fillSolid(light);
    p.sparkle(8 + length, 13, 14, {1, 1, 1, fade});
}

}  // namespace

// Packs the reel sheet, writes the pictures class by class, then the sounds and copied files,
// which do not depend on a class. The result lists only what succeeded, so the manifest does not
// name a picture that one of the classes lacks.
WrittenLevel writeLevelContent(const fs::path& root, const LevelContent& level, int cellSize,
                               std::size_t& pictures, std::size_t& sounds,
                               std::vector<std::string>& errors) {
    WrittenLevel written;
    written.level = level.level;
    const fs::path levelRoot = root / "levels" / level.level;

    std::vector<UiPicture> frames;
    for (const auto& frame : level.frames) {
        frames.push_back(framePicture(frame, cellSize, level.maxRows));
    }
    // A ruby tile without a picture of its own shows the gem, and its face is drawn on it.
    for (const auto& picture : uiPictures()) {
        if (picture.name == RUBY_FALLBACK_FRAME) {
            // The gem's callback expects its own design size, so the painter is scaled from that
            // size to the cell and the callback still gets the original w and h. Width and height
            // scale separately, which makes the gem fill the square cell.
            const auto draw = picture.draw;
            const double w = picture.width, h = picture.height;
            frames.push_back({RUBY_FALLBACK_FRAME, cellSize, cellSize,
                              [draw, w, h](Painter& p, double size, double) {
                                  cairo_scale(p.cr(), size / w, size / h);
                                  draw(p, w, h);
                              }});
        }
    }
    // Drops the extension: "LevelTiles.plist" becomes "LevelTiles".
    const std::string sheetBase = fs::path(LEVEL_SHEET).stem().string();
    const SpriteSheet sheet = packSheet(sheetBase, frames, level.level + " reel sheet", errors);
    // These flags start true and are and-ed with each class's outcome, so one failure in any class
    // keeps the item out of the record. The vectors run parallel to the level's lists and share
    // their indexes.
    bool sheetOk = true;
    std::vector<bool> backgroundOk(level.reelBackgrounds.size(), true);
    std::vector<bool> skeletonOk(level.skeletons.size(), true);
    std::vector<bool> backdropOk(level.backdrops.size(), true);
    for (const auto& rc : resolutionClasses()) {
        const fs::path gfx = levelRoot / "gfx" / rc.name;
        const bool drawn = renderPicture(
            gfx / sheet.texture, sheet.width, sheet.height, rc.scale,
            [sheet](Painter& p, double, double) { drawSheet(sheet, p); }, errors);
        pictures += drawn ? 1 : 0;
        // The order matters: the plist is written only if its texture was, and sheetOk comes last
        // so that a failure in an earlier class does not stop this class's plist from being
        // written.
        sheetOk =
            drawn && writeFile(gfx / sheet.plist, sheetPlist(sheet, rc.scale), errors) && sheetOk;
        for (std::size_t i = 0; i < level.reelBackgrounds.size(); ++i) {
            const std::string name = level.reelBackgrounds[i];
            const bool ok = renderPicture(
                gfx / name, cellSize, reelBackgroundHeight(cellSize, level.maxRows), rc.scale,
                [name](Painter& p, double w, double h) { drawReelBackground(p, name, w, h); },
                errors);
            pictures += ok ? 1 : 0;
            backgroundOk[i] = backgroundOk[i] && ok;
        }
        for (std::size_t i = 0; i < level.backdrops.size(); ++i) {
            const std::string name = level.backdrops[i];
            const bool ok = renderPicture(
                gfx / name, LEVEL_BACKDROP_WIDTH, LEVEL_BACKDROP_HEIGHT, rc.scale,
                [name](Painter& p, double w, double h) { drawLevelBackdrop(p, name, w, h); },
                errors);
            pictures += ok ? 1 : 0;
            backdropOk[i] = backdropOk[i] && ok;
        }
        for (std::size_t i = 0; i < level.skeletons.size(); ++i) {
            // Designed at the full cell size for each class; only the writing applies the scale.
            const SkeletonDesign design = designLevelSkeleton(level.skeletons[i], cellSize);
            const bool ok = writeSkeleton(design, gfx, rc.scale, errors);
            pictures += ok ? 1 : 0;
            skeletonOk[i] = skeletonOk[i] && ok;
        }
    }
    if (sheetOk) {
        written.sheet = sheet.plist;
        // The names come from the packed sheet, not from the list handed to packSheet, so they
        // match what the plist was made from.
        for (const auto& frame : sheet.frames) {
            written.sheetFrames.push_back(frame.name);
        }
        written.pictures.push_back(sheet.texture);
    }
    for (std::size_t i = 0; i < level.reelBackgrounds.size(); ++i) {
        if (backgroundOk[i]) {
            written.pictures.push_back(level.reelBackgrounds[i]);
        }
    }
    for (std::size_t i = 0; i < level.backdrops.size(); ++i) {
        if (backdropOk[i]) {
            written.pictures.push_back(level.backdrops[i]);
        }
    }
    for (std::size_t i = 0; i < level.skeletons.size(); ++i) {
        if (skeletonOk[i]) {
            const auto& s = level.skeletons[i];
            written.skeletons.push_back({s.name, {s.animations.begin(), s.animations.end()}});
        }
    }
    for (const auto& sound : level.sounds) {
        const SynthSound synth = synthesiseNamedSound(sound.name, sound.music);
        if (writeFile(levelRoot / "sfx" / (sound.name + ".wav"), encodeWav(synth.samples),
                      errors)) {
            ++sounds;
            written.sounds.push_back({sound.name, sound.music, synth.seconds()});
        }
    }
    for (const auto& file : level.levelFiles) {
        // Only the file name is kept, so files from any source folder land directly in the level's
        // own folder.
        const fs::path name = fs::path(file).filename();
        if (copyFile(file, levelRoot / name, errors)) {
            written.files.push_back(name.string());
        }
    }
    return written;
}

std::vector<std::string> writeWinBorderSheets(const fs::path& root,
                                              const WinAnimationsManager& winAnimations,
                                              int cellSize, std::size_t& pictures,
                                              std::vector<std::string>& errors) {
    std::vector<std::string> written;
    for (const auto& border : winAnimations.getWinBorderAnimationsDataList()) {
        std::vector<UiPicture> frames;
        // The two runs share one frame list and so end up on one sheet. The inner callback
        // captures its numbers by value because it runs after the loop has moved on.
        const auto add = [&](const char* part, int begin, int end, bool corner) {
            // Numbering starts at 1 and runs on through both phases: 4 begin and 6 ending frames
            // give "_l_1.png" to "_l_10.png". If both counts are zero, the run adds nothing.
            const int total = begin + end;
            for (int n = 1; n <= total; ++n) {
                frames.push_back({border.animationName + part + std::to_string(n) + ".png",
                                  cellSize, cellSize,
                                  [corner, n, begin, total](Painter& p, double w, double) {
                                      drawBorderFrame(p, w, corner, n, begin, total);
                                  }});
            }
        };
        add("_l_", border.lineBeginFrameCount, border.lineEndingFrameCount, false);
        add("_c_", border.curveBeginFrameCount, border.curveEndingFrameCount, true);
        const SpriteSheet sheet = packSheet("win_border/" + border.animationName, frames,
                                            std::string(WinAnimationsManager::FILE_NAME), errors);
        bool all = true;
        for (const auto& rc : resolutionClasses()) {
            const fs::path gfx = root / "gfx" / rc.name;
            const bool drawn = renderPicture(
                gfx / sheet.texture, sheet.width, sheet.height, rc.scale,
                [sheet](Painter& p, double, double) { drawSheet(sheet, p); }, errors);
            pictures += drawn ? 1 : 0;
            // As with the reel sheet, all is tested last so that each class still gets its plist
            // after an earlier failure.
            all = drawn && writeFile(gfx / sheet.plist, sheetPlist(sheet, rc.scale), errors) && all;
        }
        // A border that failed in one class is left out of the result, though the files already
        // written for other classes stay on disk.
        if (all) {
            written.push_back(sheet.plist);
        }
    }
    return written;
}

}  // namespace contentgen
