// Decoding one atlas page of n records on the process-wide pool and on the
// calling thread alone. Only the decoding is timed; dropping the result is not.
// Names are short like the game's sprite names (kept inside the string, no
// allocation), or, with the second argument 1, 24 bytes long (one allocation each).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "crunch/crunch.h"
#include "platform/workerpool.h"
#include "tools/crunch/compactwriter.h"

namespace {

const std::vector<std::uint8_t>& pageOf(std::size_t records, bool longNames) {
    static std::map<std::pair<std::size_t, bool>, std::vector<std::uint8_t>> pages;
    auto& bytes = pages[{records, longNames}];
    if (bytes.empty()) {
        crunch::Crunch atlas;
        atlas.flags = crunch::Crunch::trimEnabled | crunch::Crunch::rotationEnabled;
        atlas.textures.push_back({"spritesheet", {}});
        for (std::size_t n = 0; n < records; ++n) {
            auto name = "sprite_" + std::to_string(n);
            if (longNames)
                name.resize(24, '_');
            auto value = static_cast<std::uint16_t>(n);
            atlas.textures[0].images.push_back({name, value, value, 16, 16, 0, 0, 16, 16, n % 2 == 0});
        }
        bytes = atlas::writeCompact(atlas, 64);
    }
    return bytes;
}

void decode(benchmark::State& state, platform::WorkerPool& pool) {
    auto records = static_cast<std::size_t>(state.range(0));
    const auto& bytes = pageOf(records, state.range(1) != 0);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto atlas = crunch::crunchFromCompact(bytes, false, pool);
        auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(atlas);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
    state.counters["workers"] = static_cast<double>(pool.workerCount());
}

void decodeOnPool(benchmark::State& state) { decode(state, platform::WorkerPool::shared()); }

void decodeOnOneThread(benchmark::State& state) {
    static platform::WorkerPool callerOnly(0);
    decode(state, callerOnly);
}

// With repetitions, the fastest run shows the decode least disturbed by other
// work on a shared machine.
void pages(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({50, 0})->Args({1000, 0})->Args({65535, 0})->Args({65535, 1})->UseManualTime();
    benchmark->ComputeStatistics("min", [](const std::vector<double>& runs) {
        return *std::min_element(runs.begin(), runs.end());
    });
}

BENCHMARK(decodeOnOneThread)->Apply(pages);
BENCHMARK(decodeOnPool)->Apply(pages);

} // namespace

BENCHMARK_MAIN();
