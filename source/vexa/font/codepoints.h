#pragma once

#include "platform/utf8.h"

#include <string_view>

namespace vexa::font {

// Held as the previous code point before the first one; a U+FFFF in the text
// reads as none too once it is the previous code point.
inline constexpr char32_t noCodePoint = 0xFFFF;

// Calls `visit` with each code point of the UTF-8 `text`; a malformed
// sequence gives U+FFFD for each byte it cannot use.
template <class Visit>
void forEachCodePoint(std::string_view text, Visit&& visit) {
    for (std::size_t offset = 0; offset < text.size();) {
        platform::DecodedCodePoint decoded = platform::decodeUtf8(text, offset);
        offset += decoded.length;
        visit(decoded.codePoint);
    }
}

} // namespace vexa::font
