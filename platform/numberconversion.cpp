/*
 * Converts decimal text to a double and builds the failure messages of conversions from text.
 * Every message quotes its input through `excerpt`, so a very long word is cut short.
 */
#include "platform/numberconversion.h"

#include <string>

namespace platform {

std::string excerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    std::size_t cut = limit;
    // Steps back while the byte at the cut is a UTF-8 continuation byte, so that no character is
    // split. With limit 40 and a two-byte character at 39–40, the cut becomes 39. Reading
    // text[cut] is in bounds because size exceeds limit here.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " characters)";
}

double toDecimalDouble(std::string_view text, SourcePlace where) {
    std::string_view digits = text;
    // from_chars refuses a leading '+', so one is dropped; "+-1" keeps it and fails.
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-')
        digits.remove_prefix(1);
    // The character check refuses "inf", "nan" and similar spellings that from_chars would accept.
    const bool decimal = !digits.empty() && digits.find_first_not_of("0123456789+-.eE") == std::string_view::npos;
    double value = 0;
    const char* end = digits.data() + digits.size();
    auto [stop, error] = std::from_chars(digits.data(), end, value, std::chars_format::general);
    // Out of range is reported only when the whole text was read, so "1e999x" is "Not a number".
    if (decimal && stop == end && error == std::errc::result_out_of_range)
        raise<ConversionException>("Number out of range: '" + excerpt(text) + "'", where);
    if (!decimal || error != std::errc() || stop != end)
        raise<ConversionException>("Not a number: '" + excerpt(text) + "'", where);
    return value;
}

void raiseNotANumber(std::string_view text, bool isSigned, int bits, SourcePlace where) {
    raise<ConversionException>("Cannot convert \"" + excerpt(text) + "\" to " +
                                   (isSigned ? "a signed " : "an unsigned ") + std::to_string(bits) + "-bit integer",
                               where);
}

} // namespace platform
