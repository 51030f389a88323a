#include "source/vexa/rendering/bitmap.h"

#include "platform/failure.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_image.h>


namespace vexa::rendering {

Bitmap::Bitmap(void* pixels, int width, int height, int depth, std::uint32_t redChannel,
               std::uint32_t greenChannel, std::uint32_t blueChannel, std::uint32_t alphaChannel)
    : _handle(SDL_CreateRGBSurfaceFrom(pixels, width, height, depth, width * (depth / 8), redChannel, greenChannel,
                                       blueChannel, alphaChannel)) {}

Bitmap::Bitmap(int width, int height, int depth, std::uint32_t redChannel, std::uint32_t greenChannel,
               std::uint32_t blueChannel, std::uint32_t alphaChannel)
    : _handle(SDL_CreateRGBSurface(0, width, height, depth, redChannel, greenChannel, blueChannel, alphaChannel)) {}

Bitmap Bitmap::load(const std::string& file) {
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface)
        platform::raise(SDL_GetError());
    return Bitmap(surface);
}

void Bitmap::save(const std::string& file) const { SDL_SaveBMP(surface(), file.c_str()); }

Bitmap Bitmap::convert(const SDL_PixelFormat* format) const { return Bitmap(SDL_ConvertSurface(surface(), format, 0)); }

std::uint32_t Bitmap::mapRGB(Color color) const { return SDL_MapRGB(surface()->format, color._r, color._g, color._b); }

std::uint32_t Bitmap::mapRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const {
    return SDL_MapRGBA(surface()->format, r, g, b, a);
}

void Bitmap::fill(Color color) { SDL_FillRect(surface(), nullptr, mapRGB(color)); }

void Bitmap::fill(int x, int y, int width, int height, Color color) {
    SDL_Rect area{x, y, width, height};
    SDL_FillRect(surface(), &area, mapRGB(color));
}

std::uint32_t* Bitmap::word(int x, int y) const {
    const SDL_Surface* pixels = surface();
    if (!pixels || pixels->format->BytesPerPixel != 4 || x < 0 || y < 0 || x >= pixels->w || y >= pixels->h)
        return nullptr;
    auto* row = static_cast<std::uint8_t*>(pixels->pixels) + size_t(y) * size_t(pixels->pitch);
    return reinterpret_cast<std::uint32_t*>(row) + x;
}

Color Bitmap::getPixel(int x, int y) const {
    Color color;
    if (const std::uint32_t* pixel = word(x, y))
        SDL_GetRGB(*pixel, surface()->format, &color._r, &color._g, &color._b);
    return color;
}

std::array<std::uint8_t, 4> Bitmap::getPixelRGBA(int x, int y) const {
    std::array<std::uint8_t, 4> rgba{};
    if (const std::uint32_t* pixel = word(x, y))
        SDL_GetRGBA(*pixel, surface()->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    return rgba;
}

void Bitmap::setPixel(int x, int y, Color color) {
    if (std::uint32_t* pixel = word(x, y))
        *pixel = mapRGB(color);
}

void Bitmap::setPixelRGBA(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (std::uint32_t* pixel = word(x, y))
        *pixel = mapRGBA(r, g, b, a);
}

} // namespace vexa::rendering
