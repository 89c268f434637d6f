/*
 * Loads sprite sheets from property lists and checks the frames, sprites and error messages that
 * come out. Good sheets and pictures are found through a search path to the gallery assets, while
 * faulty ones are written to a temporary folder. Sheets go into the shared frame cache, sprites
 * are created from it by name, and some are drawn offscreen to check pixels or quad counts. The
 * cache and the search path are process-wide, so the fixture sets them up and undoes them around
 * each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/files/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"

namespace engine {
namespace {

const std::string GALLERY_ASSETS = std::string(SLOTS_GALLERY_ASSETS_DIR) + "/";

// A sheet with one good frame and the faults a hand-edited sheet has; its texture is the
// gallery's 128x96 sheet.
const char* DAMAGED_SHEET = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>good.png</key><dict><key>frame</key><string>{{0,0},{48,48}}</string>
    <key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{48,48}</string></dict>
  <key>outside.png</key><dict><key>frame</key><string>{{100,90},{48,48}}</string>
    <key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{48,48}</string></dict>
  <key>garbled.png</key><dict><key>frame</key><string>{{0,0},{48}}</string>
    <key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{48,48}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)";

class SpriteSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("sprite_sheets_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // A sheet written to this folder names its texture without a path, so the picture has to
        // lie beside it. The copy throws if the file already exists, which is why TearDown must
        // remove the folder before the next test.
        std::filesystem::copy_file(GALLERY_ASSETS + "sheet.png", folder / "sheet.png");
        FileUtils::getInstance().addSearchPath(GALLERY_ASSETS, true);
        cache.removeSpriteFrames();
    }
    void TearDown() override {
        cache.removeSpriteFrames();
        // Takes out the path added in SetUp; left in, it would pile up from test to test and let
        // later ones find gallery files.
        FileUtils::getInstance().removeSearchPath(GALLERY_ASSETS);
        std::filesystem::remove_all(folder);
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        std::ofstream(path) << text;
        return path;
    }

    Director director;
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    std::filesystem::path folder;
};

TEST_F(SpriteSheetTest, FramesKeepTheirRectanglesTrimAndTurn) {
    std::string error;
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist", &error)) << error;
    EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded("sheet.plist"));
    SpriteFrame* star = cache.getSpriteFrameByName("sheet_star.png");
    SpriteFrame* bar = cache.getSpriteFrameByName("sheet_bar.png");
    ASSERT_TRUE(star && bar);
    EXPECT_EQ(star->getRectInPixels(), Rect(48, 0, 48, 48));
    // The star was trimmed: 48x48 pixels are stored on the sheet for a picture that was 64x64.
    EXPECT_EQ(star->getOriginalSizeInPixels(), Size(64, 64));
    EXPECT_TRUE(bar->isRotated());
    // The size of a turned frame is kept upright, 80 wide and 24 high, although its pixels lie on
    // their side in the sheet.
    EXPECT_EQ(bar->getRectInPixels().size, Size(80, 24));

    // A sprite is as big as the untrimmed picture.
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("sheet_star.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(64, 64));

    // Drops the frames by the sheet's file name, so the caller need not know which names it
    // brought in.
    cache.removeSpriteFramesFromFile("sheet.plist");
    EXPECT_FALSE(cache.hasSpriteFrame("sheet_star.png"));
    // The sprite keeps its frame alive.
    EXPECT_EQ(sprite->getSpriteFrame()->getRectInPixels(), Rect(48, 0, 48, 48));
}

TEST_F(SpriteSheetTest, ATurnedFrameIsDrawnUpright) {
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    std::unique_ptr<OffscreenRenderer> renderer = OffscreenRenderer::create(80, 24);
    RefPtr<Sprite> bar = Sprite::createWithSpriteFrameName("sheet_bar.png");
    ASSERT_TRUE(bar);
    // The canvas is exactly as big as the bar, so centring it at (40, 12) fills every pixel.
    bar->setPosition(40, 12);
    renderer->getCanvas().beginFrame(Color4B{0, 0, 0, 255});
    renderer->getCanvas().drawSubtree(*bar, AffineTransform::identity());
    renderer->getCanvas().endFrame();
    std::optional<Image> image = renderer->readPixels();
    ASSERT_TRUE(image);
    // The bar's picture runs from blue-cyan at its top to violet at its bottom, the same along
    // its whole width.
    for (int x : {2, 40, 77}) {
        // Rows count from the top here, so 1 and 22 lie one pixel inside the upper and lower edges
        // of the 24 rows.
        const std::uint8_t* top = image->pixel(x, 1);
        const std::uint8_t* bottom = image->pixel(x, 22);
        EXPECT_LT(top[0], 90) << "x " << x;
        EXPECT_GT(top[1], 160) << "x " << x;
        EXPECT_GT(bottom[0], 160) << "x " << x;
        EXPECT_LT(bottom[1], 140) << "x " << x;
        EXPECT_EQ(top[2], 255);
    }
}

// The outside frame would reach x 100 + 48 = 148 and y 90 + 48 = 138 on a 128x96 texture, and the
// garbled one has three numbers where four are needed. Both are left out while the good frame
// loads, and the call still returns false.
TEST_F(SpriteSheetTest, BadEntriesAreReportedByFrameAndKeyAndTheRestLoad) {
    const std::string sheet = write("damaged.plist", DAMAGED_SHEET);
    std::string error;
    EXPECT_FALSE(cache.addSpriteFramesWithFile(sheet, &error));
    EXPECT_NE(error.find("damaged.plist"), std::string::npos) << error;
    EXPECT_NE(error.find("frames.garbled.png.frame"), std::string::npos) << error;
    EXPECT_TRUE(cache.hasSpriteFrame("good.png"));
    EXPECT_FALSE(cache.hasSpriteFrame("outside.png"));
    EXPECT_FALSE(cache.hasSpriteFrame("garbled.png"));
}

TEST_F(SpriteSheetTest, UnreadableSheetsAndTexturesAddNothing) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    };
    // Each sheet has one fault, and the third text is the part of the error that must name it: the
    // file, the missing key, the texture or the unsupported format value.
    const Case cases[] = {
        {"notaplist.plist", "{ this is not a property list", "notaplist.plist"},
        {"noframes.plist", "<plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>",
         "frames: missing"},
        {"notexture.plist",
         "<plist version=\"1.0\"><dict><key>frames</key><dict/><key>metadata</key><dict>"
         "<key>textureFileName</key><string>nowhere.png</string></dict></dict></plist>",
         "nowhere.png"},
        {"future.plist",
         "<plist version=\"1.0\"><dict><key>frames</key><dict/><key>metadata</key><dict>"
         "<key>format</key><integer>9</integer></dict></dict></plist>",
         "metadata.format"},
    };
    for (const Case& c : cases) {
        // A fresh string in each round keeps an earlier message from satisfying the search.
        std::string error;
        EXPECT_FALSE(cache.addSpriteFramesWithFile(write(c.file, c.text), &error)) << c.file;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.file << ": " << error;
    }
    // The error argument may be left out, and the result alone tells of the failure.
    EXPECT_FALSE(cache.addSpriteFramesWithFile("absent.plist"));
    // SetUp emptied the cache, so zero proves that no failed load left a frame behind.
    EXPECT_EQ(cache.getSpriteFrameCount(), 0u);
}

TEST_F(SpriteSheetTest, MissingPicturesGiveNullSpritesAndTheEmptySpriteDrawsNothing) {
    EXPECT_FALSE(Sprite::create("absent.png"));
    // The file starts with a valid PNG signature but holds no image data, so the failure has to
    // come from decoding and not from a missing file.
    EXPECT_FALSE(Sprite::create(write("broken.png", "\x89PNG\r\n\x1a\nbroken")));
    EXPECT_FALSE(Sprite::createWithSpriteFrameName("no_such_frame.png"));

    RefPtr<Sprite> coin = Sprite::create("coin.png");
    ASSERT_TRUE(coin);
    // A failed setter returns false and leaves the sprite as it was, so callers can try a picture
    // without saving the old one.
    EXPECT_FALSE(coin->setSpriteFrame("no_such_frame.png"));
    EXPECT_FALSE(coin->setTexture("absent.png"));
    EXPECT_EQ(coin->getContentSize(), Size(64, 64)) << "a failed change keeps the picture";

    RefPtr<Sprite> empty = Sprite::create();
    std::unique_ptr<OffscreenRenderer> renderer = OffscreenRenderer::create(8, 8);
    renderer->getCanvas().beginFrame(Color4B{0, 0, 0, 255});
    renderer->getCanvas().drawSubtree(*empty, AffineTransform::identity());
    renderer->getCanvas().endFrame();
    // Counts quads instead of reading pixels, because an invisible quad would leave the black
    // canvas unchanged too.
    EXPECT_EQ(renderer->getDevice().getStats().quads, 0u);
}

TEST_F(SpriteSheetTest, ContentScaleDividesPixelsIntoPoints) {
    // Set before the sprite is created. The coin is 64 pixels wide, and 64 / 0.5 gives 128 points,
    // so a factor below 1 makes sprites larger.
    director.setContentScaleFactor(0.5f);
    RefPtr<Sprite> coin = Sprite::create("coin.png");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->getContentSize(), Size(128, 128));
}

}  // namespace
}  // namespace engine
