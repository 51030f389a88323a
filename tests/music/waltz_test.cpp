// The waltz as rendered: whole bars of three beats with the bass accent on the
// first, a loop whose end runs into its start without a jump, an intro that
// dies away, and a peak at -3 dBFS with nothing clipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "tools/music/synth.h"
#include "tools/music/waltz.h"

namespace {

using music::Track;

const std::vector<Track>& tracks() {
    static const std::vector<Track> rendered = music::renderWaltz();
    return rendered;
}
const Track& intro() { return tracks().at(0); }
const Track& loop() { return tracks().at(1); }

std::size_t framesOf(const Track& track) { return track.pcm.size() / 2; }

int sampleAt(const Track& track, std::size_t frame, int channel) {
    return track.pcm[2 * frame + std::size_t(channel)];
}

double decibels(double level) { return 20 * std::log10(std::max(level, 1e-12)); }

// Level over `count` frames from `first`, both channels, relative to full scale.
double rmsDecibels(const Track& track, std::size_t first, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 2 * first; i < 2 * (first + count); ++i)
        sum += double(track.pcm[i]) * track.pcm[i];
    return decibels(std::sqrt(sum / double(2 * count)) / 32768);
}

constexpr std::size_t framesPerMillisecond = music::sampleRate / 1000;

TEST(Waltz, TracksAreWholeBarsOfThreeBeats) {
    struct Case {
        const Track& track;
        const char* name;
        int bars;
    };
    const Case cases[] = {{intro(), "nebulawaltz", 4}, {loop(), "nebulawaltz-main", 32}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.track.name, c.name);
        EXPECT_EQ(c.track.pcm.size() % 2, 0u);
        EXPECT_EQ(framesOf(c.track), std::size_t(c.bars) * music::beatsPerBar * music::waltzSamplesPerBeat);
    }
}

TEST(Waltz, LoopEndRunsIntoItsStartWithoutAJump) {
    const std::size_t last = framesOf(loop()) - 1;
    for (int channel = 0; channel < 2; ++channel) {
        const int jump = sampleAt(loop(), 0, channel) - sampleAt(loop(), last, channel);
        const int slopeIn = sampleAt(loop(), last, channel) - sampleAt(loop(), last - 1, channel);
        const int slopeOut = sampleAt(loop(), 1, channel) - sampleAt(loop(), 0, channel);
        EXPECT_LE(std::abs(jump), 4) << "channel " << channel;
        EXPECT_LE(std::abs(slopeOut - slopeIn), 4) << "channel " << channel;
    }
}

// A player that leaves a gap at the loop point (a decoder without gapless
// playback) still makes no click: the seam lies in silence, and the first
// downbeat starts from it.
TEST(Waltz, LoopSeamLiesInSilence) {
    EXPECT_LT(rmsDecibels(loop(), framesOf(loop()) - 10 * framesPerMillisecond, 10 * framesPerMillisecond), -60);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LE(std::abs(sampleAt(loop(), 0, channel)), 4);
}

TEST(Waltz, IntroDiesAwayBeforeTheLoopTakesOver) {
    EXPECT_LT(rmsDecibels(intro(), framesOf(intro()) - 20 * framesPerMillisecond, 20 * framesPerMillisecond), -60);
    EXPECT_GT(rmsDecibels(intro(), 0, framesOf(intro())), -30);
}

TEST(Waltz, PeaksAtMinusThreeDecibelsWithNothingClipped) {
    int loudest = 0;
    for (const Track& track : tracks())
        for (std::int16_t sample : track.pcm) {
            EXPECT_GT(sample, -32768);
            EXPECT_LT(sample, 32767);
            loudest = std::max(loudest, std::abs(int(sample)));
        }
    EXPECT_NEAR(decibels(loudest / 32767.0), -3.0, 0.01);
}

// Heard through a low-pass filter, every bar of both tracks opens with the
// bass and has no such accent on its second or third beat.
TEST(Waltz, EveryBarIsThreeBeatsWithTheBassOnTheFirst) {
    for (const Track& track : tracks()) {
        const std::size_t frames = framesOf(track);
        std::vector<double> low(frames);
        const double smoothing = 1 - std::exp(-2 * std::numbers::pi * 120 / music::sampleRate);
        double once = 0;
        double twice = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            once += smoothing * (sampleAt(track, i, 0) + sampleAt(track, i, 1) - once);
            twice += smoothing * (once - twice);
            low[i] = twice;
        }
        const std::size_t window = music::waltzSamplesPerBeat / 8;
        const auto energy = [&](std::size_t first) {
            double sum = 0;
            for (std::size_t i = 0; i < window; ++i)
                sum += low[(first + i) % frames] * low[(first + i) % frames];
            return sum;
        };
        const auto onset = [&](std::size_t beat) {
            const std::size_t at = beat * music::waltzSamplesPerBeat;
            return std::max(0.0, energy(at) - energy(at + frames - window));
        };
        const std::size_t bars = frames / (music::beatsPerBar * music::waltzSamplesPerBeat);
        for (std::size_t bar = 0; bar < bars; ++bar) {
            const std::size_t downbeat = bar * music::beatsPerBar;
            EXPECT_GT(onset(downbeat), 8 * std::max(onset(downbeat + 1), onset(downbeat + 2)))
                << track.name << " bar " << bar + 1;
        }
    }
}

// Rendering round a circle is the same as rendering the piece with room after
// it and laying that room over its start.
TEST(Synth, LoopedRenderingCarriesTailsRoundToTheStart) {
    constexpr int samplesPerBeat = 4410;
    const auto score = [](int bars) {
        music::Score score{bars, {}};
        music::addLine(score, music::Voice::lead, 0, "r/2 Bb4/1");
        music::addLine(score, music::Voice::bell, 0, "r/2.5 F5/0.5");
        return score;
    };
    const music::Stereo looped = music::render(score(1), samplesPerBeat, music::Ends::looped);
    const music::Stereo open = music::render(score(2), samplesPerBeat, music::Ends::once);
    const std::size_t frames = looped.frames();
    ASSERT_EQ(open.frames(), 2 * frames);
    double tail = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        EXPECT_NEAR(looped.left[i], open.left[i] + open.left[frames + i], 1e-12) << i;
        EXPECT_NEAR(looped.right[i], open.right[i] + open.right[frames + i], 1e-12) << i;
        tail = std::max(tail, std::abs(open.left[frames + i]));
    }
    EXPECT_GT(tail, 0.01);
}

} // namespace
