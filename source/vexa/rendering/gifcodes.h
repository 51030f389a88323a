#pragma once

// A check of a GIF image's compressed data, made before the image library
// decodes it. The library's LZW decoder follows a chain of its code table
// for every code, pushing each entry onto a stack of fixed size, and it
// stops only at an entry that points to itself: data that builds a longer
// loop in the table sends it past the end of its stack, over the rest of its
// memory.

#include <SDL2/SDL_rwops.h>

#include <cstdint>

namespace vexa::rendering {

// Whether the decoder would build such a loop in the data sub-blocks that
// start at `source`'s position, the data of an image of `pixels` pixels whose
// minimum code size is `codeSize` (0 to 12), before it has decoded them all.
// Also true where the decoder would go on from bits that the file does not
// hold in a way that this check cannot follow. Leaves `source` at an
// unspecified position.
bool gifCodesLoop(SDL_RWops* source, int codeSize, std::uint64_t pixels);

} // namespace vexa::rendering
