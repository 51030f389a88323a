#pragma once

// A check of a GIMP picture's layout, made before the image library reads
// it. Beyond the image's size in the header, the library makes room for what
// numbers spread over the file say: a colour map's 3 bytes a colour, a name's
// length, and each tile's bytes, counted from its offset to the next tile's.
// It seeks to every offset it finds; a seek that fails leaves it reading on
// from where it was. And it reads some properties of layers and channels
// into memory that it never sets otherwise.

#include <SDL2/SDL_rwops.h>

namespace vexa::rendering {

// Why the library would go wrong reading the file, as words that follow the
// file's name; null where it would not. It would where an offset, a colour
// map or a long name reaches past the end of the file (a colour map longer
// than what is left of it, or a name as long whose length the library takes
// for a small one), where the image's properties hold a colour map of no
// colours after another, and where a layer or a channel leaves out a property
// that the library then takes from memory it never set: a layer's
// visibility and offsets, a channel's visibility, and a shown channel's
// opacity and colour. Walks the header, every layer and channel, and the
// first level of each one's hierarchy as the library reads them. Leaves
// `source` at an unspecified position.
const char* xcfFault(SDL_RWops* source);

} // namespace vexa::rendering
