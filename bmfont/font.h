#pragma once

// A decoded bitmap-font descriptor: face, metrics, page file names, glyphs and
// kerning pairs, as the binary and the text forms both describe them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace bmfont {

struct Font {
    struct Info {
        std::int16_t fontSize = 0;
        std::uint8_t bitField = 0; // smooth 0x80, unicode 0x40, italic 0x20, bold 0x10
        std::uint8_t charSet = 0;
        std::uint16_t stretchH = 0;
        std::uint8_t aa = 0;
        std::uint8_t padding[4] = {};
        std::uint8_t spacing[2] = {};
        std::string fontName;
        std::uint8_t outline = 0;

        bool operator==(const Info&) const = default;
    };

    struct Common {
        std::uint16_t lineHeight = 0;
        std::uint16_t base = 0;
        std::uint16_t scaleW = 0;
        std::uint16_t scaleH = 0;
        std::uint16_t pages = 0;
        std::uint8_t bitField = 0; // packed 0x01
        std::uint8_t alphaChnl = 0; // "Chnl" as the format names its fields
        std::uint8_t redChnl = 0;
        std::uint8_t greenChnl = 0;
        std::uint8_t blueChnl = 0;

        bool operator==(const Common&) const = default;
    };

    // A glyph. The default one (id 0xFFFF) stands for "no such glyph".
    struct Char {
        std::uint32_t id = 0xFFFF;
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
        std::int16_t xoffset = 0;
        std::int16_t yoffset = 0;
        std::int16_t xadvance = 0;
        std::uint8_t page = 0;
        std::uint8_t chnl = 1; // the format's own name

        bool operator==(const Char&) const = default;
    };

    struct Kerning {
        std::uint32_t first = 0xFFFF;
        std::uint32_t second = 0xFFFF;
        std::int16_t amount = 0;

        bool operator==(const Kerning&) const = default;
    };

    // Form codes of `type`.
    enum Type : std::uint8_t { nothingRead = 0, binaryForm = 1, xmlForm = 2, textForm = 3 };

    std::uint8_t fileVersion = 0;
    Info info;
    Common common;
    std::vector<std::string> pages;
    std::vector<Char> chars;
    std::vector<Kerning> kernings;
    std::uint8_t type = nothingRead;

    // The first glyph with this id, else the default glyph. Linear scan.
    Char getChar(std::uint32_t id) const;

    // The amount of the first pair (first, second), in that order, else 0.
    std::int16_t getKerning(std::uint32_t first, std::uint32_t second) const;

    bool operator==(const Font&) const = default;
};

// Parts of a descriptor that parseFnt passes over. Glyphs are always read.
enum ParseFlags : std::uint8_t {
    none = 0,
    skipInfo = 1,
    skipCommon = 2,
    skipKerning = 4,
    skipPages = 8,
    skipMeta = skipInfo | skipCommon,
    skipNonChar = skipInfo | skipCommon | skipKerning | skipPages,
};

constexpr ParseFlags operator|(ParseFlags a, ParseFlags b) {
    return static_cast<ParseFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// A descriptor that cannot be read.
class InvalidFormatException : public platform::Exception {
public:
    using Exception::Exception;
};

} // namespace bmfont
