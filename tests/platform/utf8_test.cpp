/*
 * Tests decodeUtf8, which gives a code point and byte length, or U+FFFD with length 1 for a bad
 * sequence. Also tests trimUnicodeWhiteSpace.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, DecodesOrStepsOverOneByte) {
    struct Case {
        std::string_view text;
        char32_t codePoint;
        std::size_t length;
        bool valid;
    };
    // A bad sequence advances one byte, so decoding can go on at the next byte. F4 90 80 80 would
    // encode a value above U+10FFFF.
    const Case cases[] = {
        {"A", 'A', 1, true},
        {"\xC3\xA9", 0xE9, 2, true},
        {"\xE2\x80\xA8", 0x2028, 3, true},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"\x80", 0xFFFD, 1, false},         // stray continuation byte
        {"\xE2\x80", 0xFFFD, 1, false},     // cut sequence
        {"\xC0\xAF", 0xFFFD, 1, false},     // overlong
        {"\xED\xA0\x80", 0xFFFD, 1, false}, // surrogate
        {"\xF4\x90\x80\x80", 0xFFFD, 1, false},
        {"\xFF", 0xFFFD, 1, false},
    };
    for (const auto& c : cases) {
        auto decoded = platform::decodeUtf8(c.text, 0);
        EXPECT_EQ(decoded.codePoint, c.codePoint) << testing::PrintToString(std::string(c.text));
        EXPECT_EQ(decoded.length, c.length);
        EXPECT_EQ(decoded.valid, c.valid);
    }
}

TEST(Utf8, TrimsUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        std::string_view text, trimmed;
    };
    // No-break, ideographic and em spaces and the C2 85 next-line character are trimmed. Stray or
    // cut bytes are not white space, so they stay.
    const Case cases[] = {
        {"  a b \t", "a b"},
        {"\xC2\xA0x\xE3\x80\x80", "x"},
        {"\xE2\x80\x83", ""},
        {"\xC2\x85\xC2", "\xC2"}, // a cut sequence at the end stays
        {"\x80 ", "\x80"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::trimUnicodeWhiteSpace(c.text), c.trimmed) << testing::PrintToString(std::string(c.text));
}

} // namespace
