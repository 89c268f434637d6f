/*
 * Draws pictures at each resolution class and writes sprite sheets, emitters, sounds and level
 * content below one output folder, closing with a JSON manifest. generateContent first collects
 * picture entries and their drawing functions in two parallel lists, renders them, and only then
 * writes the plists that depend on a drawn texture. The shared pictures, sheets, emitters and
 * sounds reach the manifest only when their files were written in full. Problems are gathered in
 * the result's error list while the run goes on, so a caller has to look there to learn whether
 * the output is complete.
 */
#include "tools/contentgen/Generator.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/files/AtomicFile.h"
#include "engine/json/ConfigReader.h"
#include "game/reels/WinAnimationsManager.h"
#include "tools/contentgen/LevelArt.h"
#include "tools/contentgen/LevelContent.h"
#include "tools/contentgen/Output.h"
#include "tools/contentgen/Painter.h"
#include "tools/contentgen/ParticleArt.h"
#include "tools/contentgen/Sheets.h"
#include "tools/contentgen/Synth.h"
#include "tools/contentgen/TileArt.h"
#include "tools/contentgen/UiArt.h"

namespace fs = std::filesystem;

namespace contentgen {

namespace {

// One picture to draw in each resolution class. The manifest is built from these entries, so they
// must describe what was really rendered.
struct PictureEntry {
    // May contain subfolders, as in "tiles/level0/Gem.png".
    std::string name;  // relative to the class folder
    // generateContent also sets "levelButton" and "particle". Only "tile" changes what the
    // manifest holds, adding the tile name and its ItemKey.
    std::string kind;  // "ui", "tile" or "sheet"
    // Size at scale 1.0; the sizes of the other classes are derived from it.
    int width = 0;
    int height = 0;
    // Empty for pictures that belong to no level, and then left out of the manifest.
    std::string level;
    std::string tile;
    int itemKey = 0;
    // Where the file of a class goes below the output folder when not "gfx/<class>/<name>":
    // the level button sits in its level's folder ("levels/level0/gfx/HDR/level_button.png").
    std::string levelFolder;

    // Used both for the file on disk and for the manifest, which keeps the two in step. "ui/a.png"
    // in class "HD" gives "gfx/HD/ui/a.png".
    std::string relativePath(const std::string& resolutionClass) const {
        return levelFolder.empty() ? "gfx/" + resolutionClass + "/" + name
                                   : levelFolder + "/gfx/" + resolutionClass + "/" + name;
    }
};

// tileFrames looks this name up among the UI pictures and reuses it as the frame name.
constexpr const char* FALLBACK_SYMBOL = "Gem_big.png";

// Tile names become file names; anything but letters, digits, '-' and '_' could leave the
// output folder or clash, so such a tile is refused.
bool isSafeFileStem(const std::string& name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    // Explicit ASCII ranges do not depend on the locale and refuse the bytes of multi-byte UTF-8
    // letters. Dots and slashes fail too, so ".." cannot get through.
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Per level: where its own pictures, sheet, skeletons, sounds and files are.
template <typename Writer>
void writeLevelsManifest(Writer& w, const std::vector<WrittenLevel>& levels) {
    // Adds one key and its array to an object the caller has already opened, so it must run before
    // that object is closed.
    w.Key("levels");
    w.StartArray();
    for (const auto& level : levels) {
        const std::string folder = "levels/" + level.level + "/";
        w.StartObject();
        w.Key("level");
        w.String(level.level);
        w.Key("folder");
        w.String(folder);
        w.Key("gfx");
        w.StartObject();
        // Each class maps to a folder ending in a slash, for example "levels/level0/gfx/HDR/".
        for (const auto& rc : resolutionClasses()) {
            w.Key(rc.name);
            w.String(folder + "gfx/" + rc.name + "/");
        }
        w.EndObject();
        w.Key("pictures");
        w.StartArray();
        for (const auto& picture : level.pictures) {
            w.String(picture);
        }
        w.EndArray();
        w.Key("sheet");
        w.StartObject();
        w.Key("name");
        w.String(level.sheet);
        w.Key("frames");
        w.StartArray();
        for (const auto& frame : level.sheetFrames) {
            w.String(frame);
        }
        w.EndArray();
        w.EndObject();
        w.Key("skeletons");
        w.StartArray();
        for (const auto& skeleton : level.skeletons) {
            w.StartObject();
            w.Key("name");
            w.String(skeleton.name);
            w.Key("animations");
            w.StartArray();
            for (const auto& animation : skeleton.animations) {
                w.String(animation);
            }
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
        w.Key("sounds");
        w.StartArray();
        for (const auto& sound : level.sounds) {
            w.StartObject();
            w.Key("name");
            w.String(sound.name);
            w.Key("file");
            w.String(folder + "sfx/" + sound.name + ".wav");
            w.Key("kind");
            w.String(sound.music ? "music" : "effect");
            w.Key("seconds");
            // Rounded to six decimals: 1.23456789 is written as 1.234568.
            w.Double(std::round(sound.seconds * 1e6) / 1e6);
            w.EndObject();
        }
        w.EndArray();
        w.Key("files");
        w.StartArray();
        for (const auto& file : level.files) {
            // The level lists its files relative to its own folder; the prefix makes them relative
            // to the output folder like the other paths.
            w.String(folder + file);
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
}

// Builds the whole text in memory. Keys and array items appear in the order of the calls and of
// the vectors passed in, so reordering either changes the file. Paths are relative to the output
// folder and use forward slashes.
std::string manifestJson(const std::vector<PictureEntry>& pictures,
                         const std::vector<SpriteSheet>& sheets,
                         const std::vector<const ParticleEmitterDesign*>& emitters,
                         const std::vector<SynthSound>& sounds,
                         const std::vector<WrittenLevel>& levels,
                         const std::vector<std::string>& borderSheets) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    w.StartObject();
    w.Key("version");
    w.Int(1);
    w.Key("resolutions");
    w.StartArray();
    for (const auto& rc : resolutionClasses()) {
        w.StartObject();
        w.Key("name");
        w.String(rc.name);
        w.Key("folder");
        w.String("gfx/" + rc.name);
        w.Key("scale");
        w.Double(rc.scale);
        w.EndObject();
    }
    w.EndArray();
    w.Key("pictures");
    w.StartArray();
    for (const auto& picture : pictures) {
        w.StartObject();
        w.Key("name");
        w.String(picture.name);
        w.Key("kind");
        w.String(picture.kind);
        // The level is written for any entry that has one: tiles, level buttons and the levels'
        // symbol sheets alike.
        if (!picture.level.empty()) {
            w.Key("level");
            w.String(picture.level);
        }
        if (picture.kind == "tile") {
            w.Key("tile");
            w.String(picture.tile);
            w.Key("itemKey");
            w.Int(picture.itemKey);
        }
        w.Key("files");
        w.StartObject();
        for (const auto& rc : resolutionClasses()) {
            w.Key(rc.name);
            w.String(picture.relativePath(rc.name));
        }
        w.EndObject();
        w.Key("sizes");
        w.StartObject();
        // Uses the same class names as keys as "files" above, each with a width and height pair in
        // pixels.
        for (const auto& rc : resolutionClasses()) {
            PixelSize size = scaledSize(picture.width, picture.height, rc.scale);
            w.Key(rc.name);
            w.StartArray();
            w.Int(size.width);
            w.Int(size.height);
            w.EndArray();
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.Key("sheets");
    w.StartArray();
    for (const auto& sheet : sheets) {
        w.StartObject();
        w.Key("name");
        w.String(sheet.plist);
        w.Key("texture");
        w.String(sheet.texture);
        w.Key("frames");
        w.StartArray();
        for (const auto& frame : sheet.frames) {
            w.String(frame.name);
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("emitters");
    w.StartArray();
    // All emitters name the same texture, which generateContent draws once per class.
    for (const auto* emitter : emitters) {
        w.StartObject();
        w.Key("name");
        w.String(emitter->file);
        w.Key("texture");
        w.String(PARTICLE_TEXTURE);
        w.Key("files");
        w.StartObject();
        for (const auto& rc : resolutionClasses()) {
            w.Key(rc.name);
            w.String("gfx/" + rc.name + "/" + emitter->file);
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.Key("sounds");
    w.StartArray();
    for (const auto& sound : sounds) {
        w.StartObject();
        w.Key("name");
        w.String(sound.name);
        w.Key("file");
        w.String("sfx/" + sound.name + ".wav");
        w.Key("kind");
        w.String(sound.music ? "music" : "effect");
        w.Key("loop");
        w.Bool(sound.loop);
        w.Key("seconds");
        w.Double(std::round(sound.seconds() * 1e6) / 1e6);
        w.Key("sampleRate");
        w.Int(SAMPLE_RATE);
        w.Key("channels");
        w.Int(1);
        w.Key("frames");
        // With a single channel one frame is one sample, so the sample count serves as the frame
        // count.
        w.Uint64(sound.samples.size());
        w.EndObject();
    }
    w.EndArray();
    w.Key("winBorders");
    w.StartArray();
    for (const auto& sheet : borderSheets) {
        w.StartObject();
        w.Key("name");
        w.String(sheet);
        w.Key("files");
        w.StartObject();
        for (const auto& rc : resolutionClasses()) {
            w.Key(rc.name);
            w.String("gfx/" + rc.name + "/" + sheet);
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    // The root object is still open here, as the helper needs.
    writeLevelsManifest(w, levels);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// A level's symbols as one sheet, named the way the reels and the pay table look them up
// ("%d_item.png" by ItemKey, and the "Gem_big.png" fallback).
std::vector<UiPicture> tileFrames(const LevelTiles& level, int tileSize,
                                  const std::vector<UiPicture>& ui) {
    // The frames hold drawing functions, not pixels; nothing is drawn until the packed sheet is
    // rendered.
    std::vector<UiPicture> frames;
    for (const auto& tile : level.tiles) {
        std::string name = tile.name;
        // The ItemKey alone names the frame, so key 7 gives "7_item.png" and two tiles with the
        // same key would collide. The lambda takes its own copy of the tile name because it runs
        // long after this loop.
        frames.push_back({std::to_string(tile.itemKey) + "_item.png", tileSize, tileSize,
                          [name](Painter& p, double w, double) { drawTile(p, name, w); }});
    }
    for (const auto& picture : ui) {
        // If no UI picture has the fallback's name, the sheet simply goes without that frame.
        if (picture.name == FALLBACK_SYMBOL) {
            auto draw = picture.draw;
            const double w = picture.width, h = picture.height;
            frames.push_back({FALLBACK_SYMBOL, tileSize, tileSize,
                              [draw, w, h](Painter& p, double size, double) {
                                  // The picture is drawn in its own coordinates and scaled to fill
                                  // the square tile: 200 x 100 in a 100 px tile is scaled by 0.5
                                  // across and 1.0 down. A picture that is not square is therefore
                                  // stretched.
                                  cairo_scale(p.cr(), size / w, size / h);
                                  draw(p, w, h);
                              }});
        }
    }
    return frames;
}

// An empty folder name means no animations were asked for and gives a default manager without an
// error. An unreadable file gives the same manager with an error, so callers get a usable object
// in both cases.
WinAnimationsManager loadWinAnimations(const std::string& dataDir,
                                       std::vector<std::string>& errors) {
    WinAnimationsManager manager;
    if (dataDir.empty()) {
        return manager;
    }
    const fs::path file = fs::path(dataDir) / "WinAnimations.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(file.string() + ": cannot be read");
        return manager;
    }
    std::stringstream text;
    text << in.rdbuf();
    engine::json::ConfigReport report(file.string());
    // The manager is returned even when loading fails; the failure shows only in the error list.
    if (!manager.loadFromText(text.str(), report)) {
        for (const auto& error : report.errors()) {
            errors.push_back(error.toString());
        }
    }
    return manager;
}

// Copies only regular files ending in exactly ".json" that lie directly in the folder; subfolders
// are not entered.
void copyDataFiles(const std::string& dataDir, const fs::path& to,
                   std::vector<std::string>& errors) {
    std::error_code ec;
    // If the folder cannot be opened, the iterator starts at its end and the loop is skipped; ec
    // then carries the reason to the check below.
    for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Catches a file that could not be opened. Reading through rdbuf leaves the state of the
        // input stream alone, so an empty file passes and is copied as an empty one.
        if (!in) {
            errors.push_back(entry.path().string() + ": cannot be read");
            continue;
        }
        writeFile(to / entry.path().filename(), text.str(), errors);
    }
    if (ec) {
        errors.push_back(dataDir + ": cannot list the data folder: " + ec.message());
    }
}

}  // namespace

// Scales are relative to the full-size drawing: a picture 480 wide is 240 in HD and 120 in SD. The
// order here is also the order in the manifest, and the names become folder names. The list is a
// function-local static, so the reference stays valid.
const std::vector<ResolutionClass>& resolutionClasses() {
    static const std::vector<ResolutionClass> classes = {{"HDR", 1.0}, {"HD", 0.5}, {"SD", 0.25}};
    return classes;
}

// Appends the usable tiles to `out` and returns true only if the report holds no error. A false
// result can still come with tiles, which generateContent relies on. The level's name is set
// before the file is opened, so it is there even if reading fails.
bool readLevelTiles(const std::string& levelDir, LevelTiles& out,
                    std::vector<std::string>& errors) {
    const fs::path file = fs::path(levelDir) / "LevelConfig.json";
    out.level = fs::path(levelDir).lexically_normal().filename().string();
    // A trailing slash leaves the last path part empty: for "levels/level0/" the name has to come
    // from the parent path.
    if (out.level.empty()) {
        out.level = fs::path(levelDir).lexically_normal().parent_path().filename().string();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(file.string() + ": cannot be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    engine::json::ConfigReport report(file.string());
    rapidjson::Document document;
    if (engine::json::parseDocument(text.str(), document, report)) {
        auto tiles = engine::json::JsonNode::root(document, report)["Tiles"];
        if (tiles.requireArray()) {
            for (rapidjson::SizeType i = 0; i < tiles.size(); ++i) {
                auto tile = tiles.at(i);
                auto name = tile["Name"].requireString();
                auto key = tile["ItemKey"].requireInt();
                // A tile without a usable name or key is skipped and the rest are still read.
                if (!name || !key) {
                    continue;
                }
                // The name becomes part of "tiles/<level>/<name>.png", so it is checked before it
                // is stored.
                if (!isSafeFileStem(*name)) {
                    tile["Name"].error("\"" + *name +
                                       "\" cannot be a picture name (letters, digits, - and _)");
                    continue;
                }
                out.tiles.push_back({*name, *key});
            }
        }
    }
    for (const auto& error : report.errors()) {
        errors.push_back(error.toString());
    }
    return report.ok();
}

GeneratorResult generateContent(const GeneratorOptions& options) {
    GeneratorResult result;
    const fs::path root(options.outputDir);
    // entries[i] is drawn by draws[i]. Each addition to one list needs its partner in the other,
    // in the same order, or pictures would be rendered under the wrong names.
    std::vector<PictureEntry> entries;
    const std::vector<UiPicture> ui = uiPictures();
    for (const auto& picture : ui) {
        entries.push_back({"ui/" + picture.name, "ui", picture.width, picture.height});
    }
    std::vector<std::function<void(Painter&, double, double)>> draws;
    std::vector<SpriteSheet> sheets;
    // Runs parallel to `sheets` and supplies the level of each sheet's picture entry.
    std::vector<std::string> sheetLevels;  // "" for the screens' own sheets
    for (const auto& picture : ui) {
        draws.push_back(picture.draw);
    }
    // The main menu's level row looks for these two in the shared folder's "levelButton/".
    for (const auto& picture : ui) {
        if (picture.name == "ComingSoonButton.png" || picture.name == "download_badge.png") {
            // The same drawing is registered a second time under another path, so it is rendered
            // to both places.
            entries.push_back({"levelButton/" + picture.name, "ui", picture.width, picture.height});
            draws.push_back(picture.draw);
        }
    }
    for (const auto& levelDir : options.levelDirs) {
        LevelTiles level;
        // A level with some broken tiles still gets the readable ones.
        readLevelTiles(levelDir, level, result.errors);
        for (const auto& tile : level.tiles) {
            entries.push_back({"tiles/" + level.level + "/" + tile.name + ".png", "tile",
                               options.tileSize, options.tileSize, level.level, tile.name,
                               tile.itemKey});
            // A copy is captured because `level` is gone by the time the picture is rendered.
            std::string name = tile.name;
            draws.push_back([name](Painter& p, double w, double) { drawTile(p, name, w); });
        }
        // A level without usable tiles gets neither a symbol sheet nor a level button.
        if (!level.tiles.empty()) {
            // Frames are named by ItemKey, so the text passed for error messages names the config
            // file and hints at a shared key.
            sheets.push_back(packSheet("tiles/" + level.level + "/tiles",
                                       tileFrames(level, options.tileSize, ui),
                                       (fs::path(levelDir) / "LevelConfig.json").string() +
                                           " (two tiles share an ItemKey)",
                                       result.errors));
            sheetLevels.push_back(level.level);
            PictureEntry button{"level_button.png", "levelButton", 480, 320, level.level};
            // The file name is the same for each level; this folder keeps the buttons apart.
            button.levelFolder = "levels/" + level.level;
            entries.push_back(button);
            std::vector<std::string> symbols;
            // Takes up to three symbols from the end of the list: tiles A, B, C, D give D, C, B,
            // and a level with two tiles gives two.
            for (auto it = level.tiles.rbegin(); it != level.tiles.rend() && symbols.size() < 3;
                 ++it) {
                symbols.push_back(it->name);
            }
            draws.push_back(
                [symbols](Painter& p, double w, double h) { drawLevelButton(p, w, h, symbols); });
        }
    }
    std::vector<PictureEntry> written;
    for (const auto& [name, frames] : namedSheets()) {
        sheets.push_back(packSheet(name, frames, name + ".plist", result.errors));
        sheetLevels.push_back("");
    }
    // Runs once all sheets are packed, because their final sizes go into the entries. The sheet
    // textures then pass through the same render loop as the other pictures. Each lambda holds its
    // own copy of its sheet.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const SpriteSheet sheet = sheets[i];
        entries.push_back({sheet.texture, "sheet", sheet.width, sheet.height, sheetLevels[i]});
        draws.push_back([sheet](Painter& p, double, double) { drawSheet(sheet, p); });
    }
    // The emitters' texture sits beside them in the class folder, where they look first.
    entries.push_back({PARTICLE_TEXTURE, "particle", PARTICLE_TEXTURE_SIZE, PARTICLE_TEXTURE_SIZE});
    draws.push_back([](Painter& p, double w, double) { drawParticleTexture(p, w); });
    std::vector<SpriteSheet> writtenSheets;
    // A failed class does not stop the others. The picture counter rises once per file, so a
    // complete entry adds three, while an entry with one failed class adds two and stays out of
    // the manifest.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        bool all = true;
        for (const auto& rc : resolutionClasses()) {
            fs::path path = root / entries[i].relativePath(rc.name);
            if (renderPicture(path, entries[i].width, entries[i].height, rc.scale, draws[i],
                              result.errors)) {
                ++result.pictures;
            } else {
                all = false;
            }
        }
        if (all) {
            written.push_back(entries[i]);
        }
    }
    // A plist is written only if its texture was drawn in every class, since a plist without its
    // picture would be useless.
    for (const auto& sheet : sheets) {
        const bool drawn = std::any_of(written.begin(), written.end(), [&](const PictureEntry& e) {
            return e.name == sheet.texture;
        });
        bool all = drawn;
        for (const auto& rc : resolutionClasses()) {
            // writeFile stands before `all` so that it still runs after an earlier failure: if HDR
            // fails, HD and SD are written anyway, but `all` stays false.
            all = drawn &&
                  writeFile(root / "gfx" / rc.name / sheet.plist, sheetPlist(sheet, rc.scale),
                            result.errors) &&
                  all;
        }
        if (all) {
            writtenSheets.push_back(sheet);
        }
    }
    const bool particleTexture =
        std::any_of(written.begin(), written.end(),
                    [](const PictureEntry& e) { return e.name == PARTICLE_TEXTURE; });
    std::vector<const ParticleEmitterDesign*> writtenEmitters;
    for (const auto& emitter : particleEmitters()) {
        bool all = particleTexture;
        for (const auto& rc : resolutionClasses()) {
            // Same order of tests as for the sheets. The emitter's text takes no scale, so each
            // class folder receives the same content.
            all = particleTexture &&
                  writeFile(root / "gfx" / rc.name / emitter.file, emitterPlist(emitter),
                            result.errors) &&
                  all;
        }
        if (all) {
            // Only the address is kept, and manifestJson reads it at the end, so
            // particleEmitters() has to return a list that outlives this loop.
            writtenEmitters.push_back(&emitter);
        }
    }
    std::vector<SynthSound> sounds = synthesiseSounds();
    std::vector<SynthSound> writtenSounds;
    for (auto& sound : sounds) {
        if (writeFile(root / "sfx" / (sound.name + ".wav"), encodeWav(sound.samples),
                      result.errors)) {
            ++result.sounds;
            // Moved only after the file is written, as the encoder needs the samples. The manifest
            // needs them too, for the frame count, so `sounds` must not be read after this loop.
            writtenSounds.push_back(std::move(sound));
        }
    }
    // Loaded once and shared by the border sheets and the level content below.
    const WinAnimationsManager winAnimations = loadWinAnimations(options.dataDir, result.errors);
    std::vector<std::string> borderSheets;
    // Without a data folder no config files are copied and the manifest's list of win borders is
    // empty.
    if (!options.dataDir.empty()) {
        copyDataFiles(options.dataDir, root / "data", result.errors);
        borderSheets = writeWinBorderSheets(root, winAnimations, options.reelCellSize,
                                            result.pictures, result.errors);
    }
    std::vector<WrittenLevel> writtenLevels;
    // Maps each skeleton name to the first level that used it.
    std::map<std::string, std::string> skeletonOwners;
    for (const auto& levelDir : options.levelDirs) {
        if (!fs::exists(fs::path(levelDir) / "LevelAssetsConfig.json")) {
            continue;  // a level without presentation files has only its symbols
        }
        LevelContent level;
        // A level whose content cannot be read is left out of the manifest's level list.
        if (!readLevelContent(levelDir, winAnimations, level, result.errors)) {
            continue;
        }
        // Skeletons are cached by file name for the whole process, so two levels must not
        // share one: the second level would play the first one's.
        for (const auto& skeleton : level.skeletons) {
            // emplace leaves an existing entry alone, so `owner` still points to the first level.
            // If level0 and level1 both use "dragon", the error is raised for level1 and names
            // level0. The level is written all the same.
            const auto [owner, added] = skeletonOwners.emplace(skeleton.name, level.level);
            if (!added && owner->second != level.level) {
                result.errors.push_back((fs::path(levelDir) / "LevelAssetsConfig.json").string() +
                                        ": skeleton \"" + skeleton.name + "\" is also used by " +
                                        owner->second + "; give each level its own names");
            }
        }
        writtenLevels.push_back(writeLevelContent(root, level, options.reelCellSize,
                                                  result.pictures, result.sounds, result.errors));
    }
    // Comes last because it lists the outcome of the steps above.
    writeFile(root / "content-manifest.json",
              manifestJson(written, writtenSheets, writtenEmitters, writtenSounds, writtenLevels,
                           borderSheets),
              result.errors);
    return result;
}

}  // namespace contentgen
