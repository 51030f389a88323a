#pragma once

// Small picture files built byte by byte, in the formats whose size the
// loader reads from a header: a picture of `width` × `height` with its
// pixels, or with `pixels` false the header alone (or as little after it as
// the image library needs to take the file for one of its formats).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::test::pictures {

using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

inline void appendLittle(Bytes& bytes, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

inline void appendBig(Bytes& bytes, std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

inline void appendNumber(Bytes& bytes, std::uint64_t value, int count, bool big) {
    big ? appendBig(bytes, value, count) : appendLittle(bytes, value, count);
}

// A grey TIFF of one strip, little- or big-endian, its sides as SHORT (3) or
// LONG (4) fields.
inline Bytes tiff(std::uint32_t width, std::uint32_t height, bool pixels, bool big, int sideType) {
    Bytes bytes;
    append(bytes, big ? "MM" : "II");
    appendNumber(bytes, 42, 2, big);
    appendNumber(bytes, 8, 4, big);
    struct Field {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    const std::uint32_t count = pixels ? width * height : 0;
    const Field fields[] = {{256, std::uint16_t(sideType), width}, {257, std::uint16_t(sideType), height},
                            {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, 8 + 2 + 9 * 12 + 4}, {277, 3, 1},
                            {278, 4, height}, {279, 4, count}};
    appendNumber(bytes, std::size(fields), 2, big);
    for (const Field& field : fields) {
        appendNumber(bytes, field.tag, 2, big);
        appendNumber(bytes, field.type, 2, big);
        appendNumber(bytes, 1, 4, big);
        // A SHORT stands in the first two bytes of the value.
        if (field.type == 3) {
            appendNumber(bytes, field.value, 2, big);
            appendNumber(bytes, 0, 2, big);
        } else {
            appendNumber(bytes, field.value, 4, big);
        }
    }
    appendNumber(bytes, 0, 4, big);
    bytes.resize(bytes.size() + count, 120);
    return bytes;
}

// A RIFF file of WEBP chunks, each padded to an even length.
inline Bytes webp(const std::vector<std::pair<std::string_view, Bytes>>& chunks) {
    Bytes body;
    append(body, "WEBP");
    for (const auto& [name, data] : chunks) {
        append(body, name);
        appendLittle(body, data.size(), 4);
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() % 2)
            body.push_back(0);
    }
    Bytes bytes;
    append(bytes, "RIFF");
    appendLittle(bytes, body.size(), 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// A lossless bitstream (sides of 1 to 16384) whose five prefix codes hold
// one symbol each, so that every pixel takes no bits: all one colour.
inline Bytes vp8l(std::uint32_t width, std::uint32_t height) {
    Bytes bytes;
    std::uint64_t bits = 0;
    int used = 0;
    auto put = [&](std::uint64_t value, int count) {
        bits |= value << used;
        used += count;
        while (used >= 8) {
            bytes.push_back(std::uint8_t(bits));
            bits >>= 8;
            used -= 8;
        }
    };
    put(0x2F, 8);
    put(width - 1, 14);
    put(height - 1, 14);
    put(0, 4);    // no alpha, version 0
    put(0, 3);    // no transform, no colour cache, no meta codes
    for (std::uint32_t symbol : {0x40u, 0x80u, 0xC0u, 0xFFu, 0u})
        put(1 | 0 << 1 | 1 << 2 | symbol << 3, 11); // simple code, one 8-bit symbol
    put(0, 7);
    return bytes;
}

inline Bytes webpLossless(std::uint32_t width, std::uint32_t height, bool) {
    return webp({{"VP8L", vp8l(width, height)}});
}

// An extended file: the canvas, then a lossless image of its size (sides of
// up to 16384; a larger canvas holds a 1 × 1 image, which the decoder
// refuses, but after the size check).
inline Bytes webpExtended(std::uint32_t width, std::uint32_t height, bool) {
    Bytes canvas{0, 0, 0, 0};
    appendLittle(canvas, width - 1, 3);
    appendLittle(canvas, height - 1, 3);
    const bool fits = width <= 16384 && height <= 16384;
    return webp({{"VP8X", canvas}, {"VP8L", vp8l(fits ? width : 1, fits ? height : 1)}});
}

// A lossy key frame's header (sides of up to 16383) with no frame data.
inline Bytes webpLossy(std::uint32_t width, std::uint32_t height, bool) {
    Bytes frame{0x10, 0x02, 0x00, 0x9D, 0x01, 0x2A};
    appendLittle(frame, width, 2);
    appendLittle(frame, height, 2);
    frame.resize(30, 0);
    return webp({{"VP8 ", frame}});
}

// An icon (type 1) or cursor (type 2) of one 32-bit bitmap, whose header
// counts the mask's rows in its height; the directory gives 0, which means
// 256, as the reader takes the bitmap's own size.
inline Bytes icon(std::uint32_t width, std::uint32_t height, bool pixels, int type) {
    Bytes bytes;
    appendLittle(bytes, 0, 2);
    appendLittle(bytes, std::uint64_t(type), 2);
    appendLittle(bytes, 1, 2);
    const std::uint64_t maskRow = (width + 31) / 32 * 4;
    const std::uint64_t image = 40 + (pixels ? (4 * std::uint64_t(width) + maskRow) * height : 0);
    bytes.insert(bytes.end(), {0, 0, 0, 0, 1, 0, 32, 0});
    appendLittle(bytes, image, 4);
    appendLittle(bytes, 22, 4);
    appendLittle(bytes, 40, 4);
    appendLittle(bytes, width, 4);
    appendLittle(bytes, 2 * std::uint64_t(height), 4);
    bytes.insert(bytes.end(), {1, 0, 32, 0});
    bytes.resize(bytes.size() + 24, 0);
    if (pixels) {
        for (std::uint64_t i = 0; i < std::uint64_t(width) * height; ++i)
            bytes.insert(bytes.end(), {0x30, 0x60, 0x90, 0xFF});
        bytes.resize(bytes.size() + maskRow * height, 0);
    }
    return bytes;
}

inline Bytes ico(std::uint32_t width, std::uint32_t height, bool pixels) { return icon(width, height, pixels, 1); }
inline Bytes cur(std::uint32_t width, std::uint32_t height, bool pixels) { return icon(width, height, pixels, 2); }

// An 8-bit PCX whose window starts at (2, 4), run-length coded, with its
// 256-colour palette at the end.
inline Bytes pcx(std::uint32_t width, std::uint32_t height, bool pixels) {
    Bytes bytes{0x0A, 5, 1, 8};
    appendLittle(bytes, 2, 2);
    appendLittle(bytes, 4, 2);
    appendLittle(bytes, 2 + width - 1, 2);
    appendLittle(bytes, 4 + height - 1, 2);
    bytes.resize(65, 0);
    const std::uint32_t line = width + width % 2;
    bytes.push_back(1);
    appendLittle(bytes, line, 2);
    bytes.resize(128, 0);
    if (pixels) {
        for (std::uint32_t i = 0; i < line * height; ++i)
            bytes.insert(bytes.end(), {0xC1, 7});
        bytes.push_back(0x0C);
        for (int i = 0; i < 3 * 256; ++i)
            bytes.push_back(std::uint8_t(i));
    }
    return bytes;
}

// An interleaved bitmap (ILBM) or a packed one (PBM) of eight planes, with
// a note before its header and a palette after it; the body always follows,
// empty without pixels. The reader makes its rows a whole number of 16-pixel
// words wide, so a picture of the size given has a width of a multiple of 16.
inline Bytes lbm(std::uint32_t width, std::uint32_t height, bool pixels, bool packed) {
    Bytes chunks;
    auto chunk = [&chunks](std::string_view name, const Bytes& data) {
        append(chunks, name);
        appendBig(chunks, data.size(), 4);
        chunks.insert(chunks.end(), data.begin(), data.end());
        if (data.size() % 2)
            chunks.push_back(0);
    };
    chunk("ANNO", Bytes{'a', 'b', 'c'});
    Bytes header;
    appendBig(header, width, 2);
    appendBig(header, height, 2);
    header.resize(8, 0);
    header.insert(header.end(), {8, 0, 0, 0, 0, 0, 1, 1});
    appendBig(header, width, 2);
    appendBig(header, height, 2);
    chunk("BMHD", header);
    Bytes palette;
    for (int i = 0; i < 3 * 256; ++i)
        palette.push_back(std::uint8_t(i));
    chunk("CMAP", palette);
    const std::uint64_t rowBytes = packed ? (width + 15) / 16 * 16 : (width + 15) / 16 * 2 * 8;
    chunk("BODY", Bytes(pixels ? rowBytes * height : 0, 0x55));
    Bytes bytes;
    append(bytes, "FORM");
    appendBig(bytes, 4 + chunks.size(), 4);
    append(bytes, packed ? "PBM " : "ILBM");
    bytes.insert(bytes.end(), chunks.begin(), chunks.end());
    return bytes;
}

inline Bytes ilbm(std::uint32_t width, std::uint32_t height, bool pixels) { return lbm(width, height, pixels, false); }
inline Bytes pbm(std::uint32_t width, std::uint32_t height, bool pixels) { return lbm(width, height, pixels, true); }

// The parts of a GIMP picture of one visible layer of one tile that its
// reader makes room for by: the distance from the tile's offset to the next
// offset in the table, the layer name's length (its one byte written only
// for a length of 1), and the counts of colour maps among the image's
// properties (the colours written of a map of fewer than 256); and whether
// the layer's properties give its offsets, which the reader takes from
// memory it never set otherwise.
struct XcfParts {
    std::uint32_t tileGap;
    std::uint32_t nameLength = 1;
    bool offsets = true;
    // Up to two maps; `noMap` where none.
    static constexpr std::uint64_t noMap = ~std::uint64_t(0);
    std::uint64_t colourMaps[2] = {noMap, noMap};
};

inline Bytes xcf(std::uint32_t width, std::uint32_t height, XcfParts parts) {
    Bytes bytes = {'g', 'i', 'm', 'p', ' ', 'x', 'c', 'f', ' ', 'v', '0', '0', '1', 0};
    auto fields = [&bytes](std::initializer_list<std::uint64_t> values) {
        for (std::uint64_t value : values)
            appendBig(bytes, value, 4);
    };
    // Sides and RGB; the properties.
    fields({width, height, 0});
    for (std::uint64_t colours : parts.colourMaps) {
        if (colours == XcfParts::noMap)
            continue;
        fields({1, 4 + 3 * colours, colours});
        if (colours < 256)
            bytes.resize(bytes.size() + 3 * colours, 0x40);
    }
    fields({0, 0});
    // The one layer's offset, then no more layers and no channels.
    fields({bytes.size() + 12, 0, 0});
    // The layer: sides, RGBA, a name, visible, at 0, 0; its hierarchy, no mask.
    fields({width, height, 1, parts.nameLength});
    if (parts.nameLength == 1)
        bytes.push_back(0);
    fields({8, 4, 1});
    if (parts.offsets)
        fields({15, 8, 0, 0});
    fields({0, 0, bytes.size() + 16, 0});
    // The hierarchy: sides, 4 bytes a pixel, one level.
    fields({width, height, 4, bytes.size() + 20, 0});
    // The level: sides and one tile, its bytes uncompressed, then a word of
    // the file's end for an offset after them to point to.
    const std::uint64_t tile = bytes.size() + 20;
    fields({width, height, tile, tile + parts.tileGap, 0});
    bytes.resize(bytes.size() + std::size_t(width) * height * 4, 0x7F);
    fields({0});
    return bytes;
}

// A GIMP picture of one layer as its tile needs, or with `pixels` false none.
inline Bytes xcf(std::uint32_t width, std::uint32_t height, bool pixels) {
    if (pixels)
        return xcf(width, height, XcfParts{width * height * 4});
    Bytes bytes = {'g', 'i', 'm', 'p', ' ', 'x', 'c', 'f', ' ', 'v', '0', '0', '1', 0};
    for (std::uint32_t field : {width, height, 0u, 0u, 0u, 0u, 0u})
        appendBig(bytes, field, 4); // RGB, no properties, layers or channels
    return bytes;
}

// An XV thumbnail: the comments, then sides and the largest value, then a
// byte of 3-3-2 colour a pixel.
inline Bytes xv(std::uint32_t width, std::uint32_t height, bool pixels) {
    Bytes bytes;
    append(bytes, "P7 332\n#XVVERSION:\n#END_OF_COMMENTS\n" + std::to_string(width) + " " + std::to_string(height) +
                      " 255\n");
    if (pixels)
        bytes.resize(bytes.size() + std::size_t(width) * height, 0x1C);
    return bytes;
}

// An SVG whose width and height say its size, over a view box and a shape
// of other sizes.
inline Bytes svg(std::uint32_t width, std::uint32_t height, bool) {
    Bytes bytes;
    append(bytes, "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(width) + "\" height='" + std::to_string(height) + "px' viewBox=\"0 0 40 30\">\n"
                      "<rect x=\"2\" y=\"1\" width=\"11\" height=\"13\" fill=\"red\"/></svg>\n");
    return bytes;
}

} // namespace vexa::test::pictures
