#pragma once

// Reading a bitmap-font descriptor from bytes in memory. The form is told by
// the first bytes: "BMF" and a version byte for the binary block form, "<?xm"
// for XML (refused), anything else the line-based text form.

#include <cstdint>
#include <span>
#include <string_view>

#include "bmfont/font.h"

namespace bmfont {

// Raises InvalidFormatException for a descriptor it cannot read, the general
// platform::Exception for XML, and platform::ConversionException for a text-form
// number that is malformed or out of range. A binary descriptor cut short is not
// an error: what was complete is returned.
Font parseFnt(std::span<const std::uint8_t> data, ParseFlags flags = none);

inline Font parseFnt(std::string_view data, ParseFlags flags = none) {
    return parseFnt(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), flags);
}

} // namespace bmfont
