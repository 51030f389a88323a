#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>

#include "game/idcounts.h"

namespace game {
namespace {

// Adds and removes ids at random, dense ones and ones spread over the whole
// range, through growth and long probe runs; every count agrees with a map's.
TEST(IdCounts, AgreesWithAMapThroughGrowthAndRemovals) {
    std::mt19937 rng(7);
    IdCounts counts;
    std::map<std::uint32_t, std::uint32_t> model;
    for (int round = 0; round < 20000; ++round) {
        const std::uint32_t id = rng() % 3 != 0 ? static_cast<std::uint32_t>(rng()) | 1024 : rng() % 700;
        if (rng() % 5 < 3 || model.empty()) {
            counts.add(id);
            ++model[id];
        } else {
            auto it = model.begin();
            std::advance(it, static_cast<long>(rng() % model.size()));
            counts.remove(it->first);
            if (--it->second == 0)
                model.erase(it);
        }
        if (round % 97 == 0) {
            for (const auto& [known, count] : model)
                ASSERT_EQ(counts.count(known), count) << "id " << known;
            for (std::uint32_t absent = 700; absent < 800; ++absent)
                ASSERT_EQ(counts.count(absent), 0u) << "id " << absent;
        }
    }
    for (const auto& [id, count] : model)
        EXPECT_EQ(counts.count(id), count);
    counts.clear();
    for (const auto& [id, count] : model)
        EXPECT_EQ(counts.count(id), 0u);
}

} // namespace
} // namespace game
