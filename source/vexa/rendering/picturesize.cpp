#include "vexa/rendering/picturesize.h"

#include "platform/littleendian.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace vexa::rendering {

namespace {

// Reads `bytes.size()` bytes at `offset`; false when the file ends first.
template <std::size_t N>
bool readAt(SDL_RWops* source, std::int64_t offset, std::array<std::uint8_t, N>& bytes) {
    return SDL_RWseek(source, offset, RW_SEEK_SET) == offset && SDL_RWread(source, bytes.data(), 1, N) == N;
}

std::optional<std::uint8_t> nextByte(SDL_RWops* source) {
    std::uint8_t byte = 0;
    if (SDL_RWread(source, &byte, 1, 1) != 1)
        return std::nullopt;
    return byte;
}

std::uint64_t bigEndian(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

std::uint64_t littleEndian16(const std::uint8_t* bytes) { return platform::littleEndianAt<std::uint16_t>(bytes); }

using Measure = std::optional<PictureSize> (*)(SDL_RWops* source);

// Sides stored as two big-endian 32-bit numbers from byte `At` on: a PNG's
// first chunk, IHDR, from 16, a QOI's header from 4.
template <std::size_t At>
std::optional<PictureSize> bigEndianSides(SDL_RWops* source) {
    std::array<std::uint8_t, At + 8> head{};
    if (!readAt(source, 0, head))
        return std::nullopt;
    return PictureSize{bigEndian(&head[At], 4), bigEndian(&head[At + 4], 4)};
}

std::optional<PictureSize> bmpSize(SDL_RWops* source) {
    std::array<std::uint8_t, 26> head{};
    if (!readAt(source, 0, head))
        return std::nullopt;
    const std::uint32_t infoSize = platform::littleEndianAt<std::uint32_t>(&head[14]);
    // OS/2's core header holds 16-bit sides.
    if (infoSize == 12)
        return PictureSize{littleEndian16(&head[18]), littleEndian16(&head[20])};
    // A negative height stores the rows top down.
    auto magnitude = [&head](std::size_t at) {
        return std::uint64_t(std::abs(std::int64_t(platform::littleEndianAt<std::int32_t>(&head[at]))));
    };
    if (infoSize >= 40)
        return PictureSize{magnitude(18), magnitude(22)};
    // The reader refuses other headers before it makes a surface.
    return std::nullopt;
}

// The larger of the logical screen and the first image, walking over the
// colour table and the extension blocks before it as the reader does.
std::optional<PictureSize> gifSize(SDL_RWops* source) {
    std::array<std::uint8_t, 13> screen{};
    if (!readAt(source, 0, screen))
        return std::nullopt;
    const std::uint8_t flags = screen[10];
    const std::int64_t colours = (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0;
    if (SDL_RWseek(source, 13 + colours, RW_SEEK_SET) != 13 + colours)
        return std::nullopt;
    for (;;) {
        std::optional<std::uint8_t> block = nextByte(source);
        if (!block || *block == ';')
            return std::nullopt;
        if (*block == '!') {
            if (!nextByte(source))
                return std::nullopt;
            for (;;) {
                std::optional<std::uint8_t> length = nextByte(source);
                if (!length)
                    return std::nullopt;
                if (*length == 0)
                    break;
                SDL_RWseek(source, *length, RW_SEEK_CUR);
            }
        } else if (*block == ',') {
            std::array<std::uint8_t, 8> place{};
            if (SDL_RWread(source, place.data(), 1, place.size()) != place.size())
                return std::nullopt;
            return PictureSize{std::max(littleEndian16(&screen[6]), littleEndian16(&place[4])),
                               std::max(littleEndian16(&screen[8]), littleEndian16(&place[6]))};
        }
        // Any other byte is skipped, as the reader skips it.
    }
}

// The frame header (SOF0 to SOF15 but DHT, JPG and DAC), found over the
// markers before it as the decoder finds them: bytes that are no marker are
// skipped, and so are fill bytes and stuffed zeros.
std::optional<PictureSize> jpegSize(SDL_RWops* source) {
    if (SDL_RWseek(source, 2, RW_SEEK_SET) != 2)
        return std::nullopt;
    for (;;) {
        std::optional<std::uint8_t> byte = nextByte(source);
        while (byte && *byte != 0xFF)
            byte = nextByte(source);
        while (byte && *byte == 0xFF)
            byte = nextByte(source);
        if (!byte)
            return std::nullopt;
        const std::uint8_t marker = *byte;
        if (marker == 0 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // A second start, the end or a scan before the frame: the decoder fails.
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return std::nullopt;
        std::array<std::uint8_t, 2> length{};
        if (SDL_RWread(source, length.data(), 1, 2) != 2 || bigEndian(length.data(), 2) < 2)
            return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            std::array<std::uint8_t, 5> sides{};
            if (SDL_RWread(source, sides.data(), 1, sides.size()) != sides.size())
                return std::nullopt;
            return PictureSize{bigEndian(&sides[3], 2), bigEndian(&sides[1], 2)};
        }
        SDL_RWseek(source, std::int64_t(bigEndian(length.data(), 2)) - 2, RW_SEEK_CUR);
    }
}

// Width and height as the reader takes them: decimal numbers after white
// space, where "#" opens a comment up to the end of its line.
std::optional<PictureSize> pnmSize(SDL_RWops* source) {
    if (SDL_RWseek(source, 2, RW_SEEK_SET) != 2)
        return std::nullopt;
    auto number = [source]() -> std::optional<std::uint64_t> {
        std::optional<std::uint8_t> c;
        do {
            c = nextByte(source);
            if (c && *c == '#')
                while (c && *c != '\r' && *c != '\n')
                    c = nextByte(source);
        } while (c && std::isspace(*c));
        if (!c || !std::isdigit(*c))
            return std::nullopt;
        // Past 2^32 the value only has to stay too large.
        std::uint64_t value = 0;
        for (; c && std::isdigit(*c); c = nextByte(source))
            value = std::min<std::uint64_t>(value * 10 + std::uint64_t(*c - '0'), std::uint64_t(1) << 40);
        return value;
    };
    std::optional<std::uint64_t> width = number();
    std::optional<std::uint64_t> height = width ? number() : std::nullopt;
    if (!height)
        return std::nullopt;
    return PictureSize{*width, *height};
}

std::optional<PictureSize> tgaSize(SDL_RWops* source) {
    std::array<std::uint8_t, 18> head{};
    if (!readAt(source, 0, head))
        return std::nullopt;
    return PictureSize{littleEndian16(&head[12]), littleEndian16(&head[14])};
}

struct Format {
    std::string_view name;
    int (*is)(SDL_RWops* source);
    Measure measure; // null: not measured
};

// The formats with a signature, in the order in which the library tries them.
constexpr Format formats[] = {
    {"AVIF", IMG_isAVIF, nullptr},
    {"CUR", IMG_isCUR, nullptr},
    {"ICO", IMG_isICO, nullptr},
    {"BMP", IMG_isBMP, bmpSize},
    {"GIF", IMG_isGIF, gifSize},
    {"JPG", IMG_isJPG, jpegSize},
    {"JXL", IMG_isJXL, nullptr},
    {"LBM", IMG_isLBM, nullptr},
    {"PCX", IMG_isPCX, nullptr},
    {"PNG", IMG_isPNG, bigEndianSides<16>},
    {"PNM", IMG_isPNM, pnmSize},
    {"SVG", IMG_isSVG, nullptr},
    {"TIF", IMG_isTIF, nullptr},
    {"XCF", IMG_isXCF, nullptr},
    {"XPM", IMG_isXPM, nullptr},
    {"XV", IMG_isXV, nullptr},
    {"WEBP", IMG_isWEBP, nullptr},
    {"QOI", IMG_isQOI, bigEndianSides<4>},
};

DeclaredSize measured(std::optional<PictureSize> size, std::string_view format) {
    if (!size)
        return {DeclaredSize::Kind::Nothing, {0, 0}, format};
    return {DeclaredSize::Kind::Measured, *size, format};
}

} // namespace

DeclaredSize declaredSize(SDL_RWops* source, std::string_view extension) {
    // The library compares the type it is given without regard to case.
    const bool tga = extension.size() == 3 && std::toupper(extension[0]) == 'T' && std::toupper(extension[1]) == 'G' &&
                     std::toupper(extension[2]) == 'A';
    if (tga)
        return measured(tgaSize(source), "TGA");
    for (const Format& format : formats) {
        SDL_RWseek(source, 0, RW_SEEK_SET);
        if (!format.is(source))
            continue;
        if (!format.measure)
            return {DeclaredSize::Kind::Unmeasured, {0, 0}, format.name};
        return measured(format.measure(source), format.name);
    }
    return {};
}

} // namespace vexa::rendering
