#include "vexa/rendering/picturesize.h"

#include "vexa/rendering/gifcodes.h"
#include "vexa/rendering/xcflayout.h"

#include "platform/littleendian.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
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

// The image the reader decodes: its sides and its LZW code size, the source
// left at its data. Found over the colour table and the extension blocks
// before it as the reader finds it. The reader passes over an image with no
// pixels or with a code size past LZW's 12 bits: it goes on looking for the
// next image right after the code size byte, reading the image's data as any
// other bytes.
struct GifImage {
    PictureSize screen;
    PictureSize image;
    int codeSize;
};

std::optional<GifImage> gifImage(SDL_RWops* source) {
    std::array<std::uint8_t, 13> screen{};
    if (!readAt(source, 0, screen))
        return std::nullopt;
    auto colourTable = [](std::uint8_t flags) -> std::int64_t { return (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0; };
    const std::int64_t colours = colourTable(screen[10]);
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
            std::array<std::uint8_t, 9> place{};
            if (SDL_RWread(source, place.data(), 1, place.size()) != place.size())
                return std::nullopt;
            SDL_RWseek(source, colourTable(place[8]), RW_SEEK_CUR);
            const std::optional<std::uint8_t> codeSize = nextByte(source);
            const std::uint64_t width = littleEndian16(&place[4]), height = littleEndian16(&place[6]);
            if (width == 0 || height == 0 || (codeSize && *codeSize > 12))
                continue;
            // With no code size the reader decodes nothing: no data follows.
            return GifImage{{littleEndian16(&screen[6]), littleEndian16(&screen[8])}, {width, height},
                            codeSize.value_or(0)};
        }
        // Any other byte is skipped, as the reader skips it.
    }
}

// The larger of the logical screen and the image the reader decodes.
std::optional<PictureSize> gifSize(SDL_RWops* source) {
    const std::optional<GifImage> found = gifImage(source);
    if (!found)
        return std::nullopt;
    return PictureSize{std::max(found->screen.width, found->image.width),
                       std::max(found->screen.height, found->image.height)};
}

const char* gifFault(SDL_RWops* source) {
    const std::optional<GifImage> found = gifImage(source);
    if (found && gifCodesLoop(source, found->codeSize, found->image.width * found->image.height))
        return "holds GIF data whose codes loop, which the image library cannot decode";
    return nullptr;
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

std::uint64_t endian(const std::uint8_t* bytes, std::size_t count, bool big) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= std::uint64_t(bytes[i]) << (8 * (big ? count - 1 - i : i));
    return value;
}

// The first directory's width and length, each taken from the first entry of
// its tag (libtiff ignores repeats) in any of the integer types it accepts
// there, in either byte order.
std::optional<PictureSize> tiffSize(SDL_RWops* source) {
    std::array<std::uint8_t, 8> head{};
    if (!readAt(source, 0, head))
        return std::nullopt;
    const bool big = head[0] == 'M';
    const std::int64_t directory = std::int64_t(endian(&head[4], 4, big));
    std::array<std::uint8_t, 2> count{};
    if (!readAt(source, directory, count))
        return std::nullopt;
    std::optional<std::uint64_t> sides[2];
    for (std::uint64_t entry = 0; entry < endian(count.data(), 2, big); ++entry) {
        std::array<std::uint8_t, 12> field{};
        if (SDL_RWread(source, field.data(), 1, field.size()) != field.size())
            return std::nullopt;
        const std::uint64_t tag = endian(&field[0], 2, big);
        if ((tag != 256 && tag != 257) || sides[tag - 256])
            continue;
        // BYTE, SHORT, LONG and their signed kinds; one value, held in the entry.
        const std::uint64_t type = endian(&field[2], 2, big);
        const std::size_t size = type == 1 || type == 6   ? 1
                                 : type == 3 || type == 8 ? 2
                                 : type == 4 || type == 9 ? 4
                                                          : 0;
        if (size == 0 || endian(&field[4], 4, big) != 1)
            return std::nullopt;
        const std::uint64_t value = endian(&field[8], size, big);
        if (type >= 6 && value >> (8 * size - 1))
            return std::nullopt;
        sides[tag - 256] = value;
    }
    if (!sides[0] || !sides[1])
        return std::nullopt;
    return PictureSize{*sides[0], *sides[1]};
}

// The canvas of an extended file, else the sides of its one lossy or
// lossless bitstream.
std::optional<PictureSize> webpSize(SDL_RWops* source) {
    std::array<std::uint8_t, 30> head{};
    if (!readAt(source, 0, head))
        return std::nullopt;
    const std::string_view chunk(reinterpret_cast<const char*>(&head[12]), 4);
    if (chunk == "VP8X")
        return PictureSize{endian(&head[24], 3, false) + 1, endian(&head[27], 3, false) + 1};
    if (chunk == "VP8L") {
        if (head[20] != 0x2F)
            return std::nullopt;
        const std::uint64_t bits = endian(&head[21], 4, false);
        return PictureSize{(bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1};
    }
    if (chunk == "VP8 ") {
        if (head[23] != 0x9D || head[24] != 0x01 || head[25] != 0x2A)
            return std::nullopt;
        return PictureSize{littleEndian16(&head[26]) & 0x3FFF, littleEndian16(&head[28]) & 0x3FFF};
    }
    return std::nullopt;
}

// The reader decodes the directory's entry of the most colours (0 counting
// as 256; the first of equals) at the size of the bitmap header it points
// to, whose height counts the mask's rows too; it reads no other header.
std::optional<PictureSize> iconSize(SDL_RWops* source) {
    std::array<std::uint8_t, 6> head{};
    if (!readAt(source, 0, head))
        return std::nullopt;
    std::uint64_t mostColours = 0;
    std::int64_t chosen = -1;
    for (std::uint64_t entry = 0; entry < littleEndian16(&head[4]); ++entry) {
        std::array<std::uint8_t, 16> place{};
        if (!readAt(source, std::int64_t(6 + 16 * entry), place))
            return std::nullopt;
        const std::uint64_t colours = place[2] == 0 ? 256 : place[2];
        if (colours > mostColours) {
            mostColours = colours;
            chosen = std::int64_t(platform::littleEndianAt<std::uint32_t>(&place[12]));
        }
    }
    std::array<std::uint8_t, 12> bitmap{};
    if (chosen < 0 || !readAt(source, chosen, bitmap) || platform::littleEndianAt<std::uint32_t>(&bitmap[0]) != 40)
        return std::nullopt;
    const std::int32_t width = platform::littleEndianAt<std::int32_t>(&bitmap[4]);
    const std::int32_t height = platform::littleEndianAt<std::int32_t>(&bitmap[8]);
    if (width < 0 || height < 0)
        return std::nullopt;
    return PictureSize{std::uint64_t(width), (std::uint64_t(height) + 1) / 2};
}

// The window from (xmin, ymin) to (xmax, ymax), both ends included.
std::optional<PictureSize> pcxSize(SDL_RWops* source) {
    std::array<std::uint8_t, 12> head{};
    if (!readAt(source, 0, head))
        return std::nullopt;
    const std::int64_t width = std::int64_t(littleEndian16(&head[8])) - std::int64_t(littleEndian16(&head[4])) + 1;
    const std::int64_t height = std::int64_t(littleEndian16(&head[10])) - std::int64_t(littleEndian16(&head[6])) + 1;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return PictureSize{std::uint64_t(width), std::uint64_t(height)};
}

// The last bitmap header before the body, over chunks padded to an even
// length; the reader makes its rows a whole number of 16-pixel words wide,
// and with no header it makes an empty picture. An interleaved bitmap of
// more than 8 planes with a palette is refused too: the reader writes past
// its palette on one.
std::optional<PictureSize> lbmSize(SDL_RWops* source) {
    std::array<std::uint8_t, 12> form{};
    if (!readAt(source, 0, form))
        return std::nullopt;
    const bool interleaved = std::string_view(reinterpret_cast<const char*>(&form[8]), 4) == "ILBM";
    PictureSize size{0, 0};
    std::uint8_t planes = 0;
    bool palette = false;
    for (std::int64_t at = 12;;) {
        std::array<std::uint8_t, 8> chunk{};
        if (!readAt(source, at, chunk))
            return std::nullopt;
        const std::string_view name(reinterpret_cast<const char*>(chunk.data()), 4);
        if (name == "BODY")
            return interleaved && palette && planes > 8 ? std::nullopt : std::optional(size);
        const std::int64_t length = std::int64_t(bigEndian(&chunk[4], 4));
        palette = palette || name == "CMAP";
        if (name == "BMHD") {
            std::array<std::uint8_t, 9> header{};
            if (length < 20 || !readAt(source, at + 8, header))
                return std::nullopt;
            size = {(bigEndian(&header[0], 2) + 15) / 16 * 16, bigEndian(&header[2], 2)};
            planes = header[8];
        }
        at += 8 + length + (length & 1);
    }
}

// Width and height follow the 14 bytes of "gimp xcf " and the version,
// wherever the version's text ends.
std::optional<PictureSize> xcfSize(SDL_RWops* source) { return bigEndianSides<14>(source); }

// A decimal number as the readers scan one: white space, a sign, digits,
// taken into a 64-bit long that stops at its largest value and then cut to a
// 32-bit int. Nothing read is 0.
std::optional<std::int64_t> scannedInt(std::string_view& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    if (at == text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return std::nullopt;
    std::uint64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min<std::uint64_t>(value * 10 + std::uint64_t(text[at] - '0'), std::uint64_t(1) << 63);
    text.remove_prefix(at);
    const std::uint64_t clamped = negative ? (value > (std::uint64_t(1) << 63) ? std::uint64_t(1) << 63 : value)
                                           : std::min(value, (std::uint64_t(1) << 63) - 1);
    const std::uint64_t bits = negative ? 0 - clamped : clamped;
    return std::int64_t(std::int32_t(std::uint32_t(bits)));
}

// Up to `limit` bytes of the file from its start.
std::string headText(SDL_RWops* source, std::size_t limit) {
    std::string text(limit, '\0');
    SDL_RWseek(source, 0, RW_SEEK_SET);
    text.resize(SDL_RWread(source, text.data(), 1, limit));
    return text;
}

// The two numbers on the line after the one that starts with
// "#END_OF_COMMENTS"; a number missing is 0.
std::optional<PictureSize> xvSize(SDL_RWops* source) {
    const std::string text = headText(source, 1 << 16);
    std::size_t line = 0;
    for (;;) {
        const std::size_t end = text.find('\n', line);
        if (end == std::string::npos)
            return std::nullopt;
        if (std::string_view(text).substr(line).starts_with("#END_OF_COMMENTS"))
            break;
        line = end + 1;
    }
    const std::size_t start = text.find('\n', line) + 1;
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
        return std::nullopt;
    std::string_view values = std::string_view(text).substr(start, end - start);
    const std::int64_t width = scannedInt(values).value_or(0);
    const std::int64_t height = width ? scannedInt(values).value_or(0) : 0;
    if (width < 0 || height < 0)
        return std::nullopt;
    return PictureSize{std::uint64_t(width), std::uint64_t(height)};
}

// A length of an <svg> element in pixels at 96 to the inch: a number that
// starts the value, then an optional unit. A relative unit (%, em, ex) or a
// value that is no number counts as none given: 0.
double svgLength(std::string_view value) {
    std::string number;
    std::size_t at = 0;
    auto digits = [&] {
        while (at < value.size() && std::isdigit(static_cast<unsigned char>(value[at])))
            number += value[at++];
    };
    if (at < value.size() && (value[at] == '+' || value[at] == '-'))
        number += value[at++];
    digits();
    if (at < value.size() && value[at] == '.') {
        number += value[at++];
        digits();
    }
    if (number.find_first_of("0123456789") == std::string::npos)
        return 0;
    if (at + 1 < value.size() && (value[at] == 'e' || value[at] == 'E') &&
        (std::isdigit(static_cast<unsigned char>(value[at + 1])) ||
         ((value[at + 1] == '+' || value[at + 1] == '-') && at + 2 < value.size() &&
          std::isdigit(static_cast<unsigned char>(value[at + 2]))))) {
        number += value[at++];
        number += value[at++];
        digits();
    }
    const double length = std::strtod(number.c_str(), nullptr);
    const std::string_view unit = value.substr(at, 2);
    constexpr std::pair<std::string_view, double> units[] = {
        {"px", 1}, {"pt", 96.0 / 72}, {"pc", 16}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96},
        {"em", 0}, {"ex", 0},
    };
    if (unit.starts_with('%'))
        return 0;
    for (const auto& [name, scale] : units)
        if (unit == name)
            return length * scale;
    return length;
}

// The size the rasterizer renders at: each side is the last <svg> element's
// width or height, else its view box's, rounded up. Past those it renders at
// the bounds of the shapes, which only drawing them tells: unread.
std::optional<PictureSize> svgSize(SDL_RWops* source) {
    const std::string text = headText(source, std::size_t(std::max<Sint64>(SDL_RWsize(source), 0)));
    double width = 0, height = 0, boxWidth = 0, boxHeight = 0;
    constexpr std::string_view space = " \t\r\n";
    // Elements run from '<' to the next '>', quotes or not, as the parser takes them.
    for (std::size_t open = text.find('<'); open != std::string::npos;) {
        const std::size_t close = text.find('>', open);
        if (close == std::string::npos)
            break;
        std::string_view element = std::string_view(text).substr(open + 1, close - open - 1);
        open = text.find('<', close);
        if (!element.starts_with("svg") || (element.size() > 3 && space.find(element[3]) == std::string_view::npos &&
                                            element[3] != '/'))
            continue;
        element.remove_prefix(3);
        // Attributes: a name, '=' between optional white space, a quoted
        // value. An element written otherwise is not read.
        for (;;) {
            const std::size_t name = element.find_first_not_of(space);
            if (name == std::string_view::npos || element.substr(name) == "/")
                break;
            const std::size_t nameEnd = std::min(element.find_first_of(" \t\r\n=", name), element.size());
            const std::string_view key = element.substr(name, nameEnd - name);
            const std::size_t equals = std::min(element.find_first_not_of(space, nameEnd), element.size());
            const std::size_t quote = std::min(element.find_first_not_of(space, equals + 1), element.size());
            if (equals == element.size() || element[equals] != '=' || quote == element.size() ||
                (element[quote] != '"' && element[quote] != '\''))
                return std::nullopt;
            const std::size_t valueEnd = element.find(element[quote], quote + 1);
            if (valueEnd == std::string_view::npos)
                return std::nullopt;
            const std::string_view value = element.substr(quote + 1, valueEnd - quote - 1);
            if (key == "width")
                width = svgLength(value);
            else if (key == "height")
                height = svgLength(value);
            else if (key == "viewBox") {
                double box[4] = {0, 0, 0, 0};
                std::string_view rest = value;
                for (double& number : box) {
                    const std::size_t start = rest.find_first_not_of(" \t\r\n,");
                    if (start == std::string_view::npos)
                        break;
                    rest.remove_prefix(start);
                    const std::size_t end = std::min(rest.find_first_of(" \t\r\n,"), rest.size());
                    number = svgLength(rest.substr(0, end));
                    rest.remove_prefix(end);
                }
                boxWidth = box[2];
                boxHeight = box[3];
            }
            element.remove_prefix(valueEnd + 1);
        }
    }
    const double sides[2] = {width > 0 ? width : boxWidth, height > 0 ? height : boxHeight};
    if (!(sides[0] > 0) || !(sides[1] > 0))
        return std::nullopt;
    // Past 2^32 the value only has to stay too large.
    auto pixels = [](double side) { return std::uint64_t(std::ceil(std::min(side, std::ldexp(1.0, 40)))); };
    return PictureSize{pixels(sides[0]), pixels(sides[1])};
}

struct Format {
    std::string_view name;
    int (*is)(SDL_RWops* source);
    Measure measure; // null: not measured
    // What a size the header does not give (cut short, or a field the reader
    // would take otherwise) means: Nothing where the reader is known to fail
    // on it before it makes room for pixels, else Unmeasured, so that the file
    // is refused rather than left to a reader that may make room for any size.
    DeclaredSize::Kind unread = DeclaredSize::Kind::Unmeasured;
    // What the reader would do wrong decoding a file of the format that
    // declares a size it can hold, as words that follow the file's name;
    // null where nothing. Null: never.
    const char* (*fault)(SDL_RWops* source) = nullptr;
};

// The formats with a signature, in the order in which the library tries them.
constexpr Format formats[] = {
    {"AVIF", IMG_isAVIF, nullptr},
    {"CUR", IMG_isCUR, iconSize},
    {"ICO", IMG_isICO, iconSize},
    {"BMP", IMG_isBMP, bmpSize, DeclaredSize::Kind::Nothing},
    {"GIF", IMG_isGIF, gifSize, DeclaredSize::Kind::Nothing, gifFault},
    {"JPG", IMG_isJPG, jpegSize, DeclaredSize::Kind::Nothing},
    {"JXL", IMG_isJXL, nullptr},
    {"LBM", IMG_isLBM, lbmSize},
    {"PCX", IMG_isPCX, pcxSize},
    {"PNG", IMG_isPNG, bigEndianSides<16>, DeclaredSize::Kind::Nothing},
    {"PNM", IMG_isPNM, pnmSize, DeclaredSize::Kind::Nothing},
    {"SVG", IMG_isSVG, svgSize},
    {"TIF", IMG_isTIF, tiffSize},
    {"XCF", IMG_isXCF, xcfSize, DeclaredSize::Kind::Unmeasured, xcfFault},
    {"XPM", IMG_isXPM, nullptr},
    {"XV", IMG_isXV, xvSize},
    {"WEBP", IMG_isWEBP, webpSize},
    {"QOI", IMG_isQOI, bigEndianSides<4>, DeclaredSize::Kind::Nothing},
};

DeclaredSize measured(std::optional<PictureSize> size, std::string_view format,
                      DeclaredSize::Kind unread = DeclaredSize::Kind::Nothing) {
    if (!size)
        return {unread, {0, 0}, format};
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
        return measured(format.measure(source), format.name, format.unread);
    }
    return {};
}

std::string_view decodingFault(SDL_RWops* source, const DeclaredSize& declared) {
    if (declared.kind != DeclaredSize::Kind::Measured)
        return {};
    for (const Format& format : formats)
        if (format.name == declared.format && format.fault) {
            SDL_RWseek(source, 0, RW_SEEK_SET);
            const char* fault = format.fault(source);
            return fault ? fault : std::string_view();
        }
    return {};
}

} // namespace vexa::rendering
