#pragma once

// What the game's fuzz targets share: the shipped atlas as the sprite table's
// page, a fresh world holding the player as the game puts it, and a run of the
// world clock forwards and backwards in frames with the collision pass after
// each, as the game's frame does, so that shots hit, damage is taken and
// given back, and entities die and revive.

#include "crunch/crunch.h"
#include "game/components.h"
#include "game/systems/collision.h"
#include "game/systems/controls.h"
#include "platform/files.h"
#include "resources.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace fuzzplay {

// The page the art tool ships; builder files and toasts name its images.
inline void useShippedAtlas() {
    game::R.spritesheet.sprites =
        crunch::crunchFromCompact(platform::readFileBytes(std::string(SORLITH_BINARY_DIR) + "/res/spritesheet.bin"), false);
}

inline void resetWorld() {
    game::world = game::World{};
    game::History::counter = 0;
    game::controls = game::Controls{};
    game::HealthComponent health;
    health.maxHp = 3;
    health.hp = 3;
    health.invulnerabilityTime = 0.1;
    game::CollisionComponent body;
    body.circles[0] = {{0, 0}, 4, game::CollisionComponent::playerShot};
    body.type = game::CollisionComponent::player;
    game::controls.player = game::world.putEntity(game::PositionComponent{{200, 152}},
                                                  game::ComplexDisplayComponent{}, health, body);
}

// Seconds of world time played in frames of a tenth of a second: forwards,
// back past where shots were fired, and on again past the start of the rewind.
struct Stretch {
    double seconds;
    int frames;
};
inline constexpr Stretch stretches[] = {{0.5, 1}, {0.5, 1}, {1, 1}, {-0.5, 1}, {2, 20}, {-3, 6}, {0, 1}, {4, 8}, {-1, 2}, {2, 2}};

// Plays the stretches; `afterClock` runs after each step of the clock (the
// level's update). Stops early once the entity table grows past what a
// played level reaches.
template <class AfterClock>
void play(AfterClock&& afterClock) {
    game::CollisionSystem collisions;
    afterClock();
    for (const Stretch& stretch : stretches) {
        const double frame = stretch.seconds / stretch.frames;
        for (int i = 0; i < stretch.frames; ++i) {
            game::world.speed = frame < 0 ? -1 : 1;
            game::world.update(std::abs(frame));
            afterClock();
            collisions.update(frame);
            if (game::world.entities.size() > 20000)
                return;
        }
    }
}

} // namespace fuzzplay
