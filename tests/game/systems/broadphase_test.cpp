/*
 * Checks BroadPhase::findPairs against a brute-force reference that tries every pair in index
 * order. One BroadPhase object serves all scenes, so scratch space carried between calls must not
 * change a result. The scenes are 300 seeded random ones plus hand-built edge cases.
 */
#include "game/systems/broadphase.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace game {
namespace {

// Comparisons are inclusive, so boxes sharing only an edge or corner overlap: x ranges [0,1] and
// [1,2] meet at 1.
bool overlapping(const ColliderBounds& a, const ColliderBounds& b) {
    if (!a.bounded || !b.bounded)
        return true;
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// Pairs come out with a < b, sorted by a and then by b. findPairs must match this order, not just
// the set.
std::vector<std::pair<uint32_t, uint32_t>> everyPair(const std::vector<ColliderBounds>& colliders) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t a = 0; a < colliders.size(); ++a)
        for (uint32_t b = a + 1; b < colliders.size(); ++b)
            if (((colliders[a].hits & colliders[b].type) | (colliders[b].hits & colliders[a].type)) &&
                overlapping(colliders[a], colliders[b]))
                pairs.emplace_back(a, b);
    return pairs;
}

std::vector<std::pair<uint32_t, uint32_t>> found(BroadPhase& broad, const std::vector<ColliderBounds>& colliders) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (auto p : broad.findPairs(colliders))
        pairs.emplace_back(p.first, p.second);
    return pairs;
}

ColliderBounds box(double x, double y, double size, uint32_t type = 1, uint32_t hits = 1) {
    return {x, y, x + size, y + size, true, type, hits};
}

TEST(BroadPhase, FindsExactlyTheOverlappingPairsWhoseKindsMeetInOrder) {
    std::mt19937 random(20261215);
    BroadPhase broad;  // one object over all scenes: its scratch space is reused
    for (int scene = 0; scene < 300; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        std::uniform_int_distribution<int> count(0, 120);
        // Thirds of the scenes spread boxes over 40, 400 or a million units, giving both crowded
        // and sparse scenes. Every fifth scene allows boxes up to 200 wide.
        std::uniform_real_distribution<double> spread(0, scene % 3 == 0 ? 40 : scene % 3 == 1 ? 400 : 1e6);
        std::uniform_real_distribution<double> size(0, scene % 5 == 0 ? 200 : 12);
        std::uniform_int_distribution<uint32_t> kind(0, 3);
        std::vector<ColliderBounds> colliders;
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            auto c = box(spread(random), spread(random), size(random), kind(random), kind(random));
            if (random() % 40 == 0)
                c.bounded = false;
            if (random() % 30 == 0)
                c.maxX += 5000;  // far wider than the rest
            colliders.push_back(c);
        }
        ASSERT_EQ(found(broad, colliders), everyPair(colliders));
    }
}

TEST(BroadPhase, EdgeScenes) {
    struct Case {
        const char* name;
        std::vector<ColliderBounds> colliders;
    };
    std::vector<ColliderBounds> manyKinds;  // more kinds than the grid keeps apart
    for (uint32_t i = 0; i < 60; ++i)
        manyKinds.push_back(box(double(i % 3), 0, 4, 1u << (i % 5), (1u << (i % 7)) | (i % 2)));
    std::vector<ColliderBounds> strangers;  // a dense crowd of kinds that never meet, and one that meets all
    for (uint32_t i = 0; i < 90; ++i)
        strangers.push_back(box(0, 0, 4, i % 3 == 0 ? 2 : 0, i % 3 == 1 ? 1 : 0));
    strangers.push_back(box(1, 1, 1, 3, 3));
    const Case cases[] = {
        {"empty", {}},
        {"many kinds at one place", manyKinds},
        {"a crowd of strangers", strangers},
        {"one", {box(0, 0, 1)}},
        {"all at one point", std::vector<ColliderBounds>(50, box(3, 3, 0))},
        {"touching edges", {box(0, 0, 1), box(1, 0, 1), box(2, 1, 1), box(0, 2, 1)}},
        {"a line far apart", {box(0, 0, 1), box(1e9, 0, 1), box(2e9, 0, 1), box(1e9 + 0.5, 0.5, 1)}},
        {"kinds that never meet", {box(0, 0, 5, 1, 2), box(1, 1, 5, 1, 2)}},
        {"only one side hits", {box(0, 0, 5, 1, 0), box(1, 1, 5, 2, 1)}},
        {"unbounded pairs with everything", {box(0, 0, 1), box(500, 500, 1), {0, 0, 0, 0, false, 1, 1}}},
        {"two unbounded once", {{0, 0, 0, 0, false, 1, 1}, box(9, 9, 1), {0, 0, 0, 0, false, 1, 1}}},
    };
    BroadPhase broad;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found(broad, c.colliders), everyPair(c.colliders));
    }
}

} // namespace
} // namespace game
