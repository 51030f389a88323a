/*
 * Checks that WorkerPool's parallelFor runs each iteration exactly once, across worker counts,
 * loop sizes and grain sizes. It also checks that a pool without workers runs everything on the
 * caller, and that workers really take units. Failures from several units reach the caller as one
 * exception. Loops may nest and run from several threads at once, and the shared pool is sized
 * from the online processors.
 */
#include "platform/workerpool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "platform/failure.h"

namespace {

using platform::WorkerPool;

TEST(WorkerPool, EveryIterationRunsExactlyOnce) {
    struct Case {
        std::size_t workers, count, grain;
    };
    // Edge cases: no iterations, no workers, a grain larger than the loop (one unit of all 100),
    // and a grain of 0.
    const Case cases[] = {{3, 10007, 7}, {3, 5, 1}, {3, 100, 1000}, {0, 100, 3}, {3, 0, 4}, {1, 64, 0}};
    for (const auto& c : cases) {
        WorkerPool pool(c.workers);
        // Atomic counters, because workers may run different iterations at the same time.
        std::vector<std::atomic<int>> runs(c.count);
        pool.parallelFor(c.count, c.grain, [&](std::size_t n) { runs[n].fetch_add(1); });
        for (std::size_t n = 0; n < c.count; ++n)
            ASSERT_EQ(runs[n].load(), 1) << "iteration " << n << " of " << c.count << " in units of " << c.grain;
    }
}

TEST(WorkerPool, WithoutWorkersEverythingRunsOnTheCaller) {
    WorkerPool pool(0);
    std::set<std::thread::id> threads;
    // The set is not locked, since only the caller should ever touch it.
    pool.parallelFor(1000, 10, [&](std::size_t) { threads.insert(std::this_thread::get_id()); });
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(WorkerPool, WorkersTakePartInLargeLoops) {
    WorkerPool pool(3);
    // Four counts: three workers plus the caller. With fewer threads in the loop, arrive_and_wait
    // would never return and the test would hang.
    std::latch everyoneIn(4);
    std::mutex lock;
    std::set<std::thread::id> threads;
    // Each of the first four units waits for the others, so four threads must hold one each.
    pool.parallelFor(4, 1, [&](std::size_t) {
        everyoneIn.arrive_and_wait();
        std::lock_guard guard(lock);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(threads.size(), 4u);
}

TEST(WorkerPool, FailuresStopTheLoopAndReachTheCallerTogether) {
    WorkerPool pool(3);
    std::latch everyoneIn(4);
    std::atomic<int> ran{0};
    try {
        // Four threads take one unit each and fail together; the remaining
        // units are never run.
        pool.parallelFor(8, 1, [&](std::size_t n) {
            ran.fetch_add(1);
            everyoneIn.arrive_and_wait();
            // Every unit raises only after all four have arrived, so the four failures happen
            // together.
            platform::raise("iteration " + std::to_string(n));
        });
        FAIL() << "no failure reached the caller";
    } catch (const platform::Exception& failure) {
        // One failure is thrown and the other three ride along chained to it.
        EXPECT_EQ(failure.chained().size(), 3u);
    }
    // Four of the eight units run; the other four never start.
    EXPECT_EQ(ran.load(), 4);
}

TEST(WorkerPool, SingleUnitFailureRaisesOnTheCaller) {
    WorkerPool pool(3);
    // A grain of 100 over 10 iterations makes a single unit, so iteration 9 fails inside it.
    EXPECT_THROW(pool.parallelFor(10, 100, [](std::size_t n) {
        if (n == 9)
            platform::raise("last");
    }),
                 platform::Exception);
}

TEST(WorkerPool, LoopsMayNestAndRunFromSeveralThreads) {
    WorkerPool pool(2);
    std::atomic<int> total{0};
    auto outer = [&] {
        pool.parallelFor(16, 1, [&](std::size_t) {
            // The inner loop is started from inside a unit, which may be running on a worker.
            pool.parallelFor(100, 10, [&](std::size_t) { total.fetch_add(1); });
        });
    };
    std::thread other(outer);
    outer();
    other.join();
    // 2 callers × 16 outer units × 100 inner iterations = 3200.
    EXPECT_EQ(total.load(), 2 * 16 * 100);
}

TEST(WorkerPool, SharedPoolHasOneWorkerFewerThanOnlineProcessors) {
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    // The max keeps the expected count at 0 if sysconf fails and returns -1.
    EXPECT_EQ(WorkerPool::shared().workerCount(), static_cast<std::size_t>(std::max(online - 1, 0L)));
    // Each call to shared() returns the same pool.
    EXPECT_EQ(&WorkerPool::shared(), &WorkerPool::shared());
}

} // namespace
