/*
 * Hands the music from intro to loop: the audio thread only raises a flag, which the main thread
 * acts on.
 */
#include "game/loopingmusic.h"

namespace game {

LoopingMusic bgMusic;

void LoopingMusic::start() {
    vexa::audio::Music::onFinished(&LoopingMusic::onMusicFinished);
    if (intro)
        intro->play(1);
}

void LoopingMusic::update() {
    if (!queueLooping.load(std::memory_order_acquire))
        return;
    if (looping)
        looping->play(-1);
    vexa::audio::Music::onFinished(nullptr);
    // Left set, later frames would restart the loop; cleared here, they return at once.
    queueLooping.store(false, std::memory_order_release);
}

void LoopingMusic::onMusicFinished() { bgMusic.queueLooping.store(true, std::memory_order_release); }

} // namespace game
