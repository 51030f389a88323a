/*
 * Turns the text notation for melodies and chord charts into Note records appended to a Score.
 * addLine splits a line into bars at '|' and each bar into space-separated name/beats tokens,
 * placing each note at its bar's start plus the beats already used. addAccompaniment turns one
 * chord name per bar into a bass note and chord strokes, each placed in a fixed register. Both
 * first check that their bars lie inside the score. A malformed token raises through
 * platform::raise, and notes appended before it stay in the score.
 */
#include "tools/music/score.h"

#include <charconv>
#include <cmath>

#include "platform/failure.h"

namespace music {
namespace {

// Strips spaces only, not tabs; an empty or all-space view gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Splits at `separator`, keeping empty pieces so that "D || G" is an error.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        // With no separator left, end is npos and substr takes the rest, so a trailing separator
        // yields a final empty piece.
        pieces.push_back(trimmed(text.substr(start, end - start)));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

// Dropping the empty pieces makes a run of spaces act as one.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    for (std::string_view word : split(text, ' '))
        if (!word.empty())
            found.push_back(word);
    return found;
}

// A note letter with an optional sharp or flat: the letter's semitone above C,
// the accidental's shift, and how many characters it took.
struct Spelling {
    int letter = 0;
    int accidental = 0;
    std::size_t used = 0;

    // Adding 12 keeps the sum non-negative before the modulo: Cb gives (0 - 1 + 12) % 12 = 11, and
    // B# gives (11 + 1 + 12) % 12 = 0.
    int pitchClass() const { return (letter + accidental + 12) % 12; }
};

Spelling spellingOf(std::string_view name) {
    // Semitones above C, indexed by the letter minus 'A'; only capitals A to G reach the lookup.
    static constexpr int letters[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G')
        platform::raise("Not a note name: \"" + std::string(name) + "\"");
    Spelling spelling{letters[name[0] - 'A'], 0, 1};
    // Only '#' and a lowercase 'b' count as accidentals, so in "Bb3" the capital B is the letter
    // and the lowercase b the flat.
    if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) {
        spelling.accidental = name[1] == '#' ? 1 : -1;
        spelling.used = 2;
    }
    return spelling;
}

double beatsOf(std::string_view text, std::string_view token) {
    double beats = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), beats);
    // The whole text must parse. The test !(beats > 0) also rejects a NaN and the finite test
    // rejects infinity, so "0", "-1" and "1x" all raise; `token` serves only the message.
    if (error != std::errc() || end != text.data() + text.size() || !(beats > 0) || !std::isfinite(beats))
        platform::raise("Not a length in beats: \"" + std::string(token) + "\"");
    return beats;
}

// The pitch of `pitchClass` in the octave that starts at `lowest`.
int placed(int pitchClass, int lowest) {
    // The result lies in lowest .. lowest + 11: for D (2) above E2 (40), (2 - 40 % 12 + 12) % 12 =
    // 10 gives 50, which is D3.
    return lowest + (pitchClass - lowest % 12 + 12) % 12;
}

struct Chord {
    int root = 0; // pitch class
    std::vector<int> intervals;
};

Chord chordOf(std::string_view name) {
    const Spelling spelling = spellingOf(name);
    const int root = spelling.pitchClass();
    // What follows the letter and accidental is the quality; "F#m7" gives root 6 with intervals of
    // 0, 3, 7 and 10 semitones.
    const std::string_view quality = name.substr(spelling.used);
    if (quality.empty())
        return {root, {0, 4, 7}};
    if (quality == "m")
        return {root, {0, 3, 7}};
    if (quality == "7")
        return {root, {0, 4, 7, 10}};
    if (quality == "m7")
        return {root, {0, 3, 7, 10}};
    platform::raise("Not a chord: \"" + std::string(name) + "\"");
}

void checkBarCount(const Score& score, int firstBar, std::size_t count) {
    // The bars run from firstBar to firstBar + count - 1, so firstBar + count may equal
    // score.bars; the message numbers bars from 1.
    if (firstBar < 0 || firstBar + int(count) > score.bars)
        platform::raise("Bars " + std::to_string(firstBar + 1) + " to " + std::to_string(firstBar + int(count)) +
                        " lie outside a score of " + std::to_string(score.bars) + " bars");
}

} // namespace

int pitchOf(std::string_view name) {
    const Spelling spelling = spellingOf(name);
    const std::string_view octaveText = name.substr(spelling.used);
    int octave = 0;
    // from_chars accepts a leading minus for an int, hence the octave < 0 test; an empty octave,
    // as in "C#", also raises. "C#5" gives 12 * 6 + 0 + 1 = 73.
    const auto [end, error] = std::from_chars(octaveText.data(), octaveText.data() + octaveText.size(), octave);
    if (octaveText.empty() || error != std::errc() || end != octaveText.data() + octaveText.size() || octave < 0 ||
        octave > 8)
        platform::raise("Not a note name: \"" + std::string(name) + "\"");
    // The octave goes with the letter: Cb4 is B3, B#3 is C4.
    return 12 * (octave + 1) + spelling.letter + spelling.accidental;
}

void addLine(Score& score, Voice voice, int firstBar, std::string_view line, double velocity) {
    // Empty pieces, from "||" or a trailing '|', become bars of zero beats and raise below.
    const std::vector<std::string_view> bars = split(line, '|');
    checkBarCount(score, firstBar, bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const int bar = firstBar + int(i);
        // Beats used so far in this bar; a rest advances it without adding a note.
        double beat = 0;
        for (std::string_view token : words(bars[i])) {
            const auto slash = token.find('/');
            if (slash == std::string_view::npos)
                platform::raise("A note without a length: \"" + std::string(token) + "\"");
            const double beats = beatsOf(token.substr(slash + 1), token);
            const std::string_view name = token.substr(0, slash);
            // For "r/1 A4/2" as bar 2, the A4 starts at 2 * 3 + 1 = 7 beats and lasts 2 beats.
            if (name != "r")
                score.notes.push_back({bar * beatsPerBar + beat, beats, pitchOf(name), voice, velocity});
            beat += beats;
        }
        // Compared with a tolerance because sums of fractional lengths such as 0.1 are not exact
        // in binary.
        if (std::abs(beat - beatsPerBar) > 1e-9)
            platform::raise("Bar " + std::to_string(bar + 1) + " holds " + std::to_string(beat) +
                            " beats, not " + std::to_string(beatsPerBar) + ": \"" + std::string(bars[i]) + "\"");
    }
}

void addAccompaniment(Score& score, int firstBar, std::string_view chords, Accompaniment lastBar) {
    // Each bass root falls in 40..51 and each chord tone, placed on its own, in 55..66.
    constexpr int lowestBass = 40;  // E2
    constexpr int lowestChord = 55; // G3
    const std::vector<std::string_view> names = split(chords, '|');
    checkBarCount(score, firstBar, names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Chord chord = chordOf(names[i]);
        const double downbeat = (firstBar + int(i)) * beatsPerBar;
        // Compared as text, so D followed by D repeats, but D followed by D7 does not.
        const bool repeated = i > 0 && names[i] == names[i - 1];
        const int root = placed(chord.root, lowestBass);
        // A repeated bar plays the fifth above the root if that stays below 52, otherwise the
        // fourth below. For G the root is 43 and the fifth 50; for D the root is 50, 57 is too
        // high, so it plays 45.
        const int bass = repeated ? (root + 7 < lowestBass + 12 ? root + 7 : root - 5) : root;
        score.notes.push_back({downbeat, 0.9, bass, Voice::bass, 1.0});
        const bool last = i + 1 == names.size();
        // Strokes fall on the beats 1 and 2 after the downbeat; the last bar under oomPah keeps
        // only the first, leaving its third beat without chord.
        const int strokes = last && lastBar == Accompaniment::oomPah ? 1 : 2;
        // Each chord tone is placed into 55..66 separately, so D major sounds as A3 (57), D4 (62)
        // and F#4 (66); the second stroke is softer, at 0.8.
        for (int stroke = 1; stroke <= strokes; ++stroke)
            for (int interval : chord.intervals)
                score.notes.push_back({downbeat + stroke, 0.4, placed((chord.root + interval) % 12, lowestChord),
                                       Voice::chord, stroke == 1 ? 1.0 : 0.8});
    }
}

} // namespace music
