/*
 * Wraps SDL surfaces: built over the caller's pixels or fresh, loaded from a file, saved,
 * converted and read or written pixel by pixel. `load` opens the file once, reads the size the
 * header declares, refuses oversized or unmeasurable pictures, asks for a decoding fault, rewinds
 * and only then lets SDL2_image decode, handing the stream over to it. Every pixel read and write
 * goes through `word`, which gives a pointer only for an in-range coordinate on a four-byte
 * surface.
 */
#include "vexa/rendering/bitmap.h"

#include "vexa/rendering/picturesize.h"

#include "platform/failure.h"
#include "platform/files.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <limits>
#include <memory>

namespace vexa::rendering {

// The pitch counts rows with no padding: 100 pixels at depth 32 give 400 bytes a row.
Bitmap::Bitmap(void* pixels, int width, int height, int depth, std::uint32_t redChannel,
               std::uint32_t greenChannel, std::uint32_t blueChannel, std::uint32_t alphaChannel)
    : _handle(SDL_CreateRGBSurfaceFrom(pixels, width, height, depth, width * (depth / 8), redChannel, greenChannel,
                                       blueChannel, alphaChannel)) {}

// Flags 0; SDL allocates the pixels, and they go with the surface.
Bitmap::Bitmap(int width, int height, int depth, std::uint32_t redChannel, std::uint32_t greenChannel,
               std::uint32_t blueChannel, std::uint32_t alphaChannel)
    : _handle(SDL_CreateRGBSurface(0, width, height, depth, redChannel, greenChannel, blueChannel, alphaChannel)) {}

namespace {

std::string describe(const std::string& file, PictureSize size) {
    return "Picture " + file + " is " + std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
}

// SDL counts a surface's bytes in an int, and the image library crashes on
// pictures past that rather than refusing them; four bytes a pixel is the
// most that any decoded or converted surface takes.
void refuseTooMany(const std::string& file, PictureSize size) {
    constexpr std::uint64_t mostBytes = std::uint64_t(std::numeric_limits<int>::max());
    // Each side is tested first so that the product cannot leave 64 bits: both are at most
    // 536870911, so width × height × 4 stays below 2^61. A 30000 × 20000 picture needs 2400000000
    // bytes, above 2147483647, and is refused.
    if (size.width > mostBytes / 4 || size.height > mostBytes / 4 || size.width * size.height * 4 > mostBytes)
        platform::raise(describe(file, size) + ", more than a picture can hold");
}

void refuseWider(const std::string& file, PictureSize size, int largestSide) {
    // A largestSide of 0 or below turns the limit off. Applied once to the header's size and again
    // to the decoded surface.
    if (largestSide > 0 && (size.width > std::uint64_t(largestSide) || size.height > std::uint64_t(largestSide)))
        platform::raise(describe(file, size) + ", larger than the largest texture of " + std::to_string(largestSide) +
                        " pixels a side");
}

} // namespace

Bitmap Bitmap::load(const std::string& file, int largestSide) {
    platform::refuseIrregularFile(file);
    // Closes the stream on every raise until `release` below hands it to the image library.
    std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)> source(SDL_RWFromFile(file.c_str(), "rb"), &SDL_RWclose);
    if (!source)
        platform::raise(SDL_GetError());
    // As IMG_Load does: the extension names the format that the bytes do not (TGA).
    const char* extension = std::strrchr(file.c_str(), '.');
    // An empty extension when the path has no dot. Any kind other than the two tested below passes
    // without the header checks.
    const DeclaredSize declared = declaredSize(source.get(), extension ? extension + 1 : "");
    if (declared.kind == DeclaredSize::Kind::Unmeasured)
        platform::raise("Picture " + file + " is in the " + std::string(declared.format) +
                        " format, whose size cannot be read before decoding");
    if (declared.kind == DeclaredSize::Kind::Measured) {
        refuseTooMany(file, declared.size);
        refuseWider(file, declared.size, largestSide);
    }
    // An empty fault means the header check found nothing to refuse.
    if (const std::string_view fault = decodingFault(source.get(), declared); !fault.empty())
        platform::raise("Picture " + file + " " + std::string(fault));
    // Reading the header moved the stream; the decoder has to start at the first byte.
    SDL_RWseek(source.get(), 0, RW_SEEK_SET);
    // freesrc 1 leaves closing the stream to the image library; a null type lets it tell the
    // format from the bytes.
    Bitmap bitmap(IMG_LoadTyped_RW(source.release(), 1, extension ? extension + 1 : nullptr));
    // The image library's words ("Unsupported image format") leave out which file.
    if (!bitmap.valid())
        platform::raise(file + ": " + SDL_GetError());
    // Repeats the side check on the real size, which also covers pictures whose header gave no
    // size here.
    refuseWider(file, {std::uint64_t(bitmap.width()), std::uint64_t(bitmap.height())}, largestSide);
    return bitmap;
}

// An invalid bitmap has nothing to write: SDL would empty the file before finding that out.
void Bitmap::save(const std::string& file) const {
    if (valid())
        SDL_SaveBMP(surface(), file.c_str());
}

// A new surface with its own pixels; this bitmap is left unchanged.
Bitmap Bitmap::convert(const SDL_PixelFormat* format) const { return Bitmap(SDL_ConvertSurface(surface(), format, 0)); }

std::uint32_t Bitmap::mapRGB(Color color) const {
    return valid() ? SDL_MapRGB(surface()->format, color._r, color._g, color._b) : 0;
}

std::uint32_t Bitmap::mapRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const {
    return valid() ? SDL_MapRGBA(surface()->format, r, g, b, a) : 0;
}

void Bitmap::fill(Color color) {
    if (valid())
        SDL_FillRect(surface(), nullptr, mapRGB(color));
}

void Bitmap::fill(int x, int y, int width, int height, Color color) {
    if (!valid())
        return;
    // SDL clips the area to the surface's clip rectangle, so parts outside it are not written.
    SDL_Rect area{x, y, width, height};
    SDL_FillRect(surface(), &area, mapRGB(color));
}

std::uint32_t* Bitmap::word(int x, int y) const {
    const SDL_Surface* pixels = surface();
    // The surface, its bytes per pixel and both bounds are checked before any address is formed; a
    // three-byte surface gives null even at an in-range coordinate.
    if (!pixels || pixels->format->BytesPerPixel != 4 || x < 0 || y < 0 || x >= pixels->w || y >= pixels->h)
        return nullptr;
    // Rows are pitch bytes apart, which may be more than w × 4; size_t keeps y × pitch out of int
    // arithmetic, so y 1000 at pitch 4096 is offset 4096000 bytes.
    auto* row = static_cast<std::uint8_t*>(pixels->pixels) + size_t(y) * size_t(pixels->pitch);
    return reinterpret_cast<std::uint32_t*>(row) + x;
}

Color Bitmap::getPixel(int x, int y) const {
    Color color;
    // Alpha is dropped. A refused read leaves the default colour, so it reads as black.
    if (const std::uint32_t* pixel = word(x, y))
        SDL_GetRGB(*pixel, surface()->format, &color._r, &color._g, &color._b);
    return color;
}

std::array<std::uint8_t, 4> Bitmap::getPixelRGBA(int x, int y) const {
    // Zero-filled, so a refused read gives 0 in all four bytes, alpha too.
    std::array<std::uint8_t, 4> rgba{};
    if (const std::uint32_t* pixel = word(x, y))
        SDL_GetRGBA(*pixel, surface()->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    return rgba;
}

void Bitmap::setPixel(int x, int y, Color color) {
    // The surface's own packing of the colour, written as one whole 32-bit word.
    if (std::uint32_t* pixel = word(x, y))
        *pixel = mapRGB(color);
}

void Bitmap::setPixelRGBA(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (std::uint32_t* pixel = word(x, y))
        *pixel = mapRGBA(r, g, b, a);
}

} // namespace vexa::rendering
