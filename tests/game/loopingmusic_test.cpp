/*
 * Tests the game's two-part background music on a headless audio device. An intro track plays
 * once. When it ends, a hook running on the audio thread sets bgMusic.queueLooping, and the next
 * bgMusic.update on the main thread starts the looping track and clears that flag. Short silent
 * WAV files written to the test temp folder make the intro end within milliseconds. TearDown
 * removes the hook, halts playback and empties both tracks, so no test inherits another's state.
 */
#include "game/loopingmusic.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using game::bgMusic;
using vexa::audio::Music;

namespace {

// A mono 16-bit WAV of `samples` samples of silence at 44100 Hz.
std::filesystem::path writeWav(const std::string& name, std::uint32_t samples) {
    auto path = std::filesystem::path(::testing::TempDir()) / name;
    std::vector<std::uint8_t> bytes;
    auto text = [&](const char* s) { bytes.insert(bytes.end(), s, s + 4); };
    // Writes least significant byte first, as WAV requires; for example 44100 (0xAC44) becomes 44
    // AC 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        bytes.push_back(std::uint8_t(v));
        bytes.push_back(std::uint8_t(v >> 8));
    };
    // The RIFF size counts the 36 header bytes after it plus the data, so 2000 samples give a
    // 4000-byte data chunk and a RIFF size of 4036.
    text("RIFF"), u32(36 + samples * 2), text("WAVE");
    // The fields are a chunk of 16 bytes, PCM format 1, one channel, 44100 samples per second,
    // 88200 bytes per second, blocks of 2 bytes and 16 bits per sample.
    text("fmt "), u32(16), u16(1), u16(1), u32(44100), u32(44100 * 2), u16(2), u16(16);
    text("data"), u32(samples * 2);
    bytes.resize(bytes.size() + samples * 2, 0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

class LoopingMusicTest : public ::testing::Test {
protected:
    // Runs once for the suite; setenv with 0 keeps an SDL_AUDIODRIVER already set in the
    // environment.
    static void SetUpTestSuite() {
        // The tests need no sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Audio counts as open only if the SDL audio subsystem starts (returns 0) and Music::load
        // succeeds; otherwise every test skips.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Music::load())
            audioOpen = true;
    }

    void SetUp() override {
        if (!audioOpen)
            GTEST_SKIP() << "no audio device: " << Music::error();
        bgMusic.queueLooping = false;
    }

    void TearDown() override {
        // The hook is removed before halting, so the halt cannot set queueLooping after the test
        // ends.
        Music::onFinished(nullptr);
        Mix_HaltMusic();
        bgMusic.intro.reset();
        bgMusic.looping.reset();
        bgMusic.queueLooping = false;
    }

    static inline bool audioOpen = false;
};

TEST_F(LoopingMusicTest, IntroEndsOnTheAudioThreadAndTheNextUpdateStartsTheLoop) {
    // The one-second loop is long enough to still be playing when checked after update.
    bgMusic.intro.emplace(writeWav("intro.wav", 2000).string());
    bgMusic.looping.emplace(writeWav("loop.wav", 44100).string());
    ASSERT_TRUE(bgMusic.intro->valid());
    bgMusic.start();
    EXPECT_TRUE(Mix_PlayingMusic());
    // Bounded wait for the audio thread to play the intro's 45 ms through,
    // generous for a loaded machine under the sanitizers.
    for (int i = 0; i < 3000 && !bgMusic.queueLooping; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(bgMusic.queueLooping);
    // Once the hook has fired, nothing plays until update starts the loop.
    EXPECT_FALSE(Mix_PlayingMusic());

    bgMusic.update();
    EXPECT_FALSE(bgMusic.queueLooping);
    EXPECT_TRUE(Mix_PlayingMusic());
    // The hook is gone: stopping the loop by hand reports nothing.
    Mix_HaltMusic();
    EXPECT_FALSE(bgMusic.queueLooping);
}

TEST_F(LoopingMusicTest, UpdateDoesNothingUntilTheIntroHasEnded) {
    // Five seconds of intro are still playing when update runs at once, so update has nothing to
    // start.
    bgMusic.intro.emplace(writeWav("long_intro.wav", 44100 * 5).string());
    bgMusic.looping.emplace(writeWav("loop.wav", 44100).string());
    bgMusic.start();
    bgMusic.update();
    EXPECT_FALSE(bgMusic.queueLooping);
    EXPECT_TRUE(Mix_PlayingMusic());
    // The hook is still registered: the end of the intro is reported.
    Mix_HaltMusic();
    // Halting by hand counts as the intro ending.
    EXPECT_TRUE(bgMusic.queueLooping);
}

TEST_F(LoopingMusicTest, MissingFilesStaySilentWithoutFailing) {
    bgMusic.intro.emplace("no/such/intro.mp3");
    bgMusic.looping.emplace("no/such/loop.mp3");
    EXPECT_FALSE(bgMusic.intro->valid());
    bgMusic.start();
    EXPECT_FALSE(Mix_PlayingMusic());
    // Calling the hook directly stands for an intro end; with neither track opened, update starts
    // nothing and leaves the flag false.
    game::LoopingMusic::onMusicFinished();
    bgMusic.update();
    EXPECT_FALSE(bgMusic.queueLooping);
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(LoopingMusicTest, ShippedTracksOpenAsMp3) {
    // Both shipped tracks must open and be recognised by the mixer as MP3.
    for (const char* path : {"res/music/nebulawaltz.mp3", "res/music/nebulawaltz-main.mp3"}) {
        Music track(path);
        ASSERT_TRUE(track.valid()) << path << ": " << Music::error();
        EXPECT_EQ(track.type(), vexa::audio::MusicType::Mp3) << path;
    }
}

} // namespace
