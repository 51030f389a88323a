#pragma once

// The player's controls: movement, torpedoes, the rewind key with its meter,
// and the keys that raise and lower the world's resting speed.

#include "game/world.h"
#include "platform/linalg.h"
#include "vexa/window/windowevent.h"

#include <SDL2/SDL_keycode.h>

#include <cstdint>

namespace game {

struct Controls {
    Entity player{0};
    std::int32_t leftKey = SDLK_LEFT;
    std::int32_t upKey = SDLK_UP;
    std::int32_t rightKey = SDLK_RIGHT;
    std::int32_t downKey = SDLK_DOWN;
    std::int32_t shootKey = SDLK_x;
    double shootCooldown = 0.2;      // world seconds between two shots
    double speed = 200.0;            // play-field units per real second
    std::int32_t warpKey = SDLK_LSHIFT;
    double maxWarpSeconds = 8.0;
    double warpSecondsLeft = 8.0;
    double warpRegenSpeed = 0.4;     // meter seconds per real second with the key up
    bool warping = false;
    double warpAcceleration = 0.7;   // share of the distance to warpSpeed closed per real second
    double unwarpAcceleration = 0.98;
    double warpSpeed = -2.0;
    double warpEmptySpeed = 0.5;
    std::int32_t speedUpKey = SDLK_k;
    std::int32_t speedDownKey = SDLK_j;
    double cooldown = 0;             // world seconds until the next shot
    double warpTimeLeft = 0;         // unused

    // Key presses (auto-repeats too): fire, and the resting speed keys.
    void handleEvent(const vexa::window::WindowEvent& event);
    // `delta` in real seconds, `deltaWorld` the same frame in world seconds.
    void update(double delta, double deltaWorld);
    void shoot();
};

// The main thread's controls.
extern thread_local Controls controls;

// Adds `movement` to `position` and keeps it within (0, 0) to `clamp`.
void moveClamp(platform::vec2& position, platform::vec2 movement, platform::vec2 clamp);

} // namespace game
