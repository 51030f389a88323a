/*
 * Tests how Bitmap loads, checks and edits pictures through SDL and SDL_image, and how Texture
 * uploads a Bitmap to OpenGL and sets its parameters. Helpers write pictures to a test folder,
 * some with headers rewritten to declare sizes their data does not back, so Bitmap::load has to
 * refuse them after reading only the size. The GL tests derive from GLTest and read textures back
 * with glGetTexImage to compare bytes exactly. Expected failures are compared as whole messages
 * through raisedMessage.
 */
#include "vexa/rendering/texture.h"

#include "vexa/rendering/bitmap.h"
#include "support/glcontext.h"
#include "support/testfolder.h"
#include "support/raised.h"

#include "platform/failure.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using namespace vexa;
using namespace vexa::rendering;
using namespace vexa::gl;

namespace {

// The Texture calls below need the GL context this fixture provides.
class TextureTest : public test::GLTest {};

// Level `level` of a texture as tightly packed rows of `channels` bytes a pixel.
std::vector<std::uint8_t> readBack(const Texture& texture, int channels, int level = 0) {
    // Unit 0 is bound because the level queries and glGetTexImage act on whatever texture is bound
    // to GL_TEXTURE_2D.
    texture.bind(0);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    // With a pack alignment of 1, rows come back unpadded, so a 3-pixel RGB row reads as 9 bytes
    // rather than 12 and compares directly with the bytes written; the default of 4 is set back
    // afterwards for later GL calls.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> pixels(size_t(width) * size_t(height) * size_t(channels));
    glGetTexImage(GL_TEXTURE_2D, level, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

// Distinct bytes for every channel of every pixel.
std::vector<std::uint8_t> pattern(size_t count) {
    // 17 + 7i wraps modulo 256, and since 7 is odd the first 256 bytes are all different (17, 24,
    // 31, …), so a swapped channel or a shifted row changes the read-back.
    std::vector<std::uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = std::uint8_t(17 + i * 7);
    return bytes;
}

// A PNG of `width` × `height` whose pixels hold `bytes` (R, G, B(, A) each).
std::string writePng(const std::string& name, int width, int height, bool alpha,
                     const std::vector<std::uint8_t>& bytes) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, alpha ? 32 : 24,
                                                          alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    int channels = alpha ? 4 : 3;
    // Copies row by row because a surface's pitch can exceed width × channels: three RGB pixels
    // use 9 bytes of `bytes` but sit in a 12-byte row.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                    bytes.data() + y * width * channels, size_t(width * channels));
    std::string path = (test::testFolder() / name).string();
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
    return path;
}

// The bytes of a file, and a file of given bytes.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// PNG's CRC-32 of a chunk's type and data.
std::uint32_t chunkCrc(const std::uint8_t* bytes, size_t count) {
    // A bitwise CRC-32 that starts from all ones and is inverted at the end, the checksum PNG
    // stores after each chunk.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    // Most significant byte first, the order PNG uses for its integers.
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t(value >> (24 - 8 * i));
}

// A small PNG whose header, checksum included, declares `width` × `height`:
// a reader that trusts it makes room for all those pixels.
std::string pngDeclaring(const std::string& name, std::uint32_t width, std::uint32_t height) {
    // Starts from a valid 2 × 2 PNG. After the 8-byte signature, IHDR's type sits at 12, width at
    // 16 and height at 20. Its 13 data bytes end at 29, where the CRC over type and data (4 + 13 =
    // 17 bytes from 12) is kept. Recomputing it stops a checksum test from rejecting the file
    // before its size is read.
    std::string path = writePng(name, 2, 2, true, pattern(16));
    std::vector<std::uint8_t> bytes = fileBytes(path);
    putBigEndian(&bytes[16], width);
    putBigEndian(&bytes[20], height);
    putBigEndian(&bytes[29], chunkCrc(&bytes[12], 17));
    writeBytes(path, bytes);
    return path;
}

// A small BMP whose header declares `width` × `height`.
std::string bmpDeclaring(const std::string& name, std::int32_t width, std::int32_t height) {
    std::string path = (test::testFolder() / name).string();
    // The 14-byte file header is followed by the info header, whose signed width and height sit at
    // offsets 18 and 22; BMP has no checksum, so the bytes are patched in place.
    Bitmap(2, 2, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0).save(path);
    std::vector<std::uint8_t> bytes = fileBytes(path);
    std::memcpy(&bytes[18], &width, 4);
    std::memcpy(&bytes[22], &height, 4);
    writeBytes(path, bytes);
    return path;
}

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

void appendLittle(Bytes& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

void appendBig(Bytes& bytes, std::uint32_t value) {
    for (int i = 3; i >= 0; --i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

// Pictures of `width` × `height` in the formats whose headers declare the
// size; `pixels` false leaves out everything after the header, so that a
// decoder that trusts the header fails, or makes room for nothing.
Bytes pnmPicture(std::uint32_t width, std::uint32_t height, bool pixels) {
    // P6 is binary RGB: width, height and a maximum of 255, then with pixels 3 bytes of 90 for
    // each pixel.
    Bytes bytes;
    // Comments and odd white space where the reader allows them.
    append(bytes, "P6\n# made by the test\n" + std::to_string(width) + " \t# wide\n " + std::to_string(height) +
                      "\n255\n");
    if (pixels)
        bytes.resize(bytes.size() + std::size_t(width) * height * 3, 90);
    return bytes;
}

Bytes qoiPicture(std::uint32_t width, std::uint32_t height, bool pixels) {
    // QOI's 14-byte header: magic, big-endian width and height, 3 channels and colour space 0;
    // with pixels come one RGB op per pixel and the 8-byte end marker.
    Bytes bytes;
    append(bytes, "qoif");
    appendBig(bytes, width);
    appendBig(bytes, height);
    bytes.insert(bytes.end(), {3, 0});
    if (pixels) {
        for (std::uint32_t i = 0; i < width * height; ++i)
            bytes.insert(bytes.end(), {0xFE, std::uint8_t(i * 40), 20, 30}); // one RGB pixel each
        bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 0, 1});
    }
    return bytes;
}

Bytes tgaPicture(std::uint32_t width, std::uint32_t height, bool pixels) {
    // An 18-byte TGA header of image type 2, uncompressed true colour, with 16-bit little-endian
    // width and height at 12 and 14, then 24 bits a pixel and the descriptor byte.
    Bytes bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    appendLittle(bytes, width, 2);
    appendLittle(bytes, height, 2);
    bytes.insert(bytes.end(), {24, 0x20});
    if (pixels)
        bytes.resize(bytes.size() + std::size_t(width) * height * 3, 70);
    return bytes;
}

// OS/2's bitmap with the 12-byte core header of 16-bit sides.
Bytes os2BmpPicture(std::uint32_t width, std::uint32_t height, bool pixels) {
    // Rows are padded to 4 bytes: 5 pixels take 15 bytes, rounded to (15 + 3) / 4 × 4 = 16. Pixel
    // data starts at 26, after the 14-byte file header and the 12-byte core header, which holds
    // its own size, 16-bit width and height, one plane and 24 bits a pixel.
    const std::uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    Bytes bytes;
    append(bytes, "BM");
    appendLittle(bytes, 26 + rowBytes * height, 4);
    appendLittle(bytes, 0, 4);
    appendLittle(bytes, 26, 4);
    appendLittle(bytes, 12, 4);
    appendLittle(bytes, width, 2);
    appendLittle(bytes, height, 2);
    appendLittle(bytes, 1, 2);
    appendLittle(bytes, 24, 2);
    if (pixels)
        bytes.resize(bytes.size() + std::size_t(rowBytes) * height, 60);
    return bytes;
}

// A GIF with a two-colour table and an extension block before the image,
// whose one code stream paints every pixel in colour 0 (the pixels hold
// codes only for a 1 × 1 image).
Bytes gifPicture(std::uint32_t width, std::uint32_t height, bool pixels) {
    // The screen descriptor and the image descriptor that follows ',' both carry the 16-bit width
    // and height, so either one can declare the size; without pixels the file stops right after
    // the image descriptor.
    Bytes bytes;
    append(bytes, "GIF89a");
    appendLittle(bytes, width, 2);
    appendLittle(bytes, height, 2);
    bytes.insert(bytes.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    bytes.insert(bytes.end(), {'!', 0xF9, 4, 0, 0, 0, 0, 0});
    bytes.push_back(',');
    appendLittle(bytes, 0, 4);
    appendLittle(bytes, width, 2);
    appendLittle(bytes, height, 2);
    bytes.push_back(0);
    if (pixels)
        bytes.insert(bytes.end(), {2, 2, 0x44, 0x01, 0, ';'});
    return bytes;
}

// A JPEG of the image library's writer, its frame header made to declare
// the size; without pixels it ends right after the header of its scan (the
// library takes nothing shorter for a JPEG).
Bytes jpegPicture(std::uint32_t width, std::uint32_t height, bool pixels) {
    std::string path = (test::testFolder() / "written.jpg").string();
    // With pixels the written file already has the wanted size; without them an 8 × 8 picture is
    // written and then relabelled.
    Bitmap bitmap(int(pixels ? width : 8), int(pixels ? height : 8), 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    bitmap.fill(Color(200, 100, 50));
    EXPECT_EQ(IMG_SaveJPG(bitmap.surface(), path.c_str(), 90), 0) << SDL_GetError();
    Bytes bytes = fileBytes(path);
    if (pixels)
        return bytes;
    // Walks the segments after the 2-byte start marker: each is 0xFF, a marker byte and a
    // big-endian length that counts itself, so the next one starts at at + 2 + length. In the
    // baseline frame header (0xC0), height and width follow the length and the precision byte, at
    // at + 5 and at + 7; the file is cut after the scan header (0xDA). `at + 9 < size` keeps the
    // reads up to at + 8 inside the file.
    for (std::size_t at = 2; at + 9 < bytes.size();) {
        const std::size_t length = std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (bytes[at + 1] == 0xC0) {
            bytes[at + 5] = std::uint8_t(height >> 8);
            bytes[at + 6] = std::uint8_t(height);
            bytes[at + 7] = std::uint8_t(width >> 8);
            bytes[at + 8] = std::uint8_t(width);
        }
        if (bytes[at + 1] == 0xDA) {
            bytes.resize(at + 2 + length);
            return bytes;
        }
        at += 2 + length;
    }
    // Reached only if the walk runs out before a scan header.
    ADD_FAILURE() << "no scan in the written JPEG";
    return bytes;
}

struct FormatCase {
    const char* name; // the file's name, whose extension tells TGA
    Bytes (*picture)(std::uint32_t width, std::uint32_t height, bool pixels);
};

// The formats whose size Bitmap::load reads from the header before decoding; each builder takes
// width, height and whether to append pixel data.
const FormatCase measuredFormats[] = {
    {"picture.ppm", pnmPicture},    {"picture.qoi", qoiPicture}, {"picture.tga", tgaPicture},
    {"picture.bmp", os2BmpPicture}, {"picture.gif", gifPicture}, {"picture.jpg", jpegPicture},
};

} // namespace

// The pixel count is checked as well as the sides: 30000 × 30000 is 900,000,000 pixels, and
// 2147483647 × 1 has a side of INT_MAX. The BMP's height of -30000 marks rows stored top first,
// and the message reports it as 30000, so the sign is dropped before the check.
TEST(Bitmap, PictureWithMorePixelsThanASurfaceHoldsIsRefusedBeforeDecoding) {
    struct Case {
        std::string path;
        const char* size;
    };
    const Case cases[] = {
        {pngDeclaring("huge.png", 30000, 30000), "30000 x 30000"},
        {pngDeclaring("long.png", 0x7FFFFFFF, 1), "2147483647 x 1"},
        {bmpDeclaring("huge.bmp", 30000, -30000), "30000 x 30000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(test::raisedMessage([&] { Bitmap::load(c.path); }),
                  "Picture " + c.path + " is " + c.size + " pixels, more than a picture can hold");
    }
    // Neither a device nor a FIFO is waited on.
    EXPECT_EQ(test::raisedMessage([] { Bitmap::load("/dev/zero"); }),
              "Could not read file /dev/zero: not a regular file");
}

TEST(Bitmap, EveryMeasuredFormatIsRefusedByTheSizeItsHeaderDeclares) {
    // A decoder that trusted the header would first make room for every
    // pixel it declares, and only then find the data missing.
    constexpr int largest = 1000;
    // 3000 × 2 and 2 × 40000 hold only 6,000 and 80,000 pixels, so the message must come from the
    // side check, applied to each side alone; both sizes fit the 16-bit size fields of the TGA,
    // GIF, OS/2 BMP and JPEG headers.
    for (const FormatCase& format : measuredFormats) {
        SCOPED_TRACE(format.name);
        std::string path = (test::testFolder() / format.name).string();
        writeBytes(path, format.picture(3000, 2, false));
        EXPECT_EQ(test::raisedMessage([&] { Bitmap::load(path, largest); }),
                  "Picture " + path + " is 3000 x 2 pixels, larger than the largest texture of 1000 pixels a side");
        writeBytes(path, format.picture(2, 40000, false));
        EXPECT_EQ(test::raisedMessage([&] { Bitmap::load(path, largest); }),
                  "Picture " + path + " is 2 x 40000 pixels, larger than the largest texture of 1000 pixels a side");
    }
}

// Passing the width as the largest side shows the limit is inclusive: a 5-pixel side loads when 5
// is the most allowed.
TEST(Bitmap, EveryMeasuredFormatLoadsAtTheSizeItsHeaderDeclares) {
    for (const FormatCase& format : measuredFormats) {
        SCOPED_TRACE(format.name);
        // The GIF's codes paint one pixel.
        const bool gif = format.picture == gifPicture;
        const std::uint32_t width = gif ? 1 : 5, height = gif ? 1 : 3;
        std::string path = (test::testFolder() / format.name).string();
        writeBytes(path, format.picture(width, height, true));
        Bitmap bitmap = Bitmap::load(path, int(width));
        EXPECT_EQ(bitmap.width(), int(width));
        EXPECT_EQ(bitmap.height(), int(height));
    }
}

// XPM and SVG declare no size the loader reads ahead, so they are refused by format name rather
// than decoded.
TEST(Bitmap, FormatWhoseSizeIsNotReadFirstIsRefusedNamingTheFile) {
    struct Case {
        const char* name;
        std::string text;
        const char* format;
    };
    const Case cases[] = {
        {"picture.xpm", "/* XPM */\nstatic char *p[] = {\"2 1 1 1\", \"a c #FF0000\", \"aa\"};\n", "XPM"},
        // Sized by the bounds of its shapes, known only once they are drawn.
        {"picture.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"3\"/></svg>", "SVG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (test::testFolder() / c.name).string();
        writeBytes(path, Bytes(c.text.begin(), c.text.end()));
        EXPECT_EQ(test::raisedMessage([&] { Bitmap::load(path); }),
                  "Picture " + path + " is in the " + c.format + " format, whose size cannot be read before decoding");
    }
}

// A decoder failure keeps the decoder's message after the path and ": ", whether the format is
// unknown or the data stops short.
TEST(Bitmap, PictureThatDoesNotDecodeIsRefusedNamingTheFile) {
    std::string png = writePng("whole.png", 4, 4, true, pattern(64));
    std::vector<std::uint8_t> cut = fileBytes(png);
    // The header and its size stand, the pixel data stops short.
    cut.resize(cut.size() - 20);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"unknown.dat", {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}, "Unsupported image format"},
        {"cut.png", cut, "Error reading the PNG file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (test::testFolder() / c.name).string();
        writeBytes(path, c.bytes);
        EXPECT_EQ(test::raisedMessage([&] { Bitmap::load(path); }), path + ": " + c.message);
    }
}

// largestTextureSide must report GL_MAX_TEXTURE_SIZE. One pixel past it on either side is refused
// for PNG, BMP and JPEG alike, while a side of exactly the largest loads and leaves no GL error.
TEST_F(TextureTest, PictureBeyondTheLargestTextureIsRefusedNamingTheFile) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    ASSERT_EQ(largestTextureSide(), largest);
    const int beyond = largest + 1;
    auto png = [](const std::string& name, int width, int height) {
        return writePng(name, width, height, true, std::vector<std::uint8_t>(size_t(width) * size_t(height) * 4, 200));
    };
    // Writes BMP through Bitmap::save and JPEG through SDL_image, the two formats writePng does
    // not cover.
    auto picture = [](const std::string& name, int width, int height, bool jpeg) {
        std::string path = (test::testFolder() / name).string();
        Bitmap bitmap(width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
        bitmap.fill(Color(200, 100, 50));
        if (jpeg)
            EXPECT_EQ(IMG_SaveJPG(bitmap.surface(), path.c_str(), 90), 0) << SDL_GetError();
        else
            bitmap.save(path);
        return path;
    };
    struct Case {
        std::string path;
        int width, height;
    };
    const Case cases[] = {
        {png("wide.png", beyond, 8), beyond, 8},
        {png("tall.png", 8, beyond), 8, beyond},
        {picture("wide.bmp", beyond, 8, false), beyond, 8},
        {picture("wide.jpg", beyond, 8, true), beyond, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(test::raisedMessage([&] {
                      Texture texture(c.path, TextureFilterMode::Nearest, TextureFilterMode::Nearest,
                                      TextureClampMode::Repeat, TextureClampMode::Repeat);
                  }),
                  "Picture " + c.path + " is " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                      " pixels, larger than the largest texture of " + std::to_string(largest) + " pixels a side");
    }
    Texture atTheLimit(png("limit.png", largest, 1), TextureFilterMode::Nearest, TextureFilterMode::Nearest,
                       TextureClampMode::Repeat, TextureClampMode::Repeat);
    EXPECT_EQ(atTheLimit.width(), unsigned(largest));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(TextureTest, PngsReadBackByteExactWithTheirChannelCount) {
    struct Case {
        const char* name;
        int width, height;
        bool alpha;
        GLenum format;
    };
    // Three RGB pixels make 9-byte rows, which the upload must pad to 12.
    const Case cases[] = {
        {"rgb3.png", 3, 2, false, GL_RGB},
        {"rgb5.png", 5, 3, false, GL_RGB},
        {"rgba3.png", 3, 2, true, GL_RGBA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int channels = c.alpha ? 4 : 3;
        auto bytes = pattern(size_t(c.width * c.height * channels));
        std::string path = writePng(c.name, c.width, c.height, c.alpha, bytes);
        // The PNG must load with the channel count it was written with, or the byte comparison
        // would be made against converted data.
        ASSERT_EQ(Bitmap::load(path).surface()->format->BytesPerPixel, channels);
        Texture texture(path, TextureFilterMode::Nearest, TextureFilterMode::Nearest, TextureClampMode::Repeat,
                        TextureClampMode::Repeat);
        EXPECT_TRUE(texture.valid());
        EXPECT_EQ(texture.width(), unsigned(c.width));
        EXPECT_EQ(texture.height(), unsigned(c.height));
        // Both formats follow the channel count: GL_RGB for 3 channels, GL_RGBA for 4.
        EXPECT_EQ(texture.inMode, int(c.format));
        EXPECT_EQ(texture.mode, int(c.format));
        EXPECT_EQ(readBack(texture, channels), bytes);
    }
}

TEST_F(TextureTest, SurfacesStoredOtherwiseAreConvertedBeforeTheUpload) {
    // One red, one green, one blue and one grey pixel, whatever the byte order in memory.
    const std::vector<std::uint8_t> rgb = {200, 10, 20, 30, 210, 40, 50, 60, 220, 90, 90, 90};
    struct Case {
        const char* name;
        Uint32 format;
        int channels; // of the texture
    };
    const Case cases[] = {
        {"BGR24", SDL_PIXELFORMAT_BGR24, 3},       {"RGB24", SDL_PIXELFORMAT_RGB24, 3},
        {"ARGB8888", SDL_PIXELFORMAT_ARGB8888, 4}, {"BGRA32", SDL_PIXELFORMAT_BGRA32, 4},
        {"RGBA32", SDL_PIXELFORMAT_RGBA32, 4},     {"RGB565", SDL_PIXELFORMAT_RGB565, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 4 × 1 surface in the case's own format, so fromBitmap has to convert it before the
        // upload.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 1, 32, c.format);
        ASSERT_NE(surface, nullptr);
        Bitmap bitmap(surface);
        for (int x = 0; x < 4; ++x) {
            SDL_Rect pixel{x, 0, 1, 1};
            SDL_FillRect(surface, &pixel,
                         SDL_MapRGBA(surface->format, rgb[x * 3], rgb[x * 3 + 1], rgb[x * 3 + 2], 255));
        }
        // What SDL itself reads back (a 16-bit format rounds the channels).
        std::vector<std::uint8_t> expected;
        for (int x = 0; x < 4; ++x) {
            std::uint8_t r, g, b;
            // Copies each pixel's BytesPerPixel bytes into a zeroed word for SDL_GetRGB; for 4
            // channels the expected alpha is 255, since every pixel was filled opaque.
            Uint32 word = 0;
            std::memcpy(&word, static_cast<std::uint8_t*>(surface->pixels) + x * surface->format->BytesPerPixel,
                        surface->format->BytesPerPixel);
            SDL_GetRGB(word, surface->format, &r, &g, &b);
            expected.insert(expected.end(), {r, g, b});
            if (c.channels == 4)
                expected.push_back(255);
        }
        Texture texture;
        texture.fromBitmap(bitmap, "picture");
        // Only formats that carry alpha upload as GL_RGBA.
        EXPECT_EQ(texture.inMode, c.channels == 4 ? int(GL_RGBA) : int(GL_RGB));
        EXPECT_EQ(readBack(texture, c.channels), expected);
    }
}

TEST_F(TextureTest, BitmapOverUnpaddedCallerRowsUploadsEveryRowInPlace) {
    // 3 × 2 RGB pixels in 9-byte rows: SDL keeps the pitch the caller gave.
    auto bytes = pattern(18);
    Bitmap bitmap(bytes.data(), 3, 2, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    ASSERT_TRUE(bitmap.valid());
    // A 9-byte pitch is no multiple of GL's default unpack alignment of 4, which by itself would
    // place the second row at 12 bytes.
    ASSERT_EQ(bitmap.surface()->pitch, 9);
    Texture texture;
    texture.fromBitmap(bitmap, "rows");
    EXPECT_EQ(readBack(texture, 3), bytes);
}

// Only the four mipmap filters build levels: from 8 × 8, level 1 is 4 wide, while without mipmaps
// level 1 is undefined and reports width 0. Anisotropy rises to min(16, the driver's maximum) for
// mipmap filters and stays at 1 for plain ones.
TEST_F(TextureTest, MipmapFiltersGenerateLevelsAndAnisotropyPlainFiltersNeither) {
    auto bytes = pattern(8 * 8 * 4);
    std::string path = writePng("mip.png", 8, 8, true, bytes);
    GLfloat maxAnisotropy = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    // Clears the error the query raises when the anisotropy extension is absent, so it is not left
    // pending.
    glGetError();
    struct Case {
        TextureFilterMode min;
        bool mipmaps;
    };
    const Case cases[] = {
        {TextureFilterMode::Nearest, false},
        {TextureFilterMode::Linear, false},
        {TextureFilterMode::NearestMipmapNearest, true},
        {TextureFilterMode::LinearMipmapNearest, true},
        {TextureFilterMode::NearestMipmapLinear, true},
        {TextureFilterMode::LinearMipmapLinear, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.min));
        Texture texture(path, c.min, TextureFilterMode::Nearest, TextureClampMode::ClampToEdge,
                        TextureClampMode::Mirror);
        EXPECT_EQ(texture.enableMipMaps, c.mipmaps);
        texture.bind(0);
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(value, int(c.min));
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
        EXPECT_EQ(value, int(GL_NEAREST));
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, int(GL_CLAMP_TO_EDGE));
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
        EXPECT_EQ(value, int(GL_MIRRORED_REPEAT));
        GLint level1Width = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
        EXPECT_EQ(level1Width, c.mipmaps ? 4 : 0);
        GLfloat anisotropy = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        // The anisotropy value is meaningful only where the extension exists.
        if (Texture::supportsAnisotropy) {
            EXPECT_EQ(anisotropy, c.mipmaps ? std::min(16.0f, maxAnisotropy) : 1.0f);
        }
    }
}

// create with no pixels still allocates RGBA storage; a driver may report the internal format as
// GL_RGBA or as the sized GL_RGBA8.
TEST_F(TextureTest, CreateWithoutPixelsDisposeTwiceAndUnitBinding) {
    Texture texture;
    EXPECT_FALSE(texture.valid());
    texture.create(4, 4, {});
    EXPECT_TRUE(texture.valid());
    EXPECT_EQ(texture.inMode, int(GL_RGBA));
    GLint internal = 0;
    texture.bind(0);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_TRUE(internal == int(GL_RGBA) || internal == int(GL_RGBA8));

    // bind(unit) makes that unit active, and applyParameters leaves unit 0 active when it returns.
    texture.bind(3);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, int(GL_TEXTURE0 + 3));
    texture.applyParameters();
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, int(GL_TEXTURE0));

    // The id is kept to check that dispose deleted the GL name; a second dispose on the invalid
    // texture does nothing and raises no GL error.
    GLuint id = texture.id();
    texture.dispose();
    EXPECT_FALSE(texture.valid());
    EXPECT_FALSE(glIsTexture(id));
    texture.dispose();
    EXPECT_FALSE(texture.valid());
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// An invalid bitmap is refused with the given name in the message, and recreate on a texture never
// created raises a message that starts with "OpenGL ErrorCode " (rfind at 0 tests the prefix). A
// missing file fails with SDL's own error text, which the Texture constructor passes on unchanged.
TEST_F(TextureTest, FailuresCarryTheirMessages) {
    EXPECT_EQ(test::raisedMessage([] {
                  Texture texture;
                  texture.fromBitmap(Bitmap(), "Page");
              }),
              "Page is invalid!");
    EXPECT_EQ(test::raisedMessage([] {
                  Texture texture;
                  texture.recreate(2, 2, {});
              }).rfind("OpenGL ErrorCode ", 0),
              0u);

    std::string missing = (test::testFolder() / "no-such-picture.png").string();
    std::string failure = test::raisedMessage([&] { Bitmap::load(missing); });
    EXPECT_EQ(failure, SDL_GetError());
    EXPECT_NE(failure, "");
    EXPECT_EQ(test::raisedMessage([&] {
                  Texture texture(missing, TextureFilterMode::Nearest, TextureFilterMode::Nearest,
                                  TextureClampMode::Repeat, TextureClampMode::Repeat);
              }),
              failure);
}

TEST_F(TextureTest, WhiteTextureIsOneOpaqueWhitePixel) {
    // A shared 1 × 1 texture whose one pixel reads back as opaque white.
    ASSERT_NE(Texture::white(), nullptr);
    EXPECT_EQ(readBack(*Texture::white(), 4), (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

// The bitmap wraps caller memory: 16 pixels of 4 bytes make a 64-byte pitch, and writes land in
// `pixels`. With red in the lowest byte, (10, 20, 30) becomes 0xFF1E140A, with 0x0A = 10, 0x14 =
// 20 and 0x1E = 30; setPixelRGBA(2, 3, …) writes word 3 × 16 + 2 = 50.
TEST(Bitmap, PixelsOverCallerMemoryAreWordsInRows) {
    std::vector<std::uint32_t> pixels(16 * 16, 0);
    Bitmap bitmap(pixels.data(), 16, 16, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    ASSERT_TRUE(bitmap.valid());
    EXPECT_EQ(bitmap.surface()->pitch, 64);
    EXPECT_EQ(bitmap.width(), 16);
    EXPECT_EQ(bitmap.height(), 16);

    bitmap.setPixel(1, 0, Color(10, 20, 30));
    EXPECT_EQ(pixels[1], 0xFF1E140Au); // opaque: mapRGB fills the alpha channel
    EXPECT_EQ(bitmap.getPixel(1, 0), Color(10, 20, 30));
    bitmap.setPixelRGBA(2, 3, 1, 2, 3, 4);
    EXPECT_EQ(pixels[3 * 16 + 2], 0x04030201u);
    EXPECT_EQ(bitmap.getPixelRGBA(2, 3), (std::array<std::uint8_t, 4>{1, 2, 3, 4}));

    // Outside the bitmap nothing is written and nothing read.
    std::vector<std::uint32_t> before = pixels;
    bitmap.setPixel(16, 0, Color::White);
    bitmap.setPixel(-1, 0, Color::White);
    bitmap.setPixel(0, 16, Color::White);
    EXPECT_EQ(pixels, before);
    EXPECT_EQ(bitmap.getPixel(0, -1), Color(0, 0, 0));

    // A 2 × 1 fill covers x 0 and 1 only, so pixel 2 keeps its 0.
    bitmap.fill(0, 0, 2, 1, Color(5, 6, 7));
    EXPECT_EQ(bitmap.getPixel(1, 0), Color(5, 6, 7));
    EXPECT_EQ(bitmap.getPixel(2, 0), Color(0, 0, 0));

    // Disposing zeroes the size; a second dispose does nothing.
    bitmap.dispose();
    EXPECT_FALSE(bitmap.valid());
    EXPECT_EQ(bitmap.width(), 0);
    EXPECT_EQ(bitmap.height(), 0);
    bitmap.dispose();
}

TEST(Bitmap, SavesBmpThatLoadsBackWithItsPixels) {
    Bitmap bitmap(3, 2, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    bitmap.fill(Color(1, 2, 3));
    bitmap.setPixel(2, 1, Color(250, 128, 7));
    std::string path = (vexa::test::testFolder() / "saved.bmp").string();
    bitmap.save(path);
    // The loaded BMP may come back in another pixel format, so it is converted to the saved
    // bitmap's format before pixels are compared.
    Bitmap loaded = Bitmap::load(path);
    Bitmap words = loaded.convert(bitmap.surface()->format);
    ASSERT_TRUE(words.valid());
    EXPECT_EQ(words.getPixel(0, 0), Color(1, 2, 3));
    EXPECT_EQ(words.getPixel(2, 1), Color(250, 128, 7));
}

// Three ways a Bitmap ends up invalid. On each, fills do nothing, mapRGB and mapRGBA return 0, and
// save leaves the existing file's contents as they were.
TEST(Bitmap, InvalidBitmapDoesNothingAndLeavesTheSaveTargetAlone) {
    std::string target = (vexa::test::testFolder() / "kept.bmp").string();
    {
        std::ofstream out(target, std::ios::binary);
        out << "earlier contents";
    }
    Bitmap defaultMade;
    Bitmap disposed(2, 2, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    disposed.dispose();
    Bitmap movedFrom(2, 2, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    Bitmap movedTo = std::move(movedFrom);
    struct Case {
        const char* name;
        Bitmap& bitmap;
    };
    // Case holds references, so the checks act on the very bitmaps made above.
    const Case cases[] = {{"default-made", defaultMade}, {"disposed", disposed}, {"moved from", movedFrom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bitmap.valid());
        c.bitmap.fill(Color(1, 2, 3));
        c.bitmap.fill(0, 0, 1, 1, Color(1, 2, 3));
        EXPECT_EQ(c.bitmap.mapRGB(Color(1, 2, 3)), 0u);
        EXPECT_EQ(c.bitmap.mapRGBA(1, 2, 3, 4), 0u);
        c.bitmap.save(target);
        std::ifstream in(target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier contents");
    }
}
