#pragma once

// "Nebula Waltz", the game's music: a four-bar intro played once, then a
// 32-bar loop in D major at 168 beats a minute.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/score.h"

namespace music {

// 168 beats a minute: a beat is a whole number of samples at 44100 Hz, so the
// bars and the loop fall on exact sample positions.
constexpr int waltzSamplesPerBeat = 15750;

Score waltzIntro();
Score waltzLoop();

struct Track {
    std::string name; // file name without extension
    std::vector<std::int16_t> pcm; // interleaved stereo at 44100 Hz
};

// Both tracks at one gain, which puts the louder one's peak at -3 dBFS; the
// intro ends silent and the loop runs round without a seam.
std::vector<Track> renderWaltz();

} // namespace music
