#pragma once

#include "vexa/core/idisposable.h"
#include "vexa/core/iverifiable.h"
#include "vexa/rendering/globjects.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vexa::rendering {

class Bitmap;

// The values are OpenGL's. The four mipmap filters serve only for minification.
enum class TextureFilterMode : std::int32_t {
    Nearest = 9728,
    Linear = 9729,
    NearestMipmapNearest = 9984,
    LinearMipmapNearest = 9985,
    NearestMipmapLinear = 9986,
    LinearMipmapLinear = 9987,
};

enum class TextureClampMode : std::int32_t {
    Repeat = 10497,
    ClampToBorder = 33069,
    ClampToEdge = 33071,
    Mirror = 33648,
};

bool isMipmapFilter(TextureFilterMode mode);

// GL_MAX_TEXTURE_SIZE of the current context; 0 when no context tells.
int largestTextureSide();

// Pixel data handed to an upload: empty (storage without contents) or the
// whole level in the given format, each row starting at a multiple of 4 bytes.
using PixelData = std::span<const std::byte>;

// An OpenGL 2D texture. The public modes may be set before `create`.
class Texture : public core::IDisposable, public core::IVerifiable {
public:
    Texture() = default;
    // Loads `file` through the image library; mipmaps for a mipmap `min` filter.
    // A picture wider or taller than the context's largest texture is refused,
    // naming the file, before its pixels are decoded.
    Texture(const std::string& file, TextureFilterMode min, TextureFilterMode mag, TextureClampMode wrapX,
            TextureClampMode wrapY);

    unsigned id() const { return _name.get(); }
    unsigned width() const { return _width; }
    unsigned height() const { return _height; }

    // RGBA. Each upload raises "OpenGL ErrorCode " and the error when no
    // texture name was had, also before any window bound OpenGL.
    void create(unsigned width, unsigned height, PixelData pixels);
    void recreate(unsigned width, unsigned height, PixelData pixels);
    // Internal and data format `mode`, unsigned bytes.
    void create(unsigned width, unsigned height, int mode, PixelData pixels);
    void recreate(unsigned width, unsigned height, int mode, PixelData pixels);
    void create(unsigned width, unsigned height, int inMode, int mode, PixelData pixels, int type);
    void recreate(unsigned width, unsigned height, int inMode, int mode, PixelData pixels, int type);

    // Binds to unit 0 and sets filters, wraps, and mipmaps with anisotropy.
    void applyParameters();
    // Makes unit GL_TEXTURE0 + `unit` active and binds the texture there.
    // Raises the failure of gl::requireBound before any window bound OpenGL,
    // and so do `applyParameters` and `resize`, which bind first.
    void bind(unsigned unit) const;

    // Uploads a 3- or 4-byte surface; raises `name` " is invalid!" for an
    // invalid bitmap. Surfaces whose bytes are not R, G, B(, A) in memory, or
    // whose rows are not laid out as OpenGL unpacks them, are converted first.
    void fromBitmap(const Bitmap& bitmap, const std::string& name);
    void recreateFromBitmap(const Bitmap& bitmap, const std::string& name);

    // Redefines level 0 with the stored formats; parameters are not applied again.
    void resize(unsigned width, unsigned height, PixelData pixels);

    void dispose() override { _name.dispose(); }
    bool valid() const override { return _name.valid(); }

    // Builds the calling thread's 1 × 1 opaque white texture.
    static void load();
    static Texture* white() { return _white.get(); }

    // Set at window start-up from the anisotropic-filtering extension.
    static thread_local bool supportsAnisotropy;

    bool enableMipMaps = false;
    int minFilter = int(TextureFilterMode::Linear);
    int magFilter = int(TextureFilterMode::Linear);
    int wrapX = int(TextureClampMode::Repeat);
    int wrapY = int(TextureClampMode::Repeat);
    int inMode = 0;
    int mode = 0;

private:
    enum class Target { NewObject, ExistingObject };
    void upload(Target target, unsigned width, unsigned height, int inMode, int mode, PixelData pixels, int type);
    void uploadBitmap(Target target, const Bitmap& bitmap, const std::string& name);

    gl::TextureName _name;
    unsigned _width = 0;
    unsigned _height = 0;

    static thread_local std::unique_ptr<Texture> _white;
};

} // namespace vexa::rendering
