/*
 * Wraps SDL_mixer's music calls. The constructor refuses paths that name no regular file before
 * calling Mix_LoadMUS. Instance calls pass the owned handle, and static calls act on the mixer's
 * single music stream. SDL_mixer's result of 0 becomes true.
 */
#include "vexa/audio/music.h"

#include "vexa/audio/regularfile.h"

#include <SDL2/SDL_error.h>

#include <algorithm>

namespace vexa::audio {

Music::Music(const std::string& path) : _handle(acceptsAudioFile(path) ? Mix_LoadMUS(path.c_str()) : nullptr) {}

void Music::release(Mix_Music* handle) {
    stop();
    Mix_FreeMusic(handle);
}

bool Music::play(int loops) { return Mix_PlayMusic(_handle.get(), loops) == 0; }

bool Music::fadeIn(int ms, int loops) { return Mix_FadeInMusic(_handle.get(), loops, ms) == 0; }

bool Music::fadeIn(int ms, int loops, double position) {
    return Mix_FadeInMusicPos(_handle.get(), loops, ms, position) == 0;
}

MusicType Music::type() const { return MusicType(std::uint8_t(Mix_GetMusicType(_handle.get()))); }

bool Music::load() { return Mix_OpenAudio(44100, 0x8010, 2, 4096) == 0; }

std::string Music::error() { return SDL_GetError(); }

void Music::stop() { Mix_RewindMusic(); }

void Music::onFinished(void (*hook)()) { Mix_HookMusicFinished(hook); }

bool Music::position(double seconds) { return Mix_SetMusicPosition(seconds) == 0; }

void Music::rewind() { Mix_RewindMusic(); }

void Music::pause() { Mix_PauseMusic(); }

void Music::resume() { Mix_ResumeMusic(); }

// Mix_VolumeMusic with -1 only reads the volume, and MIX_MAX_VOLUME (128) reads back as 1.0.
float Music::volume() { return float(Mix_VolumeMusic(-1)) / float(MIX_MAX_VOLUME); }

void Music::volume(float value) {
    // Clamps, scales and rounds to the nearest step: 0.5 gives 0.5 × 128 + 0.5 = 64.5, which
    // truncates to 64.
    Mix_VolumeMusic(int(std::clamp(value, 0.0f, 1.0f) * float(MIX_MAX_VOLUME) + 0.5f));
}

bool Music::isPlaying() { return Mix_PlayingMusic() != 0; }

bool Music::isPaused() { return Mix_PausedMusic() != 0; }

// SDL_mixer's fading number is cast straight through, so 0, 1 and 2 map to the named statuses.
FadingStatus Music::fadingStatus() { return FadingStatus(std::uint8_t(Mix_FadingMusic())); }

} // namespace vexa::audio
