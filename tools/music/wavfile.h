#pragma once

// 16-bit PCM WAV files, the form the encoder takes the music in.

#include <cstdint>
#include <string>
#include <vector>

namespace music {

// The whole file: the RIFF header, the format chunk and the data chunk of
// interleaved samples.
std::vector<std::uint8_t> wavBytes(const std::vector<std::int16_t>& samples, int channels, int rate);

// Writes `bytes` to `path`, raising the general failure when it cannot.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace music
