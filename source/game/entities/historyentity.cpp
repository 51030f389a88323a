#include "game/entities/historyentity.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/failure.h"

namespace game {

void HistoryEntity::create(vec2 start, double delay, double lifeTime) {
    this->start = start;
    this->delay = delay;
    this->lifeTime = lifeTime;
    _born = _running = _died = false;
    makeEntity(start, delay, lifeTime);
    initializeEntity();
    const double begin = world.now() + delay;
    History life = History::make(begin, begin + lifeTime, shared_from_this());
    historyID = life.id;
    world.put(std::move(life));
}

void HistoryEntity::setLife(bool born, bool running) {
    _born = born;
    _running = running;
    refresh();
}

void HistoryEntity::refresh() {
    bool alive = false;
    edit(*this, [&](WorldEntity& record) {
        alive = _running && !killedByHits(record);
        record.entity.dead(!alive);
    });
    const bool died = _born && !alive;
    if (died == _died)
        return;
    _died = died;
    if (died && onDeath)
        onDeath();
    else if (!died && onRevive)
        onRevive();
}

DrawableHistoryEntity::DrawableHistoryEntity(crunch::Crunch::Image sprite, float rotation, vec2 scale, vec4 color)
    : sprite(std::move(sprite)), rotation(rotation), scale(scale), color(color) {}

void DrawableHistoryEntity::makeEntity(vec2 start, double, double) {
    ComplexDisplayComponent display;
    display.sprite = sprite;
    display.scale = scale;
    display.rotation = rotation;
    display.origin = 5;  // middleCenter: the sprite is centred on the position
    display.originOffset = {0, 0};
    display.color = color;
    entity = world.putEntity(true, PositionComponent{start}, std::move(display));
    _hasEntity = true;
}

vec2 quadraticPath(const DrawableHistoryEntity&, vec2 start, vec2 end, double t) {
    return interp_quadratic(start, end, t);
}

vec2 ownPath(const DrawableHistoryEntity& entity, vec2 start, vec2 end, double t) {
    const auto& generic = static_cast<const GenericDrawableHistoryEntity&>(entity);
    platform::invariant(static_cast<bool>(generic.interpolate), "interpolation of a history entity is not set");
    return generic.interpolate(start, end, t);
}

namespace moving {

void initialize(HistoryEntity& self, const CollisionComponent& collision, HealthComponent& health,
                const std::function<void(WorldEntity&, std::int32_t)>& onDamage) {
    const bool hasHealth = health.maxHp > 0;
    if (hasHealth) {
        health.onDamage = onDamage;
        health.hitsAreHistory = true;
    }
    edit(self, [&](WorldEntity& record) {
        record.write(collision);
        if (hasHealth)
            record.write(health);
    });
}

void takeHit(HistoryEntity& self, WorldEntity& damaged, std::int32_t dmg) {
    // A report for an earlier entity of this object (one whose life record
    // still runs after the object was created again) is out of reach of the
    // object's actions, which act on its newest entity: it is not recorded.
    if (!self.hasEntity() || damaged.entity.id != self.entity.id)
        return;
    if (dmg == 0)
        return;
    // What the redo really took: a hit larger than the hit points left takes
    // only those, and the undo must give back no more, or a rewind would
    // create hit points. The hit also starts the entity's invulnerability at
    // the hit's clock, which the undo takes back with it.
    struct Taken {
        std::int32_t hp = 0;
        double lastHitAt = std::numeric_limits<double>::quiet_NaN();
    };
    auto taken = std::make_shared<Taken>();
    auto owner = self.shared_from_this();
    const double at = world.now();
    auto redo = [owner, dmg, taken, at] {
        edit(*owner, [&](WorldEntity& record) {
            if (auto* health = record.get<HealthComponent>()) {
                const std::int32_t before = health->hp;
                health->gotHit(record, dmg, false);
                taken->hp = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                    std::int64_t{before} - health->hp, -INT32_MAX, INT32_MAX));
                taken->lastHitAt = health->lastHitAt;
                health->lastHitAt = at;
            }
        });
        owner->refresh();
    };
    auto undo = [owner, taken] {
        edit(*owner, [&](WorldEntity& record) {
            if (auto* health = record.get<HealthComponent>()) {
                health->gotHit(record, -taken->hp, false);
                health->lastHitAt = taken->lastHitAt;
            }
        });
        owner->refresh();
    };
    world.put(History::makeTrigger(at, std::move(undo), std::move(redo), History::none, 1));
}

void addCircle(CollisionComponent& collision, std::int32_t& collisionIndex, std::uint32_t mask, vec2 position,
               float radius) {
    if (collisionIndex < 0 || static_cast<std::size_t>(collisionIndex) >= collision.circles.size())
        platform::raise("Too many collision circles: an entity holds at most " +
                        std::to_string(collision.circles.size()));
    auto& circle = collision.circles[static_cast<std::size_t>(collisionIndex)];
    circle.mask = mask;
    circle.center = position;
    circle.radius = radius;
    ++collisionIndex;
}

} // namespace moving

} // namespace game
