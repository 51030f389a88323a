#pragma once

// Renders a score with a few simple voices (a round bass, a soft reed for the
// chords, a triangle lead with a late vibrato, an FM bell) and a short echo, to
// stereo samples at 44100 Hz.

#include <cstdint>
#include <vector>

#include "tools/music/score.h"

namespace music {

constexpr int sampleRate = 44100;

struct Stereo {
    std::vector<double> left;
    std::vector<double> right;

    std::size_t frames() const { return left.size(); }
};

// How the rendering treats the ends of the piece: a looped piece is rendered
// round a circle, so that what still sounds at its end (a release, an echo)
// continues at its start and the samples repeat without a seam; a piece played
// once is cut at its end.
enum class Ends { once, looped };

// The score at `samplesPerBeat`, exactly `score.beats() * samplesPerBeat` frames long.
Stereo render(const Score& score, int samplesPerBeat, Ends ends);

// The largest magnitude of any sample.
double peak(const Stereo& sound);

// Interleaved 16-bit samples (left, right, ...) of the sound scaled by `gain`,
// rounded to nearest and held within the 16-bit range.
std::vector<std::int16_t> toPcm(const Stereo& sound, double gain);

} // namespace music
