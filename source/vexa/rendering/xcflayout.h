#pragma once

// A check of a GIMP picture's layout, made before the image library reads
// it. Beyond the image's size in the header, the library makes room for what
// numbers spread over the file say: a colour map's 3 bytes a colour, a name's
// length, and each tile's bytes, counted from its offset to the next tile's.
// And it seeks to every offset it finds; a seek that fails leaves it reading
// on from where it was.

#include <SDL2/SDL_rwops.h>

namespace vexa::rendering {

// Whether any of those reaches past the end of the file: an offset, a
// colour map longer than what is left of the file, or a name as long whose
// length the library takes for a small one. Walks the header, every layer
// and channel, and the first level of each one's hierarchy as the library
// reads them. Leaves `source` at an unspecified position.
bool xcfOversized(SDL_RWops* source);

} // namespace vexa::rendering
