#pragma once

// The collision pass: every pair of live entities with collision circles is
// tested once per frame, the lower table index first, and each touching pair
// runs the collision callbacks of both sides (by default contact damage).
// The pass also runs down the invulnerability and heal timers of every live
// entity with health, by the absolute world time, also while rewinding. Where
// the entity's hits are history (its damage callback puts damage triggers),
// whether it is invulnerable follows the clock from its latest hit that
// stands instead, so that running the clock back gives it back with the hit;
// its timer then only shields what takes hits at once (the player's ship) in
// frames whose clock runs back.

#include <cstdint>
#include <vector>

#include "game/components.h"
#include "game/systems/broadphase.h"

namespace game {

// Contact damage: when both sides have health and neither is invulnerable,
// both lose the smaller of their two hit points. `center` and `second` are
// not used.
void defaultCollisionCallback(WorldEntity& self, WorldEntity& other, vec2 center, bool second);

// How a collision pass sees one entity: its position and the turn of its
// circles with its sprite's rotation.
mat2 collisionTransform(const WorldEntity& record);
vec2 collisionPosition(const WorldEntity& record);

class CollisionSystem {
public:
    // One pass over the world's entity table, with the same callbacks in the
    // same order as `updateAllPairs`, at a cost that grows with the live
    // entities, not with the dead ones piled up in the table: it walks the
    // world's live set and a broad phase finds the pairs to test.
    //
    // That holds while the callbacks only change health, timers and dead
    // flags (a hit may kill), as contact damage and damage triggers do: they
    // must not move, revive or reshape colliders during the pass. A pass in
    // which a live collider has its own `onCollide` runs `updateAllPairs`.
    void update(double deltaWorld);

    // The pass exactly as defined, every record against every later one.
    // Kept as the reference the faster pass must match.
    static void updateAllPairs(double deltaWorld);

private:
    struct Collider {
        vec2 position;
        mat2 transform;
    };
    std::vector<Collider> _colliders;          // by slot: the live colliders in table order
    std::vector<ColliderBounds> _bounds;       // by slot
    std::vector<std::uint32_t> _indexOfSlot;   // by slot: its table index
    std::vector<std::int32_t> _slotOfLive;     // per entry of the live set: its slot, or -1
    std::vector<std::uint32_t> _madeOrder;     // the live set in the order the entities were made
    BroadPhase _broad;
};

} // namespace game
