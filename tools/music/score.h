#pragma once

// The notes of a piece in 3/4, written bar by bar: a melody line, the chord of
// each bar under it, and how the accompaniment plays that chord.

#include <string>
#include <string_view>
#include <vector>

namespace music {

constexpr int beatsPerBar = 3;

enum class Voice { bass, chord, lead, bell };

// One struck note; times in beats from the start of the piece. `length` is how
// long the key is held; the voice's release sounds after it.
struct Note {
    double start = 0;
    double length = 0;
    int pitch = 0; // MIDI number, A4 = 69
    Voice voice = Voice::lead;
    double velocity = 1;
};

// How the accompaniment strikes a bar's chord: the full oom-pah-pah, or only
// oom-pah, leaving the last beat silent so the phrase can breathe out.
enum class Accompaniment { oomPahPah, oomPah };

struct Score {
    int bars = 0;
    std::vector<Note> notes;

    double beats() const { return bars * beatsPerBar; }
};

// A MIDI number from a name such as "C#5", "Bb3" or "E4".
int pitchOf(std::string_view name);

// Appends a melody written as "F#5/2 E5/1 | D5/3 | r/1 A4/2" (pitch or r for a
// rest, then beats) to `score` for `voice`, from bar `firstBar` on. Every bar
// must hold exactly three beats.
void addLine(Score& score, Voice voice, int firstBar, std::string_view line, double velocity = 1);

// Appends the accompaniment of bars written as "D | Bm | A7 | F#m7", one chord
// per bar from bar `firstBar` on: bass on the first beat (root, or the fifth when
// the bar repeats the chord before it), the chord on the second and third.
void addAccompaniment(Score& score, int firstBar, std::string_view chords,
                      Accompaniment lastBar = Accompaniment::oomPahPah);

} // namespace music
