#pragma once

// Strict conversion of decimal text to numbers: the whole text must be the
// number, in range for the type. Nothing wraps, no blank or base prefix is
// skipped; signed kinds take one leading '+' or '-', unsigned kinds digits only.

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace platform {

// The failure of a conversion from text.
class ConversionException : public Exception {
public:
    using Exception::Exception;
};

// `text` as a message quotes it: cut after `limit` bytes (at a character
// boundary) with its length added, so that a huge word cannot drown the line.
std::string excerpt(std::string_view text, std::size_t limit = 40);

// Decimal notation only (digits, sign, point, exponent), the whole text; no
// "inf", "nan" or hexadecimal spellings. Raises "Not a number: '...'", or
// "Number out of range: '...'" for one beyond the range of a double, tiny
// ones included.
double toDecimalDouble(std::string_view text, SourcePlace where = SourcePlace::current());

[[noreturn]] void raiseNotANumber(std::string_view text, bool isSigned, int bits, SourcePlace where);

template <std::integral T>
T toInteger(std::string_view text, SourcePlace where = SourcePlace::current()) {
    auto digits = text;
    if constexpr (std::is_signed_v<T>) {
        // from_chars takes '-' for signed kinds but not '+'; "+-1" stays refused.
        if (digits.size() > 1 && digits[0] == '+' && digits[1] >= '0' && digits[1] <= '9')
            digits.remove_prefix(1);
    }
    T value{};
    auto end = digits.data() + digits.size();
    auto [stop, error] = std::from_chars(digits.data(), end, value, 10);
    if (digits.empty() || error != std::errc() || stop != end)
        raiseNotANumber(text, std::is_signed_v<T>, static_cast<int>(8 * sizeof(T)), where);
    return value;
}

} // namespace platform
