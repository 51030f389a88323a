#include "tools/music/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/failure.h"

namespace music {
namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// Attack, decay, sustain and release, in seconds and as a level. The attack and
// the release follow half a cosine, so a note starts and stops with no corner
// in its waveform's outline.
struct Envelope {
    double attack;
    double decay;
    double sustain;
    double release;

    double at(double time, double held) const {
        const double playing = held > 0 ? heldLevel(std::min(time, held)) : 0;
        if (time <= held)
            return playing;
        const double gone = (time - held) / release;
        return gone >= 1 ? 0 : playing * (0.5 + 0.5 * std::cos(std::numbers::pi * gone));
    }

private:
    double heldLevel(double time) const {
        if (time < attack)
            return 0.5 - 0.5 * std::cos(std::numbers::pi * time / attack);
        const double decayed = std::min((time - attack) / decay, 1.0);
        return 1 - (1 - sustain) * decayed;
    }
};

struct VoiceSound {
    Envelope envelope;
    double level;
    double pan;       // -1 left .. 1 right
    double echoSend;  // how much of the voice the echo repeats
};

const VoiceSound& soundOf(Voice voice) {
    static const VoiceSound bass{{0.006, 0.25, 0.55, 0.08}, 0.36, 0.0, 0.0};
    static const VoiceSound chord{{0.005, 0.12, 0.45, 0.07}, 0.085, 0.35, 0.5};
    static const VoiceSound lead{{0.025, 0.2, 0.7, 0.1}, 0.32, -0.2, 1.0};
    static const VoiceSound bell{{0.002, 0.05, 1.0, 0.12}, 0.12, 0.15, 1.0};
    switch (voice) {
    case Voice::bass: return bass;
    case Voice::chord: return chord;
    case Voice::lead: return lead;
    case Voice::bell: return bell;
    }
    platform::invariant(false, "Unknown voice");
    return bass;
}

double frequencyOf(int pitch) {
    return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// A triangle built from its first odd harmonics, so nothing folds back above
// half the sample rate for the pitches the lead plays.
double triangle(double phase) {
    double sum = 0;
    for (int k = 1, sign = 1; k <= 7; k += 2, sign = -sign)
        sum += sign * std::sin(k * phase) / (k * k);
    return sum * 8 / (std::numbers::pi * std::numbers::pi);
}

// The waveform of `voice` (before its envelope) at `time` seconds into a note;
// `phase` is the running phase of the note's fundamental.
double waveform(Voice voice, double phase, double time, double frequency) {
    switch (voice) {
    case Voice::bass:
        return std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase);
    case Voice::chord:
        return 0.6 * std::sin(phase) + 0.4 * triangle(phase);
    case Voice::lead:
        return triangle(phase);
    case Voice::bell: {
        // The modulator at 3.5 times the pitch gives the inharmonic partials of
        // a struck bar; they fade faster than the tone itself.
        const double index = 1.8 * std::exp(-time / 0.25);
        return std::exp(-time / 0.6) * std::sin(phase + index * std::sin(3.5 * twoPi * frequency * time));
    }
    }
    return 0;
}

// The lead's vibrato comes in after a short while, as a player's would.
double vibratoCents(Voice voice, double time) {
    if (voice != Voice::lead || time < 0.15)
        return 0;
    const double depth = 12 * std::min((time - 0.15) / 0.2, 1.0);
    return depth * std::sin(twoPi * 5.2 * (time - 0.15));
}

struct Buses {
    Stereo dry;
    Stereo echo;
};

void addNote(Buses& buses, const Note& note, int samplesPerBeat, Ends ends) {
    const VoiceSound& sound = soundOf(note.voice);
    const std::size_t frames = buses.dry.frames();
    const double held = note.length * samplesPerBeat / sampleRate;
    const auto sounding = static_cast<std::size_t>(std::ceil((held + sound.envelope.release) * sampleRate));
    const auto first = static_cast<std::size_t>(std::llround(note.start * samplesPerBeat));
    const double frequency = frequencyOf(note.pitch);
    const double angle = (sound.pan + 1) * std::numbers::pi / 4; // equal power
    const double gain = sound.level * note.velocity;
    const double leftGain = gain * std::cos(angle);
    const double rightGain = gain * std::sin(angle);

    double phase = 0;
    for (std::size_t i = 0; i < sounding; ++i) {
        std::size_t at = first + i;
        if (at >= frames) {
            if (ends == Ends::once)
                break;
            at %= frames;
        }
        const double time = double(i) / sampleRate;
        const double value = sound.envelope.at(time, held) * waveform(note.voice, phase, time, frequency);
        buses.dry.left[at] += leftGain * value;
        buses.dry.right[at] += rightGain * value;
        buses.echo.left[at] += sound.echoSend * leftGain * value;
        buses.echo.right[at] += sound.echoSend * rightGain * value;
        phase += twoPi * frequency * std::pow(2.0, vibratoCents(note.voice, time) / 1200) / sampleRate;
        if (phase > twoPi)
            phase -= twoPi;
    }
}

} // namespace

Stereo render(const Score& score, int samplesPerBeat, Ends ends) {
    platform::invariant(samplesPerBeat > 0, "A beat needs samples");
    const auto frames = static_cast<std::size_t>(score.bars) * beatsPerBar * samplesPerBeat;
    Buses buses{{std::vector<double>(frames), std::vector<double>(frames)},
                {std::vector<double>(frames), std::vector<double>(frames)}};
    for (const Note& note : score.notes)
        addNote(buses, note, samplesPerBeat, ends);

    // One repeat an eighth note later from the opposite side.
    constexpr double echoLevel = 0.22;
    const std::size_t delay = samplesPerBeat / 2;
    Stereo mixed = buses.dry;
    for (std::size_t i = 0; i < frames; ++i) {
        if (i < delay && ends == Ends::once)
            continue;
        const std::size_t from = (i + frames - delay % frames) % frames;
        mixed.left[i] += echoLevel * buses.echo.right[from];
        mixed.right[i] += echoLevel * buses.echo.left[from];
    }
    return mixed;
}

double peak(const Stereo& sound) {
    double largest = 0;
    for (const std::vector<double>* channel : {&sound.left, &sound.right})
        for (double value : *channel)
            largest = std::max(largest, std::abs(value));
    return largest;
}

std::vector<std::int16_t> toPcm(const Stereo& sound, double gain) {
    std::vector<std::int16_t> pcm;
    pcm.reserve(2 * sound.frames());
    const auto quantised = [gain](double value) {
        return static_cast<std::int16_t>(std::clamp<long>(std::lround(value * gain * 32767), -32768, 32767));
    };
    for (std::size_t i = 0; i < sound.frames(); ++i) {
        pcm.push_back(quantised(sound.left[i]));
        pcm.push_back(quantised(sound.right[i]));
    }
    return pcm;
}

} // namespace music
