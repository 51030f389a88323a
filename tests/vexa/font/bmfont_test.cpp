#include "vexa/font/bmfont.h"

#include "vexa/font/bmtext.h"
#include "vexa/font/fixturefont.h"
#include "support/glcontext.h"

#include "bmfont/font.h"
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace vexa;
using namespace vexa::font;
using test::DescriptorForm;

namespace {

// The fixture font without pages, loaded from a descriptor of the form under
// test: measuring needs no context.
class Measurement : public ::testing::TestWithParam<DescriptorForm> {
protected:
    void SetUp() override {
        std::filesystem::path folder = test::freshFolder(std::string("measure_") + test::formName(GetParam()));
        font.load(test::writeFont(folder, test::pagelessFixtureFont(), GetParam()), 8);
        ASSERT_TRUE(font.valid());
    }

    BMFont font;
};

struct MeasureCase {
    const char* text;
    float scale;
    platform::vec2 size;
};

using Measure = platform::vec2 (BMFont::*)(std::string_view, float) const;

void expectMeasures(const std::vector<MeasureCase>& cases, Measure measure, const BMFont& font) {
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " at " + std::to_string(c.scale));
        platform::vec2 size = (font.*measure)(c.text, c.scale);
        EXPECT_EQ(size.x, c.size.x);
        EXPECT_EQ(size.y, c.size.y);
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothForms, Measurement, ::testing::Values(DescriptorForm::Binary, DescriptorForm::Text),
                         [](const auto& info) { return std::string(test::formName(info.param)); });

TEST_P(Measurement, OneLineEndsAtTheLastGlyphsExtentWithKerning) {
    expectMeasures(
        {
            {"", 1, {0, 0}},
            {"", 3, {0, 0}},
            // Offset 1 plus width 3, not the advance 5; the height reaches yoffset 2 + height 5.
            {"A", 1, {4, 7}},
            {"AA", 1, {9, 7}},    // no pair: 5 + 1 + 3
            {"AV", 1, {8, 7}},    // 5 − 1 + 0 + 4
            {"VA", 1, {8, 7}},    // 6 − 2 + 1 + 3
            {"AV", 2, {16, 14}},  // both components scale
            {"AV", 0.5f, {4, 3.5f}},
            {"j", 1, {1, 9}},     // offset −1 plus width 2; below the line
            {"jA", 1, {6, 9}},    // 2 + 1 + 3
        },
        &BMFont::measureText, font);
}

TEST_P(Measurement, GlyphlessCodePointsMeasureNothingButStillKern) {
    expectMeasures(
        {
            {"Z", 1, {0, 0}},
            {"ZZZ", 2, {0, 0}},
            {"AZ", 1, {5, 7}},  // the last glyph is the empty one: A keeps its whole advance
            {"ZA", 1, {4, 7}},
            // Z becomes the previous code point, so V is kerned against Z (−3), not A (−1).
            {"AZV", 1, {6, 7}},
            // A line feed is just another glyphless code point on one line.
            {"A\nV", 1, {9, 7}},
        },
        &BMFont::measureText, font);
}

TEST_P(Measurement, TextIsDecodedAsUtf8WithReplacementForBadSequences) {
    expectMeasures(
        {
            {"\xC3\xA9", 1, {3, 7}},         // U+00E9 in two bytes
            {"\xE9", 1, {2, 2}},             // the same code point in Latin-1 is a bad byte: U+FFFD
            {"A\xEF\xBF\xBD", 1, {7, 7}},    // U+FFFD written out: 5 + 0 + 2
            {"A\xFF", 1, {7, 7}},            // a byte that never starts a sequence
            {"A\xC3", 1, {7, 7}},            // a sequence cut by the end of the text
            {"\xE2\x82", 1, {5, 2}},         // a cut three-byte sequence: one replacement per byte, 3 + 2
            {"\xC0\xA9", 1, {5, 2}},         // an overlong form
            {"\xED\xA0\x80", 1, {8, 2}},     // a surrogate: three bad bytes, 3 + 3 + 2
            {"A\x80V", 1, {12, 7}},          // a stray continuation byte between glyphs, no pair with it
        },
        &BMFont::measureText, font);
}

TEST_P(Measurement, MultilineMeasuresEachLineOnItsOwn) {
    expectMeasures(
        {
            {"", 1, {0, 0}},
            {"A", 1, {4, 7}},
            {"A\n", 1, {4, 8}},       // an empty last line adds the line height and nothing else
            {"A\n\n", 1, {4, 16}},
            {"\n", 1, {0, 8}},
            {"\nA", 1, {4, 15}},
            {"AV\nj", 1, {8, 17}},    // the widest line; 8 + the last line's 9
            {"j\nAV", 1, {8, 15}},
            {"AV\nj", 2, {16, 34}},
            {"A\nV", 1, {4, 15}},     // no kerning across the break
            {"A\r\nV", 1, {5, 15}},   // a carriage return stays in its line as a glyphless code point
            {"\xC3\n", 1, {2, 8}},    // a cut sequence before a line feed leaves the line feed whole
        },
        &BMFont::measureTextMultiline, font);
}

TEST(BMFontState, FreshFontIsNotValidAndKeepsItsDescriptorThroughDispose) {
    BMFont font;
    EXPECT_FALSE(font.valid());
    EXPECT_EQ(font.handle().type, bmfont::Font::nothingRead);
    EXPECT_TRUE(font.textures().empty());
    EXPECT_EQ(font.measureText("A", 1).x, 0); // no glyphs yet
    font.handle() = test::pagelessFixtureFont();
    font.handle().type = bmfont::Font::textForm;
    EXPECT_TRUE(font.valid());
    EXPECT_EQ(font.lineHeight(), 8.0f);
    font.dispose();
    font.dispose();
    EXPECT_TRUE(font.valid());
    EXPECT_EQ(font.measureText("AV", 1).x, 8);
}

TEST(BMFontLoadFailures, UnreadableOrBrokenDescriptorsRaiseAndChangeNothing) {
    std::filesystem::path folder = test::freshFolder("font_broken");
    BMFont font;
    EXPECT_THROW(font.load((folder / "absent.fnt").string(), 8), platform::Exception);
    EXPECT_FALSE(font.valid());

    std::ofstream((folder / "bad.fnt").string()) << "info face=x\nnonsense\n";
    try {
        font.load((folder / "bad.fnt").string(), 8);
        ADD_FAILURE() << "a broken descriptor loaded";
    } catch (const bmfont::InvalidFormatException& failure) {
        EXPECT_EQ(failure.message(), "Font is in an invalid format");
    }
    EXPECT_FALSE(font.valid());

    std::ofstream((folder / "xml.fnt").string()) << "<?xml version=\"1.0\"?>";
    EXPECT_THROW(font.load((folder / "xml.fnt").string(), 8), platform::Exception);
    EXPECT_FALSE(font.valid());
}

namespace {

class BMFontPages : public test::GLTest {};
class BMFontLoad : public BMFontPages, public ::testing::WithParamInterface<DescriptorForm> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothForms, BMFontLoad, ::testing::Values(DescriptorForm::Binary, DescriptorForm::Text),
                         [](const auto& info) { return std::string(test::formName(info.param)); });

TEST_P(BMFontLoad, DescriptorAndOnePageTexturePerPageFromTheDescriptorsFolder) {
    std::filesystem::path folder = test::freshFolder(std::string("font_load_") + test::formName(GetParam()));
    bmfont::Font written = test::fixtureFont();
    BMFont font;
    font.load(test::writeFont(folder, written, GetParam()), 12);
    ASSERT_TRUE(font.valid());
    EXPECT_EQ(font.handle().type,
              GetParam() == DescriptorForm::Binary ? bmfont::Font::binaryForm : bmfont::Font::textForm);
    EXPECT_EQ(font.handle().common, written.common);
    EXPECT_EQ(font.handle().pages, written.pages);
    EXPECT_EQ(font.handle().chars, written.chars);
    EXPECT_EQ(font.handle().kernings, written.kernings);
    EXPECT_EQ(font.lineHeight(), 8.0f);

    ASSERT_EQ(font.textures().size(), 2u);
    for (const auto& page : font.textures()) {
        EXPECT_TRUE(page.valid());
        EXPECT_EQ(page.width(), 16u);
        EXPECT_EQ(page.height(), 8u);
        EXPECT_EQ(page.minFilter, int(rendering::TextureFilterMode::Linear));
        EXPECT_EQ(page.magFilter, int(rendering::TextureFilterMode::Linear));
        EXPECT_EQ(page.wrapX, int(rendering::TextureClampMode::Repeat));
        EXPECT_EQ(page.wrapY, int(rendering::TextureClampMode::Repeat));
        EXPECT_FALSE(page.enableMipMaps);
    }
    EXPECT_NE(font.textures()[0].id(), font.textures()[1].id());
}

TEST_F(BMFontPages, PagesComeFromTheGivenFolderWhenThereIsOne) {
    std::filesystem::path descriptorFolder = test::freshFolder("font_descriptor_only");
    std::filesystem::path pageFolder = test::freshFolder("font_pages_only");
    bmfont::Font written = test::fixtureFont();
    std::string descriptor = test::writeFont(descriptorFolder, written, DescriptorForm::Text, false);
    test::writePage(written, 0, pageFolder / "page0.png");
    test::writePage(written, 1, pageFolder / "page1.png");

    BMFont beside;
    EXPECT_THROW(beside.load(descriptor, 8), platform::Exception); // no pictures beside the descriptor
    BMFont elsewhere(pageFolder.string());
    elsewhere.load(descriptor, 8);
    EXPECT_EQ(elsewhere.textures().size(), 2u);
}

TEST_F(BMFontPages, LoadingAgainReplacesThePages) {
    std::filesystem::path twoPages = test::freshFolder("font_reload_two");
    std::filesystem::path onePage = test::freshFolder("font_reload_one");
    bmfont::Font single = test::fixtureFont();
    single.common.pages = 1;
    single.pages = {"only.png"};
    single.chars.pop_back(); // 'j' was on page 1
    single.common.scaleW = 32;

    BMFont font;
    font.load(test::writeFont(twoPages, test::fixtureFont(), DescriptorForm::Binary), 8);
    ASSERT_EQ(font.textures().size(), 2u);
    font.load(test::writeFont(onePage, single, DescriptorForm::Text), 8);
    ASSERT_EQ(font.textures().size(), 1u);
    EXPECT_EQ(font.textures()[0].width(), 32u); // page 0 is the new font's picture
    EXPECT_EQ(font.handle().pages, single.pages);
}

TEST_F(BMFontPages, MissingPagePictureRaisesAfterThePagesBeforeIt) {
    std::filesystem::path folder = test::freshFolder("font_missing_page");
    std::string descriptor = test::writeFont(folder, test::fixtureFont(), DescriptorForm::Binary);
    std::filesystem::remove(folder / "page1.png");
    BMFont font;
    EXPECT_THROW(font.load(descriptor, 8), platform::Exception);
    // The new descriptor stays, with the pages made before the failing one.
    EXPECT_TRUE(font.valid());
    EXPECT_EQ(font.handle().pages.size(), 2u);
    ASSERT_EQ(font.textures().size(), 1u);
    EXPECT_TRUE(font.textures()[0].valid());
}

TEST_F(BMFontPages, RenderMakesSingleLineTextsAndRenderMultilineMultilineOnes) {
    BMFont font;
    font.handle() = test::pagelessFixtureFont();
    std::unique_ptr<IText> single = font.render("AV", 2);
    std::unique_ptr<IText> multi = font.renderMultiline("A\nV", 0.5f);
    EXPECT_EQ(single->text(), "AV");
    EXPECT_EQ(single->scale(), 2.0f);
    EXPECT_FALSE(dynamic_cast<BMText&>(*single).multiline());
    EXPECT_EQ(multi->text(), "A\nV");
    EXPECT_EQ(multi->scale(), 0.5f);
    EXPECT_TRUE(dynamic_cast<BMText&>(*multi).multiline());
    EXPECT_TRUE(single->valid());
    single->dispose();
    EXPECT_TRUE(single->valid());
}
