/*
 * Tests objects that put a world entity and a life record into the world's event history. The
 * entity is alive only while that record runs, and it is moved from its start toward its end by
 * the record's progress through the object's interpolate function. Each test builds objects, calls
 * create, then drives the process-wide world clock forwards and backwards with step. It reads the
 * stored records back through FreshWorld::record. Helpers find an object's life record by its
 * historyID, tell whether a rewind undid it, and read its position and dead flag. Damage arrives
 * as triggers that the world runs later and whose undo gives back the hit points taken.
 */
#include "game/entities/historyentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "support/freshworld.h"
#include "platform/failure.h"

namespace game {
namespace {

using testsupport::FreshWorld;
using Moving = BasicMovingEntity<GenericDrawableHistoryEntity>;
using Torpedo = BasicMovingEntity<QuadraticDrawableHistoryEntity>;

// Passed as the rotation to mean "not given": the first test expects such an entity to face its
// velocity, while any real number, zero included, is kept as it is.
constexpr float unset = std::numeric_limits<float>::quiet_NaN();

// An 8 by 8 image; only its name is checked later, against the display component written at
// create.
crunch::Crunch::Image sprite() {
    crunch::Crunch::Image image;
    image.name = "bullet";
    image.width = image.height = 8;
    return image;
}

// The object is not in the world yet: create must be called before it has an entity or a life
// record. Linear interpolation makes every expected position a plain fraction of the path.
std::shared_ptr<Moving> moving(vec2 velocity, float rotation = unset) {
    auto entity = std::make_shared<Moving>(sprite(), velocity, vec2{1, 1}, vec4{1, 1, 1, 1}, rotation);
    entity->interpolate = interp_linear;
    return entity;
}

// Linear scan of the world's event list for the record with this object's historyID; null once
// that record has been dropped.
const History* lifeRecord(const HistoryEntity& he) {
    for (const auto& e : world.events())
        if (e.id == he.historyID)
            return &e;
    return nullptr;
}

// The life record was unstarted by a rewind: finished among the planned
// records, or already dropped.
bool undone(const HistoryEntity& he) {
    // A record that is no longer listed counts as undone. A listed one counts only if it is
    // finished and sits at or past eventEndIndex.
    const auto& events = world.events();
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].id == he.historyID)
            return events[i].finished && static_cast<std::int64_t>(i) >= world.eventEndIndex();
    return true;
}

vec2 positionOf(const HistoryEntity& he) {
    return FreshWorld::record(he.entity).read<PositionComponent>().position;
}

bool deadOf(const HistoryEntity& he) {
    return FreshWorld::record(he.entity).entity.dead();
}

// Exact equality works because the facing angle is atan2(y, x) of the velocity, taken once at
// construction. For example {0, 0} gives atan2(0, 0) = 0, and {-3, 0} gives pi.
TEST(DirectionalEntity, UnsetRotationFacesTheVelocityOnce) {
    struct Case {
        vec2 velocity;
        float rotation;
        float expected;
    };
    const Case cases[] = {
        {{0, 600}, unset, std::atan2(600.0f, 0.0f)},
        {{0, 0}, unset, 0},
        {{-3, 0}, unset, std::numbers::pi_v<float>},
        {{100, -100}, unset, std::atan2(-100.0f, 100.0f)},
        {{5, 5}, 0, 0},
        {{5, 5}, 2.5f, 2.5f},
    };
    for (const auto& c : cases) {
        const auto entity = moving(c.velocity, c.rotation);
        EXPECT_EQ(entity->rotation, c.expected) << c.velocity.x << "," << c.velocity.y;
    }
    // The default argument takes the unset path too: atan2(600, 0) is pi/2 up to float rounding,
    // hence the looser comparison.
    EXPECT_FLOAT_EQ(moving({0, 600})->rotation, std::numbers::pi_v<float> / 2);
}

class HistoryEntityTest : public FreshWorld {};

TEST_F(HistoryEntityTest, CreatePutsADeadEntityAndItsLifeRecord) {
    // With the clock at 10, a delay of 0.5 and a length of 2 give a life from 10.5 to 12.5. The
    // path end is start plus velocity times length: (5 + 100 * 2, 7) = (205, 7). The entity is put
    // dead at its start position until the record starts.
    step(10);
    const auto entity = moving({100, 0});
    entity->create({5, 7}, 0.5, 2);
    ASSERT_TRUE(entity->hasEntity());
    const History* life = lifeRecord(*entity);
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->start, 10.5);
    EXPECT_EQ(life->end, 12.5);
    EXPECT_EQ(entity->end.x, 205);
    EXPECT_EQ(entity->end.y, 7);
    EXPECT_TRUE(deadOf(*entity));
    EXPECT_EQ(positionOf(*entity).x, 5);
    const auto& display = record(entity->entity).read<ComplexDisplayComponent>();
    EXPECT_EQ(display.sprite.name, "bullet");
    // Velocity (100, 0) faces atan2(0, 100) = 0.
    EXPECT_EQ(display.origin, 5);
    EXPECT_EQ(display.rotation, 0);
}

TEST_F(HistoryEntityTest, LifeRecordMakesTheEntityAliveDeadAndBackAndMovesIt) {
    int deaths = 0;
    const auto entity = moving({10, 20});
    entity->create({0, 0}, 1, 2);  // alive from 1 to 3, path to (20, 40)
    entity->onDeath = [&] { ++deaths; };
    struct Step {
        double dt;
        bool dead;
        float x, y;  // position while alive
        int deaths;
    };
    // Progress is (clock - 1) / 2 along (0, 0) to (20, 40). At clock 1.5 that is 0.25, giving (5,
    // 10); at 2.5 it is 0.75, giving (15, 30).
    const Step steps[] = {
        {0.5, true, 0, 0, 0},     // 0.5: not started
        {1.0, false, 5, 10, 0},   // 1.5: progress 0.25
        {1.0, false, 15, 30, 0},  // 2.5
        {1.0, true, 20, 40, 1},   // 3.5: finished, left at its end
        {-1.0, false, 15, 30, 1}, // 2.5: rewound into the life again
        {-2.0, true, 0, 0, 1},    // 0.5: rewound before its birth, which is no death
        {1.0, false, 5, 10, 1},   // 1.5: born again
    };
    for (const auto& s : steps) {
        step(s.dt);
        SCOPED_TRACE("clock " + std::to_string(world.now()));
        EXPECT_EQ(deadOf(*entity), s.dead);
        EXPECT_EQ(deaths, s.deaths);
        // Position is checked while alive and after the death: when finished the entity is left at
        // its end, and when rewound before its birth it stands at its start.
        if (!s.dead || s.deaths == 1) {
            EXPECT_FLOAT_EQ(positionOf(*entity).x, s.x);
            EXPECT_FLOAT_EQ(positionOf(*entity).y, s.y);
        }
    }
}

// The quadratic curve squares the progress. The path runs from (10, 200) with velocity (0, -100)
// for 2, so it ends at (10, 0). At clock 1 the progress is 0.5, and y is 200 - 200 * 0.25 = 150.
TEST_F(HistoryEntityTest, QuadraticPathOfTheTorpedo) {
    const auto torpedo = std::make_shared<Torpedo>(sprite(), vec2{0, -100}, vec2{1, 1}, vec4{1, 1, 1, 1}, unset);
    torpedo->create({10, 200}, 0, 2);  // path to (10, 0)
    step(1);
    EXPECT_EQ(positionOf(*torpedo).x, 10);
    EXPECT_EQ(positionOf(*torpedo).y, 200 - 200 * 0.25f);
    step(1.5);
    EXPECT_EQ(positionOf(*torpedo).y, 0);  // the finish reports progress 1
}

// With length 0 the end equals the start and the record starts and ends at clock 1. A progress of
// (now - start) / (end - start) would be 0/0 there, yet the entity must stay at (3, 4).
TEST_F(HistoryEntityTest, ZeroLengthLifeNeverPlacesANaN) {
    const auto entity = moving({50, 50});
    entity->create({3, 4}, 1, 0);
    EXPECT_EQ(entity->end.x, 3);
    EXPECT_EQ(lifeRecord(*entity)->start, lifeRecord(*entity)->end);
    // Exactly at the instant (0/0), past it, and back through it.
    for (double dt : {1.0, 0.25, 0.5, -0.5, -0.25, -0.5}) {
        step(dt);
        const vec2 p = positionOf(*entity);
        EXPECT_EQ(p.x, 3) << "clock " << world.now();
        EXPECT_EQ(p.y, 4) << "clock " << world.now();
    }
}

// The player holds id 0 here. An object that was never created must not act on the entity with
// that id: finishing, updating and damaging it leave the player alive and unmoved and add no
// record.
TEST_F(HistoryEntityTest, FreshObjectDoesNotTakeThePlayerForItsEntity) {
    const Entity player = world.putEntity(PositionComponent{{1, 1}}, HealthComponent{});
    ASSERT_EQ(player.id, 0u);
    const auto entity = moving({1, 1});
    EXPECT_FALSE(entity->hasEntity());
    entity->onFinish();
    entity->update(0.5, 0);
    EXPECT_FALSE(record(player).entity.dead());
    EXPECT_EQ(record(player).read<PositionComponent>().position.x, 1);
    const std::size_t records = world.events().size();
    entity->onDamage(record(player), 3);
    EXPECT_EQ(world.events().size(), records);
}

// Without a maxHealth call the entity still gets a health component: hp 0 and the table's default
// maxHp of 1. A zero or negative maximum writes no health component. The collision component and
// the damage callback are always written.
TEST_F(HistoryEntityTest, HealthAndCollisionWrittenAtCreate) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> maxHp;
        bool hasHealth;
        std::int32_t hp, expectedMax;
    };
    const Case cases[] = {
        {"no call", std::nullopt, true, 0, 1},
        {"three", 3, true, 3, 3},
        {"zero", 0, false, 0, 0},
        {"negative", -2, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entity = moving({0, 0});
        if (c.maxHp)
            entity->maxHealth(*c.maxHp);
        entity->create({0, 0}, 0, 1);
        auto& stored = record(entity->entity);
        EXPECT_NE(stored.get<CollisionComponent>(), nullptr);
        const auto* health = stored.get<HealthComponent>();
        ASSERT_EQ(health != nullptr, c.hasHealth);
        if (health) {
            EXPECT_EQ(health->hp, c.hp);
            EXPECT_EQ(health->maxHp, c.expectedMax);
            EXPECT_TRUE(static_cast<bool>(health->onDamage));
        }
    }
}

// Each setter returns the object so calls chain. The settings are copied into the entity only at
// create, so later calls leave the first entity untouched: its second circle stays at radius 0.
// The next create makes a new entity with hp 9.
TEST_F(HistoryEntityTest, SettersChainAndTakeEffectAtTheNextCreate) {
    const auto entity = moving({0, 0});
    entity->maxHealth(4).invulnTime(0.5).type(CollisionComponent::enemyGeneric).addCircle(
        CollisionComponent::player, {2, 3}, 6);
    entity->create({0, 0}, 0, 1);
    const Entity first = entity->entity;
    entity->maxHealth(9).addCircle(CollisionComponent::player, {0, 0}, 1);
    EXPECT_EQ(record(first).read<HealthComponent>().hp, 4);
    EXPECT_EQ(record(first).read<HealthComponent>().invulnerabilityTime, 0.5);
    EXPECT_EQ(record(first).read<CollisionComponent>().type, CollisionComponent::enemyGeneric);
    EXPECT_EQ(record(first).read<CollisionComponent>().circles[0].center.y, 3);
    EXPECT_EQ(record(first).read<CollisionComponent>().circles[1].radius, 0);
    entity->create({0, 0}, 0, 1);
    EXPECT_NE(entity->entity.id, first.id);
    EXPECT_EQ(record(entity->entity).read<HealthComponent>().hp, 9);
    EXPECT_EQ(record(entity->entity).read<CollisionComponent>().circles[1].radius, 1);
}

// Eight circles fill the collision shape. A ninth call throws platform::Exception and leaves the
// index and the stored circles as they were.
TEST_F(HistoryEntityTest, NinthCircleIsRefused) {
    const auto entity = moving({0, 0});
    for (int i = 0; i < 8; ++i)
        entity->addCircle(CollisionComponent::player, {float(i), 0}, 1);
    EXPECT_THROW(entity->addCircle(CollisionComponent::player, {9, 9}, 9), platform::Exception);
    EXPECT_EQ(entity->collisionIndex, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(entity->collision.circles[i].center.x, float(i));
    entity->create({0, 0}, 0, 1);  // the eight circles still serve
    EXPECT_EQ(record(entity->entity).read<CollisionComponent>().circles[7].center.x, 7);
}

// Damage triggers: the redo takes hit points when the world runs it, the undo
// gives back what the redo took.
class DamageTest : public FreshWorld {
protected:
    // Makes an entity whose life runs from clock 0 to 100, then steps to clock 1 so that it is
    // alive before any hit.
    std::shared_ptr<Moving> alive(std::int32_t hp) {
        auto entity = moving({0, 0});
        entity->maxHealth(hp);
        entity->create({0, 0}, 0, 100);
        entity->onDeath = [this] { ++deaths; };
        step(1);
        EXPECT_FALSE(deadOf(*entity));
        return entity;
    }

    static std::int32_t hpOf(const HistoryEntity& he) { return record(he.entity).read<HealthComponent>().hp; }

    int deaths = 0;
};

TEST_F(DamageTest, HitAndItsUndo) {
    struct Case {
        std::int32_t hp;
        std::vector<std::int32_t> hits;
        std::int32_t hpAfter;
        bool deadAfter;
    };
    const Case cases[] = {
        {3, {2}, 1, false},
        {3, {3}, 0, true},
        {3, {5}, 0, true},     // the undo gives back the 3 taken, not 5
        {3, {2, 2}, 0, true},  // two hits put in one pass
        {3, {1, 1}, 1, false},
        {3, {-2}, 5, false},   // a heal has no cap at maxHp
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("hp " + std::to_string(c.hp) + ", " + std::to_string(c.hits.size()) + " hits of " +
                     std::to_string(c.hits[0]));
        // Each case resets the world and the death count before making its own entity at clock 1.
        reset();
        deaths = 0;
        const auto entity = alive(c.hp);
        for (std::int32_t dmg : c.hits)
            entity->onDamage(record(entity->entity), dmg);
        // Nothing changes until the world runs the triggers.
        EXPECT_EQ(hpOf(*entity), c.hp);
        // Clock 1.5: the triggers have run. A hit of 5 on 3 hp takes only the 3 that were there,
        // and a negative hit raises hp past maxHp.
        step(0.5);
        EXPECT_EQ(hpOf(*entity), c.hpAfter);
        EXPECT_EQ(deadOf(*entity), c.deadAfter);
        EXPECT_EQ(deaths, c.deadAfter ? 1 : 0);
        // Clock 0.75 lies before the hits at clock 1, so their undo restores hp and life even when
        // the hit killed the entity.
        step(-0.75);  // back before the hits, still inside the life
        EXPECT_EQ(hpOf(*entity), c.hp);
        EXPECT_FALSE(deadOf(*entity));
        // Forward again: the undone triggers are gone for good.
        step(1);
        EXPECT_EQ(hpOf(*entity), c.hp);
    }
}

// Both objects are created at clock 0 with a life of 2 and 1 hp.
TEST_F(DamageTest, KilledEntityStaysDeadWhenItsLifeIsReopened) {
    // A torpedo (no death action: its life runs on) and a builder's entity
    // (its death ends its life at the kill) are hit lethally at clock 0.5;
    // the world runs the hit at 0.6. Rewinding into their lives after the
    // hit reopens the life records, not the hit points.
    struct Case {
        const char* name;
        bool endsLifeAtDeath;
        double rewindTo;  // after the hit, before the life's end
    };
    const Case cases[] = {{"torpedo, its life over", false, 1.5}, {"builder entity, between hit and kill", true, 0.55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        auto entity = std::make_shared<Torpedo>(sprite(), vec2{100, 0}, vec2{1, 1}, vec4{1, 1, 1, 1}, unset);
        entity->maxHealth(1);
        entity->create({0, 0}, 0, 2);
        // The builder's death ends the life record at the moment of the kill, so the life closes
        // at 0.6 instead of 2.
        if (c.endsLifeAtDeath)
            entity->onDeath = [raw = entity.get()] { world.endNow(0, raw->historyID); };
        step(0.5);
        entity->onDamage(record(entity->entity), 1);
        step(0.1);
        ASSERT_TRUE(deadOf(*entity));
        // Clock 2.6 is past both lives. The rewind then lands at 1.5 or 0.55, inside the reopened
        // life record but after the hit, which stays applied.
        step(2);  // clock 2.6
        step(c.rewindTo - world.now());
        EXPECT_TRUE(deadOf(*entity));
        EXPECT_EQ(hpOf(*entity), 0);
        step(1);
        EXPECT_TRUE(deadOf(*entity));
        // Undoing the hit brings it back.
        step(0.4 - world.now());
        EXPECT_FALSE(deadOf(*entity));
        EXPECT_EQ(hpOf(*entity), 1);
    }
}

// Death comes only from damage, not from an hp of 0: this entity never had hit points and is alive
// going forwards and after a rewind.
TEST_F(HistoryEntityTest, EntityMadeWithoutHitPointsStillLives) {
    auto entity = moving({1, 0});
    entity->create({0, 0}, 0, 2);
    step(0.5);
    EXPECT_FALSE(deadOf(*entity));
    EXPECT_EQ(record(entity->entity).read<HealthComponent>().hp, 0);
    step(2);
    step(-1);
    EXPECT_FALSE(deadOf(*entity));
}

// A hit of 0 adds no trigger record at all.
TEST_F(DamageTest, ZeroDamagePutsNoRecord) {
    const auto entity = alive(3);
    const std::size_t records = world.events().size();
    entity->onDamage(record(entity->entity), 0);
    EXPECT_EQ(world.events().size(), records);
}

// After a second create the object holds a new entity, so damage reported for the first one is
// dropped without a record.
TEST_F(DamageTest, ReportForAnEarlierEntityOfTheObjectIsNotRecorded) {
    const auto entity = alive(3);
    const Entity first = entity->entity;
    entity->create({0, 0}, 0, 100);
    const std::size_t records = world.events().size();
    entity->onDamage(record(first), 2);
    EXPECT_EQ(world.events().size(), records);
}

// Many entities on random paths, the clock driven forwards and backwards at
// random: every entity is alive exactly while its life record runs, and
// then stands where its path puts it at the record's progress.
TEST_F(HistoryEntityTest, RandomScheduleKeepsEveryEntityOnItsPath) {
    // A fixed seed repeats the same schedule on every run. The 40 objects get velocities in [-100,
    // 100), one of the first five interpolation names, delays up to 6 and lives of 0.25 to 4.25,
    // so no life has zero length.
    std::mt19937 random(4);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Made {
        std::shared_ptr<Moving> object;
        std::vector<Entity> earlier;
    };
    std::vector<Made> made;
    for (int i = 0; i < 40; ++i) {
        auto object = moving({float(unit(random) * 200 - 100), float(unit(random) * 200 - 100)});
        object->interpolate = interpolationNamed(InterpolationFuncs[random() % 5]);
        object->create({float(unit(random) * 400), float(unit(random) * 300)}, unit(random) * 6,
                       0.25 + unit(random) * 4);
        made.push_back({object, {}});
    }
    for (int round = 0; round < 600; ++round) {
        // Steps fall in [-0.27, 0.33), so the clock drifts forwards but often rewinds.
        step((unit(random) - 0.45) * 0.6);
        // A record undone by a rewind never starts again: make a new life.
        if (round % 2 == 0) {
            auto& m = made[random() % made.size()];
            if (undone(*m.object)) {
                m.earlier.push_back(m.object->entity);
                m.object->create({float(unit(random) * 400), 0}, unit(random) * 2, 0.5 + unit(random) * 3);
            }
        }
        for (const auto& m : made) {
            const HistoryEntity& he = *m.object;
            // An entity should be alive exactly while its record is listed and the world reports
            // that history as alive.
            const bool running = world.isHistoryAlive(he.historyID) && lifeRecord(he) != nullptr;
            ASSERT_EQ(deadOf(he), !running) << "round " << round;
            for (Entity old : m.earlier)
                ASSERT_TRUE(record(old).entity.dead());
            if (!running)
                continue;
            const History& life = *lifeRecord(he);
            // The progress is worked out the same way as the world does it, so the position must
            // match the interpolated point exactly, with no tolerance.
            const double progress = (world.now() - life.start) / (life.end - life.start);
            const vec2 expected = m.object->interpolate(he.start, m.object->end, progress);
            ASSERT_EQ(positionOf(he).x, expected.x) << "round " << round;
            ASSERT_EQ(positionOf(he).y, expected.y) << "round " << round;
        }
    }
}

} // namespace
} // namespace game
