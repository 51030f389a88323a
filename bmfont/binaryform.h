#pragma once

// The binary block form of the descriptor: a 4-byte file header, then blocks of
// a type byte, a 32-bit body size and the body.

#include <cstdint>
#include <span>

#include "bmfont/font.h"

namespace bmfont {

// Feeds every byte of `data`, the file header included, to the block reader and
// fills `font`. Reading stops at the end of the data with what was complete.
void readBinaryForm(std::span<const std::uint8_t> data, ParseFlags flags, Font& font);

} // namespace bmfont
