#pragma once

// The component types of the entity table, the world over them, the
// process-wide world value and `editEntity`.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>

#include "crunch/crunch.h"
#include "game/world.h"
#include "platform/linalg.h"

namespace game {

using platform::mat2;
using platform::vec2;
using platform::vec4;

struct PositionComponent;
struct DisplayComponent;
struct ComplexDisplayComponent;
struct CollisionComponent;
struct HealthComponent;

// The stored record of one entity (also World::WorldEntity).
using WorldEntity = BasicWorldEntity<PositionComponent, DisplayComponent, ComplexDisplayComponent,
                                     CollisionComponent, HealthComponent>;

// Play-field units, origin top left, y downwards: the centre of the entity's
// sprite and circles.
struct PositionComponent {
    vec2 position{0, 0};
};

// A plain sprite.
struct DisplayComponent {
    crunch::Crunch::Image sprite;
    vec4 color{1, 1, 1, 1};
    vec2 scale{1, 1};
};

// A rotated sprite.
struct ComplexDisplayComponent {
    crunch::Crunch::Image sprite;
    vec2 scale{1, 1};
    float rotation = 0;             // radians
    std::int32_t origin = 5;        // a DrawOrigin of the sprite batch; 5 is middleCenter
    vec2 originOffset{0, 0};
    vec4 color{1, 1, 1, 1};
};

struct CollisionComponent {
    // Kinds of collider, as bit sets. `enemyShot` shares its bit with `player`.
    enum Mask : std::uint32_t {
        none = 0,
        player = 1,
        enemyGeneric = 2,
        playerShot = 0xFFFFFFFE,
        enemyShot = 1,
    };

    struct Circle {
        vec2 center{0, 0};   // offset from the entity's position, before rotation
        float radius = 0;    // 0 or less: not used
        std::uint32_t mask = 0;  // the kinds this circle hits

        bool used() const { return radius > 0; }
        // Where the centre lies for an entity placed by `offset` and
        // `transform`: centre x transform + offset, the centre a row vector.
        vec2 placed(const mat2& transform, vec2 offset) const { return center * transform + offset; }
    };

    using Callback = std::function<void(WorldEntity& self, WorldEntity& other, vec2 center, bool second)>;

    std::array<Circle, 8> circles{};
    // The kinds the entity itself is.
    std::uint32_t type = 0;
    // Replaces the default contact damage when set.
    Callback onCollide;

    // Whether any used circle of this component, placed by `offset` and
    // `transform`, touches one of `other`'s, placed by its own.
    bool collides(vec2 offset, const mat2& transform, const CollisionComponent& other, vec2 otherOffset,
                  const mat2& otherTransform) const;
};

struct HealthComponent {
    using DamageCallback = std::function<void(WorldEntity& entity, std::int32_t dmg)>;

    std::int32_t maxHp = 1;
    std::int32_t hp = 0;
    double invulnerabilityTime = 0.1;
    double remainingInvulnerabilityTime = 0;
    double remainingHealTime = 0;
    // Set where every hit becomes a damage trigger of the history: the
    // invulnerability then counts from `lastHitAt`, the clock of the latest
    // hit that stands (NaN for none), so that a rewind gives it back with
    // the hit.
    bool hitsAreHistory = false;
    double lastHitAt = std::numeric_limits<double>::quiet_NaN();
    // The run of collision passes at one clock in which the entity last took
    // a hit, which may not have run as history yet.
    std::uint64_t hitInStand = 0;
    // When set, damage that asks for the callback goes to it instead of `hp`.
    DamageCallback onDamage;

    // Applies `dmg` (negative heals) to this component of `entity`; `callback`
    // routes it through `onDamage` when one is set.
    void gotHit(WorldEntity& entity, std::int32_t dmg, bool callback);
};

using World = BasicWorld<PositionComponent, DisplayComponent, ComplexDisplayComponent, CollisionComponent,
                         HealthComponent>;

static_assert(std::is_same_v<World::WorldEntity, WorldEntity>);

// The one world of the process.
inline World world;

// Runs `edit(WorldEntity&)` on the world's record of `entity`; nothing happens
// when the world holds no entity with that id. The record stays valid while
// the edit creates entities.
template <class Edit>
void editEntity(Entity entity, Edit&& edit) {
    world.editEntity(entity, std::forward<Edit>(edit));
}

} // namespace game
