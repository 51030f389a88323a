#include "crunch/crunch.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/failure.h"
#include "platform/littleendian.h"
#include "platform/workerpool.h"

namespace crunch {

namespace {

using platform::readLittleEndian;

// Records of a page are handed to the pool in units of this many. Decoding a
// record takes 20 to 40 nanoseconds; waking a worker and getting its unit back
// takes tens of microseconds on a busy machine, so a unit must hold tens of
// microseconds of work. A page of no more records than this is decoded on the
// calling thread alone.
constexpr std::size_t recordsPerWorkUnit = 2048;

constexpr std::int32_t compactVersion = 0;
constexpr std::int32_t headerlessVersion = -1;

thread_local std::array<char, shortBufferSize> shortBuffer;

bool hasSignature(std::span<const std::uint8_t> data) {
    return data.size() >= 8 && std::equal(Crunch::magicNumber.begin(), Crunch::magicNumber.end(), data.begin());
}

// Reads a length-prefixed name; the view lies in the data.
std::string_view readCountedString(std::span<const std::uint8_t> data, std::uint64_t& cursor) {
    auto size = readLittleEndian<std::uint16_t>(data, cursor);
    if (!platform::fitsIn(cursor, size, data.size())) [[unlikely]]
        platform::raiseEndOfData(cursor, size, data.size());
    std::string_view name(reinterpret_cast<const char*>(data.data()) + cursor, size);
    cursor += size;
    return name;
}

// Reads a zero-terminated name into this thread's buffer.
std::string_view readTerminatedString(std::span<const std::uint8_t> data, std::uint64_t& cursor) {
    auto start = std::min<std::uint64_t>(cursor, data.size());
    auto rest = data.subspan(start);
    auto searched = std::min(rest.size(), shortBufferSize + 1);
    auto terminator = std::find(rest.begin(), rest.begin() + searched, std::uint8_t(0));
    auto length = static_cast<std::size_t>(terminator - rest.begin());
    if (length > shortBufferSize)
        platform::raise("Invalid file, name longer than " + std::to_string(shortBufferSize) + " bytes at offset " +
                        std::to_string(cursor));
    if (terminator == rest.end())
        platform::raise("Invalid file, name without its terminating 0 byte at offset " + std::to_string(cursor));
    std::memcpy(shortBuffer.data(), rest.data(), length);
    cursor += length + 1;
    return {shortBuffer.data(), length};
}

std::uint64_t fieldsBeforeName(std::uint8_t flags) {
    return 8 + ((flags & Crunch::trimEnabled) ? 8 : 0) + ((flags & Crunch::rotationEnabled) ? 1 : 0);
}

// Refuses a count of items of at least `itemSize` bytes each that the rest of
// the data cannot hold, before room is made for them: such data would be
// refused anyway once the reads reach its end.
void requireRoom(std::span<const std::uint8_t> data, std::uint64_t cursor, std::uint64_t count,
                 std::uint64_t itemSize) {
    if (!platform::fitsIn(cursor, count * itemSize, data.size()))
        platform::raiseEndOfData(cursor, count * itemSize, data.size());
}

} // namespace

Crunch crunchFromCompact(std::span<const std::uint8_t> data, bool allowBinary, platform::WorkerPool& pool) {
    Crunch atlas;
    std::uint64_t cursor = 0;
    std::uint64_t recordSize = 0;
    std::int32_t version = headerlessVersion;

    if (hasSignature(data)) {
        version = data[7];
        if (version != compactVersion)
            platform::raise("Unsupported crunch version: " + std::to_string(version));
        if (data.size() < 14)
            platform::raise("Invalid file, not enough data");
        cursor = 8;
        recordSize = readLittleEndian<std::uint16_t>(data, cursor);
        atlas.textureSize = readLittleEndian<std::uint16_t>(data, cursor);
        atlas.padding = readLittleEndian<std::int8_t>(data, cursor);
        atlas.flags = readLittleEndian<std::uint8_t>(data, cursor);
        // With a record size of 0 every record would decode from the page's
        // first byte; such a file was not written by any atlas writer.
        if (recordSize == 0)
            platform::raise("Invalid file, record alignment is 0");
    } else if (!allowBinary) {
        platform::raise("Passed data is not a crunch file");
    }

    auto pageCount = readLittleEndian<std::uint16_t>(data, cursor);
    requireRoom(data, cursor, pageCount, version == headerlessVersion ? 3 : 4);
    atlas.textures.resize(pageCount);
    for (auto& page : atlas.textures) {
        page.name = readString(data, cursor, version);
        auto imageCount = readLittleEndian<std::uint16_t>(data, cursor);

        if (version == headerlessVersion) {
            requireRoom(data, cursor, imageCount, 9);
            page.images.resize(imageCount);
            for (auto& image : page.images) {
                image.name = readTerminatedString(data, cursor);
                image.x = readLittleEndian<std::uint16_t>(data, cursor);
                image.y = readLittleEndian<std::uint16_t>(data, cursor);
                image.width = image.frameWidth = readLittleEndian<std::uint16_t>(data, cursor);
                image.height = image.frameHeight = readLittleEndian<std::uint16_t>(data, cursor);
            }
            std::sort(page.images.begin(), page.images.end(), ImageSorter{});
            continue;
        }

        auto base = alignNumber(cursor, recordSize);
        cursor = base + imageCount * recordSize;
        auto flags = atlas.flags;
        if (imageCount > 0)
            requireRoom(data, base + (imageCount - 1) * recordSize, 1, fieldsBeforeName(flags) + 2);
        // Copies of one default image: value-initialising each slot (what
        // resize without a value does) zeroes it first, at several times the cost.
        page.images.resize(imageCount, Crunch::Image{});
        Crunch::Image* images = page.images.data();
        pool.parallelFor(imageCount, recordsPerWorkUnit, [&](std::size_t n) {
            std::uint64_t recordCursor = base + n * recordSize;
            images[n] = crunchImageFromCompactNoName(data, flags, recordCursor);
            images[n].name.assign(readCountedString(data, recordCursor));
        });
    }
    return atlas;
}

std::string_view readString(std::span<const std::uint8_t> data, std::uint64_t& cursor, std::int32_t version) {
    return version == headerlessVersion ? readTerminatedString(data, cursor) : readCountedString(data, cursor);
}

Crunch::Image crunchImageFromCompactNoName(std::span<const std::uint8_t> data, std::uint8_t flags,
                                           std::uint64_t& cursor) {
    Crunch::Image image;
    image.x = readLittleEndian<std::uint16_t>(data, cursor);
    image.y = readLittleEndian<std::uint16_t>(data, cursor);
    image.width = image.frameWidth = readLittleEndian<std::uint16_t>(data, cursor);
    image.height = image.frameHeight = readLittleEndian<std::uint16_t>(data, cursor);
    if (flags & Crunch::trimEnabled) {
        image.frameX = readLittleEndian<std::int16_t>(data, cursor);
        image.frameY = readLittleEndian<std::int16_t>(data, cursor);
        image.frameWidth = readLittleEndian<std::uint16_t>(data, cursor);
        image.frameHeight = readLittleEndian<std::uint16_t>(data, cursor);
    }
    if (flags & Crunch::rotationEnabled)
        image.rotated = readLittleEndian<std::uint8_t>(data, cursor) != 0;
    return image;
}

Crunch crunchFromCompact(std::span<const std::uint8_t> data, bool allowBinary) {
    return crunchFromCompact(data, allowBinary, platform::WorkerPool::shared());
}

} // namespace crunch
