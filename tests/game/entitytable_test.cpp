#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/components.h"

namespace game {
namespace {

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
    EXPECT_EQ(CollisionComponent::playerShot, 0xFFFFFFFEu);
    EXPECT_EQ(CollisionComponent::enemyShot, 1u);
}

} // namespace
} // namespace game
