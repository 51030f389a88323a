/*
 * Tests parseJson. Integer literals become signed when they fit in 64 bits and unsigned only above
 * that. Only the first value is read, and blank text gives null. Quoted NaN and Infinite words
 * turn into doubles only with specialFloats, and only as values. Errors carry a line and column,
 * and deep nesting still parses.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using platform::Json;
using platform::parseJson;

enum class Kind { null, signedInteger, unsignedInteger, floating, string, array, object, boolean };

// Any value that no earlier test matches is reported as boolean.
Kind kindOf(const Json& value) {
    if (value.is_null())
        return Kind::null;
    if (platform::isSignedInteger(value))
        return Kind::signedInteger;
    if (platform::isUnsignedInteger(value))
        return Kind::unsignedInteger;
    if (platform::isFloating(value))
        return Kind::floating;
    if (value.is_string())
        return Kind::string;
    if (value.is_array())
        return Kind::array;
    if (value.is_object())
        return Kind::object;
    return Kind::boolean;
}

TEST(Json, NumberLiteralsTakeTheirKindFromTheirSpelling) {
    struct Case {
        const char* text;
        Kind kind;
    };
    // 9223372036854775807 is the largest int64 and stays signed; one more needs uint64, which
    // reaches 18446744073709551615. A decimal point or exponent makes a float, even in 1.0.
    const Case cases[] = {
        {"0", Kind::signedInteger},
        {"7", Kind::signedInteger},
        {"-7", Kind::signedInteger},
        {"9223372036854775807", Kind::signedInteger},
        {"-9223372036854775808", Kind::signedInteger},
        {"9223372036854775808", Kind::unsignedInteger},
        {"18446744073709551615", Kind::unsignedInteger},
        {"1.0", Kind::floating},
        {"1e3", Kind::floating},
        {"-0.5", Kind::floating},
        {"\"3\"", Kind::string},
        {"true", Kind::boolean},
        {"null", Kind::null},
        {"[]", Kind::array},
        {"{}", Kind::object},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindOf(parseJson(c.text)), c.kind) << c.text;

    // The edge values must also convert back exactly to their C++ types.
    EXPECT_EQ(parseJson("9223372036854775807").get<std::int64_t>(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(parseJson("9223372036854775808").get<std::uint64_t>(), std::uint64_t{1} << 63);
}

TEST(Json, NestedIntegersFollowTheSameRule) {
    Json value = parseJson(R"({"a": [1, 9223372036854775808, {"b": 2}]})");
    EXPECT_EQ(kindOf(value["a"][0]), Kind::signedInteger);
    EXPECT_EQ(kindOf(value["a"][1]), Kind::unsignedInteger);
    EXPECT_EQ(kindOf(value["a"][2]["b"]), Kind::signedInteger);
}

// Whatever follows the first complete value is ignored, even a second value or unbalanced
// brackets.
TEST(Json, OnlyTheFirstValueIsRead) {
    struct Case {
        const char* text;
        Json expected;
    };
    const Case cases[] = {
        {R"({"a": 1} trailing words)", Json{{"a", 1}}},
        {R"({"a": 1}{"b": 2})", Json{{"a", 1}}},
        {"[1] ]]]", Json::array({1})},
        {"3 4", Json(3)},
        {"  \"x\" , garbage", Json("x")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseJson(c.text), c.expected) << c.text;
}

// Blank text is not an error: it parses as null.
TEST(Json, EmptyTextGivesNull) {
    for (const char* text : {"", " ", "\n\t\r\n"})
        EXPECT_TRUE(parseJson(text).is_null()) << '"' << text << '"';
}

TEST(Json, SpecialFloatWordsAreNumbersOnlyWhenAskedAndOnlyAsValues) {
    // The key NaN, the lower-case nan and NaN with a trailing space check that only whole string
    // values spelled exactly are converted.
    const char* text = R"({"NaN": "NaN", "list": ["Infinite", "-Infinite", "nan", "NaN "], "in": {"r": "NaN"}})";
    Json plain = parseJson(text);
    EXPECT_EQ(plain["NaN"], "NaN");
    EXPECT_EQ(plain["list"][0], "Infinite");

    Json special = parseJson(text, {.specialFloats = true});
    ASSERT_TRUE(special.contains("NaN")); // the key is never converted
    ASSERT_TRUE(platform::isFloating(special["NaN"]));
    EXPECT_TRUE(std::isnan(special["NaN"].get<double>()));
    EXPECT_EQ(special["list"][0].get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(special["list"][1].get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(special["list"][2], "nan"); // exact spelling only
    EXPECT_EQ(special["list"][3], "NaN ");
    EXPECT_TRUE(std::isnan(special["in"]["r"].get<double>()));
    // A lone top-level string is converted too.
    EXPECT_TRUE(std::isnan(parseJson("\"NaN\"", {.specialFloats = true}).get<double>()));
}

TEST(Json, ErrorsNameLineAndColumn) {
    struct Case {
        const char* text;
        std::size_t line;
        std::size_t column;
    };
    // Lines and columns count from 1, and the column points at the offending character. In the
    // last case column 10 is the closing brace, where tru ends short.
    const Case cases[] = {
        {"{\"a\":}", 1, 6},
        {"\n\n  x", 3, 3},
        {"[1,\n2,\n  ]", 3, 3},
        {"{\"a\" 1}", 1, 6},
        {"[1, 2", 1, 6},     // end of input, just past the text
        {"1e999", 1, 5},     // out of range for a double
        {"\"\xff\"", 1, 2},  // not UTF-8
        {"{\"a\": tru}", 1, 10},
    };
    for (const auto& c : cases) {
        try {
            parseJson(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const platform::JsonError& failure) {
            EXPECT_EQ(failure.line, c.line) << c.text;
            EXPECT_EQ(failure.column, c.column) << c.text;
            // The message must also name the same place as the fields.
            std::string place = "line " + std::to_string(c.line) + ", column " + std::to_string(c.column);
            EXPECT_NE(failure.message().find(place), std::string::npos) << failure.message();
        }
    }
}

// A hundred thousand nested arrays; a reader that recursed once per level would need as many stack
// frames.
TEST(Json, DeepNestingIsReadWithoutRecursion) {
    std::string text(100000, '[');
    text += std::string(100000, ']');
    Json value = parseJson(text);
    EXPECT_TRUE(value.is_array());
}

} // namespace
