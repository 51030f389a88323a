#include "game/systems/collision.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace game {

namespace {

void countDown(double& timer, double by) {
    timer = timer <= 0 ? 0 : timer - by;
}

// A stand is a run of passes at one clock. A hit taken in the current stand
// may not have run as history yet (the world runs a damage trigger put at its
// clock only once the clock moves forwards), so it keeps its entity
// invulnerable until the clock moves; by then the trigger has run, or has
// been taken back with the frame that put it.
std::uint64_t currentStand = 0;
double standClock = std::numeric_limits<double>::quiet_NaN();
// Whether the current pass belongs to a frame whose clock ran back.
bool backwardPass = false;

// What the entities spared below would have lost so far in this pass: the
// later pairs of the pass meet them as if they had lost it, as they do in the
// frame at this clock run forwards.
struct Spared {
    std::uint32_t id;
    std::int32_t lost;
};
std::vector<Spared> sparedInPass;

std::int32_t hpInPass(const WorldEntity& record, const HealthComponent& health) {
    for (const Spared& spared : sparedInPass)
        if (spared.id == record.entity.id)
            return health.hp - spared.lost;
    return health.hp;
}

void spare(const WorldEntity& record, std::int32_t dmg) {
    for (Spared& spared : sparedInPass)
        if (spared.id == record.entity.id) {
            spared.lost += dmg;
            return;
        }
    sparedInPass.push_back({record.entity.id, dmg});
}

void beginPass(double deltaWorld) {
    sparedInPass.clear();
    backwardPass = false;
    if (!(world.now() == standClock)) {
        ++currentStand;
        standClock = world.now();
        backwardPass = deltaWorld < 0;
    }
}

// Whether `health` is invulnerable for contact damage; a NaN timer counts as
// so. Where hits are history, the invulnerability follows the clock from the
// latest hit that stands, so that running the clock back gives it back with
// the hit and a frame gets what a frame at its clock gets in a straight run.
bool invulnerable(const HealthComponent& health) {
    if (!health.hitsAreHistory)
        return !(health.remainingInvulnerabilityTime <= 0);
    // A hit at this clock protects for all of its invulnerability time.
    const double remaining = health.hitInStand == currentStand ? health.invulnerabilityTime
                             : std::isnan(health.lastHitAt)
                                 ? 0
                                 : health.lastHitAt + health.invulnerabilityTime - world.now();
    return !(remaining <= 0);
}

// Whether `health`, which takes its hits at once, is spared by the other
// side's timer. A frame whose clock runs back replaces the hits of the frames
// it goes back over, and with them what history says of the other side's
// invulnerability; what those hits took at once stays taken. So there the
// direct timer, set by every hit and run down by the absolute world time,
// also shields it, and running back through a shot hits no more often than
// running forwards. The contact still hits the other side, and so starts its
// timer again, while the next backward frame takes that hit back: held on a
// shot while the clock runs back, the ship loses hit points once, until the
// contact ends.
bool sparedAtOnce(const HealthComponent& health, const HealthComponent& other) {
    return backwardPass && !health.onDamage && other.hitsAreHistory && !(other.remainingInvulnerabilityTime <= 0);
}

void collide(WorldEntity& self, WorldEntity& other, vec2 center, bool second) {
    auto& collision = *self.get<CollisionComponent>();
    if (collision.onCollide)
        collision.onCollide(self, other, center, second);
    else
        defaultCollisionCallback(self, other, center, second);
}

void countDownTimers(WorldEntity& record, double deltaWorld) {
    if (auto* health = record.get<HealthComponent>()) {
        countDown(health->remainingInvulnerabilityTime, std::abs(deltaWorld));
        countDown(health->remainingHealTime, std::abs(deltaWorld));
    }
}

// Beyond this a circle's bounds are not worth computing: the float squares of
// the hit test overflow long before, and such a circle may touch anything.
constexpr double boundsLimit = 1e15;

// Bounds that hold every point a circle of `collision` can touch, or nothing
// when no circle can touch anything. The hit
// test rounds the squared radius sum to single precision, which can admit a
// pair a little farther apart than the sum: the margin covers that, and the
// double rounding of the bounds themselves.
std::optional<ColliderBounds> boundsOf(const CollisionComponent& collision, vec2 position, const mat2& transform) {
    ColliderBounds bounds;
    bool any = false;
    bounds.type = collision.type;
    bounds.minX = bounds.minY = std::numeric_limits<double>::infinity();
    bounds.maxX = bounds.maxY = -std::numeric_limits<double>::infinity();
    for (const auto& circle : collision.circles) {
        if (!circle.used())
            continue;
        const vec2 a = circle.placed(transform, position);
        if (std::isnan(a.x) || std::isnan(a.y))
            continue;  // every distance to it is NaN: it never touches
        any = true;
        bounds.hits |= circle.mask;
        const double x = a.x, y = a.y, r = circle.radius;
        if (!(std::abs(x) < boundsLimit && std::abs(y) < boundsLimit && r < boundsLimit)) {
            bounds.bounded = false;
            continue;
        }
        const double reach = r * (1 + 1e-5) + std::max(std::abs(x), std::abs(y)) * 1e-12 + 1e-30;
        bounds.minX = std::min(bounds.minX, x - reach);
        bounds.minY = std::min(bounds.minY, y - reach);
        bounds.maxX = std::max(bounds.maxX, x + reach);
        bounds.maxY = std::max(bounds.maxY, y + reach);
    }
    // Kinds that meet nothing on either side never pass the mask test.
    if (!any || (bounds.hits == 0 && bounds.type == 0))
        return std::nullopt;
    return bounds;
}

} // namespace

void defaultCollisionCallback(WorldEntity& self, WorldEntity& other, vec2, bool) {
    auto* mine = self.get<HealthComponent>();
    auto* theirs = other.get<HealthComponent>();
    if (!mine || !theirs || invulnerable(*mine) || invulnerable(*theirs))
        return;
    const std::int32_t d = std::min(hpInPass(self, *mine), hpInPass(other, *theirs));
    const bool spareMine = sparedAtOnce(*mine, *theirs), spareTheirs = sparedAtOnce(*theirs, *mine);
    mine->hitInStand = theirs->hitInStand = currentStand;
    if (spareMine)
        spare(self, d);
    else
        mine->gotHit(self, d, true);
    if (spareTheirs)
        spare(other, d);
    else
        theirs->gotHit(other, d, true);
}

mat2 collisionTransform(const WorldEntity& record) {
    mat2 transform = mat2::identity();
    if (const auto* display = record.get<ComplexDisplayComponent>()) {
        const float c = std::cos(display->rotation), s = std::sin(display->rotation);
        transform[0] = {c, s};
        transform[1] = {-s, c};
    }
    return transform;
}

vec2 collisionPosition(const WorldEntity& record) {
    return record.read<PositionComponent>().position;
}

void CollisionSystem::updateAllPairs(double deltaWorld) {
    beginPass(deltaWorld);
    auto& entities = world.entities;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        WorldEntity& e = entities[i];
        if (e.entity.dead())
            continue;
        countDownTimers(e, deltaWorld);
        const auto* collision = e.get<CollisionComponent>();
        if (!collision)
            continue;
        const vec2 p = collisionPosition(e);
        const mat2 t = collisionTransform(e);
        for (std::size_t j = i + 1; j < entities.size(); ++j) {
            WorldEntity& f = entities[j];
            const auto* otherCollision = f.get<CollisionComponent>();
            if (f.entity.dead() || !otherCollision)
                continue;
            const vec2 q = collisionPosition(f);
            if (!collision->collides(p, t, *otherCollision, q, collisionTransform(f)))
                continue;
            const vec2 center = (p + q) * 0.5f;
            collide(e, f, center, false);
            collide(f, e, center, true);
        }
    }
}

void CollisionSystem::update(double deltaWorld) {
    beginPass(deltaWorld);
    auto& entities = world.entities;
    // The live entities in the order a forward run would have made them:
    // where hits exclude each other (an invulnerable target takes one of two
    // shots), which one comes first must not depend on what a rewind re-made.
    const std::vector<std::uint32_t>& tableOrder = world.liveIndices();
    const auto madeBefore = [&entities](std::uint32_t a, std::uint32_t b) {
        const double x = entities[a].createdAt, y = entities[b].createdAt;
        return x < y || (!(y < x) && a < b);
    };
    const std::vector<std::uint32_t>* order = &tableOrder;
    if (!std::is_sorted(tableOrder.begin(), tableOrder.end(), madeBefore)) {
        _madeOrder.assign(tableOrder.begin(), tableOrder.end());
        std::sort(_madeOrder.begin(), _madeOrder.end(), madeBefore);
        order = &_madeOrder;
    }
    const std::vector<std::uint32_t>& live = *order;

    // The live colliders, in that order.
    _colliders.clear();
    _bounds.clear();
    _slotOfLive.clear();
    _indexOfSlot.clear();
    bool ownCallbacks = false;
    for (std::uint32_t index : live) {
        WorldEntity& e = entities[index];
        std::int32_t slot = -1;
        if (const auto* collision = e.get<CollisionComponent>()) {
            ownCallbacks |= static_cast<bool>(collision->onCollide);
            const vec2 p = collisionPosition(e);
            const mat2 t = collisionTransform(e);
            if (const auto bounds = boundsOf(*collision, p, t)) {
                slot = static_cast<std::int32_t>(_colliders.size());
                _colliders.push_back({p, t});
                _bounds.push_back(*bounds);
                _indexOfSlot.push_back(index);
            }
        }
        _slotOfLive.push_back(slot);
    }
    if (ownCallbacks) {
        // Such callbacks may do anything to the table; only the plain pass
        // is sure to meet what they leave.
        updateAllPairs(deltaWorld);
        return;
    }

    const auto pairs = _broad.findPairs(_bounds);

    // The order of the pairwise pass: an entity's timers run down after its
    // pairs with earlier entities and before its pairs with later ones; the
    // dead flags are read when each pair comes up, as hits in this pass may
    // kill.
    std::size_t next = 0;
    for (std::size_t k = 0; k < live.size(); ++k) {
        WorldEntity& e = entities[live[k]];
        const std::int32_t slot = _slotOfLive[k];
        if (e.entity.dead()) {
            while (slot >= 0 && next < pairs.size() && pairs[next].first == static_cast<std::uint32_t>(slot))
                ++next;
            continue;
        }
        countDownTimers(e, deltaWorld);
        if (slot < 0)
            continue;
        const auto& mine = _colliders[static_cast<std::size_t>(slot)];
        for (; next < pairs.size() && pairs[next].first == static_cast<std::uint32_t>(slot); ++next) {
            const std::uint32_t otherSlot = pairs[next].second;
            WorldEntity& f = entities[_indexOfSlot[otherSlot]];
            if (f.entity.dead())
                continue;
            const auto& theirs = _colliders[otherSlot];
            if (!e.get<CollisionComponent>()->collides(mine.position, mine.transform, *f.get<CollisionComponent>(),
                                                       theirs.position, theirs.transform))
                continue;
            const vec2 center = (mine.position + theirs.position) * 0.5f;
            collide(e, f, center, false);
            collide(f, e, center, true);
        }
    }
}

} // namespace game
