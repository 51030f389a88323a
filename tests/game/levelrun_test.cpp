// The shipped level, played headless from start to its boss by a scripted
// player: the frame of the game without its window (world clock, level,
// collisions, controls), on the atlas records without their texture.

#include "game/components.h"
#include "game/level.h"
#include "support/scriptsupport.h"
#include "game/systems/collision.h"
#include "game/systems/controls.h"
#include "platform/files.h"
#include "resources.h"
#include "app.h"
#include "vexa/toolkit/input/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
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

// What the world's history decides of one entity.
struct EntityState {
    bool dead;
    vec2 position;
    std::int32_t hp;  // INT32_MIN without a Health component

    bool operator==(const EntityState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const EntityState& s) {
    return out << (s.dead ? "dead" : "alive") << " at (" << s.position.x << ", " << s.position.y << ") hp " << s.hp;
}

// Every entity but the player, which moves and takes damage outside the
// history.
std::vector<EntityState> statesOfTheWorld() {
    std::vector<EntityState> states;
    for (std::size_t i = 1; i < world.entities.size(); ++i) {
        const auto& record = world.entities[i];
        const auto* health = record.get<HealthComponent>();
        states.push_back({record.entity.dead(), record.read<PositionComponent>().position,
                          health ? health->hp : INT32_MIN});
    }
    return states;
}

class RewindOfTheShippedLevel : public ShippedLevel {
protected:
    static constexpr double delta = 1.0 / 60;

    // A game frame of a player that sweeps up and down and fires all the time.
    void forwardFrame(Level& level, CollisionSystem& collisions, int frame) {
        hold(SDLK_x, true);
        const bool upwards = frame / 90 % 2 == 0;
        hold(SDLK_UP, upwards);
        hold(SDLK_DOWN, !upwards);
        world.speed = 1;
        world.update(delta);
        level.update();
        collisions.update(delta * world.speed);
        controls.update(delta, delta * world.speed);
    }

    // The clock runs back in steps of `step` world seconds, the level
    // following; the last step lands exactly on `clock` (old - (old - clock)
    // is exact while clock >= old / 2).
    void rewindTo(Level& level, double clock, double step) {
        world.speed = -1;
        while (world.now() > clock) {
            world.update(std::min(step, world.now() - clock));
            level.update();
        }
    }
};

TEST_F(RewindOfTheShippedLevel, RewoundWorldEqualsTheStraightRunInEverySection) {
    // Per section: the frame its history began, the frames to compare at, and the
    // frame at which the rewind starts.
    struct Plan {
        int first;
        std::vector<int> checks;
        int rewindFrom;
    };
    std::vector<Plan> plans;
    std::vector<double> clocks;                       // clock after each frame
    std::map<int, std::vector<EntityState>> straight;  // at the frames to compare at

    {
        Level level = parseShipped();
        CollisionSystem collisions;
        std::int32_t section = -1;
        for (int frame = 0; frame < 60 * 400; ++frame) {
            // A section begins once the history of the last one is wiped:
            // no rewind reaches back across a wipe.
            if (level.index != section && !world.cleaning()) {
                section = level.index;
                plans.push_back({frame, {frame + 40, frame + 130, frame + 200, frame + 209}, frame + 260});
            }
            forwardFrame(level, collisions, frame);
            clocks.push_back(world.now());
            for (int check : plans.back().checks)
                if (check == frame)
                    straight[frame] = statesOfTheWorld();
            if (frame == plans.back().rewindFrom && section == static_cast<std::int32_t>(level.sections.size()) - 1)
                break;
        }
        ASSERT_EQ(plans.size(), level.sections.size()) << "the straight run did not reach the boss";
    }

    for (const Plan& plan : plans) {
        SCOPED_TRACE("section starting at frame " + std::to_string(plan.first));
        SetUp();
        Level level = parseShipped();
        CollisionSystem collisions;
        for (int frame = 0; frame <= plan.rewindFrom; ++frame)
            forwardFrame(level, collisions, frame);
        // Steps of a rewind at speed -2, back from the latest check to the earliest.
        for (auto check = plan.checks.rbegin(); check != plan.checks.rend(); ++check) {
            rewindTo(level, clocks[static_cast<std::size_t>(*check)], 2 * delta);
            ASSERT_EQ(world.now(), clocks[static_cast<std::size_t>(*check)]);
            const auto& expected = straight.at(*check);
            const auto rewound = statesOfTheWorld();
            ASSERT_GE(rewound.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(rewound[i], expected[i]) << "entity " << i + 1 << " at frame " << *check;
            // What came after the clock is undone.
            for (std::size_t i = expected.size(); i < rewound.size(); ++i)
                ASSERT_TRUE(rewound[i].dead) << "entity " << i + 1 << " at frame " << *check;
        }
    }
}

} // namespace
} // namespace game
