#pragma once

// Writes a bitmap-font descriptor in the two forms bmfont::parseFnt reads, for
// the reader's tests and fuzz seeds.

#include <cstdint>
#include <string>
#include <vector>

#include "bmfont/font.h"

namespace fontwriter {

// "BMF", version 3, then one block of each type (face, metrics, page names,
// glyphs, kerning pairs). Raises platform::Exception when a name holds a 0 byte.
std::vector<std::uint8_t> writeBinary(const bmfont::Font& font);

// The text form, one line per record. It cannot carry what that form has no key
// for: the character set and the bit-field bits other than the named flags.
// Names are quoted; blanks at their ends do not survive.
std::string writeText(const bmfont::Font& font);

} // namespace fontwriter
