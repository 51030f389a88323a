/*
 * Moves pictures between Canvas and PNG files through SDL surfaces. Each surface is held in a
 * unique_ptr with SurfaceRelease, so it is freed on every path, including those that raise.
 */
#include "tools/art/pngfile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "platform/failure.h"

namespace art {
namespace {

struct SurfaceRelease {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceRelease>;

} // namespace

void savePng(const Canvas& picture, const std::string& path) {
    // SDL_image only reads through the pointer; the surface does not own the pixels.
    Surface surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Rgba*>(picture.pixels().data()), picture.width(), picture.height(), 32,
        picture.width() * static_cast<int>(sizeof(Rgba)), SDL_PIXELFORMAT_RGBA32));
    if (!surface)
        platform::raise("Could not make a surface for " + path + ": " + SDL_GetError());
    if (IMG_SavePNG(surface.get(), path.c_str()) != 0)
        platform::raise("Could not write " + path + ": " + IMG_GetError());
}

Canvas loadPng(const std::string& path) {
    Surface loaded(IMG_Load(path.c_str()));
    if (!loaded)
        platform::raise("Could not read " + path + ": " + IMG_GetError());
    // Converting to RGBA32 fixes the byte order in memory as red, green, blue, alpha, whatever
    // format the file decoded to.
    Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba)
        platform::raise("Could not convert " + path + ": " + SDL_GetError());
    Canvas picture(rgba->w, rgba->h);
    const auto* bytes = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            // Rows are stepped by pitch, not width times 4, since a surface's rows may be padded.
            const std::uint8_t* p = bytes + y * rgba->pitch + x * 4;
            picture.set(x, y, {p[0], p[1], p[2], p[3]});
        }
    return picture;
}

} // namespace art
