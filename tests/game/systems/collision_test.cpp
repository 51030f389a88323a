#include "game/systems/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "support/freshworld.h"
#include "game/entities/historyentity.h"

namespace game {
namespace {

using testsupport::FreshWorld;
using Circle = CollisionComponent::Circle;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// One collider of a scene; a NaN rotation means no rotated sprite.
struct Body {
    vec2 position;
    std::vector<Circle> circles;
    std::uint32_t type = CollisionComponent::player;
    float rotation = nan;
    std::optional<std::int32_t> hp = 5;
    double invulnerability = 0.1;
    bool dead = false;
    bool withCollision = true;
};

// The damage callbacks of a scene log who was hit by how much, in order.
struct Hit {
    std::uint32_t id;
    std::int32_t dmg;
    bool operator==(const Hit&) const = default;
};
std::vector<Hit> hits;
// Hits kill once an entity has taken this much in all, so that later pairs
// of the same pass meet a dead entity.
std::map<std::uint32_t, std::int32_t> taken;
std::int32_t killAt = std::numeric_limits<std::int32_t>::max();

void logHit(WorldEntity& entity, std::int32_t dmg) {
    hits.push_back({entity.entity.id, dmg});
    if ((taken[entity.entity.id] += dmg) >= killAt)
        entity.entity.dead(true);
}

Entity put(const Body& body) {
    const Entity entity = world.putEntity(body.dead, PositionComponent{body.position});
    editEntity(entity, [&](WorldEntity& record) {
        if (!std::isnan(body.rotation)) {
            ComplexDisplayComponent display;
            display.rotation = body.rotation;
            record.write(display);
        }
        if (body.withCollision) {
            CollisionComponent collision;
            for (std::size_t i = 0; i < body.circles.size(); ++i)
                collision.circles[i] = body.circles[i];
            collision.type = body.type;
            record.write(collision);
        }
        if (body.hp) {
            HealthComponent health;
            health.hp = health.maxHp = *body.hp;
            health.invulnerabilityTime = body.invulnerability;
            health.onDamage = logHit;
            record.write(health);
        }
    });
    return entity;
}

class CollisionTest : public FreshWorld {
protected:
    void SetUp() override {
        FreshWorld::SetUp();
        hits.clear();
        taken.clear();
        killAt = std::numeric_limits<std::int32_t>::max();
    }
};

Circle circle(vec2 center, float radius, std::uint32_t mask = CollisionComponent::player) {
    return {center, radius, mask};
}

TEST_F(CollisionTest, EdgeCases) {
    struct Case {
        const char* name;
        Body a, b;
        bool touch;
    };
    const std::uint32_t player = CollisionComponent::player, shot = CollisionComponent::playerShot;
    const Case cases[] = {
        {"fresh circles", {{0, 0}, {circle({0, 0}, 0), {}}}, {{0, 0}, {circle({0, 0}, 0)}}, false},
        {"negative radius", {{0, 0}, {circle({0, 0}, -5)}}, {{0, 0}, {circle({0, 0}, 5)}}, false},
        {"exactly the sum apart", {{0, 0}, {circle({0, 0}, 3)}}, {{5, 0}, {circle({0, 0}, 2)}}, true},
        {"a little more", {{0, 0}, {circle({0, 0}, 3)}}, {{5.001f, 0}, {circle({0, 0}, 2)}}, false},
        // The single-precision square of the radius sum rounds up past the
        // distance, which is a hair more than the sum: still a hit.
        {"rounded radius sum", {{0x1.2e4db4p-3f, 0}, {circle({0, 0}, 0x1.afa2ecp+1f)}},
         {{0x1.b05746p+3f, 0}, {circle({0, 0}, 0x1.3fb554p+3f)}}, true},
        {"diagonal touch", {{0, 0}, {circle({0, 0}, 2)}}, {{3, 4}, {circle({0, 0}, 3)}}, true},
        {"only one mask matches", {{0, 0}, {circle({0, 0}, 3, 0)}, 2}, {{1, 0}, {circle({0, 0}, 3, 2)}, 1}, true},
        {"no mask matches", {{0, 0}, {circle({0, 0}, 3, 4)}, 2}, {{1, 0}, {circle({0, 0}, 3, 1)}, 1}, false},
        {"player shot mask misses the player",
         {{0, 0}, {circle({0, 0}, 3, shot)}, CollisionComponent::enemyGeneric},
         {{1, 0}, {circle({0, 0}, 3, 0)}, player},
         false},
        {"player shot mask hits an enemy",
         {{0, 0}, {circle({0, 0}, 3, shot)}, player},
         {{1, 0}, {circle({0, 0}, 3, 0)}, CollisionComponent::enemyGeneric},
         true},
        {"circle offset", {{0, 0}, {circle({10, 0}, 1)}}, {{11.5f, 0}, {circle({0, 0}, 1)}}, true},
        {"rotated a quarter turn", {{0, 0}, {circle({12, 0}, 1)}, player, std::numbers::pi_v<float> / 2},
         {{0, 12}, {circle({0, 0}, 0.5f)}}, true},
        {"rotated away", {{0, 0}, {circle({12, 0}, 1)}, player, std::numbers::pi_v<float> / 2},
         {{12, 0}, {circle({0, 0}, 0.5f)}}, false},
        {"last circle of eight", {{0, 0}, {circle({100, 0}, 1), {}, {}, {}, {}, {}, {}, circle({0, 0}, 1)}},
         {{1, 1}, {circle({0, 0}, 1)}}, true},
        {"NaN position", {{nan, 0}, {circle({0, 0}, 3)}}, {{0, 0}, {circle({0, 0}, 3)}}, false},
        {"NaN radius", {{0, 0}, {circle({0, 0}, nan)}}, {{0, 0}, {circle({0, 0}, 3)}}, false},
        {"infinite radius reaches far", {{0, 0}, {circle({0, 0}, inf)}}, {{1e30f, 0}, {circle({0, 0}, 1)}}, true},
        {"huge radius", {{0, 0}, {circle({0, 0}, 1e20f)}}, {{3e38f, 0}, {circle({0, 0}, 1)}}, true},
        {"far apart", {{-1e9f, 0}, {circle({0, 0}, 1)}}, {{1e9f, 0}, {circle({0, 0}, 1)}}, false},
        {"no collision component", {{0, 0}, {circle({0, 0}, 3)}}, {{0, 0}, {}, player, nan, 5, 0.1, false, false},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool fast : {true, false}) {
            reset();
            hits.clear();
            const Entity a = put(c.a), b = put(c.b);
            if (c.b.withCollision) {
                const WorldEntity &ra = record(a), &rb = record(b);
                EXPECT_EQ(ra.get<CollisionComponent>()->collides(collisionPosition(ra), collisionTransform(ra),
                                                                  *rb.get<CollisionComponent>(),
                                                                  collisionPosition(rb), collisionTransform(rb)),
                          c.touch);
            }
            CollisionSystem system;
            fast ? system.update(0.01) : CollisionSystem::updateAllPairs(0.01);
            const std::vector<Hit> expected =
                c.touch ? std::vector<Hit>{{a.id, 5}, {b.id, 5}} : std::vector<Hit>{};
            EXPECT_EQ(hits, expected) << (fast ? "fast pass" : "plain pass");
        }
    }
}

TEST_F(CollisionTest, DeadEntitiesNeitherCollideNorCountDown) {
    const Entity a = put({{0, 0}, {circle({0, 0}, 3)}, CollisionComponent::player, nan, 5, 0.1, true});
    const Entity b = put({{1, 0}, {circle({0, 0}, 3)}});
    record(a).force<HealthComponent>().remainingInvulnerabilityTime = 0.5;
    CollisionSystem system;
    system.update(0.1);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(record(a).read<HealthComponent>().remainingInvulnerabilityTime, 0.5);
    // Alive again: the pass finds it without walking the table, runs its
    // timer down, then the pair hits and starts it again.
    editEntity(a, [](WorldEntity& e) { e.entity.dead(false); });
    system.update(0.5);
    EXPECT_EQ(hits, (std::vector<Hit>{{a.id, 5}, {b.id, 5}}));
    EXPECT_EQ(record(a).read<HealthComponent>().remainingInvulnerabilityTime, 0.1);
}

TEST_F(CollisionTest, TimersRunDownByTheAbsoluteWorldTime) {
    struct Case {
        double remaining, delta, expected;
    };
    const Case cases[] = {
        {0.5, 0.1, 0.4}, {0.5, -0.1, 0.4}, {0.5, 0, 0.5}, {0, 0.1, 0}, {-0.01, 0.1, 0}, {0.05, 0.1, 0.05 - 0.1},
    };
    for (const auto& c : cases) {
        reset();
        const Entity e = put({{0, 0}, {}});
        editEntity(e, [&](WorldEntity& r) {
            r.force<HealthComponent>().remainingInvulnerabilityTime = c.remaining;
            r.force<HealthComponent>().remainingHealTime = c.remaining;
        });
        CollisionSystem system;
        system.update(c.delta);
        EXPECT_EQ(record(e).read<HealthComponent>().remainingInvulnerabilityTime, c.expected) << c.remaining;
        EXPECT_EQ(record(e).read<HealthComponent>().remainingHealTime, c.expected) << c.remaining;
    }
}

TEST_F(CollisionTest, LaterEntityTimerRunsDownInTheSamePassAsItsHit) {
    const Entity a = put({{0, 0}, {circle({0, 0}, 3)}});
    const Entity b = put({{1, 0}, {circle({0, 0}, 3)}});
    CollisionSystem system;
    system.update(0.02);
    EXPECT_EQ(record(a).read<HealthComponent>().remainingInvulnerabilityTime, 0.1);
    EXPECT_EQ(record(b).read<HealthComponent>().remainingInvulnerabilityTime, 0.1 - 0.02);
    // Still invulnerable: no contact damage in the next passes until both run out.
    system.update(0.05);
    EXPECT_EQ(hits.size(), 2u);
    system.update(0.05);
    system.update(0.01);
    EXPECT_EQ(hits.size(), 4u);
}

TEST_F(CollisionTest, PlayerLosesHitPointsDirectly) {
    struct Case {
        std::int32_t playerHp, enemyHp, playerAfter;
    };
    for (const auto& c : {Case{3, 10, 0}, Case{3, 1, 2}, Case{3, 3, 0}}) {
        reset();
        hits.clear();
        const Entity player = world.putEntity(PositionComponent{{0, 0}});
        editEntity(player, [&](WorldEntity& r) {
            CollisionComponent collision;
            collision.circles[0] = circle({0, 0}, 2, CollisionComponent::enemyShot);
            collision.type = CollisionComponent::player;
            r.write(collision);
            HealthComponent health;
            health.hp = health.maxHp = c.playerHp;
            r.write(health);  // no damage callback: hit points go at once
        });
        const Entity enemy = put({{1, 0}, {circle({0, 0}, 2)}, CollisionComponent::enemyShot, nan, c.enemyHp});
        CollisionSystem system;
        system.update(0.01);
        EXPECT_EQ(record(player).read<HealthComponent>().hp, c.playerAfter);
        EXPECT_EQ(record(player).read<HealthComponent>().remainingInvulnerabilityTime, 0);
        EXPECT_EQ(hits, (std::vector<Hit>{{enemy.id, std::min(c.playerHp, c.enemyHp)}}));
        // The enemy's invulnerability keeps the player from losing more at once.
        system.update(0.05);
        EXPECT_EQ(record(player).read<HealthComponent>().hp, c.playerAfter);
    }
}

TEST_F(CollisionTest, DirectHealHasNoCap) {
    const Entity e = world.putEntity(PositionComponent{});
    editEntity(e, [](WorldEntity& r) {
        HealthComponent health;
        health.hp = health.maxHp = 3;
        r.write(health);
        r.force<HealthComponent>().gotHit(r, -4, true);
    });
    EXPECT_EQ(record(e).read<HealthComponent>().hp, 7);
    EXPECT_EQ(record(e).read<HealthComponent>().remainingHealTime, 0);
}

using Moving = BasicMovingEntity<GenericDrawableHistoryEntity>;

std::shared_ptr<Moving> makeMoving(std::int32_t hp, vec2 at, double invulnerability = 0.1) {
    auto e = std::make_shared<Moving>(crunch::Crunch::Image{}, vec2{0, 0}, vec2{1, 1}, vec4{1, 1, 1, 1}, 0.0f);
    e->interpolate = interp_linear;
    e->maxHealth(hp).invulnTime(invulnerability).type(CollisionComponent::enemyGeneric);
    e->addCircle(CollisionComponent::enemyGeneric, {0, 0}, 4);
    e->create(at, 0, 10);
    return e;
}

TEST_F(CollisionTest, TwoHitsInOnePassAreUndoneToTheHitPointsBefore) {
    const auto middle = makeMoving(3, {0, 0}, 0);  // never invulnerable
    const auto left = makeMoving(2, {-5, 0});
    const auto right = makeMoving(2, {5, 0});
    step(1);
    CollisionSystem system;
    system.update(0.01);  // two triggers of 2 on the middle one
    step(0.01);
    EXPECT_EQ(record(middle->entity).read<HealthComponent>().hp, 0);
    EXPECT_TRUE(record(middle->entity).entity.dead());
    step(-0.5);
    EXPECT_EQ(record(middle->entity).read<HealthComponent>().hp, 3);
    EXPECT_FALSE(record(middle->entity).entity.dead());
}

TEST_F(CollisionTest, HistoryEntitiesTradeDamageTriggers) {
    const auto make = [](std::int32_t hp, vec2 at) { return makeMoving(hp, at); };
    const auto strong = make(5, {0, 0});
    const auto weak = make(2, {3, 0});
    step(1);
    CollisionSystem system;
    const std::size_t before = world.events().size();
    system.update(0.01);
    EXPECT_EQ(world.events().size(), before + 2);  // one trigger of 2 each
    EXPECT_EQ(record(strong->entity).read<HealthComponent>().hp, 5);
    step(0.05);
    system.update(0.05);  // within 0.1 s: both still invulnerable
    EXPECT_EQ(world.events().size(), before + 2);
    EXPECT_EQ(record(strong->entity).read<HealthComponent>().hp, 3);
    EXPECT_EQ(record(weak->entity).read<HealthComponent>().hp, 0);
    EXPECT_TRUE(record(weak->entity).entity.dead());
    step(-0.5);
    EXPECT_EQ(record(strong->entity).read<HealthComponent>().hp, 5);
    EXPECT_EQ(record(weak->entity).read<HealthComponent>().hp, 2);
    EXPECT_FALSE(record(weak->entity).entity.dead());
}

TEST_F(CollisionTest, OwnCallbackGetsBothSidesAndTheMidpoint) {
    struct Call {
        std::uint32_t self, other;
        vec2 center;
        bool second;
    };
    std::vector<Call> calls;
    const Entity a = put({{0, 0}, {circle({0, 0}, 3)}});
    const Entity b = put({{4, 2}, {circle({0, 0}, 3)}});
    editEntity(a, [&](WorldEntity& r) {
        r.force<CollisionComponent>().onCollide = [&](WorldEntity& self, WorldEntity& other, vec2 center,
                                                      bool second) {
            calls.push_back({self.entity.id, other.entity.id, center, second});
        };
    });
    CollisionSystem system;
    system.update(0.01);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].self, a.id);
    EXPECT_EQ(calls[0].other, b.id);
    EXPECT_EQ(calls[0].center.x, 2);
    EXPECT_EQ(calls[0].center.y, 1);
    EXPECT_FALSE(calls[0].second);
    // b has no own callback: contact damage for it, none from a's side.
    EXPECT_EQ(hits, (std::vector<Hit>{{b.id, 5}, {a.id, 5}}));
}

// Frames of 1/60 s at a world speed, each running the clock and then the
// pass with the frame's world time, as the game does.
struct Frames {
    CollisionSystem system;
    void run(double speed, int count, const std::function<void()>& before = {}) {
        for (int k = 0; k < count; ++k) {
            if (before)
                before();
            world.speed = speed;
            world.update(1.0 / 60);
            system.update(1.0 / 60 * speed);
        }
    }
};

// The player's ship: hit points and no damage callback, so hits take them at
// once and are no history.
Entity putShip(vec2 at, std::int32_t hp) {
    HealthComponent health;
    health.hp = health.maxHp = hp;
    CollisionComponent body;
    body.circles[0] = {{0, 0}, 4, CollisionComponent::playerShot};
    body.type = CollisionComponent::player;
    return world.putEntity(PositionComponent{at}, health, body);
}

// While the clock stands, a touching pair deals its damage once, whether
// both sides keep their hits as history or one side takes them at once; and
// a clock stands too when its speed is too small to move it (the resting
// speed eased down to some 1e-35).
TEST_F(CollisionTest, AStandingClockDealsATouchingPairsDamageOnce) {
    for (const double standing : {0.0, 1e-35}) {
        SCOPED_TRACE(standing);
        FreshWorld::reset();
        {
            SCOPED_TRACE("a torpedo resting on a saucer");
            const auto saucer = makeMoving(5, {0, 0});
            const auto torpedo = makeMoving(1, {2, 0});
            Frames frames;
            frames.run(1, 1);
            frames.run(standing, 10);
            frames.run(1, 1);  // the hits of the standing frames would run now
            EXPECT_EQ(record(saucer->entity).read<HealthComponent>().hp, 4);
            EXPECT_FALSE(record(saucer->entity).entity.dead());
            EXPECT_TRUE(record(torpedo->entity).entity.dead());
        }
        FreshWorld::reset();
        {
            SCOPED_TRACE("the ship resting on a shot");
            const Entity ship = putShip({0, 0}, 3);
            const auto shot = makeMoving(1, {2, 0});
            Frames frames;
            frames.run(1, 1);
            frames.run(standing, 10);
            EXPECT_EQ(record(ship).read<HealthComponent>().hp, 2);
            frames.run(1, 1);
            EXPECT_TRUE(record(shot->entity).entity.dead());
            EXPECT_EQ(record(ship).read<HealthComponent>().hp, 2);
        }
    }
}

// Held on a shot while the world runs back, the ship is hit no more often
// than while it runs forwards through the same stretch: a hit protects both
// sides for the invulnerability time in world time counted either way,
// though the shot's own hits are rewound with the clock.
TEST_F(CollisionTest, RunningBackThroughAShotHitsNoMoreOftenThanRunningForwards) {
    const auto hitsOver = [](double speed) {
        FreshWorld::reset();
        const Entity ship = putShip({100, 0}, 1);
        const auto shot = makeMoving(100, {0, 0});  // lives 10 s, still
        Frames frames;
        frames.run(1, 300);  // to 5 s, the ship away
        editEntity(ship, [](WorldEntity& r) { r.force<PositionComponent>().position = {2, 0}; });
        int hits = 0;
        frames.run(speed, 60, [&] {
            editEntity(ship, [&](WorldEntity& r) {
                auto& health = r.force<HealthComponent>();
                hits += health.hp == 0 ? 1 : 0;
                health.hp = 1;
            });
        });
        return hits;
    };
    const int forwards = hitsOver(2);
    const int backwards = hitsOver(-2);
    EXPECT_GE(forwards, 10);
    EXPECT_GT(backwards, 0);
    EXPECT_LE(backwards, forwards);
}

// A ship spared by a backward frame still meets the later pairs of that pass
// with the hit points it would have lost, as the frame at that clock run
// forwards meets them: on the ship's last hit point, the second shot it
// touches takes nothing.
TEST_F(CollisionTest, AShipSparedWhileRunningBackMeetsTheRestOfThePassAsIfHit) {
    const Entity ship = putShip({100, 0}, 1);
    const auto first = makeMoving(5, {-6, 0});
    const auto second = makeMoving(1, {6, 0});
    const auto place = [&](vec2 at, std::int32_t hp) {
        editEntity(ship, [&](WorldEntity& r) {
            r.force<PositionComponent>().position = at;
            r.force<HealthComponent>().hp = hp;
        });
    };
    Frames frames;
    frames.run(1, 60);
    place({-8, 0}, 1);  // on the first shot only
    frames.run(1, 1);
    place({0, 0}, 1);   // on both, 0.01 s back: the first one's timer still runs
    frames.run(-0.6, 1);
    EXPECT_EQ(record(ship).read<HealthComponent>().hp, 1);
    place({100, 0}, 1);
    frames.run(1, 1);
    EXPECT_EQ(record(first->entity).read<HealthComponent>().hp, 4);
    EXPECT_EQ(record(second->entity).read<HealthComponent>().hp, 1);
    EXPECT_FALSE(record(second->entity).entity.dead());
}

// The fast pass against the plain one on random scenes over several passes,
// with dead records piling up, entities moving, dying, coming back and being
// added between passes, and hits that kill in the middle of a pass.
struct Outcome {
    std::vector<Hit> hits;
    struct State {
        bool dead;
        std::int32_t hp;
        double invulnerable, heal;
        bool operator==(const State&) const = default;
    };
    std::vector<State> states;
};

Body randomBody(std::mt19937& random, float field) {
    std::uniform_real_distribution<float> unit(0, 1);
    static constexpr std::uint32_t kinds[] = {0, 1, 2, 3, 0xFFFFFFFE, 4};
    Body body;
    body.position = {unit(random) * field, unit(random) * field};
    const int circles = static_cast<int>(random() % 9);
    for (int i = 0; i < circles; ++i) {
        const float radius = random() % 10 == 0 ? 0 : unit(random) * 8 - 0.5f;
        body.circles.push_back(circle({unit(random) * 10 - 5, unit(random) * 10 - 5}, radius, kinds[random() % 6]));
    }
    body.type = kinds[random() % 6];
    if (random() % 3 == 0)
        body.rotation = unit(random) * 7;
    if (random() % 6 == 0)
        body.hp.reset();
    else
        body.hp = static_cast<std::int32_t>(random() % 6);
    static constexpr double invulnerabilities[] = {0, 0, 0.05, 0.1};
    body.invulnerability = invulnerabilities[random() % 4];
    body.dead = random() % 4 == 0;
    body.withCollision = random() % 10 != 0;
    if (random() % 50 == 0)
        body.position.x = nan;
    if (random() % 80 == 0 && !body.circles.empty())
        body.circles[0].radius = random() % 2 ? inf : 1e25f;
    return body;
}

Outcome runScene(std::uint32_t seed, bool fast) {
    FreshWorld::reset();
    hits.clear();
    taken.clear();
    std::mt19937 random(seed);
    const float field = seed % 3 == 0 ? 40 : seed % 3 == 1 ? 150 : 3000;
    killAt = seed % 2 ? 4 : std::numeric_limits<std::int32_t>::max();
    const int count = static_cast<int>(random() % 160);
    const int deadPile = seed % 5 == 0 ? 500 : 0;
    for (int i = 0; i < deadPile; ++i)
        put({{0, 0}, {circle({0, 0}, 50)}, 1, nan, 5, 0, true});
    for (int i = 0; i < count; ++i)
        put(randomBody(random, field));
    CollisionSystem system;
    static constexpr double deltas[] = {0.01, 0.02, 0, -0.03, 0.05};
    for (int pass = 0; pass < 8; ++pass) {
        const double delta = deltas[random() % 5];
        fast ? system.update(delta) : CollisionSystem::updateAllPairs(delta);
        auto& entities = world.entities;
        if (entities.empty())
            continue;
        for (int change = 0; change < 6; ++change) {
            WorldEntity& e = entities[random() % entities.size()];
            switch (random() % 4) {
                case 0: e.entity.dead(false); break;
                case 1: e.entity.dead(true); break;
                case 2: e.write(PositionComponent{{float(random() % 100), float(random() % 100)}}); break;
                default: put(randomBody(random, field)); break;
            }
        }
    }
    Outcome outcome;
    outcome.hits = hits;
    for (const auto& e : world.entities) {
        const auto health = e.read<HealthComponent>();
        outcome.states.push_back({e.entity.dead(), health.hp, health.remainingInvulnerabilityTime,
                                  health.remainingHealTime});
    }
    return outcome;
}

TEST_F(CollisionTest, FastPassMatchesThePlainPassOnRandomScenes) {
    std::size_t total = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const Outcome plain = runScene(seed, false);
        const Outcome fast = runScene(seed, true);
        ASSERT_EQ(fast.hits, plain.hits) << "seed " << seed;
        ASSERT_EQ(fast.states, plain.states) << "seed " << seed;
        total += plain.hits.size();
    }
    EXPECT_GT(total, 1000u);  // the scenes do hit
}

} // namespace
} // namespace game
