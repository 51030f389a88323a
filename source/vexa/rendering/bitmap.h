#pragma once

#include "vexa/core/idisposable.h"
#include "vexa/core/iverifiable.h"
#include "vexa/rendering/color.h"

#include "platform/uniquehandle.h"

#include <SDL2/SDL_surface.h>

#include <array>
#include <cstdint>
#include <string>

namespace vexa::rendering {

// An SDL pixel surface that the bitmap owns.
class Bitmap : public core::IVerifiable, public core::IDisposable {
public:
    Bitmap() = default;
    // Takes ownership of `surface` (may be null: not valid).
    explicit Bitmap(SDL_Surface* surface) : _handle(surface) {}
    // A surface over the caller's pixels, pitch width × (depth / 8); no copy:
    // the memory must outlive the bitmap. Not valid when SDL refuses.
    Bitmap(void* pixels, int width, int height, int depth, std::uint32_t redChannel, std::uint32_t greenChannel,
           std::uint32_t blueChannel, std::uint32_t alphaChannel);
    // A new surface of its own.
    Bitmap(int width, int height, int depth, std::uint32_t redChannel, std::uint32_t greenChannel,
           std::uint32_t blueChannel, std::uint32_t alphaChannel);

    // Loads an image file through SDL2_image; raises SDL's error text, after
    // the file's path and ": " when the file opened but did not decode. Refuses,
    // naming the file, anything but a regular file, a picture with more pixels
    // than a surface can hold and one wider or taller than `largestSide` when
    // that is above 0, both told by the header before decoding, and a picture
    // in a format whose header is not read for its size.
    static Bitmap load(const std::string& file, int largestSide = 0);
    static Bitmap fromSurface(SDL_Surface* surface) { return Bitmap(surface); }

    SDL_Surface* surface() const { return _handle.get(); }
    bool valid() const override { return _handle.valid(); }
    int width() const { return valid() ? surface()->w : 0; }
    int height() const { return valid() ? surface()->h : 0; }

    void dispose() override { _handle.dispose(); }
    // Writes a BMP file; failures are not reported. An invalid bitmap leaves
    // the file as it was.
    void save(const std::string& file) const;
    // Not valid when SDL refuses.
    Bitmap convert(const SDL_PixelFormat* format) const;

    // An invalid bitmap maps every colour to 0 and fills nothing, as it
    // reads and writes no pixel.
    std::uint32_t mapRGB(Color color) const;
    std::uint32_t mapRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const;
    void fill(Color color);
    void fill(int x, int y, int width, int height, Color color);

    // Pixels as 32-bit words. Outside the bitmap, or on a surface that is not
    // 4 bytes a pixel, reads give zero and writes do nothing.
    Color getPixel(int x, int y) const;
    std::array<std::uint8_t, 4> getPixelRGBA(int x, int y) const;
    void setPixel(int x, int y, Color color);
    void setPixelRGBA(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

private:
    std::uint32_t* word(int x, int y) const;

    platform::UniqueHandle<SDL_Surface*, SDL_FreeSurface> _handle;
};

} // namespace vexa::rendering
