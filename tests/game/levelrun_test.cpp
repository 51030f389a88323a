// The shipped level, played headless from start to its boss by a scripted
// player: the frame of the game without its window (world clock, level,
// collisions, controls), on the atlas records without their texture.

#include "game/components.h"
#include "game/level.h"
#include "game/scriptsupport.h"
#include "game/systems/collision.h"
#include "game/systems/controls.h"
#include "platform/files.h"
#include "resources.h"
#include "source/app.h"
#include "source/vexa/toolkit/input/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace game {
namespace {

using vexa::toolkit::input::Keyboard;

class ShippedLevel : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::resetGame();
        Keyboard::instance = Keyboard{};
        std::vector<std::uint8_t> atlas = platform::readFileBytes("res/spritesheet.bin");
        R.spritesheet.sprites = crunch::crunchFromCompact(atlas, false);
        R.sprites = R.spritesheet.buildLookup(spriteNames, 0);
        controls.player = putPlayer();
    }

    Level parseShipped() {
        std::vector<std::string> lines = Level::linesOfFile("res/level.txt");
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        Level level = Level::parse(lines);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        return level;
    }

    void hold(int key, bool down) {
        if (down)
            Keyboard::instance.keyDown(key);
        else
            Keyboard::instance.keyUp(key);
    }
};

TEST_F(ShippedLevel, ParsesWithoutContentErrors) {
    Level level = parseShipped();
    EXPECT_GE(level.sections.size(), 6u);
    for (const auto& section : level.sections) {
        ASSERT_FALSE(section.events.empty());
        // Each section ends on its latest event, a wait.
        double last = section.events.back()->time;
        for (const auto& event : section.events)
            EXPECT_LE(event->time, last);
    }
}

TEST_F(ShippedLevel, ScriptedPlayerReachesTheBossAfterTwoMinutes) {
    Level level = parseShipped();
    CollisionSystem collisions;
    const double delta = 1.0 / 60;
    const std::size_t boss = level.sections.size() - 1;

    std::vector<double> sectionStarts{0};
    double bossReached = -1;
    hold(SDLK_x, true);
    // Ten minutes at most; the boss section itself never completes.
    for (int frame = 0; frame < 60 * 600; ++frame) {
        double seconds = frame * delta;
        // Sweep up and down, and rewind for two seconds every forty.
        bool upwards = static_cast<int>(seconds / 1.5) % 2 == 0;
        hold(SDLK_UP, upwards);
        hold(SDLK_DOWN, !upwards);
        hold(SDLK_LSHIFT, static_cast<int>(seconds) % 40 == 39 || static_cast<int>(seconds) % 40 == 38);

        world.update(delta);
        level.update();
        collisions.update(delta * world.speed);
        controls.update(delta, delta * world.speed);

        if (static_cast<std::size_t>(level.index) >= sectionStarts.size())
            sectionStarts.push_back(world.now());
        if (static_cast<std::size_t>(level.index) == boss && bossReached < 0)
            bossReached = world.now();
        if (bossReached >= 0 && world.now() > bossReached + 30)
            break;
    }
    ASSERT_GE(bossReached, 0) << "stopped in section " << level.index;
    EXPECT_GE(bossReached, 120);
    EXPECT_EQ(level.index, static_cast<std::int32_t>(boss)); // the boss section holds a toast: it never ends
    for (std::size_t i = 1; i < sectionStarts.size(); ++i)
        EXPECT_GT(sectionStarts[i] - sectionStarts[i - 1], 15) << "section " << i - 1;

    // The boss section is under way: the boss and its shots are out.
    std::size_t alive = 0;
    for (const auto& record : world.entities)
        alive += record.entity.dead() ? 0 : 1;
    EXPECT_GT(alive, 3u);
}

} // namespace
} // namespace game
