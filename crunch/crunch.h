#pragma once

// The decoded texture atlas and its reader. The reader takes bytes in memory in
// the compact atlas form (signature, header, fixed-size records) or, when the
// caller allows it, the older headerless form with zero-terminated names.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class WorkerPool;
}

namespace crunch {

struct Crunch {
    // Bits of `flags`. Only trimEnabled and rotationEnabled change what a record
    // holds; the others are stored as read.
    enum Flags : std::uint8_t {
        none = 0,
        premultiplied = 1,
        trimEnabled = 2,
        rotationEnabled = 4,
        unique = 8,
    };

    // One named rectangle of a page. Without trim data the frame is (0, 0,
    // width, height); without rotation data `rotated` is false.
    struct Image {
        std::string name;
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
        std::int16_t frameX = 0;
        std::int16_t frameY = 0;
        std::uint16_t frameWidth = 0;
        std::uint16_t frameHeight = 0;
        bool rotated = false;

        bool operator==(const Image&) const = default;
    };

    // One page: its name (the page picture is loaded from it) and its images.
    struct Texture {
        std::string name;
        std::vector<Image> images;

        bool operator==(const Texture&) const = default;
    };

    // The signature of the compact atlas form, its first seven bytes.
    static constexpr std::array<std::uint8_t, 7> magicNumber{0x63, 0x72, 0x6E, 0xC7, 0x49, 0x31, 0x5B};

    std::vector<Texture> textures;
    std::uint16_t textureSize = 0;
    std::int8_t padding = 0;
    std::uint8_t flags = none;

    bool operator==(const Crunch&) const = default;
};

// Orders images by name, bytes compared as unsigned values, a proper prefix
// first. The spritesheet lookup walks a page in this order.
struct ImageSorter {
    bool operator()(const Crunch::Image& a, const Crunch::Image& b) const { return a.name < b.name; }
};

// Decodes an atlas. Data without the signature is refused unless `allowBinary`
// is set, in which case it is read as the headerless form. Every name in the
// result is a copy; the data may be dropped after the call. Malformed or
// truncated data raises platform::Exception and returns nothing.
Crunch crunchFromCompact(std::span<const std::uint8_t> data, bool allowBinary);

// The same, decoding the records of each page on `pool` instead of the
// process-wide pool (a pool without workers decodes on the calling thread).
Crunch crunchFromCompact(std::span<const std::uint8_t> data, bool allowBinary, platform::WorkerPool& pool);

// Pieces of the decoder, exposed for their tests.

// Reads one name at `cursor` and moves the cursor past it. Version 0: a 16-bit
// byte count and the bytes; the view lies in `data`. Version -1 (headerless):
// the bytes up to a 0 byte, copied into this thread's name buffer; the view is
// valid until the next such read on the same thread.
std::string_view readString(std::span<const std::uint8_t> data, std::uint64_t& cursor, std::int32_t version);

// Reads the fields of one record before its name, as `flags` says; the name is
// left empty.
Crunch::Image crunchImageFromCompactNoName(std::span<const std::uint8_t> data, std::uint8_t flags,
                                           std::uint64_t& cursor);

// `n` rounded up to a multiple of `alignment`; exact for powers of two.
constexpr std::uint64_t alignNumber(std::uint64_t n, std::uint64_t alignment) {
    return (n + alignment - 1) & ~(alignment - 1);
}

// Capacity of the per-thread name buffer of the headerless form.
inline constexpr std::size_t shortBufferSize = 256;

} // namespace crunch
