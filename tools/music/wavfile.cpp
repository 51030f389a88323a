/*
 * Builds a 16-bit PCM WAV file in memory and writes it to disk. wavBytes emits the 44-byte header
 * (RIFF size, the format chunk with rate and layout, the data chunk's size), then each sample in
 * little-endian order. writeFile stores the bytes unchanged and raises through platform::raise
 * when the stream fails.
 */
#include "tools/music/wavfile.h"

#include <fstream>
#include <limits>
#include <string_view>

#include "platform/failure.h"
#include "platform/littleendian.h"

namespace music {
namespace {

// Byte by byte: g++ 12 misreads a range insert into a reserved vector as an overflow.
void appendTag(std::vector<std::uint8_t>& bytes, std::string_view tag) {
    for (char c : tag)
        bytes.push_back(static_cast<std::uint8_t>(c));
}

} // namespace

std::vector<std::uint8_t> wavBytes(const std::vector<std::int16_t>& samples, int channels, int rate) {
    constexpr std::uint32_t bytesPerSample = 2;
    constexpr std::uint32_t headerAfterSize = 36; // "WAVE", the format chunk and the data chunk's header
    // The RIFF size field holds 36 + dataSize and must fit in 32 bits, so at most (4294967295 -
    // 36) / 2 samples pass; checking before the multiplication keeps the product from wrapping.
    if (samples.size() > (std::numeric_limits<std::uint32_t>::max() - headerAfterSize) / bytesPerSample)
        platform::raise("Too many samples for a WAV file");
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * bytesPerSample);
    const auto channelCount = static_cast<std::uint16_t>(channels);
    std::vector<std::uint8_t> bytes;
    // Final size: the 8 bytes of "RIFF" and its size, the 36 counted in headerAfterSize, then the
    // samples.
    bytes.reserve(headerAfterSize + 8 + dataSize);
    appendTag(bytes, "RIFF");
    platform::appendLittleEndian<std::uint32_t>(bytes, headerAfterSize + dataSize);
    // The RIFF form type and the format chunk's id go out as one tag; the 16 after them is that
    // chunk's length.
    appendTag(bytes, "WAVEfmt ");
    platform::appendLittleEndian<std::uint32_t>(bytes, 16);
    platform::appendLittleEndian<std::uint16_t>(bytes, 1); // integer PCM
    platform::appendLittleEndian<std::uint16_t>(bytes, channelCount);
    platform::appendLittleEndian<std::uint32_t>(bytes, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame: for stereo at 44100 Hz, 176400 and 4.
    platform::appendLittleEndian<std::uint32_t>(bytes, static_cast<std::uint32_t>(rate) * channelCount * bytesPerSample);
    platform::appendLittleEndian<std::uint16_t>(bytes, static_cast<std::uint16_t>(channelCount * bytesPerSample));
    platform::appendLittleEndian<std::uint16_t>(bytes, 16);
    appendTag(bytes, "data");
    platform::appendLittleEndian<std::uint32_t>(bytes, dataSize);
    for (std::int16_t sample : samples)
        platform::appendLittleEndian<std::int16_t>(bytes, sample);
    return bytes;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // trunc replaces any existing file at that path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after closing, so a write that fails while flushing on close also raises.
    out.close();
    if (!out)
        platform::raise("Cannot write " + path);
}

} // namespace music
