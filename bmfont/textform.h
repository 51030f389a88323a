#pragma once

// The line-based text form of the descriptor: each line a tag and key=value
// pairs ("char id=65 x=2 ...").

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bmfont/font.h"

namespace bmfont {

using Arguments = std::vector<std::pair<std::string, std::string>>;

// Reads every line of `data` into `font`. Data of nothing but blanks and line
// breaks, none included, is refused as an invalid format.
void readTextForm(std::span<const std::uint8_t> data, ParseFlags flags, Font& font);

// The (key, value) pairs of the text after a line's tag. A key without "=" has
// an empty value; double quotes group a value's bytes, blanks included, and a
// backslash inside them takes the next byte as it is.
Arguments getArguments(std::string_view line);

} // namespace bmfont
