// One collision pass with live colliders among a pile of dead entities (they
// are never removed, so they pile up over a session), measured for the pass
// the game runs and, side by side, for the plain pass over every pair of
// records that it must match callback for callback.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/components.h"
#include "game/playfield.h"
#include "game/sharedstate.h"
#include "game/systems/collision.h"

namespace {

using namespace game;

std::vector<std::uint32_t>* hitLog = nullptr;
std::uint64_t hitCount = 0;

void countHit(WorldEntity& entity, std::int32_t) {
    ++hitCount;
    if (hitLog)
        hitLog->push_back(entity.entity.id);
}

void putCollider(bool dead, vec2 position, float radius) {
    const Entity e = world.putEntity(dead, PositionComponent{position});
    editEntity(e, [&](WorldEntity& record) {
        CollisionComponent collision;
        // Enemy bullets: they hit the player's kind, which they are too.
        collision.circles[0] = {{0, 0}, radius, CollisionComponent::player};
        collision.type = CollisionComponent::enemyShot;
        record.write(collision);
        HealthComponent health;
        // Hits change nothing and never make anyone invulnerable, so every
        // pass meets the same contacts.
        health.hp = health.maxHp = 1000000;
        health.invulnerabilityTime = 0;
        health.onDamage = countHit;
        record.write(health);
    });
}

// `live` colliders among `dead` dead ones, the live ones spread through the
// table. Without hits they stand on a grid wider than their circles; with
// hits they are scattered over the play field, a few neighbours each.
void buildScene(int live, int dead, bool hits) {
    resetSharedState();
    std::mt19937 random(7);
    std::vector<bool> isLive(static_cast<std::size_t>(live + dead), false);
    std::fill(isLive.begin(), isLive.begin() + live, true);
    std::shuffle(isLive.begin() + 1, isLive.end(), random);
    std::uniform_real_distribution<float> x(0, playField.x), y(0, playField.y);
    const int columns = static_cast<int>(std::ceil(std::sqrt(live * 4.0 / 3)));
    int placed = 0;
    for (bool l : isLive) {
        if (!l) {
            putCollider(true, {x(random), y(random)}, 4);
            continue;
        }
        if (hits)
            putCollider(false, {x(random), y(random)}, 6);
        else
            putCollider(false, {float(placed % columns) * 8, float(placed / columns) * 8}, 3);
        ++placed;
    }
}

// The damaged ids of one pass, in order.
template <class Pass>
std::vector<std::uint32_t> hitOrder(Pass pass) {
    std::vector<std::uint32_t> log;
    hitLog = &log;
    pass();
    hitLog = nullptr;
    return log;
}

void report(benchmark::State& state, std::uint64_t hitsBefore) {
    state.counters["hits/pass"] =
        benchmark::Counter(static_cast<double>(hitCount - hitsBefore) / static_cast<double>(state.iterations()));
}

struct Scene {
    int live, dead;
    bool hits;
};

void CollisionPass(benchmark::State& state, Scene scene) {
    buildScene(scene.live, scene.dead, scene.hits);
    CollisionSystem system;
    system.update(0.01);  // takes in the table once, as the game does while it grows
    const auto reference = hitOrder([] { CollisionSystem::updateAllPairs(0.01); });
    if (hitOrder([&] { system.update(0.01); }) != reference) {
        state.SkipWithError("callbacks differ from the all-pairs pass");
        return;
    }
    const std::uint64_t before = hitCount;
    for (auto _ : state)
        system.update(0.01);
    report(state, before);
}

void AllPairsPass(benchmark::State& state, Scene scene) {
    buildScene(scene.live, scene.dead, scene.hits);
    const std::uint64_t before = hitCount;
    for (auto _ : state)
        CollisionSystem::updateAllPairs(0.01);
    report(state, before);
}

} // namespace

// Each scene twice in a row: the game's pass, then the all-pairs reference.
int main(int argc, char** argv) {
    for (int dead : {10000, 100000})
        for (int live : {100, 1000, 2000})
            for (bool hits : {false, true}) {
                const Scene scene{live, dead, hits};
                const std::string name = "/live:" + std::to_string(live) + "/dead:" + std::to_string(dead) +
                                         (hits ? "/many_hits" : "/no_hits");
                benchmark::RegisterBenchmark(("CollisionPass" + name).c_str(), CollisionPass, scene)
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(("AllPairsPass " + name).c_str(), AllPairsPass, scene)
                    ->Unit(benchmark::kMicrosecond);
            }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
