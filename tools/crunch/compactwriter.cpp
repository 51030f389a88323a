/*
 * Serializes a crunch atlas into two byte layouts. writeCompact writes a header, then per-page
 * blocks whose image records each take exactly `alignment` bytes. compactRecordSize and
 * minimumAlignment compute a record's length, so a caller can choose an alignment that passes
 * writeCompact's per-record check. writeHeaderless writes only the page count, zero-terminated
 * names and each image's position and size. Every count and counted-name length goes out through
 * appendCount, which raises rather than truncate.
 */
#include "tools/crunch/compactwriter.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/failure.h"
#include "platform/littleendian.h"

namespace atlas {

namespace {

using crunch::Crunch;
using platform::appendBytes;
using platform::appendLittleEndian;

// Largest value a 16-bit count field holds (65535), kept 64-bit so it compares directly with
// size_t counts and with alignments that have grown past 16 bits.
constexpr std::uint64_t maxCount = std::numeric_limits<std::uint16_t>::max();

// Writes `count` in 16 bits: 65535 passes and 65536 raises, with `what` naming the thing counted
// in the message.
void appendCount(std::vector<std::uint8_t>& out, std::size_t count, const char* what) {
    if (count > maxCount)
        platform::raise(std::string("Too many ") + what + " for the atlas format: " + std::to_string(count));
    appendLittleEndian(out, static_cast<std::uint16_t>(count));
}

void appendCountedName(std::vector<std::uint8_t>& out, const std::string& name) {
    appendCount(out, name.size(), "bytes in a name");
    appendBytes(out, name);
}

void appendTerminatedName(std::vector<std::uint8_t>& out, const std::string& name) {
    if (name.find('\0') != std::string::npos)
        platform::raise("A name of the headerless atlas form cannot hold a 0 byte");
    // With its terminator the name takes size + 1 bytes; a name of exactly shortBufferSize bytes
    // is still accepted.
    if (name.size() > crunch::shortBufferSize)
        platform::raise("Name too long for the headerless atlas form: " + std::to_string(name.size()) + " bytes");
    appendBytes(out, name);
    out.push_back(0);
}

void padTo(std::vector<std::uint8_t>& out, std::uint64_t size) { out.resize(size, 0); }

} // namespace

// Base 8 bytes for position and size, 8 more for the frame fields when trimming is on, 1 for the
// rotated flag when rotation is on, then the 2-byte name count and the name. With both flags and
// the name "ship": 8 + 8 + 1 + 2 + 4 = 23.
std::uint64_t compactRecordSize(const Crunch& atlas, const Crunch::Image& image) {
    std::uint64_t size = 8;
    if (atlas.flags & Crunch::trimEnabled)
        size += 8;
    if (atlas.flags & Crunch::rotationEnabled)
        size += 1;
    return size + 2 + image.name.size();
}

std::uint16_t minimumAlignment(const Crunch& atlas) {
    std::uint64_t largest = 1;
    for (const auto& page : atlas.textures)
        for (const auto& image : page.images)
            largest = std::max(largest, compactRecordSize(atlas, image));
    // Doubles up to the largest record, so a largest record of 23 gives 32; an atlas with no
    // images keeps the starting 1.
    std::uint64_t alignment = 1;
    while (alignment < largest)
        alignment *= 2;
    // Any record over 32768 bytes needs 65536, which a 16-bit alignment cannot hold.
    if (alignment > maxCount)
        platform::raise("Atlas records too large for the atlas format: " + std::to_string(largest) + " bytes");
    return static_cast<std::uint16_t>(alignment);
}

std::vector<std::uint8_t> writeCompact(const Crunch& atlas, std::uint16_t alignment) {
    // A power of two has one set bit, so 32 & 31 is 0 while 24 & 23 is 16 and raises. Zero is
    // tested on its own because 0 & (0 - 1) is also 0.
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        platform::raise("Atlas alignment must be a power of two: " + std::to_string(alignment));
    // Header order: magic number, version byte, alignment, texture size, padding, flags, then the
    // page count.
    std::vector<std::uint8_t> out(Crunch::magicNumber.begin(), Crunch::magicNumber.end());
    out.push_back(0); // version
    appendLittleEndian(out, alignment);
    appendLittleEndian(out, atlas.textureSize);
    appendLittleEndian(out, atlas.padding);
    appendLittleEndian(out, atlas.flags);
    appendCount(out, atlas.textures.size(), "pages");
    for (const auto& page : atlas.textures) {
        appendCountedName(out, page.name);
        appendCount(out, page.images.size(), "images in a page");
        // Each page's first record starts at the position crunch::alignNumber gives for the
        // current size; padTo fills the gap with zero bytes.
        padTo(out, crunch::alignNumber(out.size(), alignment));
        for (const auto& image : page.images) {
            // Checked before writing, because padTo resizes to recordEnd and would cut a longer
            // record short.
            if (compactRecordSize(atlas, image) > alignment)
                platform::raise("Atlas record of '" + image.name + "' does not fit in " + std::to_string(alignment) +
                                " bytes");
            // Fixed before the fields are appended, so padTo below zero-fills each record to
            // exactly `alignment` bytes, whatever the name's length.
            auto recordEnd = out.size() + alignment;
            appendLittleEndian(out, image.x);
            appendLittleEndian(out, image.y);
            appendLittleEndian(out, image.width);
            appendLittleEndian(out, image.height);
            if (atlas.flags & Crunch::trimEnabled) {
                appendLittleEndian(out, image.frameX);
                appendLittleEndian(out, image.frameY);
                appendLittleEndian(out, image.frameWidth);
                appendLittleEndian(out, image.frameHeight);
            }
            if (atlas.flags & Crunch::rotationEnabled)
                out.push_back(image.rotated ? 1 : 0);
            appendCountedName(out, image.name);
            padTo(out, recordEnd);
        }
    }
    return out;
}

// Unlike the compact form, each image's name comes before its fields, and nothing is padded.
std::vector<std::uint8_t> writeHeaderless(const Crunch& atlas) {
    std::vector<std::uint8_t> out;
    appendCount(out, atlas.textures.size(), "pages");
    for (const auto& page : atlas.textures) {
        appendTerminatedName(out, page.name);
        appendCount(out, page.images.size(), "images in a page");
        for (const auto& image : page.images) {
            appendTerminatedName(out, image.name);
            appendLittleEndian(out, image.x);
            appendLittleEndian(out, image.y);
            appendLittleEndian(out, image.width);
            appendLittleEndian(out, image.height);
        }
    }
    return out;
}

} // namespace atlas
