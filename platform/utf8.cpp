/*
 * Decodes UTF-8 one code point at a time, both forwards and backwards, and uses the two directions
 * to trim Unicode white space from both ends of a text. Any malformed sequence decodes as U+FFFD
 * with a length of 1, so each loop over the text still moves on.
 */
#include "platform/utf8.h"

namespace platform {

namespace {

// A length of 1 lets a caller skip just the bad byte and resynchronise at the next one.
constexpr DecodedCodePoint invalidByte{0xFFFD, 1, false};

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

} // namespace

DecodedCodePoint decodeUtf8(std::string_view text, std::size_t offset) {
    auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80)
        return {lead, 1, true};
    std::size_t length;
    char32_t codePoint;
    char32_t smallest;
    // The lead byte's high bits give the sequence length and its payload bits. Bytes 0xF8–0xFF and
    // stray continuation bytes fall through to the invalid case.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        return invalidByte;
    }
    // A sequence cut short by the end of the text is invalid.
    if (text.size() - offset < length)
        return invalidByte;
    for (std::size_t i = 1; i < length; ++i) {
        auto byte = static_cast<unsigned char>(text[offset + i]);
        if (!isContinuation(byte))
            return invalidByte;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // The `smallest` bound refuses overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return invalidByte;
    return {codePoint, length, true};
}

DecodedCodePoint decodeUtf8Before(std::string_view text, std::size_t end) {
    // Tries windows of 4, 3 and then 2 bytes ending at `end`. A window counts only if it decodes
    // to exactly its own length. For "aé" (61 C3 A9), the 3-byte window starts at 'a' and decodes
    // to length 1, so it is skipped; the 2-byte window gives U+00E9.
    for (std::size_t length = 4; length >= 2; --length) {
        if (end < length)
            continue;
        auto decoded = decodeUtf8(text, end - length);
        if (decoded.valid && decoded.length == length)
            return decoded;
    }
    auto last = static_cast<unsigned char>(text[end - 1]);
    return last < 0x80 ? DecodedCodePoint{last, 1, true} : invalidByte;
}

bool isUnicodeWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trimUnicodeWhiteSpace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto decoded = decodeUtf8(text, begin);
        if (!decoded.valid || !isUnicodeWhiteSpace(decoded.codePoint))
            break;
        begin += decoded.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        auto decoded = decodeUtf8Before(text, end);
        // The `end - decoded.length < begin` test keeps the backward pass from reaching into what
        // the forward pass kept. In an all-space text, `begin` reaches the size and this loop
        // never runs.
        if (!decoded.valid || !isUnicodeWhiteSpace(decoded.codePoint) || end - decoded.length < begin)
            break;
        end -= decoded.length;
    }
    return text.substr(begin, end - begin);
}

} // namespace platform
