// World::update forwards and backwards with 100 running records while the
// history holds many other records (half of them past, half planned), also
// with one record that started before all of them and never ends (a boss's
// life), which keeps the finished records in the started region; backwards
// from just before the clock of the frame that started them all; and
// World::put on the fast path and into the middle of the history.
//
// The counter "allocs" is the number of heap allocations per iteration.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "game/components.h"

namespace {

std::atomic<std::size_t> allocations{0};

} // namespace

// Not inlined, so that the compiler sees no malloc paired with a delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace game {
namespace {

constexpr int running = 100;

double sink = 0;

History span(double start, double end) {
    return History::makeSimple(start, end - start, [] { sink += 1; }, [] { sink -= 1; },
                               [](double progress, double) { sink += progress; }, History::none, -1);
}

// Grows the history's storage to `count` records and wipes it again, as a
// game that has run a while holds it: the puts measured below do not pay for
// fresh pages.
void reserveHistory(WorldClock& w, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        w.put(History::makeTrigger(1e12, {}, {}, History::none, -1));
    w.cleanHistory();
    w.update(0);
}

// `others` records besides the running ones: the first half over and passed
// into the past, the second half planned far ahead. Returns the clock at
// which the running records run. With `longFirst`, a record that outlasts
// the run starts before all of them.
double build(WorldClock& w, std::int64_t others, bool longFirst = false) {
    if (longFirst)
        w.put(span(0, 1e6));
    const std::int64_t past = others / 2;
    for (std::int64_t i = 0; i < past; ++i)
        w.put(span(i * 1e-3, i * 1e-3 + 1e-4));
    const double runningFrom = past * 1e-3 + 1;
    for (int j = 0; j < running; ++j)
        w.put(span(runningFrom + j * 1e-6, 1e9));
    for (std::int64_t i = 0; i < others - past; ++i)
        w.put(span(1e8 + i, 1e8 + i + 1));
    w.update(runningFrom + 1);
    w.update(1e-3);  // passes the finished records over into the past
    return w.now();
}

void frames(benchmark::State& state, double speed, bool longFirst = false) {
    WorldClock w;
    build(w, state.range(0), longFirst);
    w.speed = speed;
    // Backwards, the first step replaces the long frame that started every
    // record, late, as a rewind after a long frame does: what later steps
    // cost must not grow with what that frame started.
    if (speed < 0)
        w.update(2e-3);
    w.update(1e-9);  // warm: any lazily built structure is in place
    const std::size_t before = allocations.load();
    for (auto _ : state)
        w.update(1e-9);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
    state.counters["started"] = static_cast<double>(w.eventEndIndex() - w.eventStartIndex());
    benchmark::DoNotOptimize(sink);
}

void BM_UpdateForward(benchmark::State& state) { frames(state, 1); }
void BM_UpdateBackward(benchmark::State& state) { frames(state, -1); }
void BM_UpdateForwardLongFirst(benchmark::State& state) { frames(state, 1, true); }
void BM_UpdateBackwardLongFirst(benchmark::State& state) { frames(state, -1, true); }

// Appends records that start at or after the last start.
void BM_PutFastPath(benchmark::State& state) {
    WorldClock w;
    reserveHistory(w, static_cast<std::size_t>(state.range(0) + running + state.max_iterations));
    const double now = build(w, state.range(0));
    std::vector<History> records;
    const auto count = static_cast<std::size_t>(state.max_iterations);
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(History::makeTrigger(2e8 + static_cast<double>(i), {}, {}, History::none, -1));
    benchmark::DoNotOptimize(now);
    std::size_t next = 0;
    for (auto _ : state)
        w.put(std::move(records[next++]));
}

// Puts a record among the planned ones, halfway through the history, then
// ends it so that the next put drops it again: the history keeps its size.
void BM_PutMiddle(benchmark::State& state) {
    WorldClock w;
    reserveHistory(w, static_cast<std::size_t>(state.range(0) + running + 1));
    build(w, state.range(0));
    const auto others = state.range(0);
    const double middle = 1e8 + static_cast<double>(others - others / 2) / 2 + 0.5;
    std::vector<History> records;
    const auto count = static_cast<std::size_t>(state.max_iterations);
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(History::makeTrigger(middle, {}, {}, History::none, -1));
    std::size_t next = 0;
    for (auto _ : state) {
        const std::uint32_t id = records[next].id;
        w.put(std::move(records[next++]));
        w.endNow(middle, id);
    }
}

BENCHMARK(BM_UpdateForward)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_UpdateBackward)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_UpdateForwardLongFirst)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_UpdateBackwardLongFirst)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_PutFastPath)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(100000);
BENCHMARK(BM_PutMiddle)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(20000);

} // namespace
} // namespace game

BENCHMARK_MAIN();
