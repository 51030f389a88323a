#include "vexa/audio/sound.h"

#include "vexa/audio/regularfile.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_rwops.h>

#include <algorithm>

namespace vexa::audio {

namespace {

Mix_Chunk* loadChunk(const std::string& path) {
    if (!acceptsAudioFile(path))
        return nullptr;
    // SDL_mixer leaves its source open when it gives up on a file too short to
    // tell the type of, so the file is closed here, whatever the load ends in.
    platform::UniqueHandle<SDL_RWops*, SDL_RWclose> file(SDL_RWFromFile(path.c_str(), "rb"));
    return Mix_LoadWAV_RW(file.get(), 0);
}

} // namespace

Sound::Sound(const std::string& path) : _handle(loadChunk(path)) {}

std::string Sound::error() { return SDL_GetError(); }

void Sound::release(Mix_Chunk* chunk) {
    // A chunk must not be freed while a channel still plays it.
    stop(-1);
    Mix_FreeChunk(chunk);
}

int Sound::play(int loops, int channel, int maxTicks) {
    return Mix_PlayChannelTimed(channel, _handle.get(), loops, maxTicks);
}

int Sound::fadeIn(int ms, int loops, int channel, int maxTicks) {
    return Mix_FadeInChannelTimed(channel, _handle.get(), loops, ms, maxTicks);
}

void Sound::stop(int channel) { Mix_HaltChannel(channel); }

void Sound::pause(int channel) { Mix_Pause(channel); }

void Sound::resume(int channel) { Mix_Resume(channel); }

float Sound::getVolume(int channel) { return float(Mix_Volume(channel, -1)) / float(MIX_MAX_VOLUME); }

void Sound::setVolume(float value, int channel) {
    Mix_Volume(channel, int(std::clamp(value, 0.0f, 1.0f) * float(MIX_MAX_VOLUME) + 0.5f));
}

int Sound::isPlaying(int channel) { return Mix_Playing(channel); }

int Sound::isPaused(int channel) { return Mix_Paused(channel); }

FadingStatus Sound::fadingStatus(int channel) { return FadingStatus(std::uint8_t(Mix_FadingChannel(channel))); }

} // namespace vexa::audio
