#pragma once

// Reading JSON text into a tree of typed values, over nlohmann-json.
//
// The tree is nlohmann's value type: null, string, signed and unsigned 64-bit
// integer, double, array, object, true, false. Objects iterate in an order the
// callers must not rely on.

#include "platform/failure.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

using Json = nlohmann::json;

struct JsonOptions {
    // String values spelled exactly "NaN", "Infinite" or "-Infinite" become the
    // floating values NaN, +infinity and -infinity. Object keys stay strings.
    bool specialFloats = false;
};

// Malformed JSON; `line` and `column` count from 1 and name the character at
// which reading stopped.
class JsonError : public Exception {
public:
    using Exception::Exception;

    std::size_t line = 0;
    std::size_t column = 0;
    // What was wrong there: the message without its place.
    std::string reason;
};

// Reads the first JSON value of `text`; whatever follows it is not looked at.
// A text of nothing but white space gives null. Integer literals of 2^63 or
// more are unsigned, every other integer literal is signed; a literal with a
// fraction or an exponent is floating. Raises JsonError.
Json parseJson(std::string_view text, JsonOptions options = {});

// Tests on the kind of number a value holds: nlohmann counts unsigned values
// among its integers, these do not mix the two.
inline bool isSignedInteger(const Json& value) { return value.is_number_integer() && !value.is_number_unsigned(); }
inline bool isUnsignedInteger(const Json& value) { return value.is_number_unsigned(); }
inline bool isFloating(const Json& value) { return value.is_number_float(); }

} // namespace platform
