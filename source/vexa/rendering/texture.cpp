/*
 * Wraps an OpenGL 2D texture. Every create and recreate overload, and both bitmap loaders, end in
 * `upload`. `upload` either takes a new texture name or rebinds the existing one, defines level 0,
 * applies the stored filter and wrap parameters, then records the formats and size. Bitmap uploads
 * go through `UploadPixels`, which turns a locked SDL surface into RGB24 or RGBA32 bytes with rows
 * aligned to 4 bytes, using the surface memory in place when its pitch already matches. The
 * anisotropy flag and the white texture are per thread, so each thread has its own flag and builds
 * its own white texture with `load`.
 */
#include "vexa/rendering/texture.h"

#include "vexa/rendering/bitmap.h"
#include "vexa/rendering/opengl.h"

#include "platform/failure.h"
#include "platform/scopeguard.h"

#include <SDL2/SDL_error.h>

#include <cstring>
#include <utility>
#include <vector>

namespace vexa::rendering {

using namespace gl;

thread_local bool Texture::supportsAnisotropy = false;
thread_local std::unique_ptr<Texture> Texture::_white;

bool isMipmapFilter(TextureFilterMode mode) {
    return mode == TextureFilterMode::NearestMipmapNearest || mode == TextureFilterMode::LinearMipmapNearest ||
           mode == TextureFilterMode::NearestMipmapLinear || mode == TextureFilterMode::LinearMipmapLinear;
}

Texture::Texture(const std::string& file, TextureFilterMode min, TextureFilterMode mag, TextureClampMode wrapX,
                 TextureClampMode wrapY)
    : enableMipMaps(isMipmapFilter(min)), minFilter(int(min)), magFilter(int(mag)), wrapX(int(wrapX)),
      wrapY(int(wrapY)) {
    // The context's limit is passed so `Bitmap::load` can refuse an oversized picture. The
    // initialiser list has already stored the modes, so `applyParameters` inside the upload uses
    // them.
    fromBitmap(Bitmap::load(file, largestTextureSide()), "Bitmap");
}

int largestTextureSide() {
    GLint side = 0;
    // Before any context there is nothing to ask; the upload reports that itself.
    if (glGetIntegerv)
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}

void Texture::create(unsigned width, unsigned height, PixelData pixels) {
    create(width, height, int(GL_RGBA), pixels);
}

void Texture::recreate(unsigned width, unsigned height, PixelData pixels) {
    recreate(width, height, int(GL_RGBA), pixels);
}

void Texture::create(unsigned width, unsigned height, int format, PixelData pixels) {
    // The same format serves as internal and data format, so the RGBA overload stores RGBA from
    // unsigned bytes.
    upload(Target::NewObject, width, height, format, format, pixels, int(GL_UNSIGNED_BYTE));
}

void Texture::recreate(unsigned width, unsigned height, int format, PixelData pixels) {
    upload(Target::ExistingObject, width, height, format, format, pixels, int(GL_UNSIGNED_BYTE));
}

void Texture::create(unsigned width, unsigned height, int internal, int format, PixelData pixels, int type) {
    upload(Target::NewObject, width, height, internal, format, pixels, type);
}

void Texture::recreate(unsigned width, unsigned height, int internal, int format, PixelData pixels, int type) {
    upload(Target::ExistingObject, width, height, internal, format, pixels, type);
}

void Texture::upload(Target target, unsigned width, unsigned height, int internal, int format, PixelData pixels,
                     int type) {
    // Checked before any GL call, so with no OpenGL bound this raises before a name is generated.
    requireBound(glTexImage2D);
    if (target == Target::NewObject) {
        _name = generate<TextureName>(glGenTextures);
        // A new name is bound on whichever unit is active; the existing-object path binds through
        // unit 0.
        glBindTexture(GL_TEXTURE_2D, id());
    } else {
        bind(0);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, internal, GLsizei(width), GLsizei(height), 0, GLenum(format), GLenum(type),
                 pixels.empty() ? nullptr : pixels.data());
    // Parameters follow the image so that `glGenerateMipmap` has level 0 to build from.
    applyParameters();
    inMode = internal;
    mode = format;
    _width = width;
    _height = height;
    // This looks at the texture name only, not at what glTexImage2D did.
    if (!valid())
        platform::raise("OpenGL ErrorCode " + std::to_string(glGetError()));
}

void Texture::applyParameters() {
    bind(0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapX);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapY);
    if (enableMipMaps) {
        // Mipmaps are rebuilt from the current level 0 each time parameters are applied.
        glGenerateMipmap(GL_TEXTURE_2D);
        if (supportsAnisotropy)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 16);
    }
}

void Texture::bind(unsigned unit) const {
    requireBound(glActiveTexture);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, id());
}

namespace {

// A surface's pixels as OpenGL unpacks them: bytes R, G, B(, A) in memory,
// rows starting at multiples of 4 bytes. Surfaces stored another way round
// (BGR, ARGB words, palettes) or with other row padding are converted.
class UploadPixels {
public:
    UploadPixels(SDL_Surface* surface, const std::string& name) {
        const SDL_PixelFormat* format = surface->format;
        // Four bytes a pixel always counts as alpha and three never does. Other sizes count as
        // alpha only with an alpha mask or colour key, so an 8-bit palette with a colour key
        // becomes RGBA and a 16-bit surface without alpha becomes RGB.
        bool alpha = format->BytesPerPixel == 4 ||
                     (format->BytesPerPixel != 3 && (format->Amask != 0 || SDL_HasColorKey(surface)));
        _format = alpha ? GL_RGBA : GL_RGB;
        Uint32 wanted = alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
        SDL_Surface* source = surface;
        // A surface already in the wanted layout is read in place, without conversion.
        if (format->format != wanted) {
            _converted = SDL_ConvertSurfaceFormat(surface, wanted, 0);
            if (!_converted)
                platform::raise(name + " could not be converted: " + SDL_GetError());
            source = _converted;
        }
        size_t rowBytes = size_t(source->w) * (alpha ? 4 : 3);
        // A 5-pixel RGB row is 15 bytes and is padded to 16; a 4-pixel RGB row is 12 bytes and
        // stays 12.
        size_t alignedRow = (rowBytes + 3) & ~size_t(3);
        size_t size = alignedRow * size_t(source->h);
        const auto* bytes = static_cast<const std::byte*>(source->pixels);
        // When SDL's pitch equals the aligned row, the bytes are used as they are, so the surface
        // must stay locked and alive until the upload ends.
        if (size_t(source->pitch) == alignedRow) {
            _pixels = {bytes, size};
            return;
        }
        _repacked.resize(size);
        // Each row is copied to its aligned start; the padding bytes stay zero from `resize`.
        for (int y = 0; y < source->h; ++y)
            std::memcpy(_repacked.data() + size_t(y) * alignedRow, bytes + size_t(y) * size_t(source->pitch),
                        rowBytes);
        _pixels = _repacked;
    }
    // SDL_FreeSurface accepts null, so an unconverted surface frees nothing here.
    ~UploadPixels() { SDL_FreeSurface(_converted); }
    // Copies are refused because `_pixels` may point into `_repacked` or `_converted`, which each
    // copy would then own.
    UploadPixels(const UploadPixels&) = delete;
    UploadPixels& operator=(const UploadPixels&) = delete;

    int format() const { return int(_format); }
    PixelData pixels() const { return _pixels; }

private:
    SDL_Surface* _converted = nullptr;
    std::vector<std::byte> _repacked;
    PixelData _pixels;
    GLenum _format = GL_RGBA;
};

} // namespace

void Texture::uploadBitmap(Target target, const Bitmap& bitmap, const std::string& name) {
    if (!bitmap.valid())
        platform::raise(name + " is invalid!");
    SDL_Surface* surface = bitmap.surface();
    // Only a surface that needs locking is locked, and the guard undoes only a lock that
    // succeeded.
    bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    platform::ScopeGuard unlock([&] {
        if (locked)
            SDL_UnlockSurface(surface);
    });
    // Declared after the guard, so its converted surface is freed before the unlock and the upload
    // runs while both are held.
    UploadPixels pixels(surface, name);
    upload(target, unsigned(surface->w), unsigned(surface->h), pixels.format(), pixels.format(), pixels.pixels(),
           int(GL_UNSIGNED_BYTE));
}

void Texture::fromBitmap(const Bitmap& bitmap, const std::string& name) {
    uploadBitmap(Target::NewObject, bitmap, name);
}

void Texture::recreateFromBitmap(const Bitmap& bitmap, const std::string& name) {
    uploadBitmap(Target::ExistingObject, bitmap, name);
}

void Texture::resize(unsigned width, unsigned height, PixelData pixels) {
    bind(0);
    // The type is always unsigned bytes, whatever type the last `create` used.
    glTexImage2D(GL_TEXTURE_2D, 0, inMode, GLsizei(width), GLsizei(height), 0, GLenum(mode), GL_UNSIGNED_BYTE,
                 pixels.empty() ? nullptr : pixels.data());
    _width = width;
    _height = height;
}

void Texture::load() {
    static constexpr std::byte opaqueWhite[] = {std::byte{255}, std::byte{255}, std::byte{255}, std::byte{255}};
    // Replaces any earlier white texture of this thread. Default parameters give linear filtering
    // and repeat wrapping.
    _white = std::make_unique<Texture>();
    _white->create(1, 1, opaqueWhite);
}

} // namespace vexa::rendering
