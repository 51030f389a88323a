#pragma once

#include "vexa/audio/music.h"
#include "vexa/core/idisposable.h"
#include "vexa/core/iverifiable.h"

#include "platform/uniquehandle.h"

#include <SDL2/SDL_mixer.h>

#include <string>

namespace vexa::audio {

// A short sample played on one of SDL_mixer's channels. Failures come back as
// results (-1), never raised. `channel` -1 lets SDL_mixer pick a free channel;
// `maxTicks` -1 plays without a time limit.
class Sound : public core::IVerifiable, public core::IDisposable {
public:
    // A file that cannot be read, or a path that names no regular file,
    // leaves the sound not valid.
    explicit Sound(const std::string& path);
    // Takes ownership of `chunk` (may be null).
    explicit Sound(Mix_Chunk* chunk) : _handle(chunk) {}

    static Sound fromChunk(Mix_Chunk* chunk) { return Sound(chunk); }
    static std::string error();

    Mix_Chunk* handle() const { return _handle.get(); }
    bool valid() const override { return _handle.valid(); }
    // Halts every channel, not only those playing this sample, then frees it.
    void dispose() override { _handle.dispose(); }

    // The channel used, or -1.
    int play(int loops, int channel, int maxTicks);
    int fadeIn(int ms, int loops, int channel, int maxTicks);

    // -1: every channel.
    static void stop(int channel);
    static void pause(int channel);
    static void resume(int channel);
    // 0 to 1; of channel -1 the average of all channels.
    static float getVolume(int channel);
    static void setVolume(float value, int channel);
    // Of channel -1 how many channels play (are paused).
    static int isPlaying(int channel);
    static int isPaused(int channel);
    static FadingStatus fadingStatus(int channel);

private:
    static void release(Mix_Chunk* chunk);

    platform::UniqueHandle<Mix_Chunk*, release> _handle;
};

} // namespace vexa::audio
