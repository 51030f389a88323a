#pragma once

// Writes an atlas in the forms crunch::crunchFromCompact reads: the compact
// form (what the game ships) and the headerless form. Records go out in the
// order given; a caller that wants the spritesheet lookup to work sorts each
// page with crunch::ImageSorter first.

#include <cstdint>
#include <vector>

#include "crunch/crunch.h"

namespace atlas {

// Bytes one image record of `atlas` needs in the compact form: the fields its
// flags call for, the name's count and the name.
std::uint64_t compactRecordSize(const crunch::Crunch& atlas, const crunch::Crunch::Image& image);

// The smallest power of two that holds every record of `atlas`.
std::uint16_t minimumAlignment(const crunch::Crunch& atlas);

// The compact form with records of `alignment` bytes. Raises platform::Exception
// when the alignment is not a power of two, a record does not fit in it, or a
// count or name length does not fit in 16 bits.
std::vector<std::uint8_t> writeCompact(const crunch::Crunch& atlas, std::uint16_t alignment);

// The headerless form (names zero-terminated, no trim or rotation data, header
// fields dropped). Raises when a name holds a 0 byte or is longer than the
// reader's name buffer, or a count does not fit in 16 bits.
std::vector<std::uint8_t> writeHeaderless(const crunch::Crunch& atlas);

} // namespace atlas
