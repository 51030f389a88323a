/*
 * Tests the text form of the bitmap font parser. The tests cover the messages parseFnt raises for
 * bad input, the flags that skip record kinds, the kinds of line break it accepts, how each field
 * is converted and the key/value splitting done by getArguments. failureOf runs the parser and
 * reduces its outcome to one string that names the exception type and message. Most tests are
 * therefore tables of input and expected string checked in a loop. Long runs of blanks or letters
 * also check that splitting a line takes time in proportion to its length.
 */
#include "bmfont/textform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmfont/parsefnt.h"
#include "platform/numberconversion.h"

namespace {

using bmfont::Font;
using bmfont::parseFnt;

// Handlers are tried in order, so the platform::Exception clause only sees what the two clauses
// above did not match. A parse that succeeds returns "(no failure)", so input that is wrongly
// accepted shows up as a mismatched string rather than an uncaught exception.
std::string failureOf(std::string_view text, bmfont::ParseFlags flags = bmfont::none) {
    try {
        parseFnt(text, flags);
    } catch (const bmfont::InvalidFormatException& failure) {
        return "InvalidFormatException: " + failure.message();
    } catch (const platform::ConversionException& failure) {
        return "ConversionException: " + failure.message();
    } catch (const platform::Exception& failure) {
        return "Exception: " + failure.message();
    }
    return "(no failure)";
}

// Each case holds the full expected message. For char lines the unknown argument is quoted as a
// key/value pair as getArguments decoded it: in char k="\t"x the quoted tab is trimmed away and x
// is joined on, giving the value "x". In char x= 1 the blank ends the value, so an empty string
// reaches the conversion.
TEST(TextFontFailures, MessagesNameTheFault) {
    struct Case {
        std::string_view text;
        std::string failure;
    };
    // The conversion cases mark out the ranges. 256 is one past an unsigned 8-bit field, 65536 one
    // past 16-bit, 32768 one past signed 16-bit and 2147483648 one past signed 32-bit. A leading
    // '+' is refused for unsigned fields but accepted for signed ones (xoffset=+5 below). Hex and
    // blank padding inside an unquoted list are also refused.
    const Case cases[] = {
        // Data without a record would load as a font that draws nothing.
        {"", "InvalidFormatException: Font is in an invalid format"},
        {"\n", "InvalidFormatException: Font is in an invalid format"},
        {"\r\n", "InvalidFormatException: Font is in an invalid format"},
        {" \t\n \xE2\x80\xA8", "InvalidFormatException: Font is in an invalid format"},
        {"info face=a\n\nchar id=1", "InvalidFormatException: Font is in an invalid format"},
        {" info face=a", "InvalidFormatException: Font is in an invalid format"},
        {"BM", "InvalidFormatException: Font is in an invalid format"},
        {"<?xM", "InvalidFormatException: Font is in an invalid format"},
        {"<!xm", "InvalidFormatException: Font is in an invalid format"},
        {"Info face=a", "InvalidFormatException: Font is in an invalid format"},
        {"chars", "InvalidFormatException: Font is in an invalid format"},
        {"kernings a=1 b=2", "InvalidFormatException: Font is in an invalid format"},
        {"info face=a weight=3", "InvalidFormatException: Unkown info argument: weight"},
        {"common lineHeight=3 height=3", "InvalidFormatException: Unkown common argument: height"},
        {"common pages=1\npage id=0 name=a", "InvalidFormatException: Unkown page argument: name"},
        {"char id=1 k=v", "InvalidFormatException: Unkown char argument: [\"k\", \"v\"]"},
        {"char k=\"a\\\"b\\\\c\"", "InvalidFormatException: Unkown char argument: [\"k\", \"a\\\"b\\\\c\"]"},
        {"char k=\"\t\"x", "InvalidFormatException: Unkown char argument: [\"k\", \"x\"]"},
        {"kerning first=1 by=2", "InvalidFormatException: Unkown kerning argument: by"},
        {"page id=0 file=a.png", "InvalidFormatException: Page 0 is beyond the font's page count 0"},
        {"common pages=2\npage id=2 file=a.png", "InvalidFormatException: Page 2 is beyond the font's page count 2"},
        {"info padding=1,2,3", "InvalidFormatException: Expected 4 numbers in padding: 1,2,3"},
        {"info spacing=1,2,3", "InvalidFormatException: Expected 2 numbers in spacing: 1,2,3"},
        {"info padding=1,2,3,256", "ConversionException: Cannot convert \"256\" to an unsigned 8-bit integer"},
        {"info padding=1,,3,4", "ConversionException: Cannot convert \"\" to an unsigned 8-bit integer"},
        {"info padding=[1,2,3,4]", "ConversionException: Cannot convert \"[1\" to an unsigned 8-bit integer"},
        {"char width=+3", "ConversionException: Cannot convert \"+3\" to an unsigned 16-bit integer"},
        {"char x=65536", "ConversionException: Cannot convert \"65536\" to an unsigned 16-bit integer"},
        {"char id=4294967296", "ConversionException: Cannot convert \"4294967296\" to an unsigned 32-bit integer"},
        {"char id=-1", "ConversionException: Cannot convert \"-1\" to an unsigned 32-bit integer"},
        {"char xoffset=32768", "ConversionException: Cannot convert \"32768\" to a signed 16-bit integer"},
        {"char xoffset=+-1", "ConversionException: Cannot convert \"+-1\" to a signed 16-bit integer"},
        {"char x= 1", "ConversionException: Cannot convert \"\" to an unsigned 16-bit integer"},
        {"char x=0x10", "ConversionException: Cannot convert \"0x10\" to an unsigned 16-bit integer"},
        {"char page=4294967296", "ConversionException: Cannot convert \"4294967296\" to an unsigned 32-bit integer"},
        {"chars count=2147483648", "ConversionException: Cannot convert \"2147483648\" to a signed 32-bit integer"},
    };
    // Streaming c.text labels the failing case, since the cases share one test.
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.text), c.failure) << c.text;
}

// With a skip flag, lines of that kind are not parsed at all. So page id=9, which with no common
// line would fail as beyond a page count of 0, passes, and so do unknown keys and unconvertible
// values.
TEST(TextFontFailures, SkippedLinesAreNotLookedAt) {
    struct Case {
        std::string_view text;
        bmfont::ParseFlags flags;
    };
    const Case cases[] = {
        {"info weight=3", bmfont::skipInfo},
        {"common height=x", bmfont::skipCommon},
        {"page id=9 file=a", bmfont::skipPages},
        {"kernings\nkerning by=x", bmfont::skipKerning},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.text, c.flags), "(no failure)") << c.text;
}

// Each break is used both between the records and after the last one. Two breaks in a row leave an
// empty line, which is refused just as "info face=a\n\nchar id=1" is.
TEST(TextFontLines, EveryBreakKindSeparatesLines) {
    const std::string_view breaks[] = {"\n", "\r", "\r\n", "\v", "\f", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    for (auto lineBreak : breaks) {
        std::string text = "char id=1";
        text += lineBreak;
        text += "char id=2";
        text += lineBreak; // a break at the end makes no empty line
        auto font = parseFnt(text);
        // PrintToString shows the break bytes escaped; raw, they would be invisible in the failure
        // output.
        ASSERT_EQ(font.chars.size(), 2u) << testing::PrintToString(std::string(lineBreak));
        EXPECT_EQ(font.chars[1].id, 2u);
        EXPECT_EQ(font.type, Font::textForm);
    }
    EXPECT_EQ(failureOf("char id=1\r\rchar id=2"), "InvalidFormatException: Font is in an invalid format");
}

// One font with every info, common, page, char and kerning field. Some values are out of range or
// absent, to show which fields wrap, which get defaults and which counts are only hints.
TEST(TextFontLines, FieldsAndConversions) {
    auto font = parseFnt("info face=\" Pixel Sans \" size=-12 bold=1 italic=0 unicode=1 smooth=1 charset=\"\" "
                         "stretchH=100 aa=300 padding=\"1, 2 ,3,4\" spacing=5,6 outline=2\n"
                         "info bold=0 italic\n"
                         "common lineHeight=18 base=14 scaleW=256 scaleH=128 pages=2 packed=1 alphaChnl=1 redChnl=2 "
                         "greenChnl=3 blueChnl=260\n"
                         "page id=1 file=\"b c.png\"\n"
                         "chars count=-4\n"
                         "char id=65 x=1 y=2 width=3 height=4 xoffset=+5 yoffset=-6 xadvance=7 page=256 chnl=15\n"
                         "char id=66\n"
                         "kernings count=99999999\n"
                         "kerning first=65 second=66 amount=-3\n"
                         "kerning amount=1\n");
    // Some 8-bit fields wrap instead of failing: aa=300 is stored as 44 (300 - 256). The face
    // keeps its inner blank but loses the ones at its ends. The quoted padding "1, 2 ,3,4" is
    // accepted with blanks around its parts.
    Font::Info info{-12, 0xD0, 0, 100, 44, {1, 2, 3, 4}, {5, 6}, "Pixel Sans", 2};
    EXPECT_EQ(font.info, info);
    // blueChnl=260 is stored as 4, again modulo 256.
    Font::Common common{18, 14, 256, 128, 2, 1, 1, 2, 3, 4};
    EXPECT_EQ(font.common, common);
    EXPECT_EQ(font.pages, (std::vector<std::string>{"", "b c.png"}));
    // char page=256 is stored as 0.
    EXPECT_EQ(font.chars, (std::vector<Font::Char>{{65, 1, 2, 3, 4, 5, -6, 7, 0, 15}, {66, 0, 0, 0, 0, 0, 0, 0, 0, 1}}));
    // A kerning line without first and second gets 0xFFFF for both.
    EXPECT_EQ(font.kernings, (std::vector<Font::Kerning>{{65, 66, -3}, {0xFFFF, 0xFFFF, 1}}));
    // The text form has no file version, so it stays 0.
    EXPECT_EQ(font.fileVersion, 0);
    EXPECT_LE(font.kernings.capacity(), 1000u); // the count is a hint, not a demand
}

// The page list is sized by common pages=2 even when page lines are skipped, leaving empty names.
// Without the flag, keys apply in order: file=a.png goes to page 0 (the id so far) and, after
// id=1, file=b.png goes to page 1.
TEST(TextFontLines, PageListComesFromTheMetricsWhateverTheFlags) {
    auto font = parseFnt("common pages=2\npage file=a.png id=1 file=b.png", bmfont::skipPages);
    EXPECT_EQ(font.pages, (std::vector<std::string>{"", ""}));
    font = parseFnt("common pages=2\npage file=a.png id=1 file=b.png");
    EXPECT_EQ(font.pages, (std::vector<std::string>{"a.png", "b.png"}));
}

// Only the first '=' splits key from value. A blank after '=' ends an empty value. Quoted and
// unquoted parts join into one value: ab"c d"e gives "abc de". Backslash escapes only inside
// quotes, an unclosed quote runs to the end of the line, and no-break and ideographic spaces count
// as blanks.
TEST(TextFontArguments, PairsOfALine) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string_view line;
        Pairs pairs;
    };
    const Case cases[] = {
        {"a=b=c", {{"a", "b=c"}}},
        {"a= b", {{"a", ""}, {"b", ""}}},
        {"bold italic=1", {{"bold", ""}, {"italic", "1"}}},
        {"face=\"Open Sans\" size=3", {{"face", "Open Sans"}, {"size", "3"}}},
        {"face=\"  padded  \"", {{"face", "padded"}}},
        {"q=\"a\\\"b\"", {{"q", "a\"b"}}},
        {"q=a\\b", {{"q", "a\\b"}}},
        {"q=ab\"c d\"e f=1", {{"q", "abc de"}, {"f", "1"}}},
        {"q=\"open to the end", {{"q", "open to the end"}}},
        {"=x y=1", {}}, // without a key the blank stays inside the value
        {"a=\xC2\xA0" "1\xE3\x80\x80", {{"a", "1"}}},
        {"\t a=1\t\tb=2 ", {{"a", "1"}, {"b", "2"}}},
        {"", {}},
    };
    // Comparing whole pair vectors also catches extra or missing pairs.
    for (const auto& c : cases)
        EXPECT_EQ(bmfont::getArguments(c.line), c.pairs) << c.line;
}

TEST(TextFontArguments, LongRunsGiveTheSamePairsAsShortOnes) {
    // Runs long enough that reading them anew at every byte would take many
    // seconds; the pairs must be those of the same line with short runs.
    const std::string blanks(80000, ' ');
    const std::string letters(80000, 'a');
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string line;
        Pairs pairs;
    };
    const Case cases[] = {
        {"id=1" + blanks + "x=1", {{"id", "1"}, {"x", "1"}}},
        {blanks + "\xC2\xA0" + blanks + "k", {{"k", ""}}},
        {"k=\"" + blanks + "v" + blanks + "\"" + blanks, {{"k", "v"}}},
        {"=" + letters + blanks + "y=1", {}},
        {"k=" + letters + "\"" + blanks + "\"", {{"k", letters}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bmfont::getArguments(c.line), c.pairs) << c.line.substr(0, 16);

    // The same long run through parseFnt shows that the record parser reaches both fields too.
    auto font = parseFnt("char id=1" + blanks + "x=1");
    ASSERT_EQ(font.chars.size(), 1u);
    EXPECT_EQ(font.chars[0].id, 1u);
    EXPECT_EQ(font.chars[0].x, 1u);
}

} // namespace
