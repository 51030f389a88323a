#pragma once

// What the game's fuzz targets share: the rewind promise as their oracle.
// Each input is played on a fresh world (the shipped atlas, the player the
// game puts, steered and firing through the game's own frame) under two fixed
// schedules of forward, standing and backward frames and two that the input
// seeds, one of them played by the rewind and speed keys; every stop is
// compared with a straight forward run over the surviving frames. A divergence prints its report to the real
// standard error and traps, as a crash would.

#include "tests/support/rewindplay.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace fuzzplay {

using game::testsupport::rewind::Game;

// The page the art tool ships; builder files and toasts name its images. The
// targets run in folders of their own, so it is read from the build dir once.
inline void useShippedAtlas() {
    game::testsupport::rewind::shippedAtlas(std::string(SORLITH_BINARY_DIR) + "/res/spritesheet.bin");
}

inline std::uint64_t seedOf(std::string_view bytes) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Plays `game` under each schedule; with `compare` false (an input the promise
// says nothing about) only what a crash or a sanitizer finds counts. The
// schedules share the work of one schedule of the tests, so that no input
// takes long however much it spawns: once it is spent, the input counts as
// played.
inline void checkRewinds(const Game& game, std::uint64_t seed, bool compare) {
    using namespace game::testsupport::rewind;
    const Pilot pilot = Pilot::sweeping(seed);
    Budget budget;
    auto check = [&](auto schedule) {
        if (budget.over())
            return;
        if (!compare) {
            Play play(game, pilot, &budget);
            while (const auto segment = schedule.next(play))
                if (!playSegment(play, *segment))
                    return;
            return;
        }
        const Outcome outcome = checkSchedule(game, pilot, schedule, &budget);
        if (outcome.divergence) {
            std::fputs(outcome.divergence->report.c_str(), stderr);
            std::fflush(stderr);
            __builtin_trap();
        }
    };
    // Long frames forwards and back, a stand, then quarters; forwards and back
    // almost to the start in eighths, then quarters with another rewind.
    check(FixedSchedule({{0.5, 1}, {0.5, 1}, {0, 3}, {1, 1}, {-0.5, 1}, {4, 16}, {-1, 4}, {2, 4}}));
    check(FixedSchedule({{2, 1}, {-1.875, 15}, {4, 16}, {0, 2}, {-1, 4}, {2, 4}}));
    check(RandomSchedule(seed, ScheduleKind::backAndForth, 6));
    check(RandomSchedule(seed, ScheduleKind::controls, 4));
}

} // namespace fuzzplay
