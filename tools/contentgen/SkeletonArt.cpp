/*
 * Designs the animated skeletons for a level's symbols and writes each as JSON, an atlas and a
 * page picture. designLevelSkeleton picks a builder by kind; the builder fills a SkeletonDesign
 * with regions, bones, slots and animations that refer to one another by name, so a renamed part
 * must be renamed everywhere. skeletonJson writes the bones, slots and animations in unscaled
 * units, while writeSkeleton packs the regions through packSheet and applies the scale only to the
 * atlas and the page.
 */
#include "tools/contentgen/SkeletonArt.h"

#include <cmath>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "tools/contentgen/Output.h"
#include "tools/contentgen/Sheets.h"
#include "tools/contentgen/TileArt.h"

namespace contentgen {

namespace {

// Setup scale of a badge that only its own animation shows: keys multiply the setup scale.
constexpr double HIDDEN_SCALE = 0.01;

// The drawing function runs later, when the page is rendered, so it captures the colour by value;
// a reference would by then be dangling.
UiPicture glowRegion(const std::string& name, int size, const Rgb& colour) {
    return {name, size, size,
            [colour](Painter& p, double w, double h) { p.glow(w / 2, h / 2, w / 2, colour); }};
}

UiPicture sparkRegion() {
    return {"spark", 64, 64, [](Painter& p, double w, double h) {
                p.sparkle(w / 2, h / 2, w * 0.48, {1, 1, 0.85, 1});
            }};
}

UiPicture symbolRegion(const std::string& tileName, int size) {
    return {"symbol", size, size,
            [tileName](Painter& p, double w, double) { drawTile(p, tileName, w); }};
}

// The region name, such as "badge_x2", must equal the one tileDesign builds for the slot, or the
// slot would point at no picture.
UiPicture badgeRegion(int multiplier) {
    const std::string text = std::string("x") + std::to_string(multiplier);
    return {"badge_" + text, 160, 96, [text](Painter& p, double w, double h) {
                p.roundedRect(4, 4, w - 8, h - 8, 28);
                p.fillVertical(0, h, {{0, hex(0xffe066)}, {1, hex(0xd08000)}});
                p.stroke(hex(0x5a2d00), 5);
                p.lettering(text, w / 2, h / 2, h * 0.6, w - 24, hex(0xffffff), hex(0xffe7a0),
                            hex(0x5a2d00));
            }};
}

// The symbol pulses, its glow breathes and a spark circles it.
void addLoop(SkeletonDesign& d, const std::string& name, double cell) {
    // The first and last keys show the same pose, so the loop repeats without a jump; 360 degrees
    // ends where 0 began. Taken as offsets from the spark bone's place at (0.3, 0.3) cells, the
    // translate keys lead it to (-0.3, 0.3), then (-0.3, -0.3), and back.
    d.animations.push_back(
        {name,
         1.2,
         {{"symbol", "scale", {{0, 1, 1}, {0.6, 1.12, 1.12}, {1.2, 1, 1}}},
          {"glow", "scale", {{0, 0.9, 0.9}, {0.6, 1.2, 1.2}, {1.2, 0.9, 0.9}}},
          {"spark",
           "translate",
           {{0, 0, 0}, {0.4, -cell * 0.6, 0}, {0.8, -cell * 0.6, -cell * 0.6}, {1.2, 0, 0}}},
          {"spark", "rotate", {{0, 0}, {1.2, 360}}}}});
}

// The symbol grows into place with a small overshoot.
void addStart(SkeletonDesign& d, const std::string& name) {
    d.animations.push_back({name,
                            0.5,
                            {{"symbol", "scale", {{0, 0.2, 0.2}, {0.35, 1.15, 1.15}, {0.5, 1, 1}}},
                             {"glow", "scale", {{0, 0.2, 0.2}, {0.5, 1, 1}}}}});
}

// "loop_3_x2" -> 2; 0 when the name has no multiplier.
int multiplierOf(const std::string& animation) {
    // rfind takes the last "_x"; atoi reads the digits after it and gives 0 when there are none,
    // which callers treat as no multiplier.
    const auto at = animation.rfind("_x");
    return at == std::string::npos ? 0 : std::atoi(animation.c_str() + at + 2);
}

SkeletonDesign tileDesign(const LevelSkeleton& s, int cell) {
    SkeletonDesign d;
    d.name = s.name;
    const double c = cell;
    d.regions = {glowRegion("glow", cell, {1, 0.85, 0.3, 0.85}), symbolRegion(s.tileName, cell),
                 sparkRegion()};
    d.bones = {{"root"}, {"glow", "root"}, {"symbol", "root"}, {"spark", "root", c * 0.3, c * 0.3}};
    d.slots = {{"glow", "glow", "glow", c * 1.2, c * 1.2},
               {"symbol", "symbol", "symbol", c, c},
               {"spark", "spark", "spark", c * 0.25, c * 0.25}};
    std::set<int> multipliers;
    for (const auto& name : s.animations) {
        if (const int m = multiplierOf(name)) {
            multipliers.insert(m);
        }
    }
    for (int m : multipliers) {
        d.regions.push_back(badgeRegion(m));
        const std::string badge = std::string("badge_x") + std::to_string(m);
        // The badge rests at a hundredth of its size, so it is practically invisible in an
        // animation without a timeline for it. In a 100-point cell its 50 by 30 slot shrinks to
        // 0.5 by 0.3.
        d.bones.push_back({badge, "root", c * 0.25, -c * 0.3, HIDDEN_SCALE, HIDDEN_SCALE});
        d.slots.push_back({badge, badge, badge, c * 0.5, c * 0.3});
    }
    for (const auto& name : s.animations) {
        if (name.rfind("start", 0) == 0) {
            addStart(d, name);
        } else {
            addLoop(d, name, c);
            if (const int m = multiplierOf(name)) {
                // Undoes the hiding: 100 times 0.01 is full size, and the middle key of 115 gives
                // 1.15.
                const double shown = 1.0 / HIDDEN_SCALE;
                // back() is the loop addLoop has just appended, so this must follow that call
                // directly; the key times match the symbol's, so both pulse together.
                d.animations.back().timelines.push_back(
                    {std::string("badge_x") + std::to_string(m),
                     "scale",
                     {{0, shown, shown}, {0.6, shown * 1.15, shown * 1.15}, {1.2, shown, shown}}});
            }
        }
    }
    return d;
}

// Always produces "start" and "loop", whatever s.animations lists. The beam is as tall as the
// reel: 3 rows of 100-unit cells give a 100 by 300 picture and a half height of 150.
SkeletonDesign expansionDesign(const LevelSkeleton& s, int cell) {
    SkeletonDesign d;
    d.name = s.name;
    const double c = cell;
    const int height = cell * s.rows;
    d.regions = {
        {"beam", cell, height,
         [](Painter& p, double w, double h) {
             p.roundedRect(6, 6, w - 12, h - 12, 40);
             p.fillVertical(
                 0, h,
                 {{0, hex(0xfff2a0, 0.2)}, {0.5, hex(0xffc040, 0.85)}, {1, hex(0xfff2a0, 0.2)}});
             p.stroke(hex(0xfff8d0), 6);
         }},
        symbolRegion(s.tileName, cell),
        sparkRegion()};
    d.bones = {{"root"}, {"beam", "root"}, {"symbol", "root"}, {"spark", "root"}};
    d.slots = {{"beam", "beam", "beam", c, c * s.rows},
               {"symbol", "symbol", "symbol", c * 1.1, c * 1.1},
               {"spark", "spark", "spark", c * 0.3, c * 0.3}};
    const double half = c * s.rows / 2;
    d.animations.push_back({"start",
                            0.6,
                            {{"beam", "scale", {{0, 1, 0.05}, {0.6, 1, 1}}},
                             {"symbol", "scale", {{0, 0.4, 0.4}, {0.45, 1.3, 1.3}, {0.6, 1, 1}}},
                             {"spark", "translate", {{0, 0, 0}, {0.6, 0, half}}}}});
    // Beam and symbol return to their first key; the spark instead runs from one end of the beam
    // to the other and starts over with each pass.
    d.animations.push_back({"loop",
                            1.0,
                            {{"beam", "scale", {{0, 1, 1}, {0.5, 1.06, 1.01}, {1.0, 1, 1}}},
                             {"symbol", "scale", {{0, 1, 1}, {0.5, 1.1, 1.1}, {1.0, 1, 1}}},
                             {"spark", "translate", {{0, 0, -half}, {1.0, 0, half}}}}});
    return d;
}

SkeletonDesign tensionDesign(const LevelSkeleton& s, int cell) {
    SkeletonDesign d;
    d.name = s.name;
    const double c = cell;
    // 16 units are added on every side. The outline is drawn 10 in from the picture's edge, so it
    // runs 6 units outside the cells, and its widest stroke, 9 to either side, still fits.
    const int width = cell + 32;
    const int height = cell * s.rows + 32;
    d.regions = {{"frame", width, height,
                  [](Painter& p, double w, double h) {
                      p.roundedRect(10, 10, w - 20, h - 20, 30);
                      p.stroke(hex(0xff3a1a, 0.6), 18);
                      p.roundedRect(10, 10, w - 20, h - 20, 30);
                      p.stroke(hex(0xffe08a), 6);
                  }},
                 sparkRegion()};
    d.bones = {{"root"}, {"frame", "root"}, {"spark_up", "root"}, {"spark_down", "root"}};
    d.slots = {{"frame", "frame", "frame", static_cast<double>(width), static_cast<double>(height)},
               {"spark_up", "spark_up", "spark", c * 0.3, c * 0.3},
               {"spark_down", "spark_down", "spark", c * 0.3, c * 0.3}};
    for (const auto& name : s.animations) {
        // "loop_<rows>": the frame fits a reel of that many rows.
        const int rows = std::max(1, std::atoi(name.c_str() + 5));
        // One picture serves every row count by vertical scaling: 3 rows on a 4-row frame give
        // 0.75. s.rows must not be 0.
        const double fit = static_cast<double>(rows) / s.rows;
        const double half = c * rows / 2;
        // Half the width less the 10-unit inset puts the sparks on the frame's vertical sides: a
        // 100-unit cell gives 132 / 2 - 10 = 56.
        const double x = width / 2.0 - 10;
        d.animations.push_back(
            {name,
             0.8,
             {{"frame", "scale", {{0, 1, fit}, {0.4, 1.04, fit * 1.02}, {0.8, 1, fit}}},
              {"spark_up", "translate", {{0, -x, -half}, {0.8, -x, half}}},
              {"spark_down", "translate", {{0, x, half}, {0.8, x, -half}}}}});
    }
    return d;
}

}  // namespace

SkeletonDesign designLevelSkeleton(const LevelSkeleton& skeleton, int cellSize) {
    // Both remaining kinds use the tile design, which adds badges only if the names carry
    // multipliers. Naming them instead of using default lets compilers warn when a kind is added.
    switch (skeleton.kind) {
        case LevelSkeleton::Kind::Expansion:
            return expansionDesign(skeleton, cellSize);
        case LevelSkeleton::Kind::Tension:
            return tensionDesign(skeleton, cellSize);
        case LevelSkeleton::Kind::Tile:
        case LevelSkeleton::Kind::Multiplier:
            break;
    }
    return tileDesign(skeleton, cellSize);
}

std::string skeletonJson(const SkeletonDesign& design) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    w.StartObject();
    w.Key("bones");
    w.StartArray();
    for (const auto& bone : design.bones) {
        w.StartObject();
        w.Key("name");
        w.String(bone.name);
        if (!bone.parent.empty()) {
            w.Key("parent");
            w.String(bone.parent);
        }
        w.Key("x");
        w.Double(bone.x);
        w.Key("y");
        w.Double(bone.y);
        w.Key("scaleX");
        w.Double(bone.scaleX);
        w.Key("scaleY");
        w.Double(bone.scaleY);
        w.EndObject();
    }
    w.EndArray();
    w.Key("slots");
    w.StartArray();
    for (const auto& slot : design.slots) {
        w.StartObject();
        w.Key("name");
        w.String(slot.name);
        w.Key("bone");
        w.String(slot.bone);
        w.Key("region");
        w.String(slot.region);
        w.Key("width");
        w.Double(slot.width);
        w.Key("height");
        w.Double(slot.height);
        w.EndObject();
    }
    w.EndArray();
    w.Key("animations");
    w.StartObject();
    for (const auto& animation : design.animations) {
        w.Key(animation.name);
        w.StartObject();
        w.Key("duration");
        w.Double(animation.duration);
        w.Key("bones");
        w.StartObject();
        // Timelines of one bone sit in one object.
        std::vector<std::string> bones;
        // The writer streams keys as they come and would repeat a bone's name rather than merge
        // it. In a tile loop "spark" has a translate and a rotate timeline, and both end up in one
        // object; bones keep the order of first appearance.
        for (const auto& timeline : animation.timelines) {
            if (std::find(bones.begin(), bones.end(), timeline.bone) == bones.end()) {
                bones.push_back(timeline.bone);
            }
        }
        for (const auto& bone : bones) {
            w.Key(bone);
            w.StartObject();
            for (const auto& timeline : animation.timelines) {
                if (timeline.bone != bone) {
                    continue;
                }
                w.Key(timeline.type);
                w.StartArray();
                for (const auto& key : timeline.keys) {
                    w.StartObject();
                    w.Key("time");
                    w.Double(key.time);
                    if (timeline.type == "rotate") {
                        w.Key("angle");
                        w.Double(key.a);
                    } else {
                        w.Key("x");
                        w.Double(key.a);
                        w.Key("y");
                        w.Double(key.b);
                    }
                    w.EndObject();
                }
                w.EndArray();
            }
            w.EndObject();
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool writeSkeleton(const SkeletonDesign& design, const std::filesystem::path& folder, double scale,
                   std::vector<std::string>& errors) {
    const SpriteSheet page =
        packSheet(design.name, design.regions, design.name + ".atlas", errors, 1024, 8);
    const std::string pageFile = design.name + ".png";
    std::string atlas = "# " + design.name + ": drawn by contentgen\npage " + pageFile + "\n";
    for (const auto& frame : page.frames) {
        const auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
        // Coordinates are in page pixels: at scale 0.5 a position of 8 becomes 4. Sizes are held
        // at 1 or more, so a small scale never yields an empty region.
        atlas += "region " + frame.name + std::string(" ") + std::to_string(px(frame.x)) + " " +
                 std::to_string(px(frame.y)) + std::string(" ") +
                 std::to_string(std::max(1, px(frame.width))) + std::string(" ") +
                 std::to_string(std::max(1, px(frame.height))) + "\n";
    }
    bool ok = renderPicture(
        folder / pageFile, page.width, page.height, scale,
        [page](Painter& p, double, double) { drawSheet(page, p); }, errors);
    // The call stands before ok so that it runs even after an earlier failure; with the operands
    // swapped, && would skip the remaining files.
    ok = writeFile(folder / (design.name + ".atlas"), atlas, errors) && ok;
    ok = writeFile(folder / (design.name + ".json"), skeletonJson(design), errors) && ok;
    return ok;
}

}  // namespace contentgen
