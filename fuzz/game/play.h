#pragma once

// What the game's fuzz targets share: the shipped atlas as the sprite table's
// page, a fresh world holding the player as the game puts it, and a run of the
// world clock forwards and backwards with the collision pass after each step,
// as the game's frame does, so that shots hit, damage is taken and
// given back, and entities die and revive.

#include "crunch/crunch.h"
#include "app.h"
#include "game/components.h"
#include "game/sharedstate.h"
#include "game/systems/collision.h"
#include "game/systems/controls.h"
#include "platform/files.h"
#include "resources.h"

#include <cmath>
#include <cstddef>
#include <span>
#include <string>

namespace fuzzplay {

// The page the art tool ships; builder files and toasts name its images.
inline void useShippedAtlas() {
    game::R.spritesheet.sprites =
        crunch::crunchFromCompact(platform::readFileBytes(std::string(SORLITH_BINARY_DIR) + "/res/spritesheet.bin"), false);
}

// The shared state as a fresh game has it, with the player the game puts.
inline void resetWorld() {
    game::resetSharedState(game::R.spritesheet.sprites);
    game::controls.player = game::putPlayer();
}

// Seconds of world time played in steps, positive forwards, negative
// backwards. Every step is a binary fraction, so the clock stops exactly at
// the times that files and scripts write (0.25, 1.5, ...), where a shot's
// trigger and the present meet.
struct Stretch {
    double seconds;
    int steps;
};
// Two ways of playing, each on a fresh world: long steps forwards and back,
// then quarters; one long step forwards and back to the start in eighths,
// undoing what each eighth made, then quarters with another rewind.
inline constexpr Stretch longSteps[] = {{0.5, 1}, {0.5, 1}, {1, 1}, {-0.5, 1}, {4, 16}, {-1, 4}, {2, 4}};
inline constexpr Stretch eighthsBack[] = {{2, 1}, {-2, 16}, {0, 1}, {4, 16}, {-1, 4}, {2, 4}};
inline constexpr std::span<const Stretch> ways[] = {longSteps, eighthsBack};

// Runs `playOn(way)` on a fresh world for each way of playing.
template <class PlayOn>
void eachWay(PlayOn&& playOn) {
    for (std::span<const Stretch> way : ways) {
        resetWorld();
        playOn(way);
    }
}

// Plays the stretches of `way`; `afterClock` runs at the start and after each
// step of the clock (the level's update). Stops early once the entity table
// grows past what a played level reaches.
template <class AfterClock>
void play(std::span<const Stretch> way, AfterClock&& afterClock) {
    game::CollisionSystem collisions;
    afterClock();
    for (const Stretch& stretch : way) {
        const double step = stretch.seconds / stretch.steps;
        for (int i = 0; i < stretch.steps; ++i) {
            game::world.speed = step < 0 ? -1 : 1;
            game::world.update(std::abs(step));
            afterClock();
            collisions.update(step);
            if (game::world.entities.size() > 20000)
                return;
        }
    }
}

} // namespace fuzzplay
