#pragma once

// A fixture over a new, empty world whose first entity gets id 0, as the
// player's does in the game.

#include <gtest/gtest.h>

#include "game/components.h"
#include "game/sharedstate.h"

namespace game::testsupport {

class FreshWorld : public ::testing::Test {
public:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() { resetSharedState(); }

    // Moves the clock by `dt` world seconds, backwards for a negative one.
    static void step(double dt) {
        world.speed = dt < 0 ? -1 : 1;
        world.update(dt < 0 ? -dt : dt);
    }

    static WorldEntity& record(Entity entity) {
        const std::int64_t index = world.getEntity(entity);
        EXPECT_GE(index, 0);
        return world.entities[static_cast<std::size_t>(index)];
    }
};

} // namespace game::testsupport
