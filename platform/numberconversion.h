#pragma once

// Strict conversion of decimal text to integers: the whole text must be the
// number, in range for the type. Nothing wraps, no blank or base prefix is
// skipped; signed kinds take one leading '+' or '-', unsigned kinds digits only.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string_view>

#include "platform/failure.h"

namespace platform {

// The failure of a conversion from text.
class ConversionException : public Exception {
public:
    using Exception::Exception;
};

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
