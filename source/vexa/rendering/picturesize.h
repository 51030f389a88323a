#pragma once

// The size that a picture file declares in its header, read before the image
// library decodes a pixel: the library makes room for all of them first.

#include <SDL2/SDL_rwops.h>

#include <cstdint>
#include <string_view>

namespace vexa::rendering {

struct PictureSize {
    std::uint64_t width;
    std::uint64_t height;
};

struct DeclaredSize {
    enum class Kind {
        // `size` holds what the header declares.
        Measured,
        // The library would decode the file as `format`, whose size is not
        // read here, or whose header does not give a size that can be read.
        Unmeasured,
        // No format the library reads, or a header too short to declare a
        // size: the library fails on it before it makes room for pixels.
        Nothing,
    };
    Kind kind = Kind::Nothing;
    PictureSize size{0, 0};
    std::string_view format;
};

// Finds the format as the image library does (the extension for TGA, which
// has no signature, else the signatures in the library's order) and reads
// the size from the header of PNG, BMP (Windows and OS/2), GIF, JPEG, PNM,
// QOI, TGA, TIFF, WEBP, ICO, CUR, PCX, LBM, XCF and XV files, and the size
// at which an SVG is rendered. Leaves `source` at an unspecified position.
DeclaredSize declaredSize(SDL_RWops* source, std::string_view extension);

// What the library would do wrong decoding the file that `declaredSize`
// found measured as `declared`, whatever size it declares, as words that
// follow the file's name; empty where nothing. It would write out of bounds
// on a GIF whose codes build a loop in the decoder's table (gifcodes.h), and
// make room for more than the file holds by the numbers in an XCF
// (xcflayout.h). Worth asking only of a size that is to be decoded: the GIF
// check follows the data up to its every pixel. Leaves `source` at an
// unspecified position.
std::string_view decodingFault(SDL_RWops* source, const DeclaredSize& declared);

} // namespace vexa::rendering
