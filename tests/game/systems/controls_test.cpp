/*
 * Checks the Controls system through the shared game state: key presses step the world's resting
 * speed and print each change, held Shift pulls the speed towards a rewind value while draining a
 * meter, the fire key spawns torpedoes on a cooldown counted in world time, and the arrow keys
 * move the player inside the play field. The fixture resets the game and the keyboard singleton,
 * then puts the player as the world's only entity at (200, 152). Table-driven tests call SetUp
 * again for each case, so every case starts from a fresh game. Frames are driven by update with a
 * real delta and a world delta.
 */
#include "game/systems/controls.h"

#include "game/components.h"
#include "support/scriptsupport.h"
#include "vexa/toolkit/input/keyboard.h"
#include "vexa/window/windowevent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace game {
namespace {

using vexa::toolkit::input::Keyboard;
using vexa::window::WindowEvent;
using vexa::window::WindowEventType;

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shots are drawn with the "torpedo" sprite, so the sprite table must hold it before
        // anything fires.
        testsupport::resetGame({testsupport::image("torpedo", 32, 8)});
        // The keyboard is one shared instance, so keys held by an earlier test or case would
        // otherwise stay down.
        Keyboard::instance = Keyboard{};
        PositionComponent place;
        place.position = {200, 152};
        // Being the only entity is what lets torpedoes() count shots by subtracting one.
        controls.player = world.putEntity(place);
    }

    // Also builds releases when a different type is passed, since only the type field differs.
    static WindowEvent press(int key, WindowEventType type = WindowEventType::KeyPressed) {
        WindowEvent event;
        event.type = static_cast<std::int32_t>(type);
        event.key() = key;
        return event;
    }

    vec2 playerPosition() {
        // The (-1, -1) start stays if the callback never runs.
        vec2 position{-1, -1};
        editEntity(controls.player, [&](WorldEntity& record) { position = record.read<PositionComponent>().position; });
        return position;
    }

    void placePlayer(vec2 position) {
        editEntity(controls.player, [&](WorldEntity& record) { record.force<PositionComponent>().position = position; });
    }

    // Frames of `delta` real seconds at a world speed held at `speed`.
    void run(int frames, double delta, double speed) {
        // Setting both speeds to the same value leaves update nothing to ease, so the world delta
        // stays delta × speed for every frame.
        world.normalSpeed = world.speed = speed;
        for (int i = 0; i < frames; ++i)
            controls.update(delta, delta * speed);
    }

    std::size_t torpedoes() const { return world.entities.size() - 1; }
};

TEST_F(ControlsTest, SpeedKeysMoveTheRestingSpeedAndSaySo) {
    struct Case {
        int key;
        int presses;
        std::string lines;
        double normalSpeed;
    };
    const Case cases[] = {
        {SDLK_k, 4, "World speed up (1.25)\nWorld speed up (1.5)\nWorld speed up (1.75)\nWorld speed up (2)\n", 2},
        {SDLK_j, 6,
         "World speed down (0.75)\nWorld speed down (0.5)\nWorld speed down (0.25)\nWorld speed down (0)\n"
         "World speed down (-0.25)\nWorld speed down (-0.5)\n",
         -0.5},
        {SDLK_l, 3, "", 1},
    };
    for (const auto& c : cases) {
        // The cases share one fixture without SetUp, so the resting speed is put back to 1 before
        // each case.
        world.normalSpeed = 1;
        ::testing::internal::CaptureStdout();
        for (int i = 0; i < c.presses; ++i)
            controls.handleEvent(press(c.key));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.lines);
        EXPECT_EQ(world.normalSpeed, c.normalSpeed);
    }

    // Only presses count; an automatic repeat is a press.
    world.normalSpeed = 1;
    ::testing::internal::CaptureStdout();
    controls.handleEvent(press(SDLK_k, WindowEventType::KeyReleased));
    WindowEvent repeat = press(SDLK_k);
    repeat.repeat(1);
    controls.handleEvent(repeat);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "World speed up (1.25)\n");
}

// Four presses of j bring the resting speed to 0 (1 − 4 × 0.25). Each one-second frame keeps 2 %
// of the gap, as the rewind test shows, so ten frames leave 0.02^10 of it.
TEST_F(ControlsTest, ZeroRestingSpeedBringsTheWorldToRest) {
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 4; ++i)
        controls.handleEvent(press(SDLK_j));
    ::testing::internal::GetCapturedStdout();
    for (int i = 0; i < 10; ++i)
        controls.update(1, world.speed);
    EXPECT_NEAR(world.speed, 0, 1e-12);
}

TEST_F(ControlsTest, FirstFrameLeavesTheSpeedAsItIs) {
    world.speed = 0.75; // exact in binary, so the formula gives it back exactly
    controls.update(0, 0);
    EXPECT_EQ(world.speed, 0.75);
    // With Shift down the target becomes the rewind speed, but a zero-length frame still closes
    // none of the gap.
    Keyboard::instance.keyDown(SDLK_LSHIFT);
    controls.update(0, 0);
    EXPECT_EQ(world.speed, 0.75);
}

TEST_F(ControlsTest, RewindMeterDrainsWhileHeldAndRefillsAfter) {
    Keyboard::instance.keyDown(SDLK_LSHIFT);
    // One real second with Shift: the speed goes from 1 towards −2 keeping 0.3 of the gap of 3,
    // giving −1.1. The meter drops from its full 8 to 7, one unit per real second.
    controls.update(1, 1);
    EXPECT_TRUE(controls.warping);
    EXPECT_NEAR(world.speed, -2 + 3 * 0.3, 1e-12); // 0.3 of the distance to -2 is left
    EXPECT_NEAR(controls.warpSecondsLeft, 7, 1e-12);
    // With a one-second real delta, the world delta is the current speed.
    for (int i = 0; i < 7; ++i)
        controls.update(1, world.speed);
    EXPECT_EQ(controls.warpSecondsLeft, 0);
    double rewinding = world.speed;
    controls.update(1, world.speed); // empty: towards 0.5, 2 % left
    EXPECT_NEAR(world.speed, 0.5 + (rewinding - 0.5) * 0.02, 1e-9);
    // The meter stops at 0 instead of going negative, and the target falls back to 0.5 while Shift
    // stays held.
    EXPECT_EQ(controls.warpSecondsLeft, 0);

    Keyboard::instance.keyUp(SDLK_LSHIFT);
    double held = world.speed;
    controls.update(1, world.speed);
    EXPECT_FALSE(controls.warping);
    EXPECT_NEAR(world.speed, 1 + (held - 1) * 0.02, 1e-9);
    // Once Shift is up the meter refills at 0.4 per real second.
    EXPECT_NEAR(controls.warpSecondsLeft, 0.4, 1e-12);
    // Nineteen more frames make twenty in all: 20 × 0.4 = 8, the full meter.
    for (int i = 0; i < 19; ++i)
        controls.update(1, world.speed);
    EXPECT_NEAR(controls.warpSecondsLeft, 8, 1e-9);
    controls.update(1, world.speed);
    // A further frame leaves it at 8, so the refill is capped.
    EXPECT_EQ(controls.warpSecondsLeft, 8);
}

TEST_F(ControlsTest, HeldFireKeyFollowsTheCooldownInWorldTime) {
    struct Case {
        double speed;
        std::size_t shots; // in 2 real seconds of 1/64 s frames
    };
    // 0.2 s of world time is 13 frames at speed 1, 26 at 0.5, 7 at 2.
    const Case cases[] = {{1, 10}, {0.5, 5}, {2, 19}, {0, 1}, {-1, 1}};
    for (const auto& c : cases) {
        SetUp();
        Keyboard::instance.keyDown(SDLK_x);
        run(128, 1.0 / 64, c.speed);
        EXPECT_EQ(torpedoes(), c.shots) << c.speed;
    }
}

TEST_F(ControlsTest, FireKeyPressFiresAtOnceWhenTheCooldownAllows) {
    controls.handleEvent(press(SDLK_x));
    EXPECT_EQ(torpedoes(), 1u);
    controls.handleEvent(press(SDLK_x));
    EXPECT_EQ(torpedoes(), 1u);
    // The press starts the cooldown at exactly 0.2 of world time, the same value the held key
    // waits out.
    EXPECT_EQ(controls.cooldown, 0.2);
    world.cleanHistory();
    controls.cooldown = 0;
    controls.handleEvent(press(SDLK_x));
    // The torpedo already fired is still counted while the wipe is pending.
    EXPECT_EQ(torpedoes(), 1u); // nothing while the clean-up is pending
}

TEST_F(ControlsTest, TorpedoFliesOnAQuadraticPathFromUnderTheShip) {
    controls.shoot();
    const WorldEntity& torpedo = world.entities.back();
    // The torpedo appears 16 below the player: 152 + 16 = 168.
    EXPECT_EQ(torpedo.read<PositionComponent>().position, (vec2{200, 168}));
    auto display = torpedo.read<ComplexDisplayComponent>();
    EXPECT_EQ(display.sprite.name, "torpedo");
    EXPECT_EQ(display.rotation, 0);
    auto collision = torpedo.read<CollisionComponent>();
    EXPECT_EQ(collision.type, CollisionComponent::Mask::none);
    const float centres[] = {-12, -6, 6, 12};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(collision.circles[i].center, (vec2{centres[i], 0}));
        EXPECT_EQ(collision.circles[i].radius, 4);
        EXPECT_EQ(collision.circles[i].mask, CollisionComponent::Mask::playerShot);
    }
    // A zero radius follows the four used circles.
    EXPECT_EQ(collision.circles[4].radius, 0);
    auto health = torpedo.read<HealthComponent>();
    EXPECT_EQ(health.hp, 1);
    EXPECT_EQ(health.maxHp, 1);

    world.update(0.5);
    EXPECT_FALSE(world.entities.back().entity.dead());
    // After 0.5 s it has moved 300 × 0.5² = 75 to the right, so x grows with the square of its
    // age.
    EXPECT_NEAR(world.entities.back().read<PositionComponent>().position.x, 200 + 300 * 0.25, 1e-3);
    world.update(1.6);
    // At 2.1 s of world time it is dead.
    EXPECT_TRUE(world.entities.back().entity.dead());
}

TEST_F(ControlsTest, ShootWithoutAPlayerInTheWorldDoesNothing) {
    // No entity has this id, so shoot finds no player position and adds nothing.
    controls.player = Entity(999);
    controls.shoot();
    EXPECT_EQ(torpedoes(), 0u);
}

TEST_F(ControlsTest, MovementIsEqualInEveryDirectionAndScalesWithWorldSpeed) {
    struct Case {
        std::vector<int> keys;
        double speed;
        vec2 moved; // in one real second
    };
    // Diagonal movement is scaled so that its total length is 200 per second, the same as along
    // one axis.
    const float diagonal = 200 / std::sqrt(2.0f);
    // The rows show the world-speed factor held between 0.5 and 2: 0.1 and −2 move like 0.5, and 3
    // moves like 2.
    const Case cases[] = {
        {{SDLK_RIGHT}, 1, {200, 0}},
        {{SDLK_UP}, 1, {0, -200}},
        {{SDLK_LEFT, SDLK_RIGHT}, 1, {0, 0}},
        {{SDLK_RIGHT, SDLK_DOWN}, 1, {diagonal, diagonal}},
        {{SDLK_LEFT}, 0.5, {-100, 0}},
        {{SDLK_LEFT}, 0.1, {-100, 0}},
        {{SDLK_LEFT}, -2, {-100, 0}},
        {{SDLK_DOWN}, 3, {0, 400}},
    };
    for (const auto& c : cases) {
        SetUp();
        for (int key : c.keys)
            Keyboard::instance.keyDown(key);
        // Twenty-five frames of 0.01 s make 0.25 real seconds, which is why each expected move is
        // scaled by 0.25.
        run(25, 0.01, c.speed);
        vec2 moved = playerPosition() - vec2{200, 152};
        EXPECT_NEAR(moved.x, c.moved.x * 0.25f, 0.01) << c.speed;
        EXPECT_NEAR(moved.y, c.moved.y * 0.25f, 0.01) << c.speed;
    }
}

TEST_F(ControlsTest, ShipStaysInThePlayField) {
    placePlayer({390, 10});
    Keyboard::instance.keyDown(SDLK_RIGHT);
    Keyboard::instance.keyDown(SDLK_UP);
    run(10, 0.1, 1);
    // One second of right and up would move about 141 on each axis; both coordinates stop at the
    // field edge instead.
    EXPECT_EQ(playerPosition(), (vec2{400, 0}));
    Keyboard::instance.keyUp(SDLK_UP);
    Keyboard::instance.keyDown(SDLK_DOWN);
    run(10, 0.01, 1);
    EXPECT_EQ(playerPosition().x, 400);
    // Right stays held against the edge, yet the move is still the normalised diagonal: down gets
    // 200/√2 × 0.1 ≈ 14.1, not the full 20.
    EXPECT_NEAR(playerPosition().y, 200 / std::sqrt(2.0f) * 0.1f, 0.01);
}

TEST(MoveClamp, KeepsThePositionInTheRectangle) {
    struct Case {
        vec2 position, movement, expected;
    };
    const Case cases[] = {
        {{10, 10}, {5, -3}, {15, 7}},
        {{10, 10}, {-20, 0}, {0, 10}},
        {{390, 300}, {20, 20}, {400, 304}},
        {{0, 0}, {0, 0}, {0, 0}},
        {{400, 304}, {-401, -305}, {0, 0}},
    };
    for (const auto& c : cases) {
        vec2 position = c.position;
        // Each coordinate is clamped on its own to [0, size]: 300 + 20 becomes 304, and 304 − 305
        // becomes 0.
        moveClamp(position, c.movement, {400, 304});
        EXPECT_EQ(position, c.expected);
    }
}

} // namespace
} // namespace game
