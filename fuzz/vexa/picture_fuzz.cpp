// Picture bytes through the texture upload, with OpenGL stubbed: a picture
// file (an input whose header the image library takes for one of its
// formats) loaded as the game loads its pages, or raw pixels of a bitmap
// over the caller's memory (the other inputs: width, height, depth and the
// four channel masks first). Either
// gives a texture, whose upload reads only the bytes the picture holds, or
// raises the general failure.

#include "fuzz/glstub.h"
#include "fuzz/seedfiles.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "tests/support/pictures.h"
#include "vexa/rendering/bitmap.h"
#include "vexa/rendering/picturesize.h"
#include "vexa/rendering/texture.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using vexa::rendering::Bitmap;
using vexa::rendering::Texture;
using vexa::rendering::TextureClampMode;
using vexa::rendering::TextureFilterMode;

constexpr int depths[] = {8, 15, 16, 24, 32};

std::string scratchFile;

// Raw pixels: width, height, a depth index, then the red, green, blue and
// alpha masks as little-endian 32-bit words, then the pixels.
struct RawHeader {
    int width;
    int height;
    int depth;
    std::array<std::uint32_t, 4> masks;
};
constexpr std::size_t rawHeaderSize = 3 + 16;

std::vector<std::uint8_t> rawSeed(int width, int height, std::uint8_t depthIndex, std::array<std::uint32_t, 4> masks) {
    std::vector<std::uint8_t> bytes{std::uint8_t(width), std::uint8_t(height), depthIndex};
    for (std::uint32_t mask : masks)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t(mask >> shift));
    for (int i = 0; i < width * height * 4; ++i)
        bytes.push_back(std::uint8_t(i * 37));
    return bytes;
}

void writeSeeds(const std::string& folder) {
    for (const char* picture : {"res/spritesheet.png", "res/screen/gameover.png"})
        fuzzseeds::writeSeed(folder, std::filesystem::path(picture).filename().string(),
                             platform::readFileBytes(std::string(SORLITH_BINARY_DIR) + "/" + picture));
    fuzzseeds::writeSeed(folder, "rgba", rawSeed(3, 2, 4, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}));
    fuzzseeds::writeSeed(folder, "argb", rawSeed(5, 3, 4, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}));
    fuzzseeds::writeSeed(folder, "bgr", rawSeed(3, 3, 3, {0xFF0000, 0xFF00, 0xFF, 0}));
    fuzzseeds::writeSeed(folder, "rgb565", rawSeed(7, 2, 2, {0xF800, 0x7E0, 0x1F, 0}));
    fuzzseeds::writeSeed(folder, "indexed", rawSeed(5, 5, 0, {0, 0, 0, 0}));
    // The formats whose headers the size check reads, small and whole.
    namespace pictures = vexa::test::pictures;
    const std::pair<const char*, pictures::Bytes> files[] = {
        {"little.tif", pictures::tiff(3, 2, true, false, 3)}, {"big.tif", pictures::tiff(3, 2, true, true, 4)},
        {"lossless.webp", pictures::webpLossless(3, 2, true)}, {"extended.webp", pictures::webpExtended(3, 2, true)},
        {"lossy.webp", pictures::webpLossy(3, 2, false)},      {"picture.ico", pictures::ico(3, 2, true)},
        {"picture.cur", pictures::cur(3, 2, true)},            {"picture.pcx", pictures::pcx(3, 2, true)},
        {"interleaved.lbm", pictures::ilbm(16, 2, true)},      {"packed.lbm", pictures::pbm(16, 2, true)},
        {"picture.xcf", pictures::xcf(3, 2, true)},            {"picture.xv", pictures::xv(3, 2, true)},
        {"picture.svg", pictures::svg(3, 2, true)},
    };
    for (const auto& [name, bytes] : files)
        fuzzseeds::writeSeed(folder, name, bytes);
    // A GIF whose first image has no rows: the reader decodes the second.
    const std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x00\x00\x00\x02\x02\x44\x01\x00"
                          ",\x00\x00\x00\x00\x02\x00\x03\x00\x00\x02\x02\x44\x01\x00;",
                          44);
    fuzzseeds::writeSeed(folder, "frames.gif", std::vector<std::uint8_t>(gif.begin(), gif.end()));
    // One whose codes build a loop in the decoder's table, then follow it.
    const std::string loop("GIF89a\x04\x00\x04\x00\x00\x00\x00,\x00\x00\x00\x00\x04\x00\x04\x00\x00\x02"
                           "\x03\xbc\x61\x05\x00;",
                           30);
    fuzzseeds::writeSeed(folder, "loop.gif", std::vector<std::uint8_t>(loop.begin(), loop.end()));
}

// Whether the loader takes the bytes for a picture in a format it knows,
// measured or not, with a header long enough to tell.
bool isPictureFile(std::span<const std::uint8_t> bytes) {
    std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)> source(SDL_RWFromConstMem(bytes.data(), int(bytes.size())),
                                                              &SDL_RWclose);
    if (!source)
        return false;
    const vexa::rendering::DeclaredSize declared = vexa::rendering::declaredSize(source.get(), "png");
    return declared.kind != vexa::rendering::DeclaredSize::Kind::Nothing;
}

void uploadRaw(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < rawHeaderSize)
        return;
    RawHeader header{1 + bytes[0] % 64, 1 + bytes[1] % 64, depths[bytes[2] % std::size(depths)], {}};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t b = 0; b < 4; ++b)
            header.masks[i] |= std::uint32_t(bytes[3 + 4 * i + b]) << (8 * b);
    // The caller's memory holds the rows as the bitmap lays them out.
    std::vector<std::uint8_t> pixels(std::size_t(header.width) * std::size_t(header.depth / 8) *
                                     std::size_t(header.height));
    std::copy_n(bytes.begin() + rawHeaderSize, std::min(pixels.size(), bytes.size() - rawHeaderSize), pixels.begin());
    Bitmap bitmap(pixels.data(), header.width, header.height, header.depth, header.masks[0], header.masks[1],
                  header.masks[2], header.masks[3]);
    Texture texture;
    texture.fromBitmap(bitmap, "Picture");
}

void uploadFile(std::span<const std::uint8_t> bytes) {
    {
        std::ofstream out(scratchFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Texture texture(scratchFile, TextureFilterMode::Nearest, TextureFilterMode::Nearest, TextureClampMode::Repeat,
                    TextureClampMode::Repeat);
}

} // namespace

// The image library's SVG reader loses a small block on a file it cannot
// parse; the tests' leak suppressions name the same library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = fuzzseeds::seedFolder())
        writeSeeds(folder);
    fuzzgl::stubAll();
    // A smaller largest texture than a real one: a header that declares a
    // picture the check lets through then costs a bounded time to decode
    // (a reader fills all its pixels before it finds the data missing), and
    // one that the check measures wrong still makes room for far more.
    vexa::gl::glGetIntegerv = [](vexa::gl::GLenum name, vexa::gl::GLint* data) {
        *data = name == vexa::gl::GL_MAX_TEXTURE_SIZE ? 2048 : 0;
    };
    scratchFile = (std::filesystem::temp_directory_path() / ("sorlith-picture-fuzz-" + std::to_string(getpid()) + ".png"))
                      .string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    try {
        if (isPictureFile(bytes))
            uploadFile(bytes);
        else
            uploadRaw(bytes);
    } catch (const platform::Exception&) {
    }
    return 0;
}
