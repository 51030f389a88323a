#pragma once

// Decoding UTF-8 one code point at a time. Malformed sequences (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate, a value past
// U+10FFFF) decode as one invalid byte, so a caller can always step forward.

#include <cstddef>
#include <string_view>

namespace platform {

struct DecodedCodePoint {
    char32_t codePoint; // U+FFFD when not valid
    std::size_t length; // bytes taken, at least 1 unless the text is exhausted
    bool valid;
};

// The code point starting at `offset` (which must be below text.size()).
DecodedCodePoint decodeUtf8(std::string_view text, std::size_t offset);

// The code point ending just before `end` (which must be above 0): the longest
// well-formed sequence that ends there, else the single byte before it.
DecodedCodePoint decodeUtf8Before(std::string_view text, std::size_t end);

// Unicode's White_Space property.
bool isUnicodeWhiteSpace(char32_t codePoint);

// `text` without Unicode white space at either end.
std::string_view trimUnicodeWhiteSpace(std::string_view text);

} // namespace platform
