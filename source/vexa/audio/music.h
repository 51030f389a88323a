#pragma once

#include "vexa/core/idisposable.h"
#include "vexa/core/iverifiable.h"

#include "platform/uniquehandle.h"

#include <SDL2/SDL_mixer.h>

#include <cstdint>
#include <string>

namespace vexa::audio {

// SDL_mixer's music kinds with its numbers; 8 has no name and comes back bare.
enum class MusicType : std::uint8_t {
    None = 0,
    CommandBased = 1,
    Wav = 2,
    Mod = 3,
    Mid = 4,
    Ogg = 5,
    Mp3 = 6,
    Mp3Mad = 7,
    ModPlug = 9,
};

enum class FadingStatus : std::uint8_t {
    NoFading = 0,
    FadingOut = 1,
    FadingIn = 2,
};

// One streamed music track. Failures come back as results, never raised.
// SDL_mixer plays one stream at a time, so `stop` and the playing state are
// global, not per object.
class Music : public core::IVerifiable, public core::IDisposable {
public:
    // A file that cannot be opened, or a path that names no regular file,
    // leaves the music not valid.
    explicit Music(const std::string& path);
    // Takes ownership of `handle` (may be null).
    explicit Music(Mix_Music* handle) : _handle(handle) {}

    static Music fromMusic(Mix_Music* handle) { return Music(handle); }

    Mix_Music* handle() const { return _handle.get(); }
    bool valid() const override { return _handle.valid(); }
    // Rewinds whatever music plays, then frees this stream; a second call does nothing.
    void dispose() override { _handle.dispose(); }

    // `loops` as SDL_mixer counts them: 1 plays once, -1 without end.
    bool play(int loops);
    bool fadeIn(int ms, int loops);
    // `position` in seconds from the start for most formats.
    bool fadeIn(int ms, int loops, double position);
    MusicType type() const;

    // Opens the audio device: 44100 Hz, signed 16-bit little-endian, 2 channels,
    // chunks of 4096 samples.
    static bool load();
    static std::string error();
    // Moves the playing music back to its start; it keeps playing.
    static void stop();
    // `hook` runs on the audio thread when a track ends, so it should do no more than set a flag.
    static void onFinished(void (*hook)());

    static bool position(double seconds);
    static void rewind();
    static void pause();
    static void resume();
    // 0 to 1.
    static float volume();
    static void volume(float value);
    static bool isPlaying();
    static bool isPaused();
    static FadingStatus fadingStatus();

private:
    static void release(Mix_Music* handle);

    platform::UniqueHandle<Mix_Music*, release> _handle;
};

} // namespace vexa::audio
