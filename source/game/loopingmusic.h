#pragma once

// The game's music: an intro played once, then a loop played for ever. The
// audio library tells the end of the intro on its own thread; the switch to
// the loop happens on the main thread, in the next frame's `update`.

#include "vexa/audio/music.h"

#include <atomic>
#include <optional>

namespace game {

struct LoopingMusic {
    std::optional<vexa::audio::Music> intro;
    std::optional<vexa::audio::Music> looping;
    // Set by the audio thread when the intro has ended; the only datum it touches.
    std::atomic<bool> queueLooping{false};

    // Registers the finished hook, then plays the intro once. A track that
    // could not be opened plays nothing, silently.
    void start();
    // Once per frame, on the main thread: after the intro, starts the loop and
    // unregisters the hook.
    void update();
    // The audio library's music-finished hook: sets `queueLooping` of `bgMusic`.
    static void onMusicFinished();
};

// The process's music.
extern LoopingMusic bgMusic;

} // namespace game
