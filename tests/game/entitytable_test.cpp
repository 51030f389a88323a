/*
 * Tests the world's entity table. Each WorldEntity record holds components flagged by bits in its
 * Entity's components mask, alongside a dead bit. World::putEntity appends records with ids taken
 * from the global Entity::counter, and those ids must grow. getEntity and editEntity find records
 * by id, including where ids skip. liveIndices is checked against a full walk of the table after
 * random deaths, revivals and new records, and also after more revivals than
 * RevivalJournal::capacity. The last tests cover replacing a world, edits that grow the table, and
 * the process-wide world.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "game/components.h"

namespace game {
namespace {

// Reading a component from an empty record gives its defaults even though the mask is 0, so read
// never fails on an absent component.
TEST(EntityTable, FreshRecordReadsDefaults) {
    const WorldEntity record;
    const auto health = record.read<HealthComponent>();
    EXPECT_EQ(health.maxHp, 1);
    EXPECT_EQ(health.hp, 0);
    EXPECT_EQ(health.invulnerabilityTime, 0.1);
    EXPECT_EQ(health.remainingInvulnerabilityTime, 0);
    EXPECT_EQ(health.remainingHealTime, 0);
    EXPECT_FALSE(health.onDamage);

    const auto display = record.read<DisplayComponent>();
    EXPECT_EQ(display.sprite, crunch::Crunch::Image{});
    EXPECT_EQ(display.color, (vec4{1, 1, 1, 1}));
    EXPECT_EQ(display.scale, (vec2{1, 1}));

    const auto complex = record.read<ComplexDisplayComponent>();
    EXPECT_EQ(complex.scale, (vec2{1, 1}));
    EXPECT_EQ(complex.rotation, 0);
    EXPECT_EQ(complex.origin, 5);
    EXPECT_EQ(complex.originOffset, (vec2{0, 0}));
    EXPECT_EQ(complex.color, (vec4{1, 1, 1, 1}));

    const auto collision = record.read<CollisionComponent>();
    for (const auto& circle : collision.circles) {
        EXPECT_EQ(circle.center, (vec2{0, 0}));
        EXPECT_EQ(circle.radius, 0);
        EXPECT_EQ(circle.mask, 0u);
    }
    EXPECT_EQ(collision.type, 0u);
    EXPECT_FALSE(collision.onCollide);

    EXPECT_EQ(record.read<PositionComponent>().position, (vec2{0, 0}));
    EXPECT_EQ(record.entity.components, 0u);
}

TEST(EntityTable, MaskValues) {
    EXPECT_EQ(CollisionComponent::none, 0u);
    EXPECT_EQ(CollisionComponent::player, 1u);
    EXPECT_EQ(CollisionComponent::enemyGeneric, 2u);
    // The playerShot mask has every bit set except the player bit, while enemyShot equals the
    // player bit.
    EXPECT_EQ(CollisionComponent::playerShot, 0xFFFFFFFEu);
    EXPECT_EQ(CollisionComponent::enemyShot, 1u);
}

// Ids continue from wherever Entity::counter stands, because other tests also advance it.
TEST(EntityTable, PutEntityGivesGrowingIdsAndWritesInOrder) {
    World w;
    const std::uint32_t first = Entity::counter;
    const Entity player = w.putEntity(PositionComponent{{3, 4}}, ComplexDisplayComponent{}, HealthComponent{3, 3},
                                      CollisionComponent{});
    const Entity toast = w.putEntity(true, DisplayComponent{}, PositionComponent{});
    const Entity shot = w.putEntity(false, PositionComponent{}, ComplexDisplayComponent{});
    EXPECT_EQ(player.id, first);
    EXPECT_EQ(toast.id, first + 1);
    EXPECT_EQ(shot.id, first + 2);
    EXPECT_EQ(Entity::counter, first + 3);

    // The bit order follows the component types: position is bit 0, display 1, complex display 2,
    // collision 3 and health 4. So the player's mask is 0b11101. A leading true argument puts the
    // record with the dead bit set.
    EXPECT_EQ(player.components, 0b11101u);
    EXPECT_FALSE(player.dead());
    EXPECT_EQ(toast.components, Entity::deadBit | 0b00011u);
    EXPECT_TRUE(toast.dead());
    EXPECT_EQ(shot.components, 0b00101u);

    ASSERT_EQ(w.entities.size(), 3u);
    EXPECT_EQ(w.entities[0].read<PositionComponent>().position, (vec2{3, 4}));
    EXPECT_EQ(w.entities[0].read<HealthComponent>().hp, 3);
    // getEntity returns the record's index in the table, not its id.
    EXPECT_EQ(w.getEntity(toast), 1);
}

// get returns null until write sets the component's bit. force returns a reference into the stored
// component, so edits made through it persist.
TEST(EntityTable, GetAndForceFollowTheMask) {
    WorldEntity record;
    EXPECT_EQ(record.get<HealthComponent>(), nullptr);
    record.write(HealthComponent{5, 4});
    ASSERT_NE(record.get<HealthComponent>(), nullptr);
    EXPECT_EQ(record.get<HealthComponent>()->hp, 4);
    record.force<HealthComponent>().hp = 2;
    EXPECT_EQ(record.read<HealthComponent>().hp, 2);
    EXPECT_TRUE(record.entity.hasComponentIndex(4));
    EXPECT_FALSE(record.entity.hasComponentIndex(0));
}

// force on a component whose bit is clear stops the process with exit code 1.
TEST(EntityTableDeathTest, ForceOfAnAbsentComponentStops) {
    WorldEntity record;
    EXPECT_EXIT(record.force<PositionComponent>(), ::testing::ExitedWithCode(1), "Assertion failure");
}

// The dead setter returns the value it set, and the dead bit is the only bit it touches.
TEST(EntityTable, DeadFlagSetterReturnsItsValue) {
    Entity e(7);
    EXPECT_TRUE(e.dead(true));
    EXPECT_EQ(e.components, Entity::deadBit);
    EXPECT_FALSE(e.dead(false));
    EXPECT_EQ(e.components, 0u);
}

// An absent id, whether in an empty table or above the last id, makes editEntity skip its callback
// and getEntity return a negative value.
TEST(EntityTable, LookupsOfAbsentIds) {
    World w;
    int edits = 0;
    const auto count = [&](WorldEntity&) { ++edits; };
    w.editEntity(Entity(0), count);  // empty table
    EXPECT_LT(w.getEntity(Entity(0)), 0);

    const Entity a = w.putEntity(PositionComponent{});
    w.editEntity(Entity(a.id + 1), count);  // above the last id
    EXPECT_EQ(edits, 0);
    EXPECT_LT(w.getEntity(Entity(a.id + 1)), 0);
    w.editEntity(a, count);
    EXPECT_EQ(edits, 1);
}

TEST(EntityTable, IdBetweenStoredIdsIsAbsent) {
    World w;
    const Entity a = w.putEntity(PositionComponent{});
    Entity::counter += 5;  // ids never skip in the game; the lookup must cope
    const Entity b = w.putEntity(PositionComponent{});
    EXPECT_EQ(w.getEntity(a), 0);
    EXPECT_EQ(w.getEntity(b), 1);
    EXPECT_LT(w.getEntity(Entity(a.id + 2)), 0);
}

// Every id from 3 below the first stored id to 3 above the last must give the same answer as
// platform::binarySearch. Its comparator returns the stored id minus the key.
TEST(EntityTable, LookupWhereIdsSkipMatchesTheHalvingSearch) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> skips;  // ids skipped before each entity
    };
    const std::vector<Case> cases = {
        {"no skips", {0, 0, 0, 0, 0}},
        {"skip after the first", {0, 3, 0, 0, 0}},
        {"skips everywhere", {2, 1, 4, 1, 7, 1}},
        {"skip at the end", {0, 0, 0, 0, 9}},
        {"one entity", {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        for (std::uint32_t skip : c.skips) {
            Entity::counter += skip;
            w.putEntity(PositionComponent{});
        }
        const std::uint32_t first = w.entities[0].entity.id;
        for (std::uint32_t id = first >= 3 ? first - 3 : 0; id <= w.entities.back().entity.id + 3; ++id) {
            const auto key = static_cast<std::int64_t>(id);
            const std::int64_t expected = platform::binarySearch(
                w.entities, [key](const WorldEntity& e) { return static_cast<std::int64_t>(e.entity.id) - key; });
            EXPECT_EQ(w.getEntity(Entity(id)), expected) << "id " << id;
        }
    }
}

// The live set against a walk of the whole table, after random revivals,
// deaths and new records, with and without an overrun revival journal.
TEST(EntityTable, LiveIndicesAreTheLiveRecordsInTableOrder) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        World w;
        for (int i = 0; i < 40; ++i)
            w.putEntity(random() % 2 == 0, PositionComponent{});
        for (int round = 0; round < 12; ++round) {
            // In round 5 of every third seed the changes number RevivalJournal::capacity + 10, and
            // each change ends by killing and reviving the touched entity.
            const bool overrun = round == 5 && seed % 3 == 0;
            const std::size_t changes = overrun ? RevivalJournal::capacity + 10 : random() % 30;
            for (std::size_t change = 0; change < changes; ++change) {
                auto& e = w.entities[random() % w.entities.size()].entity;
                switch (random() % 5) {
                    case 0:
                    case 1: e.dead(!e.dead()); break;
                    case 2: e.dead(true); break;
                    case 3: e.dead(false); break;
                    default: w.putEntity(random() % 2 == 0, PositionComponent{}); break;
                }
                if (overrun)  // every change a revival
                    e.dead(true), e.dead(false);
            }
            // The expected live set is every record without the dead bit, in table order.
            std::vector<std::uint32_t> expected;
            for (std::size_t i = 0; i < w.entities.size(); ++i)
                if (!w.entities[i].entity.dead())
                    expected.push_back(static_cast<std::uint32_t>(i));
            ASSERT_EQ(w.liveIndices(), expected) << "round " << round;
        }
    }
}

// A world assigned afresh starts with an empty live set. Records put dead join the live set only
// when an edit clears their dead bit.
TEST(EntityTable, ReplacedWorldStartsItsLiveSetAfresh) {
    World w;
    w.putEntity(PositionComponent{});
    w.putEntity(PositionComponent{});
    ASSERT_EQ(w.liveIndices().size(), 2u);
    w = World();
    EXPECT_TRUE(w.liveIndices().empty());
    const Entity revived = w.putEntity(true, PositionComponent{});
    w.putEntity(true, PositionComponent{});
    EXPECT_TRUE(w.liveIndices().empty());
    w.editEntity(revived, [](WorldEntity& record) { record.entity.dead(false); });
    EXPECT_EQ(w.liveIndices(), std::vector<std::uint32_t>{0});
}

// Lowering the counter after the first put makes the second id equal the first, which stops the
// process.
TEST(EntityTableDeathTest, IdsOutOfOrderStop) {
    EXPECT_EXIT(
        {
            World w;
            w.putEntity(PositionComponent{});
            Entity::counter -= 1;
            w.putEntity(PositionComponent{});
        },
        ::testing::ExitedWithCode(1), "entity ids must be linearly growing!");
}

TEST(EntityTable, EditThatCreatesEntitiesKeepsItsRecord) {
    // A parent firing children from inside its own edit: the table grows by
    // many blocks while the edit still holds the parent's record.
    World w;
    const Entity parent = w.putEntity(PositionComponent{{1, 2}});
    std::vector<Entity> children;
    w.editEntity(parent, [&](WorldEntity& record) {
        for (int i = 0; i < 1000; ++i) {
            // Each child copies the parent's position before the parent moves on by 1, so child i
            // sits at x = 1 + i. The parent ends at 1 + 1000 = 1001.
            children.push_back(w.putEntity(true, PositionComponent{record.read<PositionComponent>().position}));
            record.force<PositionComponent>().position.x += 1;
        }
    });
    ASSERT_EQ(w.entities.size(), 1001u);
    EXPECT_EQ(w.entities[0].read<PositionComponent>().position, (vec2{1001, 2}));
    EXPECT_EQ(w.entities[1000].read<PositionComponent>().position, (vec2{1000, 2}));
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(w.getEntity(children[i]), static_cast<std::int64_t>(i + 1));
}

// The free editEntity acts on the process-wide world.
TEST(EntityTable, ProcessWideWorldAndEditEntity) {
    const Entity e = world.putEntity(PositionComponent{{5, 6}});
    bool seen = false;
    editEntity(e, [&](WorldEntity& record) {
        seen = true;
        record.entity.dead(true);
    });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(world.entities[static_cast<std::size_t>(world.getEntity(e))].entity.dead());
}

} // namespace
} // namespace game
