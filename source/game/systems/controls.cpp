/*
 * Turns the keyboard into player movement, torpedoes, rewind and changes to the world's resting
 * speed. It writes the world clock's speed and the player entity's position. `update` runs once
 * per frame: it counts the shot cooldown down, eases `world.speed` toward a warp or resting
 * target, fires while the shoot key is held, then moves the player. `handleEvent` adds the
 * per-press actions, and both ways of firing go through `shoot`, which the cooldown gates.
 */
#include "game/systems/controls.h"

#include "game/components.h"
#include "game/entities/historyentity.h"
#include "game/playfield.h"
#include "resources.h"
#include "vexa/toolkit/input/keyboard.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

namespace game {

thread_local Controls controls;

void Controls::handleEvent(const vexa::window::WindowEvent& event) {
    if (event.type != static_cast<std::int32_t>(vexa::window::WindowEventType::KeyPressed))
        return;
    if (event.key() == shootKey)
        shoot();
    if (event.key() == speedUpKey) {
        world.normalSpeed += 0.25;
        std::cout << "World speed up (" << world.normalSpeed << ")" << std::endl;
    }
    if (event.key() == speedDownKey) {
        world.normalSpeed -= 0.25;
        std::cout << "World speed down (" << world.normalSpeed << ")" << std::endl;
    }
}

void Controls::update(double delta, double deltaWorld) {
    const auto& keyboard = vexa::toolkit::input::Keyboard::instance;
    // Taken before this update moves the speed.
    const double movementFactor = std::max(std::min(2.0, world.speed), 0.5);

    // Only a forward clock runs the cooldown down; a backward frame's negative deltaWorld would
    // otherwise raise it.
    if (world.speed > 0)
        cooldown -= deltaWorld;

    warping = keyboard.isPressed(warpKey);
    if (warping) {
        // The target is chosen with the meter as it stood before this frame's drain.
        const bool charged = warpSecondsLeft > 0;
        const double target = charged ? warpSpeed : warpEmptySpeed;
        const double rate = charged ? warpAcceleration : unwarpAcceleration;
        // An exponential approach: each real second keeps (1 - rate) of the distance to the
        // target. For example, speed 1, target -2, rate 0.7 and delta 1 give -2 + 3 * 0.3 = -1.1.
        world.speed = target + (world.speed - target) * std::pow(1 - rate, delta);
        warpSecondsLeft = std::max(0.0, warpSecondsLeft - delta);
    } else {
        if (warpSecondsLeft < maxWarpSeconds)
            warpSecondsLeft = std::min(maxWarpSeconds, warpSecondsLeft + delta * warpRegenSpeed);
        world.speed = world.normalSpeed + (world.speed - world.normalSpeed) * std::pow(1 - unwarpAcceleration, delta);
    }

    if (keyboard.isPressed(shootKey))
        shoot();

    platform::vec2 direction{0, 0};
    if (keyboard.isPressed(leftKey))
        direction += {-1, 0};
    if (keyboard.isPressed(upKey))
        direction += {0, -1};
    if (keyboard.isPressed(rightKey))
        direction += {1, 0};
    if (keyboard.isPressed(downKey))
        direction += {0, 1};
    if (direction == platform::vec2{0, 0})
        return;
    // Normalising keeps diagonals no faster than straight moves: (1, 1) becomes about (0.707,
    // 0.707). At speed 200, delta 0.01 and factor 1 the step is 2 units long.
    const platform::vec2 movement =
        direction / platform::length(direction) * static_cast<float>(speed * delta * movementFactor);
    editEntity(player, [&](WorldEntity& record) {
        moveClamp(record.force<PositionComponent>().position, movement, playField);
    });
}

void Controls::shoot() {
    if (cooldown > 0 || world.cleaning())
        return;
    // A player that the world does not hold fires nothing.
    bool found = false;
    platform::vec2 start{0, 0};
    editEntity(player, [&](WorldEntity& record) {
        // Up is negative y here, so +16 starts the shot below the ship's position.
        start = record.read<PositionComponent>().position + platform::vec2{0, 16};
        found = true;
    });
    if (!found)
        return;
    // Set only once the player is found, so a missing player costs no cooldown.
    cooldown = shootCooldown;
    auto torpedo = std::make_shared<BasicMovingEntity<QuadraticDrawableHistoryEntity>>(
        R.sprites.torpedo, platform::vec2{600, 0}, platform::vec2{1, 1}, platform::vec4{1, 1, 1, 1},
        std::numeric_limits<float>::quiet_NaN());
    torpedo->maxHealth(1);
    // Four radius-4 circles along x cover the torpedo from x = -16 to 16.
    for (float x : {-12.0f, -6.0f, 6.0f, 12.0f})
        torpedo->addCircle(CollisionComponent::Mask::playerShot, {x, 0}, 4);
    torpedo->create(start, 0, 2);
}

void moveClamp(platform::vec2& position, platform::vec2 movement, platform::vec2 clamp) {
    // The lower bound is applied last, so a negative clamp leaves the position at 0.
    position += movement;
    if (position.x > clamp.x)
        position.x = clamp.x;
    if (position.y > clamp.y)
        position.y = clamp.y;
    if (position.x < 0)
        position.x = 0;
    if (position.y < 0)
        position.y = 0;
}

} // namespace game
