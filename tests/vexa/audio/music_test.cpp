/*
 * Tests the Music and Sound wrappers over SDL_mixer on the dummy audio driver: failed loads, the
 * finished hook, stream types, dispose and move, refusal of paths that are not regular files,
 * descriptor leaks, channel use and the device format. The suite opens the device once in
 * SetUpTestSuite, and each test skips when that failed. Tests make their own WAV files in the temp
 * folder with writeWav and remove them at the end. The loaders table lets a test loop over both
 * loaders, and FifoWriter stands by so that opening a FIFO never blocks.
 */
#include "vexa/audio/music.h"
#include "vexa/audio/sound.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::audio {
namespace {

// A PCM WAV file of `seconds` of a quiet square wave, 44100 Hz, 16-bit stereo.
std::filesystem::path writeWav(const std::string& name, double seconds) {
    auto path = std::filesystem::temp_directory_path() / name;
    // Each stereo 16-bit frame takes 4 bytes, so 3 s gives 132300 frames and 529200 data bytes.
    const std::uint32_t frames = std::uint32_t(44100 * seconds);
    const std::uint32_t dataBytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts all bytes after this field: 36 bytes for the WAVE tag, the fmt chunk
    // header and body, and the data header, plus the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The fmt body is 16 bytes: PCM format 1, 2 channels, 44100 Hz, 176400 bytes per second, 4
    // bytes per frame, 16 bits per sample.
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // The sign flips every 50 frames, giving a 100-frame period, which is 441 Hz at an
        // amplitude of 800.
        std::int16_t v = (i / 50) % 2 ? 800 : -800;
        u16(std::uint16_t(v));
        u16(std::uint16_t(v));
    }
    return path;
}

// Atomic because the hook is called from the audio thread while the test polls it.
std::atomic<int> finishedCalls{0};
void onMusicFinished() { ++finishedCalls; }

// The audio device on the dummy driver, opened once for all tests, as the window does.
class AudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The last argument 0 keeps any driver already chosen in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
            opened = Music::load();
    }
    void SetUp() override {
        if (!opened)
            GTEST_SKIP() << "no audio device: " << Music::error();
    }
    // Shared by all tests of the suite; it stays false when either the subsystem or the device
    // fails to open.
    static inline bool opened = false;
};

TEST_F(AudioTest, MusicFromAMissingFileIsNotValidAndDoesNotPlay) {
    Music music("no/such/track.mp3");
    EXPECT_FALSE(music.valid());
    EXPECT_EQ(music.handle(), nullptr);
    // With a null handle, play and both fadeIn forms report failure, and dispose leaves the object
    // invalid.
    EXPECT_FALSE(music.play(1));
    EXPECT_FALSE(music.fadeIn(100, 1));
    EXPECT_FALSE(music.fadeIn(100, 1, 0.5));
    music.dispose();
    EXPECT_FALSE(music.valid());
}

TEST_F(AudioTest, SoundFromAMissingFileIsNotValidAndDoesNotPlay) {
    Sound sound("no/such/sample.wav");
    EXPECT_FALSE(sound.valid());
    // -1 is the failed-channel result of both play and fadeIn.
    EXPECT_EQ(sound.play(0, -1, -1), -1);
    EXPECT_EQ(sound.fadeIn(10, 0, -1, -1), -1);
    sound.dispose();
    EXPECT_FALSE(sound.valid());
}

TEST_F(AudioTest, FinishedHookFiresWhenATrackPlayedOnceEnds) {
    auto path = writeWav("vexa_music_short.wav", 0.15);
    Music music(path.string());
    ASSERT_TRUE(music.valid()) << Music::error();
    EXPECT_EQ(music.type(), MusicType::Wav);
    // Reset here because the counter is shared with every earlier test.
    finishedCalls = 0;
    Music::onFinished(onMusicFinished);
    ASSERT_TRUE(music.play(1)) << Music::error();
    EXPECT_TRUE(Music::isPlaying());
    // Bounded wait for the audio thread; the track lasts 0.15 s.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (finishedCalls == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Unhooking before the checks keeps any later track end away from the counter.
    Music::onFinished(nullptr);
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_FALSE(Music::isPlaying());
    std::filesystem::remove(path);
}

TEST_F(AudioTest, AnMp3StreamIsOfTypeMp3) {
    // Made by the build's music tool; the tests run in the build folder.
    const char* path = "res/music/nebulawaltz.mp3";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not built";
    Music music(path);
    ASSERT_TRUE(music.valid()) << Music::error();
    EXPECT_EQ(music.type(), MusicType::Mp3);
    // The number 6 is pinned as well as the enumerator.
    EXPECT_EQ(int(music.type()), 6);
}

TEST_F(AudioTest, DisposeTwiceReleasesOnceAndRewindKeepsPlaying) {
    auto path = writeWav("vexa_music_long.wav", 3);
    Music music(path.string());
    ASSERT_TRUE(music.valid()) << Music::error();
    ASSERT_TRUE(music.play(-1));
    // Stop is expected to leave the looping track playing; only disposing of the playing music
    // halts it.
    Music::stop();
    EXPECT_TRUE(Music::isPlaying());
    music.dispose();
    EXPECT_FALSE(music.valid());
    EXPECT_FALSE(Music::isPlaying());
    // A second dispose must not release the stream again.
    music.dispose();
    EXPECT_FALSE(music.valid());
    std::filesystem::remove(path);
}

TEST_F(AudioTest, MovedMusicHandsOverItsStream) {
    auto path = writeWav("vexa_music_moved.wav", 0.1);
    Music first(path.string());
    ASSERT_TRUE(first.valid());
    Mix_Music* stream = first.handle();
    Music second(std::move(first));
    // The moved-from object becomes invalid, so only second holds the stream.
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.handle(), stream);
    std::filesystem::remove(path);
}

// Opens `fifo` for writing on a thread of its own and closes it again, so that
// a loader that opens the FIFO reads its end rather than waiting for ever; one
// that keeps away leaves the writer to be let go when this ends.
class FifoWriter {
public:
    explicit FifoWriter(const std::string& fifo)
        : _fifo(fifo), _writer([fifo] {
              // Opening for writing blocks until a reader opens the FIFO. Closing at once then
              // gives that reader end of file.
              int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
              if (fd >= 0)
                  ::close(fd);
          }) {}
    ~FifoWriter() {
        // If the loader never opened the FIFO, the writer thread is still blocked in open. A
        // non-blocking reader lets that open return so that join cannot hang.
        int reader = ::open(_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        _writer.join();
        // The reader closes only after join, so the writer's open has already completed.
        if (reader >= 0)
            ::close(reader);
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

private:
    std::string _fifo;
    std::thread _writer;
};

// The two loaders of audio files, for tables over both.
struct Loader {
    const char* name;
    bool (*loadsValid)(const std::string& path);
};
// Each lambda builds a temporary that is gone by the time its validity is returned.
const Loader loaders[] = {
    {"Music", [](const std::string& path) { return Music(path).valid(); }},
    {"Sound", [](const std::string& path) { return Sound(path).valid(); }},
};

TEST_F(AudioTest, PathsThatNameNoRegularFileAreRefusedUnread) {
    // SDL_mixer would wait on a FIFO for a writer and read /dev/zero for ever.
    auto fifo = std::filesystem::temp_directory_path() / ("vexa_audio." + std::to_string(::getpid()) + ".fifo");
    // mkfifo fails on an existing path, so a leftover from an earlier run with the same process id
    // is removed first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A folder, a character device and a FIFO: none of them is a regular file.
    const std::string paths[] = {std::filesystem::temp_directory_path().string(), "/dev/zero", fifo.string()};
    for (const std::string& path : paths) {
        for (const Loader& loader : loaders) {
            SCOPED_TRACE(std::string(loader.name) + " of " + path);
            // A writer is set up for every case, even for paths that never touch the FIFO; its
            // destructor then frees the blocked thread.
            FifoWriter writer(fifo.string());
            EXPECT_FALSE(loader.loadsValid(path));
            // Sound's refusal is read through Music::error as well, so both loaders share one
            // error text.
            EXPECT_EQ(Music::error(), "Could not read file " + path + ": not a regular file");
        }
    }
    std::filesystem::remove(fifo);
}

// The descriptors the process holds open now.
int openDescriptors() {
    int count = 0;
    // Counts the entries of the Linux per-process descriptor folder. The iterator's own descriptor
    // is counted both before and after, so it cancels out.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST_F(AudioTest, FailedLoadsOfShortNonAudioFilesLeaveNoFileOpen) {
    // Too short for SDL_mixer to tell the type of, yet long enough for the
    // first look at its head: from 4 to 11 bytes.
    const std::string text = "not audio!!";
    auto path = std::filesystem::temp_directory_path() / ("vexa_audio." + std::to_string(::getpid()) + ".short");
    for (std::size_t size = 4; size <= text.size(); ++size) {
        // Each size rewrites the file from the start, so it holds exactly the first size bytes.
        std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(size));
        for (const Loader& loader : loaders) {
            SCOPED_TRACE(std::string(loader.name) + " of " + std::to_string(size) + " bytes");
            const int before = openDescriptors();
            // Repeating the load makes a leak of one descriptor per load show as five.
            for (int attempt = 0; attempt < 5; ++attempt)
                EXPECT_FALSE(loader.loadsValid(path.string()));
            EXPECT_EQ(openDescriptors(), before);
        }
    }
    std::filesystem::remove(path);
}

TEST_F(AudioTest, SoundDisposeHaltsEveryChannel) {
    auto path = writeWav("vexa_sound.wav", 2);
    Sound first(path.string());
    Sound second(path.string());
    ASSERT_TRUE(first.valid()) << Sound::error();
    int a = first.play(0, -1, -1);
    int b = second.play(0, -1, -1);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    // Two Sound objects of one file take distinct channels, and isPlaying(-1) counts both.
    EXPECT_EQ(Sound::isPlaying(-1), 2);
    first.dispose();
    // Disposing of first halts every channel, including the one second is playing.
    EXPECT_EQ(Sound::isPlaying(-1), 0);
    first.dispose();
    EXPECT_FALSE(first.valid());
    // The second object stays valid even though its sound was halted.
    EXPECT_TRUE(second.valid());
    std::filesystem::remove(path);
}

TEST_F(AudioTest, SoundOnEveryBusyChannelFails) {
    auto path = writeWav("vexa_sound_busy.wav", 2);
    Sound sound(path.string());
    ASSERT_TRUE(sound.valid());
    // An argument of -1 only queries the channel count.
    const int channels = Mix_AllocateChannels(-1);
    for (int i = 0; i < channels; ++i)
        ASSERT_GE(sound.play(0, -1, -1), 0);
    // The 2 s sample keeps every channel busy, so one more play finds no free channel.
    EXPECT_EQ(sound.play(0, -1, -1), -1);
    // Halts all channels so that later tests start silent.
    Sound::stop(-1);
    std::filesystem::remove(path);
}

TEST_F(AudioTest, OpeningTheDeviceAgainKeepsItOpen) {
    // Loading while the device is open must keep the format chosen the first time.
    Music::load();
    int frequency = 0;
    std::uint16_t format = 0;
    int channels = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    EXPECT_EQ(frequency, 44100);
    // 0x8010 is SDL's AUDIO_S16LSB, signed 16-bit little-endian samples.
    EXPECT_EQ(format, 0x8010);
    EXPECT_EQ(channels, 2);
}

} // namespace
} // namespace vexa::audio
