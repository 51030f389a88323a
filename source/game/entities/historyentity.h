#pragma once

// Entities whose whole life is one history record. An object is a blueprint:
// each `create` puts a new world entity, created dead, and its life record;
// from then on only the world drives it, through the record's actions, so
// that running the clock backwards undoes every step. `BasicMovingEntity`
// adds collision circles and hit points, and turns every hit into a damage
// trigger of its own.
//
// Objects are shared with the world's history, which calls back into them:
// make them with std::make_shared.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "crunch/crunch.h"
#include "game/components.h"
#include "game/entities/interpolation.h"
#include "game/history.h"

namespace game {

class HistoryEntity : public IHistory, public std::enable_shared_from_this<HistoryEntity> {
public:
    // Makes a new world entity and puts its life record, starting `delay`
    // seconds from now and lasting `lifeTime`. May be called again: every
    // action of the object then acts on the newest entity.
    virtual void create(vec2 start, double delay, double lifeTime);
    virtual void makeEntity(vec2 start, double delay, double lifeTime) = 0;
    virtual void initializeEntity() {}

    // The life record's actions. The entity lives while its life record runs
    // and, where it has health, hits have left it hit points.
    void onUnstart() override { setLife(false, false); }
    void onRestart() override { setLife(true, true); }
    void onFinish() override { setLife(true, false); }
    void onUnfinish() override { setLife(true, true); }

    // Sets the world entity's dead flag from its life and its hit points.
    // When the entity dies (its life over, or its hit points gone while it
    // runs) `onDeath` runs; when a rewind takes that death back, `onRevive`.
    // An entity that was never born, or whose birth a rewind took back, has
    // not died.
    void refresh();

    // False until the first `create`: until then `entity` stands for no world
    // entity (its id 0 is the player's).
    bool hasEntity() const { return _hasEntity; }

    Entity entity;
    vec2 start{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    double delay = std::numeric_limits<double>::quiet_NaN();
    double lifeTime = std::numeric_limits<double>::quiet_NaN();
    // Read when they run, so values set after `create` serve the whole life.
    std::function<void()> onDeath;
    std::function<void()> onRevive;
    // The life record of the latest `create`.
    std::uint32_t historyID = 0;

protected:
    // Whether hits taken and not undone have left the record without hit points.
    virtual bool killedByHits(const WorldEntity&) const { return false; }

    bool _hasEntity = false;

private:
    void setLife(bool born, bool running);

    // Of the newest entity: its life record has started (and was not taken
    // back), it runs, and it has died.
    bool _born = false;
    bool _running = false;
    bool _died = false;
};

// Applies `change(WorldEntity&)` to the world record of the entity `he` stands
// for now; nothing happens before its first `create`, or when the world holds
// no entity with that id.
template <class Change>
void edit(const HistoryEntity& he, Change&& change) {
    if (he.hasEntity())
        editEntity(he.entity, std::forward<Change>(change));
}

class DrawableHistoryEntity : public HistoryEntity {
public:
    DrawableHistoryEntity(crunch::Crunch::Image sprite, float rotation, vec2 scale, vec4 color);

    // Puts the dead entity with its position and rotated sprite, centred.
    void makeEntity(vec2 start, double delay, double lifeTime) override;

    crunch::Crunch::Image sprite;
    float rotation;
    vec2 scale;
    vec4 color;
};

// The position at progress `t` of the path from `start` to `end`.
using PathFunction = vec2 (*)(const DrawableHistoryEntity& entity, vec2 start, vec2 end, double t);

// An entity that travels from its start along its velocity for its life time,
// in the shape `Interp` gives.
template <PathFunction Interp>
class DirectionalDrawableHistoryEntity : public DrawableHistoryEntity {
public:
    // An unset (NaN) rotation faces the velocity, settled here once.
    DirectionalDrawableHistoryEntity(crunch::Crunch::Image sprite, vec2 velocity, vec2 scale, vec4 color,
                                     float rotation)
        : DrawableHistoryEntity(std::move(sprite),
                                std::isnan(rotation) ? std::atan2(velocity.y, velocity.x) : rotation, scale, color),
          velocity(velocity) {}

    // The end point is in place before the put can report progress.
    void create(vec2 start, double delay, double lifeTime) override {
        end = start + velocity * static_cast<float>(lifeTime);
        HistoryEntity::create(start, delay, lifeTime);
    }

    void update(double progress, double) override {
        // Only a life of zero length reports a progress that is not finite
        // (0/0 at its instant, +-infinity around it); its path is one point.
        if (!std::isfinite(progress))
            progress = 1;
        const vec2 position = Interp(*this, start, end, progress);
        edit(*this, [&](WorldEntity& record) { record.write(PositionComponent{position}); });
    }

    vec2 velocity;
    vec2 end{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
};

vec2 quadraticPath(const DrawableHistoryEntity& entity, vec2 start, vec2 end, double t);
vec2 ownPath(const DrawableHistoryEntity& entity, vec2 start, vec2 end, double t);

// The player's torpedo flies on this one.
using QuadraticDrawableHistoryEntity = DirectionalDrawableHistoryEntity<quadraticPath>;

// Follows its own `interpolate`, which must be set before the life record
// first reports progress.
class GenericDrawableHistoryEntity : public DirectionalDrawableHistoryEntity<ownPath> {
public:
    using DirectionalDrawableHistoryEntity::DirectionalDrawableHistoryEntity;

    std::function<vec2(vec2 start, vec2 end, double progress)> interpolate;
};

// The collision and damage side of a moving entity, shared by every base.
namespace moving {
// Writes the collision component, and the health component with the object's
// damage callback when it has hit points.
void initialize(HistoryEntity& self, const CollisionComponent& collision, HealthComponent& health,
                const std::function<void(WorldEntity&, std::int32_t)>& onDamage);
// Puts the damage trigger of a hit on the entity `self` stands for now.
void takeHit(HistoryEntity& self, WorldEntity& damaged, std::int32_t dmg);
// Adds a circle to the next free place; a ninth one raises.
void addCircle(CollisionComponent& collision, std::int32_t& collisionIndex, std::uint32_t mask, vec2 position,
               float radius);
} // namespace moving

// A history entity with collision circles and hit points. The setters change
// the object's own copies, which each `create` copies into its new entity.
template <class Base>
class BasicMovingEntity : public Base {
public:
    using Base::Base;

    void initializeEntity() override {
        _bornHp = health.hp;
        std::weak_ptr<HistoryEntity> weak = this->weak_from_this();
        moving::initialize(*this, collision, health, [weak](WorldEntity& damaged, std::int32_t dmg) {
            if (auto self = weak.lock())
                static_cast<BasicMovingEntity&>(*self).onDamage(damaged, dmg);
        });
    }

    virtual BasicMovingEntity& maxHealth(std::int32_t maxHp) {
        health.hp = maxHp;
        health.maxHp = health.hp;
        return *this;
    }

    virtual BasicMovingEntity& invulnTime(double invulnTime) {
        health.invulnerabilityTime = invulnTime;
        return *this;
    }

    // The kinds the entity itself is (bits of CollisionComponent::Mask).
    virtual BasicMovingEntity& type(std::uint32_t type) {
        collision.type = type;
        return *this;
    }

    // `mask`: the kinds the circle hits; `position`: its centre relative to
    // the entity's. A component holds 8 circles: a ninth raises
    // platform::Exception and leaves the object as it was.
    virtual BasicMovingEntity& addCircle(std::uint32_t mask, vec2 position, float radius) {
        moving::addCircle(collision, collisionIndex, mask, position, radius);
        return *this;
    }

    // The damage callback of the entity's health: a rewindable damage trigger.
    virtual void onDamage(WorldEntity& damaged, std::int32_t dmg) { moving::takeHit(*this, damaged, dmg); }

    CollisionComponent collision;
    HealthComponent health;
    std::int32_t collisionIndex = 0;

protected:
    // An entity made without hit points is not dead for that: only hits
    // below what it was made with count.
    bool killedByHits(const WorldEntity& record) const override {
        const auto* own = record.get<HealthComponent>();
        return own && own->hp <= 0 && own->hp < _bornHp;
    }

private:
    // The hit points the newest entity was made with.
    std::int32_t _bornHp = 0;
};

} // namespace game
