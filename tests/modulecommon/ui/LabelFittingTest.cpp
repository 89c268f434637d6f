/*
 * Tests two ways of fitting a caption into a box. For text widgets `autofitString` lowers the font
 * size until the drawn text fits, leaves the box alone and returns the size. The form that takes a
 * box and a padding changes the scale and leaves the font size alone. Results are checked against
 * labels measured separately, and once against rendered pixels. The fixture registers one bitmap
 * font and collects the module's log lines.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/sprites/BitmapFonts.h"
#include "engine/sprites/Label.h"
#include "engine/ui/Text.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ModuleLog.h"

using engine::Label;
using engine::RefPtr;
using engine::Size;
using engine::Text;
using engine::TextBMFont;

namespace {

constexpr const char* GOLD_FONT = "fonts/gold_big.fnt";

// Splits at any whitespace, line breaks included, so an explicit break in a caption also ends a
// word.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        pieces.push_back(word);
    }
    return pieces;
}

// Whether the text, written as the widget's label writes it at `fontSize` wrapped at the box
// width, stays inside the box with no word broken across lines.
bool drawnTextFits(const std::string& text, float fontSize, const Size& box) {
    RefPtr<Label> wrapped = Label::createWithTTF(text, "", fontSize, Size(box.width, 0));
    if (wrapped->getTextSize().width > box.width || wrapped->getTextSize().height > box.height) {
        return false;
    }
    // The wrapped size alone does not reveal a word that was split to stay inside the width, so
    // each word is also measured by itself without wrapping.
    for (const std::string& word : words(text)) {
        if (Label::createWithTTF(word, "", fontSize)->getTextSize().width > box.width) {
            return false;
        }
    }
    return true;
}

RefPtr<Text> boxedText(const std::string& caption, float fontSize, const Size& box) {
    RefPtr<Text> text = Text::create(caption, "", fontSize);
    text->setTextAreaSize(box);
    return text;
}

class LabelFitting : public ::testing::Test {
protected:
    void SetUp() override {
        // The font registry is shared by the whole process, so it is emptied before and after each
        // test. The registered size of 64 is what the bitmap tests expect as the starting size.
        engine::BitmapFontRegistry::getInstance().clear();
        engine::BitmapFontStyle gold;
        gold.fontSize = 64.0f;
        engine::BitmapFontRegistry::getInstance().registerFont(GOLD_FONT, gold);
        previousSink = modulecommon::setModuleLogSink(
            [this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        modulecommon::setModuleLogSink(previousSink);
        engine::BitmapFontRegistry::getInstance().clear();
    }

    engine::Director director;
    std::vector<std::string> logLines;
    modulecommon::ModuleLogSink previousSink;
};

TEST_F(LabelFitting, ACaptionThatFitsKeepsItsSize) {
    RefPtr<Text> text = boxedText("WIN", 30, Size(300, 60));
    EXPECT_EQ(CommonModuleUtils::autofitString(text.get()), 30.0f);
    EXPECT_EQ(text->getFontSize(), 30.0f);
    EXPECT_EQ(text->getContentSize(), Size(300, 60));
}

struct ShrinkCase {
    const char* name;
    const char* caption;
    Size box;
    float startSize;
};
// GoogleTest calls this to print a parameter, so a failure shows the case's name instead of raw
// bytes.
void PrintTo(const ShrinkCase& c, std::ostream* out) {
    *out << c.name;
}

class LabelShrinking : public LabelFitting, public ::testing::WithParamInterface<ShrinkCase> {};

// The size found is the largest whole step down from the start at which the drawn text fits.
TEST_P(LabelShrinking, EndsAtTheLargestSizeWhoseDrawnTextFits) {
    const ShrinkCase& c = GetParam();
    // Without this a caption that fits from the beginning would make the checks below meaningless.
    ASSERT_FALSE(drawnTextFits(c.caption, c.startSize, c.box)) << "the case must start too big";
    RefPtr<Text> text = boxedText(c.caption, c.startSize, c.box);

    const float size = CommonModuleUtils::autofitString(text.get());

    EXPECT_LT(size, c.startSize);
    EXPECT_GE(size, 1.0f);
    EXPECT_EQ(text->getFontSize(), size);
    EXPECT_EQ(text->getContentSize(), c.box) << "the box is the widget's, not the text's";
    EXPECT_TRUE(drawnTextFits(c.caption, size, c.box)) << "at " << size;
    // One size larger has to fail, which proves that the search did not go too far. If 36 shrinks
    // to 35, the size tried here is 36 again, already known not to fit.
    EXPECT_FALSE(drawnTextFits(c.caption, size + 1.0f, c.box)) << "at " << size + 1.0f;
}

// Each case is limited by something different. Three explicit lines in a height of 90 leave at
// most 30 per line, while the single long word has plenty of height and is limited by the width of
// 150. The last argument makes the case name part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Captions, LabelShrinking,
    ::testing::Values(
        ShrinkCase{"OneLineBox", "CONGRATULATIONS ON YOUR MEGA WIN", Size(240, 40), 36},
        ShrinkCase{"WrappedDescription",
                   "Collect three scatter symbols anywhere on the reels to win ten free spins "
                   "with every prize doubled",
                   Size(300, 130), 40},
        ShrinkCase{"ExplicitLineBreaks", "FIRST PRIZE\nSECOND PRIZE\nTHIRD PRIZE", Size(400, 90),
                   40},
        ShrinkCase{"WordWiderThanTheBox", "SUPERCALIFRAGILISTIC", Size(150, 300), 40}),
    [](const ::testing::TestParamInfo<ShrinkCase>& info) { return info.param.name; });

TEST_F(LabelFitting, AFittedDescriptionDrawsInsideItsBox) {
    // Drawn offscreen: before fitting the wrapped lines run out of the bottom of the box.
    const Size box(300, 100);
    RefPtr<engine::Node> root = engine::Node::create();
    RefPtr<Text> text = boxedText(
        "Spin the wheel every four hours to collect free coins and bonus multipliers", 40, box);
    text->setTextColor(engine::Color4B{255, 255, 255, 255});
    // With the anchor at the lower left corner the box covers x from 50 to 350 and y from 150 to
    // 250.
    text->setAnchorPoint(engine::Vec2(0, 0));
    text->setPosition(50, 150);
    root->addChild(text);
    auto renderer = engine::OffscreenRenderer::create(400, 400);
    ASSERT_TRUE(renderer);
    // Counts pixel rows above or below the box that contain text. White text on black makes the
    // red channel enough, and the threshold of 64 leaves out faint edge pixels.
    auto litRowsOutsideTheBox = [&] {
        renderer->getCanvas().beginFrame(engine::Color4B{0, 0, 0, 255});
        renderer->getCanvas().drawSubtree(*root, engine::AffineTransform::identity());
        renderer->getCanvas().endFrame();
        const engine::Image image = renderer->readPixels().value_or(engine::Image());
        int rows = 0;
        for (int yUp = 0; yUp < image.height; ++yUp) {
            if (yUp >= 150 && yUp < 250) {
                continue;
            }
            for (int x = 0; x < image.width; ++x) {
                // Scene y grows upwards while image rows run from the top, so the row is flipped:
                // in a picture 400 high, `yUp` 0 is row 399.
                if (image.pixel(x, image.height - 1 - yUp)[0] > 64) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    // Shows that the text really overflows before fitting, so the zero below cannot come from a
    // picture without any text.
    EXPECT_GT(litRowsOutsideTheBox(), 0);

    CommonModuleUtils::autofitString(text.get());

    EXPECT_EQ(litRowsOutsideTheBox(), 0);
}

TEST_F(LabelFitting, EmptyTextAndMissingBoxKeepTheSize) {
    RefPtr<Text> empty = boxedText("", 30, Size(100, 40));
    EXPECT_EQ(CommonModuleUtils::autofitString(empty.get()), 30.0f);
    EXPECT_EQ(empty->getFontSize(), 30.0f);

    // One missing dimension is enough to give up. The size stays at 30 and a single log line names
    // the caption, so the widget can be found.
    for (const Size& box : {Size(0, 0), Size(0, 40), Size(200, 0)}) {
        RefPtr<Text> text = Text::create("A CAPTION", "", 30);
        text->setContentSize(box);
        logLines.clear();
        EXPECT_EQ(CommonModuleUtils::autofitString(text.get()), 30.0f);
        EXPECT_EQ(text->getFontSize(), 30.0f);
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("A CAPTION"), std::string::npos) << logLines[0];
    }
    // The cast selects the overload for `Text`, as a bare `nullptr` names no widget type. Null
    // gives 0 instead of a crash.
    EXPECT_EQ(CommonModuleUtils::autofitString(static_cast<Text*>(nullptr)), 0.0f);
}

// Size 1 is the floor: the search ends there even though the text still does not fit a box of 4 by
// 4.
TEST_F(LabelFitting, ATextThatFitsOnlyAtSizeOneStopsThere) {
    RefPtr<Text> text = boxedText("THIS WILL NEVER FIT IN THERE", 12, Size(4, 4));
    EXPECT_EQ(CommonModuleUtils::autofitString(text.get()), 1.0f);
    EXPECT_EQ(text->getFontSize(), 1.0f);
}

TEST_F(LabelFitting, BitmapCaptionsStartAtTheFontsOwnSizeAndStayOnOneLine) {
    // Bitmap texts are drawn without wrapping, so a tall box does not let them take two lines.
    RefPtr<TextBMFont> amount = TextBMFont::create("1,234,567,890", GOLD_FONT);
    amount->setTextAreaSize(Size(200, 400));
    const float size = CommonModuleUtils::autofitString(amount.get());
    EXPECT_LT(size, 64.0f);
    EXPECT_EQ(amount->getFontSize(), size);
    // Measures the same caption in a separate label. At the size found it is at most 200 wide, and
    // one size larger is wider, so the width decided and the height of 400 gave no second line.
    RefPtr<Label> drawn = Label::createWithBMFont(GOLD_FONT, "1,234,567,890");
    drawn->setFontSize(size);
    EXPECT_LE(drawn->getTextSize().width, 200.0f);
    drawn->setFontSize(size + 1.0f);
    EXPECT_GT(drawn->getTextSize().width, 200.0f);

    RefPtr<TextBMFont> small = TextBMFont::create("10", GOLD_FONT);
    small->setTextAreaSize(Size(400, 200));
    EXPECT_EQ(CommonModuleUtils::autofitString(small.get()), 64.0f);
    // A font size of 0 on the widget means the font's own size. When nothing has to shrink the
    // function returns the real 64 but does not write it to the widget.
    EXPECT_EQ(small->getFontSize(), 0.0f) << "still drawn at the font's own size";
}

struct ScaleCase {
    const char* name;
    float scaleX;
    float scaleY;
    float boxWidth;
    float padding;
    bool shrinks;
};
void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.name;
}

class LabelScaling : public LabelFitting, public ::testing::WithParamInterface<ScaleCase> {};

// The target width is the box less the padding on both sides: a box of 200 with padding 10 leaves
// 180, so the new x scale is 180 divided by the unscaled width.
TEST_P(LabelScaling, ScalesDownToTheBoxLessPaddingAndNeverUp) {
    const ScaleCase& c = GetParam();
    RefPtr<Label> label = Label::createWithBMFont(GOLD_FONT, "12,345,678");
    label->setScale(c.scaleX, c.scaleY);
    const float width = label->getContentSize().width;
    // The cases rely on this. For example, a scale of 0.8 on more than 200 gives more than 160,
    // which is still too wide for the box of 150.
    ASSERT_GT(width, 200.0f);

    CommonModuleUtils::autofitString(label.get(), Size(c.boxWidth, 50), c.padding);

    if (c.shrinks) {
        EXPECT_NEAR(width * label->getScaleX(), c.boxWidth - 2 * c.padding, 0.01f);
        // Both scales shrink by the same factor, so a label scaled 1 by 2 stays twice as tall in
        // proportion.
        EXPECT_NEAR(label->getScaleY() / label->getScaleX(), c.scaleY / c.scaleX, 1e-4f)
            << "the proportions stay";
    } else {
        // Compared exactly, because a label that needs no shrinking must keep its scale untouched,
        // not merely come close to it.
        EXPECT_EQ(label->getScaleX(), c.scaleX);
        EXPECT_EQ(label->getScaleY(), c.scaleY);
    }
    EXPECT_EQ(label->getContentSize().width, width) << "only the scale changes";
}

// In the last case a padding of 15 on each side uses up the whole box of 30. The target width
// would be 0, so the scale is left as it was instead of making the label vanish.
INSTANTIATE_TEST_SUITE_P(
    Boxes, LabelScaling,
    ::testing::Values(ScaleCase{"TooWide", 1, 1, 200, 10, true},
                      ScaleCase{"AlreadyScaledStillTooWide", 0.8f, 0.8f, 150, 0, true},
                      ScaleCase{"UnevenScaleKeepsItsShape", 1, 2, 180, 5, true},
                      ScaleCase{"NarrowerThanTheBoxIsNotEnlarged", 1, 1, 2000, 18, false},
                      ScaleCase{"ScaledSmallEnoughAlready", 0.1f, 0.1f, 200, 0, false},
                      ScaleCase{"ZeroBoxIsLeftAlone", 1, 1, 0, 0, false},
                      ScaleCase{"PaddingEatsTheBox", 1, 1, 30, 15, false}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST_F(LabelFitting, ScalingWorksOnBitmapWidgetsToo) {
    RefPtr<TextBMFont> title = TextBMFont::create("FREE SPINS", GOLD_FONT);
    const float width = title->getContentSize().width;
    ASSERT_GT(width, 100.0f);
    // The box passed here makes this the scaling form, so the drawn width comes down to 100
    // through the scale alone.
    CommonModuleUtils::autofitString(title.get(), Size(100, 40), 0);
    EXPECT_NEAR(width * title->getScaleX(), 100.0f, 0.01f);
    EXPECT_EQ(title->getFontSize(), 0.0f) << "the font size is not the scaled form's to change";
}

}  // namespace
