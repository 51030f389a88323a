// Writing a score: note names, bars that must hold three beats, and the
// oom-pah-pah the accompaniment makes of a bar's chord.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "tools/music/score.h"

namespace {

using music::Note;
using music::Score;
using music::Voice;

// A4 is 69 and C4 is 60; a sharp adds one and a flat takes one away without changing the octave
// number, so Cb4 is 59 and B#3 is 60.
TEST(Score, PitchNamesGiveMidiNumbers) {
    struct Case {
        const char* name;
        int pitch;
    };
    const Case cases[] = {{"A4", 69}, {"C4", 60}, {"C#5", 73}, {"Bb3", 58}, {"E2", 40},
                          {"Cb4", 59}, {"B#3", 60}, {"G0", 19}};
    for (const Case& c : cases)
        EXPECT_EQ(music::pitchOf(c.name), c.pitch) << c.name;
}

TEST(Score, LineNotesStartWhereTheBeatsBeforeThemEnd) {
    Score score{2, {}};
    // The rest takes half a beat and yields no note, so F#5 starts at 0.5, E5 at 0.5 + 1.5 = 2,
    // and D5 at 3, after the bar line; every note gets velocity 0.5.
    music::addLine(score, Voice::lead, 0, "r/0.5 F#5/1.5 E5/1 | D5/3", 0.5);
    ASSERT_EQ(score.notes.size(), 3u);
    const double starts[] = {0.5, 2, 3};
    const double lengths[] = {1.5, 1, 3};
    const int pitches[] = {78, 76, 74};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(score.notes[i].start, starts[i]);
        EXPECT_DOUBLE_EQ(score.notes[i].length, lengths[i]);
        EXPECT_EQ(score.notes[i].pitch, pitches[i]);
        EXPECT_EQ(score.notes[i].voice, Voice::lead);
        EXPECT_DOUBLE_EQ(score.notes[i].velocity, 0.5);
    }
}

// Each case uses a fresh two-bar score, and the message must match exactly. A trailing bar line
// opens an empty second bar, and three full bars cannot fit in a score of two.
TEST(Score, MalformedLinesAreRefusedWithTheReason) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"D5/2", "Bar 1 holds 2.000000 beats, not 3: \"D5/2\""},
        {"D5/3 | D5/2 E5/2", "Bar 2 holds 4.000000 beats, not 3: \"D5/2 E5/2\""},
        {"D5/3 |", "Bar 2 holds 0.000000 beats, not 3: \"\""},
        {"D5", "A note without a length: \"D5\""},
        {"D5/0 D5/3", "Not a length in beats: \"D5/0\""},
        {"D5/x", "Not a length in beats: \"D5/x\""},
        {"H5/3", "Not a note name: \"H5\""},
        {"D/3", "Not a note name: \"D\""},
        {"D9/3", "Not a note name: \"D9\""},
        {"D5/3 | D5/3 | D5/3", "Bars 1 to 3 lie outside a score of 2 bars"},
    };
    for (const Case& c : cases) {
        Score score{2, {}};
        try {
            music::addLine(score, Voice::lead, 0, c.line);
            ADD_FAILURE() << "accepted " << c.line;
        } catch (const platform::Exception& failure) {
            EXPECT_EQ(failure.message(), c.message) << c.line;
        }
    }
}

// Three bars of three beats put the bass at 0, 3 and 6, and the chord notes on the beats after.
TEST(Score, AccompanimentPlaysBassOnOneAndTheChordOnTwoAndThree) {
    Score score{3, {}};
    music::addAccompaniment(score, 0, "D | D | A7", music::Accompaniment::oomPah);
    std::vector<std::pair<double, int>> bass;
    std::vector<std::pair<double, int>> chord;
    for (const Note& note : score.notes)
        (note.voice == Voice::bass ? bass : chord).emplace_back(note.start, note.pitch);
    // D3, then its fifth A2 for the repeated bar, then A2 as the root of A7.
    const std::vector<std::pair<double, int>> expectedBass{{0, 50}, {3, 45}, {6, 45}};
    EXPECT_EQ(bass, expectedBass);
    // The order in which chord notes are added is not pinned, so they are sorted first.
    std::sort(chord.begin(), chord.end());
    const std::vector<std::pair<double, int>> expectedChord{
        {1, 57}, {1, 62}, {1, 66}, {2, 57}, {2, 62}, {2, 66},           // D: A3 D4 F#4
        {4, 57}, {4, 62}, {4, 66}, {5, 57}, {5, 62}, {5, 66},           // D again
        {7, 55}, {7, 57}, {7, 61}, {7, 64}};                            // A7, second beat only: G3 A3 C#4 E4
    EXPECT_EQ(chord, expectedChord);
}

TEST(Score, UnknownChordsAreRefused) {
    // An empty bar between two chords is refused like an unknown name.
    for (const char* chords : {"Dsus4", "X", "D | | G"}) {
        Score score{3, {}};
        EXPECT_THROW(music::addAccompaniment(score, 0, chords), platform::Exception) << chords;
    }
}

} // namespace
