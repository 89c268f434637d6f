/*
 * Checks the game's generated pictures, tile sheets and sounds. Most tests read the content
 * folder, comparing its manifest with the files themselves and with names and keys written out
 * here; the rest call the drawing, sound and generator code directly. Pictures pass through
 * loadPng, which boils the pixels down to a few figures the tests can set limits on. The manifest
 * is parsed once and shared by the fixture's tests, and those that use it first assert that it is
 * an object.
 */
#include "tools/contentgen/Generator.h"

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/audio/WavInfo.h"
#include "engine/files/FileUtils.h"
#include "tests/support/TestFiles.h"
#include "tools/contentgen/Synth.h"
#include "tools/contentgen/ThemedTileArt.h"
#include "tools/contentgen/TileArt.h"

// Fontconfig, which Cairo's lettering uses, keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its name, hence the C linkage. Each "leak:" line hides
    // the leaks whose call stack matches the pattern, so leaks in this program's own code are
    // hidden too when they pass through these libraries.
    return "leak:libfontconfig\nleak:libcairo\n";
}

namespace fs = std::filesystem;

namespace {

const fs::path CONTENT_DIR = SLOTS_CONTENT_DIR;

using test_files::readText;

// Figures taken from a decoded picture. They are coarse on purpose: enough to tell a drawing from
// a blank or a solid box without comparing it to a stored image.
struct Image {
    int width = 0;
    int height = 0;
    std::size_t opaquePixels = 0;
    std::size_t distinctColours = 0;
    bool cornersClear = false;
};

// Decodes a PNG with Cairo and measures it; nothing when the file is missing or does not decode.
std::optional<Image> loadPng(const fs::path& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // Cairo hands back a surface object even on failure, so this path can release it like any
        // other.
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // Cairo asks for a flush before a surface's memory is read directly.
    cairo_surface_flush(surface);
    Image image;
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    // Rows may be padded, so the step from one row to the next is the stride in bytes, not the
    // width times 4.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::set<uint32_t> colours;
    auto pixel = [&](int x, int y) {
        // A pixel is one 32-bit number in the machine's byte order with alpha in the top 8 bits,
        // so the shifts below work on any byte order.
        return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint32_t argb = pixel(x, y);
            // Alpha above 200 of 255 counts as opaque. Soft glows fall below it, while nearly
            // solid edges still count.
            if ((argb >> 24) > 200) {
                ++image.opaquePixels;
            }
            // The mask keeps the upper four bits of each channel: 0x31 and 0x3e both become 0x30.
            // A smooth gradient therefore adds a limited number of colours instead of one for each
            // pixel.
            colours.insert(argb & 0xf0f0f0f0u);  // near shades count once
        }
    }
    image.distinctColours = colours.size();
    // Each corner pixel must be nearly transparent, with alpha under 40 of 255; a picture that
    // fills its whole square fails this.
    image.cornersClear = (pixel(0, 0) >> 24) < 40 && (pixel(image.width - 1, 0) >> 24) < 40 &&
                         (pixel(0, image.height - 1) >> 24) < 40 &&
                         (pixel(image.width - 1, image.height - 1) >> 24) < 40;
    cairo_surface_destroy(surface);
    return image;
}

class GeneratedContentTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. A missing manifest reads as empty text, which
    // does not parse and leaves the document something other than an object; the tests' first
    // assertion reports that.
    static void SetUpTestSuite() {
        std::string text = readText(CONTENT_DIR / "content-manifest.json");
        s_manifest.Parse(text.c_str());
    }
    static rapidjson::Document s_manifest;
};

// The static member needs this one definition outside the class.
rapidjson::Document GeneratedContentTest::s_manifest;

TEST_F(GeneratedContentTest, EveryPictureExistsAtItsSizeInEveryResolutionClass) {
    ASSERT_TRUE(s_manifest.IsObject()) << "no manifest in " << CONTENT_DIR;
    const auto& pictures = s_manifest["pictures"];
    // Keeps a nearly empty manifest from passing just because the loop has little to check.
    ASSERT_GT(pictures.Size(), 50u);
    for (const auto& picture : pictures.GetArray()) {
        const std::string name = picture["name"].GetString();
        const auto& hdr = picture["sizes"]["HDR"];
        for (const auto& rc : contentgen::resolutionClasses()) {
            // The class's stated width must follow from the HDR width: 480 at a scale of 0.5 gives
            // 240. A width of 1 at 0.25 would round to 0 and is held at 1, since a picture needs
            // at least one pixel. The stated width and height are then compared with the decoded
            // file.
            const auto& size = picture["sizes"][rc.name.c_str()];
            // Each class is the full-size design scaled by the class's factor.
            EXPECT_EQ(size[0].GetInt(),
                      std::max(1, static_cast<int>(std::lround(hdr[0].GetInt() * rc.scale))))
                << name;
            const std::string file = picture["files"][rc.name.c_str()].GetString();
            auto image = loadPng(CONTENT_DIR / file);
            // Stops the test here because the optional is dereferenced right after.
            ASSERT_TRUE(image) << rc.name << "/" << name << " is missing or not a PNG";
            EXPECT_EQ(image->width, size[0].GetInt()) << rc.name << "/" << name;
            EXPECT_EQ(image->height, size[1].GetInt()) << rc.name << "/" << name;
        }
    }
}

// The packaged machines and their tiles by ItemKey, as their LevelConfig.json lists them.
const std::map<std::string, std::map<std::string, int>>& packagedLevels() {
    // Built on the first call and kept. The outer key is the level's folder and the inner one the
    // tile's name, both used to form picture paths; the number forms the frame name in the sheet.
    // Cherry of level0 is "tiles/level0/Cherry.png" and "1_item.png". Several tests compare
    // against this table exactly, so a packaged tile that is added, renamed or renumbered has to
    // be changed here too.
    static const std::map<std::string, std::map<std::string, int>> levels = {{"level0",
                                                                              {{"Cherry", 1},
                                                                               {"Lemon", 2},
                                                                               {"Orange", 3},
                                                                               {"Plum", 4},
                                                                               {"Bell", 5},
                                                                               {"Watermelon", 6},
                                                                               {"Bar", 7},
                                                                               {"Seven", 8},
                                                                               {"Wild", 9},
                                                                               {"Star", 10}}},
                                                                             {"level1",
                                                                              {{"Ten", 1},
                                                                               {"Jack", 2},
                                                                               {"Queen", 3},
                                                                               {"King", 4},
                                                                               {"Ace", 5},
                                                                               {"Potion", 6},
                                                                               {"Spellbook", 7},
                                                                               {"Wizard", 8},
                                                                               {"Dragon", 9},
                                                                               {"Crystal", 10},
                                                                               {"Orb", 11},
                                                                               {"Star", 12}}},
                                                                             {"level2",
                                                                              {{"Shovel", 1},
                                                                               {"Lantern", 2},
                                                                               {"Pickaxe", 3},
                                                                               {"Cart", 4},
                                                                               {"Emerald", 5},
                                                                               {"Sapphire", 6},
                                                                               {"Diamond", 7},
                                                                               {"Miner", 8},
                                                                               {"Crate", 9},
                                                                               {"Ruby", 10},
                                                                               {"Chest", 11},
                                                                               {"Dynamite", 12}}},
                                                                             {"level3",
                                                                              {{"Lotus", 1},
                                                                               {"Feather", 2},
                                                                               {"Ankh", 3},
                                                                               {"Cat", 4},
                                                                               {"Falcon", 5},
                                                                               {"Mask", 6},
                                                                               {"Pharaoh", 7},
                                                                               {"Eye", 8},
                                                                               {"Pyramid", 9},
                                                                               {"Scarab", 10}}}};
    return levels;
}

TEST_F(GeneratedContentTest, EveryTileOfThePackagedLevelsHasADrawnSymbol) {
    ASSERT_TRUE(s_manifest.IsObject());
    // Rebuilt from the manifest in the same shape as packagedLevels, so one comparison catches a
    // missing tile, an extra one and a wrong ItemKey.
    std::map<std::string, std::map<std::string, int>> tiles;
    for (const auto& picture : s_manifest["pictures"].GetArray()) {
        if (std::string(picture["kind"].GetString()) == "tile") {
            tiles[picture["level"].GetString()][picture["tile"].GetString()] =
                picture["itemKey"].GetInt();
        }
    }
    EXPECT_EQ(tiles, packagedLevels());
    for (const auto& [level, expected] : packagedLevels()) {
        for (const auto& [name, key] : expected) {
            // Only the HDR pictures are measured for their drawing. The coverage limit is a tenth
            // of the area: a 256 x 256 tile needs more than 6553 opaque pixels.
            auto image = loadPng(CONTENT_DIR / "gfx/HDR/tiles" / level / (name + ".png"));
            ASSERT_TRUE(image) << level << "/" << name;
            // A real drawing: a good part covered, many shades (gradients), no square box.
            EXPECT_GT(image->opaquePixels, image->width * image->height / 10u)
                << level << "/" << name;
            EXPECT_GT(image->distinctColours, 60u) << level << "/" << name;
            EXPECT_TRUE(image->cornersClear) << level << "/" << name;
        }
    }
}

// The pixels of a symbol drawn small; `themed` tells whether the themed art knew the name.
std::string renderTile(const std::string& name, bool& themed) {
    // The art is drawn for a 256-unit square; a scale of 0.25 fits it exactly into these 64
    // pixels, which keeps comparing whole drawings cheap.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 0.25, 0.25);
    contentgen::Painter painter(cr);
    themed = contentgen::drawThemedTile(painter, name, 256);
    // Same order of choice for every name: the themed art is asked first, and the general art
    // draws only when it does not know the name.
    if (!themed) {
        contentgen::drawTile(painter, name, 256);
    }
    cairo_surface_flush(surface);
    // The length is given explicitly because pixel data contains zero bytes. The copy must be made
    // before the surface is destroyed, since the data belongs to it.
    std::string pixels(reinterpret_cast<const char*>(cairo_image_surface_get_data(surface)),
                       cairo_image_surface_get_stride(surface) * 64);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return pixels;
}

TEST(ThemedTileArtTest, EveryThemedSymbolHasItsOwnDrawing) {
    // A themed tile left to the lettered fallback would still pass the coverage checks, so
    // each must be known to the themed art and look unlike every other symbol.
    std::map<std::string, std::string> drawingOf;
    // Each drawing is compared with all those before it, across levels as well as within one, so
    // every pair of differently named tiles is covered once.
    for (const auto& [level, tiles] : packagedLevels()) {
        for (const auto& [name, key] : tiles) {
            bool themed = false;
            std::string pixels = renderTile(name, themed);
            if (level != "level0" && name != "Star") {  // the scatter star is the fruit one
                EXPECT_TRUE(themed) << level << "/" << name;
            }
            for (const auto& [other, otherPixels] : drawingOf) {
                // A name that occurs in two levels may look the same in both: "Star" is in level0
                // and level1.
                EXPECT_TRUE(other == name || pixels != otherPixels)
                    << name << " looks like " << other;
            }
            // emplace keeps the first drawing when the name is already there, so the second "Star"
            // changes nothing.
            drawingOf.emplace(name, pixels);
        }
    }
}

TEST_F(GeneratedContentTest, TileSheetNamesEveryItemKeyFrameInsideItsTexture) {
    ASSERT_TRUE(s_manifest.IsObject());
    std::set<std::string> sheets;
    for (const auto& sheet : s_manifest["sheets"].GetArray()) {
        sheets.insert(sheet["name"].GetString());
    }
    // Two sheets with fixed names and one for each packaged level. Comparing whole sets also
    // reports a sheet nobody expects.
    std::set<std::string> expected = {"MagiLairBonus.plist", "consecutiveDay.plist"};
    for (const auto& [level, tiles] : packagedLevels()) {
        expected.insert("tiles/" + level + "/tiles.plist");
    }
    EXPECT_EQ(sheets, expected);
    engine::FileUtils files;
    for (const auto& [level, tiles] : packagedLevels()) {
        for (const auto& rc : contentgen::resolutionClasses()) {
            const fs::path folder = CONTENT_DIR / "gfx" / rc.name / "tiles" / level;
            std::string error;
            auto sheet = files.getValueMapFromFile((folder / "tiles.plist").string(), &error);
            ASSERT_TRUE(sheet) << error;
            auto texture = loadPng(folder / "tiles.png");
            ASSERT_TRUE(texture);
            const engine::ValueMap& frames = sheet->at("frames").asValueMap();
            // One frame for each tile plus "Gem_big.png", which is checked by name below. Together
            // with the name checks, this leaves no room for a stray frame.
            EXPECT_EQ(frames.size(), tiles.size() + 1) << rc.name << " " << level;
            for (const auto& [name, key] : tiles) {
                EXPECT_TRUE(frames.count(std::to_string(key) + "_item.png")) << level << " " << key;
            }
            ASSERT_TRUE(frames.count("Gem_big.png"));
            // Frames are square: 256 units scaled by the class, so a scale of 0.5 gives 128
            // pixels.
            const int tile = static_cast<int>(std::lround(256 * rc.scale));
            for (const auto& [name, frame] : frames) {
                int x = 0, y = 0, w = 0, h = 0;
                // The frame is text such as "{{128,0},{128,128}}": the left and top corner, then
                // width and height. All four numbers must be read before they are used, hence the
                // ASSERT.
                ASSERT_EQ(std::sscanf(frame.asValueMap().at("frame").asString().c_str(),
                                      "{{%d,%d},{%d,%d}}", &x, &y, &w, &h),
                          4)
                    << name;
                EXPECT_EQ(w, tile) << rc.name << " " << name;
                EXPECT_EQ(h, tile) << rc.name << " " << name;
                // A frame may end exactly at the texture's edge, so equality is allowed: x 128
                // with width 128 fits a texture 256 wide.
                EXPECT_LE(x + w, texture->width) << rc.name << " " << name;
                EXPECT_LE(y + h, texture->height) << rc.name << " " << name;
            }
            EXPECT_EQ(sheet->at("metadata").asValueMap().at("textureFileName").asString(),
                      "tiles.png");
        }
    }
}

TEST_F(GeneratedContentTest, SheetsTheScreensLoadByNameHoldTheirFrames) {
    engine::FileUtils files;
    // These names are spelled out here, apart from the manifest, so that a renamed frame fails the
    // test even when the manifest agrees with the new name.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"MagiLairBonus.plist",
         {"bonusgame1_01.png", "bonusgame1_02.png", "bonusgame1_11.png", "bonusgame1_12.png",
          "bonusgame1_21.png", "bonusgame1_22.png", "bonusgame1_higherwin.png"}},
        {"consecutiveDay.plist", {"daily_bonus_coins.png", "daily_bonus_gems.png"}}};
    for (const auto& rc : contentgen::resolutionClasses()) {
        for (const auto& [plist, frames] : expected) {
            const fs::path path = CONTENT_DIR / "gfx" / rc.name / plist;
            std::string error;
            auto sheet = files.getValueMapFromFile(path.string(), &error);
            // The parsed sheet is dereferenced below, so a file that does not load ends the test
            // with the reader's own message.
            ASSERT_TRUE(sheet) << error;
            for (const auto& frame : frames) {
                EXPECT_TRUE(sheet->at("frames").asValueMap().count(frame)) << path << " " << frame;
            }
        }
    }
}

TEST_F(GeneratedContentTest, EveryPackagedLevelHasItsButtonWhereTheMenuLooksForIt) {
    for (const auto& [level, tiles] : packagedLevels()) {
        for (const auto& rc : contentgen::resolutionClasses()) {
            auto image =
                loadPng(CONTENT_DIR / "levels" / level / "gfx" / rc.name / "level_button.png");
            ASSERT_TRUE(image) << level << " " << rc.name;
            // The button is designed at 480 x 320 and scaled by the class: a scale of 0.5 gives
            // 240 x 160.
            EXPECT_EQ(image->width, static_cast<int>(std::lround(480 * rc.scale))) << rc.name;
            EXPECT_EQ(image->height, static_cast<int>(std::lround(320 * rc.scale))) << rc.name;
        }
    }
}

TEST_F(GeneratedContentTest, BannersCarryTheirLettering) {
    // Rays and glows are translucent; what is opaque in a banner is its lettering, so a
    // missing font shows up here.
    for (const char* name : {"big_win.png", "mega_win.png", "level_up.png"}) {
        auto image = loadPng(CONTENT_DIR / "gfx/HD/ui" / name);
        ASSERT_TRUE(image) << name;
        // The share of the whole picture whose alpha is above loadPng's limit of 200, with 1
        // meaning all of it.
        const double opaque =
            static_cast<double>(image->opaquePixels) / (image->width * image->height);
        // Under 0.15 the letters are missing or too thin; from 0.6 up, something besides them,
        // such as the background, has become solid.
        EXPECT_GT(opaque, 0.15) << name;
        EXPECT_LT(opaque, 0.6) << name;
    }
}

// Every picture a packaged layout file names, found anywhere in its text.
void collectPictureNames(const rapidjson::Value& value, std::set<std::string>& names) {
    if (value.IsString()) {
        std::string text = value.GetString();
        // The length test comes first because compare throws when its start lies past the end,
        // which `size() - 4` would for a shorter text as it wraps round. A bare ".png" is not
        // taken as a name either.
        if (text.size() > 4 && text.compare(text.size() - 4, 4, ".png") == 0) {
            names.insert(text);
        }
    } else if (value.IsArray()) {
        for (const auto& item : value.GetArray()) {
            collectPictureNames(item, names);
        }
    } else if (value.IsObject()) {
        // Only a member's value is searched, not its key. Numbers, booleans and nulls match no
        // branch and add nothing, which also ends the recursion.
        for (const auto& member : value.GetObject()) {
            collectPictureNames(member.value, names);
        }
    }
}

TEST_F(GeneratedContentTest, EveryPictureTheLayoutFilesNameIsGenerated) {
    ASSERT_TRUE(s_manifest.IsObject());
    // A layout may name a whole picture or a frame inside a sheet, so both kinds go into one set.
    std::set<std::string> generated;
    for (const auto& picture : s_manifest["pictures"].GetArray()) {
        generated.insert(picture["name"].GetString());
    }
    for (const auto& sheet : s_manifest["sheets"].GetArray()) {
        for (const auto& frame : sheet["frames"].GetArray()) {
            generated.insert(frame.GetString());
        }
    }
    const fs::path layouts = fs::path(SLOTS_SOURCE_DIR) / "content/layouts";
    // Asked first because directory_iterator throws on a folder that is not there. Without layouts
    // the test is marked as skipped, not passed.
    if (!fs::is_directory(layouts)) {
        GTEST_SKIP() << "no packaged layouts";
    }
    for (const auto& entry : fs::directory_iterator(layouts)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        rapidjson::Document layout;
        layout.Parse(readText(entry.path()).c_str());
        // Without this a malformed layout could yield no names and pass unnoticed.
        ASSERT_FALSE(layout.HasParseError()) << entry.path();
        std::set<std::string> names;
        collectPictureNames(layout, names);
        for (const auto& name : names) {
            EXPECT_TRUE(generated.count(name)) << entry.path().filename() << " names " << name;
        }
    }
}

TEST_F(GeneratedContentTest, ButtonStatesDiffer) {
    auto normal = readText(CONTENT_DIR / "gfx/HD/ui/button_green_normal.png");
    auto pressed = readText(CONTENT_DIR / "gfx/HD/ui/button_green_pressed.png");
    auto disabled = readText(CONTENT_DIR / "gfx/HD/ui/button_green_disabled.png");
    // readText gives empty text for a missing file, and that would differ from the other two and
    // hide the loss. The comparison is of file bytes, not of decoded pixels.
    ASSERT_FALSE(normal.empty());
    EXPECT_NE(normal, pressed);
    EXPECT_NE(normal, disabled);
    EXPECT_NE(pressed, disabled);
}

TEST_F(GeneratedContentTest, PicturesThePartsNameAreThere) {
    ASSERT_TRUE(s_manifest.IsObject());
    std::set<std::string> names;
    for (const auto& picture : s_manifest["pictures"].GetArray()) {
        names.insert(picture["name"].GetString());
    }
    // A fixed list, separate from the layouts test: these must be in the manifest under exactly
    // these names, folder included, even if no layout file mentions them.
    for (const char* name :
         {"ui/icon_home_coin.png", "ui/Gem_big.png", "ui/common_loading.png", "ui/reel_bg.png",
          "ui/pay_table_line_orange.png", "ui/pay_table_line_green.png",
          "ui/pay_table_line_red.png", "ui/pay_table_line_white.png", "ui/level_button.png",
          "ui/popup_background.png", "ui/big_win.png", "ui/mega_win.png", "ui/top_win.png",
          "ui/button_spin_normal.png"}) {
        EXPECT_TRUE(names.count(name)) << name;
    }
}

TEST_F(GeneratedContentTest, EverySoundTheGameNamesIsAWavOfTheStatedLength) {
    ASSERT_TRUE(s_manifest.IsObject());
    std::set<std::string> names;
    for (const auto& sound : s_manifest["sounds"].GetArray()) {
        const std::string file = sound["file"].GetString();
        names.insert(sound["name"].GetString());
        std::string bytes = readText(CONTENT_DIR / file);
        // The length is worked out from the WAV bytes and then compared with the manifest, so the
        // two sources check each other.
        auto seconds = engine::wavDurationSeconds(bytes, bytes.size());
        ASSERT_TRUE(seconds) << file << " is not a readable WAV";
        EXPECT_NEAR(*seconds, sound["seconds"].GetDouble(), 1e-4) << file;
        // A 44-byte header followed by two bytes a frame, which holds only for mono 16-bit sound:
        // 1000 frames make 2044 bytes.
        EXPECT_EQ(bytes.size(), 44 + 2 * sound["frames"].GetUint64()) << file;
        EXPECT_GT(*seconds, 0.02) << file;
        // Loops may last up to 30 s, while a sound played once must stay under 3 s.
        EXPECT_LT(*seconds, sound["loop"].GetBool() ? 30.0 : 3.0) << file;
    }
    // Names that have to be present whatever else the manifest lists; the loop above checks only
    // the sounds it finds there.
    for (const char* name : {"btn-click",
                             "fx-popup",
                             "fx-spin",
                             "fx-spin-auto",
                             "reel-stop",
                             "scatter1",
                             "fx-win2",
                             "fx-expanding-wild",
                             "fx-expanding-single",
                             "fx-tension-sequence-start",
                             "fx-tension-sequence-finish",
                             "fx-congratulation",
                             "fx-increase-bet",
                             "fx-decrease-bet",
                             "fx-ruby-tile-collect",
                             "fx-bee",
                             "fx-coin-add",
                             "fx-star-update",
                             "reelspin2",
                             "homescreen-music"}) {
        EXPECT_TRUE(names.count(name)) << name;
    }
}

TEST(SynthTest, SoundsAreAudibleAndMusicLoopsAreWholeBars) {
    for (const auto& sound : contentgen::synthesiseSounds()) {
        // The largest swing in either direction. A peak of 0.2 or less counts as too quiet to
        // hear, and one above 1.0 would not fit the 16-bit range when encoded.
        float peak = 0;
        for (float s : sound.samples) {
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_GT(peak, 0.2f) << sound.name;
        EXPECT_LE(peak, 1.0f) << sound.name;
    }
    for (const auto& sound : contentgen::synthesiseSounds()) {
        if (sound.name == "reelspin2") {
            // Four bars of four beats at 60 / 128 s a beat make 7.5 s. A loop of any other length
            // would lose the beat where it starts over.
            EXPECT_NEAR(sound.seconds(), 4 * 4 * 60.0 / 128, 1e-4);  // four bars at 128 bpm
        }
    }
}

TEST(SynthTest, WavHeaderDescribesMonoSixteenBitPcm) {
    std::string wav = contentgen::encodeWav(std::vector<float>(4410, 0.5f), 44100);
    // 4410 samples at 44100 a second are 0.1 s, and at two bytes each they take 8820 bytes after
    // the 44-byte header.
    ASSERT_EQ(wav.size(), 44u + 8820u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // Bytes 4 to 7 hold the RIFF size, so the format words start at 8; the space at the end
    // belongs to the four-letter chunk name.
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    auto seconds = engine::wavDurationSeconds(wav, wav.size());
    ASSERT_TRUE(seconds);
    EXPECT_NEAR(*seconds, 0.1, 1e-9);
    // The first sample follows the header, low byte first. Half of 32768 is 16384, or 0x4000. The
    // casts to unsigned char keep a byte of 0x80 or more from turning negative before the two are
    // joined.
    EXPECT_EQ(static_cast<unsigned char>(wav[44]) | (static_cast<unsigned char>(wav[45]) << 8),
              16384);  // 0.5 of full scale
}

// Gives each test an output folder that does not exist yet and removes it afterwards, also when an
// assertion ended the test early.
class GeneratorRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart.
        m_out = fs::temp_directory_path() / ("contentgen-" + std::to_string(getpid()));
        // An earlier process with the same id may have left files that would satisfy the checks
        // for written ones. Nothing happens when the folder is absent.
        fs::remove_all(m_out);
    }
    void TearDown() override { fs::remove_all(m_out); }
    fs::path m_out;
};

TEST_F(GeneratorRunTest, BrokenAndUnsafeLevelsAreReportedAndTheRestIsWritten) {
    contentgen::GeneratorOptions options;
    options.outputDir = m_out.string();
    // One level that is broken, one with unsafe entries and one that does not exist, in a single
    // run: each must add its own errors without stopping the others.
    options.levelDirs = {std::string(SLOTS_TEST_DATA_DIR) + "/broken-level",
                         std::string(SLOTS_TEST_DATA_DIR) + "/unsafe-level",
                         std::string(SLOTS_TEST_DATA_DIR) + "/no-such-level"};
    contentgen::GeneratorResult result = contentgen::generateContent(options);
    std::string errors;
    // Joined into one text, so the checks do not depend on the order of the errors and a failure
    // can print them all.
    for (const auto& e : result.errors) {
        errors += e + "\n";
    }
    EXPECT_NE(errors.find("broken-level/LevelConfig.json"), std::string::npos) << errors;
    EXPECT_NE(errors.find("unsafe-level/LevelConfig.json: Tiles[1].Name"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Tiles[2].ItemKey"), std::string::npos) << errors;
    EXPECT_NE(errors.find("no-such-level/LevelConfig.json: cannot be read"), std::string::npos)
        << errors;
    // Frames are named after the ItemKey, so two tiles that share key 4 would both claim
    // "4_item.png". The clash must be reported along with the level it is in.
    EXPECT_NE(errors.find("unsafe-level/LevelConfig.json (two tiles share an ItemKey): frame "
                          "\"4_item.png\" is named twice"),
              std::string::npos)
        << errors;
    // The sheet is still expected, since an error in some tiles does not cost the level its
    // others.
    EXPECT_TRUE(fs::exists(m_out / "gfx/HD/tiles/unsafe-level/tiles.plist"));
    // Nothing is written outside the output folder, and the good tiles are drawn.
    EXPECT_FALSE(fs::exists(m_out / "gfx/HDR/escape.png"));
    // The check before this one looks two folders above a level's tile pictures, still inside the
    // output; this one looks beside the output folder itself.
    EXPECT_FALSE(fs::exists(m_out.parent_path() / "escape.png"));
    EXPECT_TRUE(fs::exists(m_out / "gfx/SD/tiles/unsafe-level/Cherry.png"));
    EXPECT_TRUE(fs::exists(m_out / "gfx/SD/tiles/unsafe-level/Comet.png"));
    EXPECT_TRUE(fs::exists(m_out / "gfx/HD/ui/button_red_pressed.png"));
    EXPECT_TRUE(fs::exists(m_out / "sfx/btn-click.wav"));
    EXPECT_TRUE(fs::exists(m_out / "content-manifest.json"));
    // The full number of sounds shows that errors in levels do not cut the rest of the run short.
    EXPECT_EQ(result.sounds, contentgen::synthesiseSounds().size());
}

}  // namespace
