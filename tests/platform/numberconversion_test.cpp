/*
 * Tests the number converters. toInteger takes only a whole decimal text, with an optional sign,
 * that fits the target type. toDecimalDouble refuses with a message that says whether the text is
 * not a number or is out of range. A long text is quoted only as a 40-byte excerpt with its
 * length.
 */
#include "platform/numberconversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::toInteger;

// Turns a result into text, or a refusal into the word refused, so that one table row compares all
// four types.
template <class T>
std::string converted(std::string_view text) {
    try {
        return std::to_string(toInteger<T>(text));
    } catch (const platform::ConversionException&) {
        return "refused";
    }
}

TEST(NumberConversion, WholeTextInRangeOrRefused) {
    struct Case {
        std::string_view text;
        std::string u16, s16, u32, s32;
    };
    // Unsigned types refuse a plus sign as well as a minus, and leading zeros are accepted.
    // -2147483649 is one below the int32 minimum.
    const Case cases[] = {
        {"0", "0", "0", "0", "0"},
        {"65535", "65535", "refused", "65535", "65535"},
        {"65536", "refused", "refused", "65536", "65536"},
        {"-32768", "refused", "-32768", "refused", "-32768"},
        {"+7", "refused", "7", "refused", "7"},
        {"4294967295", "refused", "refused", "4294967295", "refused"},
        {"-2147483649", "refused", "refused", "refused", "refused"},
        {"007", "7", "7", "7", "7"},
        {"", "refused", "refused", "refused", "refused"},
        {"+", "refused", "refused", "refused", "refused"},
        {"-", "refused", "refused", "refused", "refused"},
        {"+-1", "refused", "refused", "refused", "refused"},
        {" 1", "refused", "refused", "refused", "refused"},
        {"1 ", "refused", "refused", "refused", "refused"},
        {"1.5", "refused", "refused", "refused", "refused"},
        {"0x1", "refused", "refused", "refused", "refused"},
        {"99999999999999999999", "refused", "refused", "refused", "refused"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(converted<std::uint16_t>(c.text), c.u16) << c.text;
        EXPECT_EQ(converted<std::int16_t>(c.text), c.s16) << c.text;
        EXPECT_EQ(converted<std::uint32_t>(c.text), c.u32) << c.text;
        EXPECT_EQ(converted<std::int32_t>(c.text), c.s32) << c.text;
    }
}

TEST(NumberConversion, FailureQuotesTheText) {
    try {
        toInteger<std::int16_t>("4x");
        FAIL();
    } catch (const platform::ConversionException& failure) {
        EXPECT_EQ(failure.message(), "Cannot convert \"4x\" to a signed 16-bit integer");
    }
}

TEST(NumberConversion, DecimalDoubleSaysWhyItRefuses) {
    struct Case {
        std::string text;
        std::string message;  // empty: accepted
    };
    // Ten million sevens are a valid spelling too large for a double; with an x appended they are
    // not a number at all. Both messages quote only the first 40 characters.
    const std::string huge(10'000'000, '7');
    const Case cases[] = {
        {"1.5", ""},
        {"+2e3", ""},
        {"1e400", "Number out of range: '1e400'"},
        {"-1e400", "Number out of range: '-1e400'"},
        {"1e-400", "Number out of range: '1e-400'"},
        {"inf", "Not a number: 'inf'"},
        {"0x10", "Not a number: '0x10'"},
        {"1.s", "Not a number: '1.s'"},
        {huge + "x", "Not a number: '" + huge.substr(0, 40) + "... (10000001 characters)'"},
        {huge, "Number out of range: '" + huge.substr(0, 40) + "... (10000000 characters)'"},
    };
    for (const auto& c : cases) {
        std::string message;
        try {
            platform::toDecimalDouble(c.text);
        } catch (const platform::ConversionException& failure) {
            message = failure.message();
        }
        EXPECT_EQ(message, c.message) << c.text.substr(0, 50);
    }
}

// The count after the excerpt is in bytes: 39 + 2 + 4 gives 45. The excerpt stops at 39 bytes,
// short of 40, rather than split the character.
TEST(NumberConversion, ExcerptCutsAtACharacterBoundary) {
    EXPECT_EQ(platform::excerpt("short"), "short");
    // 39 bytes, then a two-byte character across the cut.
    const std::string text = std::string(39, 'a') + "\xC3\xA9" + "tail";
    EXPECT_EQ(platform::excerpt(text), std::string(39, 'a') + "... (45 characters)");
}

} // namespace
