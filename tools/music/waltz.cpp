#include "tools/music/waltz.h"

#include <algorithm>
#include <cmath>

#include "tools/music/synth.h"

namespace music {

Score waltzIntro() {
    Score score{4, {}};
    // A bell climbs the tonic and the subdominant over a held bass; the last bar
    // rests on the dominant and dies away before the loop's first downbeat.
    addLine(score, Voice::bell, 0,
            "D5/1 F#5/1 A5/1 | B5/1 G5/1 D5/1 | E5/1 G5/1 B5/1 | C#6/1 A5/1 r/1", 0.9);
    addLine(score, Voice::lead, 2, "r/1 B4/1 D5/1 | E5/2 r/1", 0.6);
    addAccompaniment(score, 0, "D | G | Em | A7", Accompaniment::oomPah);
    return score;
}

Score waltzLoop() {
    Score score{32, {}};
    addLine(score, Voice::lead, 0,
            "F#5/2 E5/1 | D5/2 A4/1 | B4/1 D5/1 G5/1 | B5/2 A5/1 | "
            "G5/1 F#5/1 E5/1 | C#5/2 E5/1 | D5/2 F#5/1 | E5/3 | "
            "F#5/2 D5/1 | B4/2 D5/1 | C#5/1 E5/1 A5/1 | A5/2 F#5/1 | "
            "G5/2 B5/1 | A5/2 F#5/1 | G#5/1 E5/1 D5/1 | C#5/2 A4/1 | "
            "F#5/2 E5/1 | D5/2 C5/1 | B4/1 D5/1 G5/1 | Bb5/2 A5/1 | "
            "A5/1 F#5/1 D5/1 | D#5/2 F#5/1 | G5/2 E5/1 | C#5/1 E5/1 G5/1 | "
            "F#5/2 A5/1 | D6/2 B5/1 | G5/2 E5/1 | A5/2 G5/1 | "
            "B5/1 A5/1 G5/1 | E5/1 F#5/1 G5/1 | F#5/2 D5/1 | E5/1 C#5/1 r/1");
    // The second half has a bell an octave above the tune's downbeats.
    addLine(score, Voice::bell, 16,
            "F#6/3 | D6/3 | B5/3 | Bb6/3 | A6/3 | D#6/3 | G6/3 | C#6/3 | "
            "F#6/3 | D6/3 | G6/3 | A6/3 | B6/3 | E6/3 | F#6/3 | E6/1 r/2", 0.7);
    addAccompaniment(score, 0,
                     "D | D | G | G | Em | A7 | D | A7 | "
                     "Bm | Bm | F#m | F#m | G | D | E7 | A7 | "
                     "D | D7 | G | Gm | D | B7 | Em | A7 | "
                     "D | Bm | Em | A7 | G | A7 | D | A7",
                     Accompaniment::oomPah);
    return score;
}

std::vector<Track> renderWaltz() {
    const Stereo intro = render(waltzIntro(), waltzSamplesPerBeat, Ends::once);
    const Stereo loop = render(waltzLoop(), waltzSamplesPerBeat, Ends::looped);
    const double peakLevel = std::pow(10.0, -3.0 / 20);
    const double gain = peakLevel / std::max(peak(intro), peak(loop));
    return {{"nebulawaltz", toPcm(intro, gain)}, {"nebulawaltz-main", toPcm(loop, gain)}};
}

} // namespace music
