#include "game/systems/controls.h"

#include "game/components.h"
#include "game/entities/historyentity.h"
#include "resources.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

namespace game {

thread_local Controls controls;

namespace {

// The play field, in play-field units.
constexpr platform::vec2 playField{400, 304};

} // namespace

void Controls::shoot() {
    if (cooldown > 0 || world.cleaning())
        return;
    // A player that the world does not hold fires nothing.
    bool found = false;
    platform::vec2 start{0, 0};
    editEntity(player, [&](WorldEntity& record) {
        start = record.read<PositionComponent>().position + platform::vec2{0, 16};
        found = true;
    });
    if (!found)
        return;
    cooldown = shootCooldown;
    auto torpedo = std::make_shared<BasicMovingEntity<QuadraticDrawableHistoryEntity>>(
        R.sprites.torpedo, platform::vec2{600, 0}, platform::vec2{1, 1}, platform::vec4{1, 1, 1, 1},
        std::numeric_limits<float>::quiet_NaN());
    torpedo->maxHealth(1);
    for (float x : {-12.0f, -6.0f, 6.0f, 12.0f})
        torpedo->addCircle(CollisionComponent::Mask::playerShot, {x, 0}, 4);
    torpedo->create(start, 0, 2);
}

void moveClamp(platform::vec2& position, platform::vec2 movement, platform::vec2 clamp) {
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
