#pragma once

// The process-wide pool of worker threads and its parallel loop. The calling
// thread takes work units too, so a loop makes progress even when every worker
// is busy, when the pool has no workers, and when a loop is started from inside
// another one.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class WorkerPool {
public:
    // A pool of `workers` threads (0: every loop runs on its caller).
    explicit WorkerPool(std::size_t workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process-wide pool: one worker fewer than the online processors, made
    // on first use and joined at exit.
    static WorkerPool& shared();

    std::size_t workerCount() const { return _workers.size(); }

    // Runs `iteration(n)` for n from 0 to count - 1, in work units of `grain`
    // consecutive iterations, and returns when every started unit has ended.
    // A loop of one unit runs on the caller without touching the pool. When
    // iterations fail, no further unit is taken and one failure is raised here,
    // carrying the others when it is a platform::Exception.
    template <class Iteration>
    void parallelFor(std::size_t count, std::size_t grain, Iteration&& iteration) {
        if (grain == 0)
            grain = 1;
        auto units = count / grain + (count % grain != 0);
        if (units <= 1 || _workers.empty()) {
            for (std::size_t n = 0; n < count; ++n)
                iteration(n);
            return;
        }
        auto range = [&iteration](std::size_t begin, std::size_t end) {
            for (std::size_t n = begin; n < end; ++n)
                iteration(n);
        };
        run(count, grain, units, UnitBody{&range, [](void* body, std::size_t begin, std::size_t end) {
                                              (*static_cast<decltype(range)*>(body))(begin, end);
                                          }});
    }

private:
    struct UnitBody {
        void* context;
        void (*call)(void* context, std::size_t begin, std::size_t end);
    };
    struct Job;

    void run(std::size_t count, std::size_t grain, std::size_t units, UnitBody body);
    void work();
    // Waking the workers is a system call of up to a hundred microseconds on a
    // virtual machine, which would keep the caller from its own units that
    // long: the caller wakes one helper, and that helper wakes the others.
    void wakeHelpers(Job& job);
    void retire(const std::shared_ptr<Job>& job);

    std::mutex _lock;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<Job>> _jobs; // loops that still have units to take
    bool _stopping = false;
    std::vector<std::thread> _workers;
};

} // namespace platform
