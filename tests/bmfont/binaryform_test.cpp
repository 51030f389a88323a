/*
 * Tests the bitmap-font reader on hand-built binary files and on files produced by the font
 * writer. The helpers build a file from a 'BMF' signature with version 3, followed by blocks made
 * of one type byte, a four-byte little-endian length and a body. commonBody and glyph fill those
 * bodies with fixed values that the tests read back. The tests cover failure messages, skip flags,
 * truncated input, lookups, and whether the binary and text forms read to the same records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmfont/parsefnt.h"
#include "platform/littleendian.h"
#include "tools/bmfont/fontwriter.h"

namespace {

using bmfont::Font;
using bmfont::parseFnt;
using Bytes = std::vector<std::uint8_t>;

Bytes block(std::uint8_t type, const Bytes& body) {
    Bytes out{type};
    platform::appendLittleEndian(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes binary(std::initializer_list<Bytes> blocks) {
    Bytes out{'B', 'M', 'F', 3};
    for (const auto& b : blocks)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Fifteen bytes: eight fixed bytes, the two-byte page count, then five more, the first of which
// reads back as bitField 1.
Bytes commonBody(std::uint16_t pages) {
    Bytes body{20, 0, 16, 0, 0, 1, 0, 1};
    platform::appendLittleEndian(body, pages);
    body.insert(body.end(), {1, 0, 4, 4, 4});
    return body;
}

// A twenty-byte glyph record: a four-byte id, a two-byte x, then fourteen fixed bytes.
// GlyphsInFileOrderAndLookups reads these back as the rest of the Char, with 0xFF 0xFF giving -1.
Bytes glyph(std::uint32_t id, std::uint16_t x) {
    Bytes record;
    platform::appendLittleEndian(record, id);
    platform::appendLittleEndian(record, x);
    record.insert(record.end(), {0, 0, 5, 0, 6, 0, 0xFF, 0xFF, 2, 0, 7, 0, 1, 15});
    return record;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string failureOf(const Bytes& data, bmfont::ParseFlags flags = bmfont::none) {
    try {
        parseFnt(data, flags);
    } catch (const bmfont::InvalidFormatException& failure) {
        return "InvalidFormatException: " + failure.message();
    } catch (const platform::Exception& failure) {
        return "Exception: " + failure.message();
    }
    return "(no failure)";
}

TEST(BinaryFontFailures, MessagesNameTheFault) {
    auto overrunPages = binary({block(2, commonBody(1)), block(3, {'a', 'b', 'c', 0}), {9}});
    // The 4-byte header, the 5-byte metrics block header and the 15-byte metrics body put the page
    // block's type byte at index 24. Index 25 is therefore the low byte of that block's length,
    // which drops here from 4 to 2.
    overrunPages[4 + 5 + 15 + 1] = 2; // page-names block size 2: the name runs past it
    struct Case {
        const char* what;
        Bytes data;
        bmfont::ParseFlags flags;
        std::string failure;
    };
    const Case cases[] = {
        {"version 2", {'B', 'M', 'F', 2}, bmfont::none, "InvalidFormatException: Font version is not supported: 2"},
        {"no version", {'B', 'M', 'F'}, bmfont::none, "InvalidFormatException: Font version is missing"},
        {"xml", {'<', '?', 'x', 'm', 'l', ' '}, bmfont::none, "Exception: xml parsing is not yet implemented"},
        {"block 9 with a body byte", binary({{9, 1, 0, 0, 0, 0}}), bmfont::none,
         "InvalidFormatException: Unknown block: 9"},
        {"name past the page block", overrunPages, bmfont::none, "Exception: Parse error. Please report!"},
        {"more names than pages", binary({block(2, commonBody(1)), block(3, {'a', 0, 'b', 0})}), bmfont::none,
         "InvalidFormatException: Page 1 is beyond the font's page count 1"},
        {"names before the metrics", binary({block(3, {'a', 0}), block(2, commonBody(1))}), bmfont::none,
         "InvalidFormatException: Page 0 is beyond the font's page count 0"},
        {"metrics skipped, names read", binary({block(2, commonBody(1)), block(3, {'a', 0})}), bmfont::skipCommon,
         "InvalidFormatException: Page 0 is beyond the font's page count 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.data, c.flags), c.failure) << c.what;
}

TEST(BinaryFont, HeaderAloneGivesAnEmptyBinaryFont) {
    auto font = parseFnt(Bytes{'B', 'M', 'F', 3});
    Font expected;
    expected.type = Font::binaryForm;
    expected.fileVersion = 3;
    EXPECT_EQ(font, expected);
}

TEST(BinaryFont, FaceNameEndsAtItsZeroByteWhateverTheBlockSize) {
    Bytes face{0xF4, 0xFF, 0x90, 7, 100, 0, 2, 1, 2, 3, 4, 5, 6, 1, 'A', 'r', 'i', 'a', 'l', 0};
    auto data = binary({block(1, face), block(4, glyph(65, 3))});
    // Index 5 is the low length byte of the face block, whose real body is 20 bytes. The stated
    // length of 3 is ignored: the name is still read up to its zero byte, and the glyph block
    // after it is still found.
    data[5] = 3; // a face block size that says nothing true
    auto font = parseFnt(data);
    // The first two face bytes, 0xF4 0xFF, read as the little-endian signed value -12.
    Font::Info info{-12, 0x90, 7, 100, 2, {1, 2, 3, 4}, {5, 6}, "Arial", 1};
    EXPECT_EQ(font.info, info);
    ASSERT_EQ(font.chars.size(), 1u);
    EXPECT_EQ(font.chars[0].id, 65u);
}

TEST(BinaryFont, SkipFlagsDropWholeBlocks) {
    Bytes face{12, 0, 0x10, 0, 100, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'F', 0};
    auto kerning = concat({{65, 0, 0, 0, 66, 0, 0, 0}, {0xFE, 0xFF}});
    auto data = binary({block(1, face), block(2, commonBody(2)), block(3, {'a', 0, 'b', 0}),
                        block(4, glyph(65, 1)), block(5, kerning)});

    auto all = parseFnt(data);
    EXPECT_EQ(all.info.fontName, "F");
    EXPECT_EQ(all.pages, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(all.getKerning(65, 66), -2);

    struct Case {
        bmfont::ParseFlags flags;
        bool info, common, pages, kernings;
    };
    const Case cases[] = {
        {bmfont::skipInfo, false, true, true, true},     {bmfont::skipCommon | bmfont::skipPages, true, false, false, true},
        {bmfont::skipPages, true, true, false, true},    {bmfont::skipKerning, true, true, true, false},
        {bmfont::skipNonChar, false, false, false, false},
    };
    // For each flag set, each skipped block must differ from the full read and each kept block
    // must match it, while the glyphs must match in every case. skipNonChar drops all four of the
    // other blocks.
    for (const auto& c : cases) {
        auto font = parseFnt(data, c.flags);
        EXPECT_EQ(font.info == all.info, c.info) << int(c.flags);
        EXPECT_EQ(font.common == all.common, c.common) << int(c.flags);
        EXPECT_EQ(font.pages == all.pages, c.pages) << int(c.flags);
        EXPECT_EQ(font.kernings == all.kernings, c.kernings) << int(c.flags);
        EXPECT_EQ(font.chars, all.chars) << int(c.flags);
        if (!c.info) {
            EXPECT_EQ(font.info, Font::Info{});
        }
        if (!c.pages) {
            EXPECT_TRUE(font.pages.empty());
        }
    }
}

TEST(BinaryFont, MetricsSizeThePageList) {
    // With no page-name block, the page count in the metrics alone yields two empty page names.
    auto font = parseFnt(binary({block(2, commonBody(2))}));
    EXPECT_EQ(font.pages, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(font.common.pages, 2);
    EXPECT_EQ(font.common.bitField, 1);
}

TEST(BinaryFont, EmptyBlocksEndAtTheirHeader) {
    // For each of types 3, 4 and 5, a block of length 0 must not swallow the glyph block that
    // follows it.
    for (std::uint8_t type : {3, 4, 5}) {
        auto font = parseFnt(binary({block(type, {}), block(4, glyph(7, 0))}));
        ASSERT_EQ(font.chars.size(), 1u) << int(type);
        EXPECT_EQ(font.chars[0].id, 7u);
    }
}

TEST(BinaryFont, GlyphsInFileOrderAndLookups) {
    // Ids 66, 65 and 66 with x values 1, 2 and 3: chars keeps file order and the duplicate id, and
    // getChar returns the first match.
    auto font = parseFnt(binary({block(4, concat({glyph(66, 1), glyph(65, 2), glyph(66, 3)}))}));
    ASSERT_EQ(font.chars.size(), 3u);
    Font::Char expected{66, 1, 0, 5, 6, -1, 2, 7, 1, 15};
    EXPECT_EQ(font.chars[0], expected);
    EXPECT_EQ(font.getChar(66).x, 1); // the first of two with that id
    EXPECT_EQ(font.getChar(65).x, 2);
    // An id that is not present returns a default Char, whose chnl is 1 rather than 0.
    EXPECT_EQ(font.getChar(67), Font::Char{});
    EXPECT_EQ(font.getChar(67).chnl, 1);
    EXPECT_EQ(font.getKerning(65, 66), 0);
}

TEST(BinaryFont, KerningPairsAreOrderedAndSigned) {
    // Two records for the same pair (1, 2), the first with -2 and the second with 5. The lookup
    // returns the first, and the reversed pair (2, 1) has no record, so it gives 0.
    auto pairs = concat({{1, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF}, {1, 0, 0, 0, 2, 0, 0, 0, 5, 0}});
    auto font = parseFnt(binary({block(5, pairs)}));
    EXPECT_EQ(font.getKerning(1, 2), -2);
    EXPECT_EQ(font.getKerning(2, 1), 0);
}

TEST(BinaryFont, CutShortKeepsWhatWasComplete) {
    // A trailing block header with length 1 but no body byte ends the read without error. This
    // differs from the failing case, where the body byte is present.
    auto unknownHeaderLast = binary({block(4, glyph(1, 0)), {9, 1, 0, 0, 0}});
    EXPECT_EQ(parseFnt(unknownHeaderLast).chars.size(), 1u);

    auto cutGlyph = binary({block(4, concat({glyph(1, 0), glyph(2, 0)}))});
    // Cutting 5 bytes leaves only 15 bytes of the second 20-byte glyph, so that glyph is dropped
    // while the first is kept.
    cutGlyph.resize(cutGlyph.size() - 5);
    auto font = parseFnt(cutGlyph);
    ASSERT_EQ(font.chars.size(), 1u);
    EXPECT_EQ(font.chars[0].id, 1u);
}

Font sampleFont() {
    Font font;
    font.info = {-16, 0x90, 0, 100, 1, {1, 2, 3, 4}, {1, 1}, "Pixel Sans", 0};
    font.common = {18, 14, 128, 64, 2, 1, 0, 4, 4, 4};
    font.pages = {"font_0.png", "font_1.png"};
    font.chars = {{32, 0, 0, 0, 0, 0, 14, 4, 0, 15}, {65, 1, 2, 7, 9, -1, 5, 8, 0, 15}, {66, 9, 2, 7, 9, 0, 5, 8, 1, 15}};
    font.kernings = {{65, 66, -1}, {66, 65, 2}};
    return font;
}

// A string or record vector counts as a prefix when its elements match the start of whole; an
// empty part always counts.
bool isPrefix(const std::string& part, const std::string& whole) { return whole.compare(0, part.size(), part) == 0; }

template <class Record>
bool isPrefix(const std::vector<Record>& part, const std::vector<Record>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Every cut of a valid file is refused or reads to a part of the whole font,
// and never reads past its data.
TEST(BinaryFontPrefixes, EveryPrefixReadsPartOfTheFontOrIsRefused) {
    auto data = fontwriter::writeBinary(sampleFont());
    auto whole = parseFnt(data);
    for (std::size_t size = 0; size <= data.size(); ++size) {
        Bytes prefix(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
        Font font;
        try {
            font = parseFnt(prefix);
        } catch (const platform::Exception&) {
            continue;
        }
        if (font.type != Font::binaryForm)
            continue; // fewer than 3 bytes go to the text reader
        EXPECT_TRUE(isPrefix(font.info.fontName, whole.info.fontName)) << size;
        EXPECT_TRUE(isPrefix(font.chars, whole.chars)) << size;
        EXPECT_TRUE(isPrefix(font.kernings, whole.kernings)) << size;
        ASSERT_LE(font.pages.size(), whole.pages.size()) << size;
        // Each page name must either still be empty, as left by the page count, or exactly equal
        // the whole font's name at that index.
        for (std::size_t i = 0; i < font.pages.size(); ++i)
            EXPECT_TRUE(font.pages[i].empty() || font.pages[i] == whole.pages[i]) << size;
    }
    EXPECT_EQ(whole.chars, sampleFont().chars);
}

TEST(FontForms, BinaryAndTextReadToTheSameRecords) {
    auto source = sampleFont();
    // These values exist only in the binary form, so the text read is expected to keep charSet 0
    // and only the high four bits of bitField, 0x90.
    source.info.charSet = 186;    // the text form has no key for it
    source.info.bitField |= 0x0F; // nor for these bits
    auto fromBinary = parseFnt(fontwriter::writeBinary(source));
    auto fromText = parseFnt(fontwriter::writeText(source));

    EXPECT_EQ(fromBinary.type, Font::binaryForm);
    EXPECT_EQ(fromBinary.fileVersion, 3);
    EXPECT_EQ(fromBinary.info.charSet, 186);
    EXPECT_EQ(fromText.type, Font::textForm);
    EXPECT_EQ(fromText.fileVersion, 0);
    EXPECT_EQ(fromText.info.charSet, 0);
    EXPECT_EQ(fromText.info.bitField, 0x90);

    // Copies over the fields the two forms differ in by design and masks bitField to its high
    // bits; after that, the two reads must be equal.
    fromBinary.type = fromText.type;
    fromBinary.fileVersion = fromText.fileVersion;
    fromBinary.info.charSet = fromText.info.charSet;
    fromBinary.info.bitField &= 0xF0;
    EXPECT_EQ(fromText, fromBinary);
}

} // namespace
