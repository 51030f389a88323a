// The music the build ships in res/music/: small files, the same bytes from
// the tool and the encoder on every run, no tags, and MP3s that decode back to
// the synthesised length so that the loop has no gap.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/littleendian.h"

namespace {

namespace fs = std::filesystem;

// The intro and the loop; the tool writes each as name.wav, and the build ships name.mp3.
const char* const trackNames[] = {"nebulawaltz", "nebulawaltz-main"};

std::string shippedMp3(const std::string& track) {
    return std::string(SORLITH_BINARY_DIR) + "/res/music/" + track + ".mp3";
}

// An empty folder of the test's own under the build dir.
fs::path scratch(const std::string& name) {
    const fs::path folder = fs::path(SORLITH_BINARY_DIR) / "music-test" / name;
    // Cleared first, so files from an earlier run cannot satisfy the comparisons.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

int run(const std::string& command) {
    // Commands go through the shell, so callers wrap paths in single quotes; only a status of 0
    // counts as success.
    return std::system(command.c_str());
}

void encode(const fs::path& wav, const fs::path& mp3) {
    // Uses the build's own LAME flags, so the result can be compared with the shipped file. A
    // fatal failure here returns only from this helper, not from the test.
    ASSERT_EQ(run(std::string(SORLITH_LAME) + " " + SORLITH_LAME_FLAGS + " '" + wav.string() + "' '" + mp3.string() + "'"),
              0);
}

struct Pcm {
    int channels = 0;
    int rate = 0;
    // Interleaved by channel, so a stereo file holds two samples per frame.
    std::vector<std::int16_t> samples;
};

// The integer PCM of a WAV file, walking its chunks.
Pcm readWav(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = platform::readFileBytes(path.string());
    Pcm pcm;
    // 12 skips the RIFF, size and WAVE fields. Each chunk is a four-byte id, a little-endian size
    // and a body padded to an even length.
    std::uint64_t cursor = 12;
    while (cursor + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + std::ptrdiff_t(cursor), bytes.begin() + std::ptrdiff_t(cursor) + 4);
        cursor += 4;
        // readLittleEndian advances the cursor, so the fmt fields are read in order: format tag (1
        // for integer PCM), channels, rate.
        const auto size = platform::readLittleEndian<std::uint32_t>(bytes, cursor);
        // Taken before the body is read, so the cursor jumps to the next chunk however much of
        // this one was read.
        const std::uint64_t next = cursor + size;
        if (id == "fmt ") {
            EXPECT_EQ(platform::readLittleEndian<std::uint16_t>(bytes, cursor), 1);
            pcm.channels = platform::readLittleEndian<std::uint16_t>(bytes, cursor);
            pcm.rate = int(platform::readLittleEndian<std::uint32_t>(bytes, cursor));
        } else if (id == "data") {
            // Stops at the chunk's size or the file's end, whichever comes first, so a truncated
            // file gives fewer samples than the size claims.
            for (std::uint64_t i = 0; i + 1 < size && cursor + 2 <= bytes.size(); i += 2)
                pcm.samples.push_back(platform::readLittleEndian<std::int16_t>(bytes, cursor));
        }
        cursor = next + (size & 1);
    }
    return pcm;
}

TEST(ShippedMusic, FilesAreWellUnderAMegabyte) {
    for (const char* track : trackNames) {
        ASSERT_TRUE(fs::exists(shippedMp3(track))) << track;
        const auto size = fs::file_size(shippedMp3(track));
        EXPECT_GT(size, 20'000u) << track;
        EXPECT_LT(size, 1'000'000u) << track;
    }
}

TEST(ShippedMusic, ToolAndEncoderGiveTheSameBytesOnEveryRun) {
    const fs::path first = scratch("first");
    const fs::path second = scratch("second");
    // The tool runs twice into separate folders. Both WAVs must match each other and the one the
    // build wrote under music/, and both encodings must match each other and the shipped MP3.
    for (const fs::path& folder : {first, second})
        ASSERT_EQ(run(std::string(SORLITH_MUSIC_TOOL) + " '" + folder.string() + "'"), 0);
    for (const std::string track : trackNames) {
        const auto wav = platform::readFileBytes((first / (track + ".wav")).string());
        EXPECT_EQ(wav, platform::readFileBytes((second / (track + ".wav")).string())) << track;
        EXPECT_EQ(wav, platform::readFileBytes(std::string(SORLITH_BINARY_DIR) + "/music/" + track + ".wav")) << track;
        for (const fs::path& folder : {first, second})
            encode(folder / (track + ".wav"), folder / (track + ".mp3"));
        const auto mp3 = platform::readFileBytes((first / (track + ".mp3")).string());
        EXPECT_EQ(mp3, platform::readFileBytes((second / (track + ".mp3")).string())) << track;
        EXPECT_EQ(mp3, platform::readFileBytes(shippedMp3(track))) << track;
    }
}

TEST(ShippedMusic, CarriesNoTags) {
    for (const std::string track : trackNames) {
        const auto mp3 = platform::readFileBytes(shippedMp3(track));
        // Ensures the last 128 bytes exist before they are read.
        ASSERT_GT(mp3.size(), 128u);
        // An ID3v2 tag begins the file with "ID3", and an ID3v1 tag fills its last 128 bytes
        // starting with "TAG".
        EXPECT_NE(std::string(mp3.begin(), mp3.begin() + 3), "ID3") << track;
        EXPECT_NE(std::string(mp3.end() - 128, mp3.end() - 125), "TAG") << track;
    }
}

// The encoder's delay and padding are recorded in the file, so a gapless
// decoder gives back exactly the synthesised samples' count, and the loop's
// seam stays quiet through the encoding.
TEST(ShippedMusic, DecodesToTheSynthesisedLength) {
    const fs::path folder = scratch("decoded");
    struct Case {
        const char* track;
        std::size_t frames;
    };
    // Bars × 3 beats × 15750 samples per beat: 4 bars for the intro and 32 for the loop.
    const Case cases[] = {{"nebulawaltz", 4 * 3 * 15750}, {"nebulawaltz-main", 32 * 3 * 15750}};
    for (const Case& c : cases) {
        const fs::path decoded = folder / (std::string(c.track) + ".wav");
        ASSERT_EQ(run(std::string(SORLITH_LAME) + " --quiet --decode '" + shippedMp3(c.track) + "' '" +
                      decoded.string() + "'"),
                  0);
        const Pcm pcm = readWav(decoded);
        EXPECT_EQ(pcm.channels, 2) << c.track;
        EXPECT_EQ(pcm.rate, 44100) << c.track;
        ASSERT_EQ(pcm.samples.size(), 2 * c.frames) << c.track;
        double sum = 0;
        // 882 interleaved samples are 441 stereo frames, which is 10 ms at 44100 Hz.
        const std::size_t tail = 2 * 441; // the last 10 ms
        for (std::size_t i = pcm.samples.size() - tail; i < pcm.samples.size(); ++i)
            sum += double(pcm.samples[i]) * pcm.samples[i];
        // RMS relative to 32768 must be below -50 dBFS; the 1e-12 keeps the logarithm finite for
        // an all-zero tail.
        EXPECT_LT(20 * std::log10(std::sqrt(sum / tail) / 32768 + 1e-12), -50) << c.track;
    }
}

} // namespace
