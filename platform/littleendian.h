#pragma once

// Little-endian numbers in byte buffers: reading at a moving offset, refusing
// any read that would pass the end, and appending for the writers of asset files.

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/failure.h"

namespace platform {

// Raises the failure for a read of `size` bytes at `offset` that the data cannot hold.
[[noreturn]] void raiseEndOfData(std::uint64_t offset, std::uint64_t size, std::uint64_t dataSize,
                                 SourcePlace where = SourcePlace::current());

// Whether `size` bytes from `offset` lie within `dataSize` bytes, without overflow.
constexpr bool fitsIn(std::uint64_t offset, std::uint64_t size, std::uint64_t dataSize) {
    return offset <= dataSize && size <= dataSize - offset;
}

// Reads an unsigned or signed integer of 1, 2 or 4 bytes at `cursor` and moves
// the cursor past it.
template <class T>
    requires std::is_integral_v<T> && (sizeof(T) <= 4)
T readLittleEndian(std::span<const std::uint8_t> data, std::uint64_t& cursor,
                   SourcePlace where = SourcePlace::current()) {
    if (!fitsIn(cursor, sizeof(T), data.size())) [[unlikely]]
        raiseEndOfData(cursor, sizeof(T), data.size(), where);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= std::uint32_t(data[cursor + i]) << (8 * i);
    cursor += sizeof(T);
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(value));
}

// Reads without bounds checks or a cursor, for fixed-size records whose length
// the caller has made sure of.
template <class T>
    requires std::is_integral_v<T> && (sizeof(T) <= 4)
T littleEndianAt(const std::uint8_t* bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= std::uint32_t(bytes[i]) << (8 * i);
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(value));
}

template <class T>
    requires std::is_integral_v<T> && (sizeof(T) <= 4)
void appendLittleEndian(std::vector<std::uint8_t>& out, T value) {
    auto bits = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<T>>(value));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

inline void appendBytes(std::vector<std::uint8_t>& out, std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace platform
