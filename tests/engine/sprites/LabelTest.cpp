/*
 * Checks how labels measure, wrap and redraw text, and how bitmap font names turn into a size and
 * a colour. Most tests read the label's own size, texture and font file, and one draws a label to
 * an offscreen canvas and counts texture uploads. The font registry is process-wide, so the
 * fixture clears it before and after each test. Font files for the error cases are written to a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/TextRenderer.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/sprites/BitmapFonts.h"
#include "engine/sprites/Label.h"

namespace engine {
namespace {

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("labels_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        BitmapFontRegistry::getInstance().clear();
    }
    void TearDown() override {
        BitmapFontRegistry::getInstance().clear();
        std::filesystem::remove_all(folder);
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the path is returned.
        std::ofstream(path) << text;
        return path;
    }
    Director director;
    std::filesystem::path folder;
};

TEST_F(LabelTest, SizeFollowsTextAndFontSize) {
    RefPtr<Label> label = Label::createWithSystemFont("12,345", "Arial", 40);
    const Size first = label->getContentSize();
    // Only rough bounds and comparisons are used, since exact glyph sizes depend on the font.
    EXPECT_GT(first.width, 60.0f);
    EXPECT_GT(first.height, 30.0f);
    label->setString("12,345,678");
    EXPECT_GT(label->getContentSize().width, first.width);
    label->setFontSize(20);
    EXPECT_LT(label->getContentSize().height, first.height);
    EXPECT_EQ(label->getStringNumLines(), 1);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_EQ(label->getTexture(), nullptr);
}

TEST_F(LabelTest, AnUnchangedTextIsNotDrawnAgain) {
    RefPtr<Label> label = Label::createWithSystemFont("1,000", "", 30);
    ASSERT_TRUE(label->getTexture());
    // The texture version serves as a redraw counter: setters given the value already in use must
    // leave it alone, and a new text must raise it.
    const std::uint64_t version = label->getTexture()->getVersion();
    label->setString("1,000");
    label->setFontSize(30);
    label->setTextColor(label->getTextColor());
    EXPECT_EQ(label->getTexture()->getVersion(), version);
    label->setString("2,000");
    EXPECT_GT(label->getTexture()->getVersion(), version);
}

TEST_F(LabelTest, DimensionsFixTheBoxAndWrapTheText) {
    RefPtr<Label> label =
        Label::createWithSystemFont("a caption long enough to need three or more lines", "", 30,
                                    Size(200, 300), TextHAlignment::Center, TextVAlignment::Center);
    EXPECT_EQ(label->getContentSize(), Size(200, 300));
    EXPECT_GE(label->getStringNumLines(), 3);
    // The text size is measured apart from the fixed 200x300 box and must still fit its width.
    EXPECT_LE(label->getTextSize().width, 200.0f);
    // Line height times line count must match the text height to within half a line, so a
    // miscounted line would fail.
    EXPECT_NEAR(label->getLineHeight() * static_cast<float>(label->getStringNumLines()),
                label->getTextSize().height, label->getLineHeight() * 0.5f);
}

TEST_F(LabelTest, MissingOrDamagedFontsFallBackToTheSystemFont) {
    RefPtr<Label> missing = Label::createWithTTF("text", "fonts/nowhere.ttf", 30);
    // The label reports the file it really uses, so a fallback shows up here and not as a null
    // label.
    EXPECT_EQ(missing->getFontFile(), defaultFontFile(false));
    EXPECT_GT(missing->getContentSize().width, 0.0f);

    const std::string damaged = write("damaged.ttf", "not a font at all");
    RefPtr<Label> broken = Label::createWithTTF("text", damaged, 30);
    EXPECT_EQ(broken->getFontFile(), defaultFontFile(false));
    EXPECT_GT(broken->getContentSize().width, 0.0f);
}

TEST_F(LabelTest, BitmapFontNamesResolveToAFontSizeAndColour) {
    struct Case {
        const char* name;
        float size;
        Color3B color;
    };
    // A number in the name gives the size, with or without "pt", and a colour word gives the
    // colour. The last two names hold no number: gold_big expects 64, and plain expects 32 and
    // white.
    const Case cases[] = {
        {"fonts/gold_font_42pt.fnt", 42.0f, Color3B{255, 206, 64}},
        {"fonts/Impact_grey_70.fnt", 70.0f, Color3B{200, 200, 205}},
        {"fonts/gold_big.fnt", 64.0f, Color3B{255, 206, 64}},
        {"fonts/plain.fnt", 32.0f, Color3B::white()},
    };
    for (const Case& c : cases) {
        const BitmapFontStyle style = BitmapFontRegistry::styleFromName(c.name);
        EXPECT_EQ(style.fontSize, c.size) << c.name;
        EXPECT_EQ(style.color, c.color) << c.name;
    }
    // SetUp emptied the registry, so this style can only come from the name itself.
    RefPtr<Label> label = Label::createWithBMFont("fonts/gold_font_42pt.fnt", "x5");
    EXPECT_EQ(label->getLabelType(), Label::Type::BMFont);
    EXPECT_EQ(label->getFontSize(), 42.0f);
    EXPECT_EQ(label->getTextColor(), (Color4B{255, 206, 64, 255}));
    EXPECT_EQ(label->getFontFile(), defaultFontFile(true));
}

TEST_F(LabelTest, TheFontFileRegistersStylesAndReportsBadEntriesByKey) {
    const std::string file = write("BitmapFonts.json", R"({
        "fonts/counter.fnt": {"font": "Arial", "size": 50, "color": "#10ff20", "outline": 2},
        "fonts/bad_size.fnt": {"size": -4},
        "fonts/bad_colour.fnt": {"color": "golden"}
    })");
    BitmapFontRegistry& registry = BitmapFontRegistry::getInstance();
    std::string error;
    // One bad entry makes the whole load return false, yet good entries of the same file are still
    // registered. A caller must not read false as nothing loaded.
    EXPECT_FALSE(registry.loadFromFile(file, &error));
    EXPECT_NE(error.find("BitmapFonts.json"), std::string::npos) << error;
    // The error names the entry and then the field, so the path ends in ".fnt.size".
    EXPECT_NE(error.find("fonts/bad_size.fnt.size"), std::string::npos) << error;
    EXPECT_NE(error.find("\"golden\""), std::string::npos) << error;
    ASSERT_TRUE(registry.isRegistered("fonts/counter.fnt"));
    EXPECT_FALSE(registry.isRegistered("fonts/bad_size.fnt"));
    const BitmapFontStyle style = registry.resolve("fonts/counter.fnt");
    EXPECT_EQ(style.fontSize, 50.0f);
    // "#10ff20" is read as pairs of hex digits: 0x10 red, 0xff green, 0x20 blue.
    EXPECT_EQ(style.color, (Color3B{0x10, 0xff, 0x20}));
    EXPECT_EQ(style.outlineSize, 2);

    EXPECT_FALSE(registry.loadFromFile(write("broken.json", "{ nope"), &error));
    // The error string still held the earlier message, which does not contain this file name, so a
    // match proves it was written anew.
    EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(LabelOnScreenTest, ACountingLabelReusesOneUploadAndStaysSharp) {
    Director director;
    std::unique_ptr<OffscreenRenderer> renderer = OffscreenRenderer::create(200, 100);
    ASSERT_TRUE(renderer);
    // Half a pixel per design unit, as a 1024-pixel window over the 2048-unit design.
    renderer->getCanvas().setViewMapping(ViewMapping::identity(Size(200, 100), 0.5f));
    RefPtr<Label> label = Label::createWithBMFont("fonts/gold_font_42pt.fnt", "0");
    // At half a pixel per unit, (200, 100) lands on pixel (100, 50), the middle of the canvas.
    label->setPosition(200, 100);
    for (int i = 1; i <= 100; ++i) {
        // Each round sets a different number, from 1234 to 123400, so no frame can reuse the text
        // of the one before.
        label->setString(std::to_string(i * 1234));
        renderer->getCanvas().beginFrame(Color4B{0, 0, 0, 255});
        renderer->getCanvas().drawSubtree(*label, AffineTransform::identity());
        renderer->getCanvas().endFrame();
    }
    // The design-size text is never drawn here; the screen-size one is refilled in place.
    EXPECT_LE(renderer->getDevice().getUploadedTextureCount(), 1u);
    // No scaled copies means the text was drawn at screen size and not shrunk from a larger
    // picture.
    EXPECT_EQ(renderer->getDevice().getScaledCopyCount(), 0u);
    // One upload for each of the 100 frames; together with the single live texture this shows the
    // same one being refilled.
    EXPECT_EQ(renderer->getDevice().getStats().textureUploads, 100u);
}

}  // namespace
}  // namespace engine
