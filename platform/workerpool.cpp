#include "platform/workerpool.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/failure.h"

namespace platform {

namespace {

constexpr int spinRounds = 2000;

} // namespace

struct WorkerPool::Job {
    std::size_t count;
    std::size_t grain;
    std::size_t units;
    UnitBody body;
    std::atomic<std::size_t> nextUnit{0};
    std::atomic<std::size_t> endedUnits{0};
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> helpersToWake{0};
    std::mutex lock;
    std::condition_variable allEnded;
    std::vector<std::exception_ptr> failures;

    // Takes and runs units until none is left. After a failure the remaining
    // units are taken without being run, so the count of ended units still
    // reaches the total.
    void takeUnits() {
        for (;;) {
            auto unit = nextUnit.fetch_add(1, std::memory_order_relaxed);
            if (unit >= units)
                return;
            if (!failed.load(std::memory_order_relaxed)) {
                auto begin = unit * grain;
                try {
                    body.call(body.context, begin, std::min(count, begin + grain));
                } catch (...) {
                    failed.store(true, std::memory_order_relaxed);
                    std::lock_guard guard(lock);
                    failures.push_back(std::current_exception());
                }
            }
            if (endedUnits.fetch_add(1, std::memory_order_acq_rel) + 1 == units) {
                std::lock_guard guard(lock);
                allEnded.notify_all();
            }
        }
    }

    bool exhausted() const { return nextUnit.load(std::memory_order_relaxed) >= units; }
};

WorkerPool::WorkerPool(std::size_t workers) {
    _workers.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i)
        _workers.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard guard(_lock);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& worker : _workers)
        worker.join();
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool([] {
        long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 1 ? static_cast<std::size_t>(online - 1) : std::size_t(0);
    }());
    return pool;
}

void WorkerPool::run(std::size_t count, std::size_t grain, std::size_t units, UnitBody body) {
    auto job = std::make_shared<Job>();
    job->count = count;
    job->grain = grain;
    job->units = units;
    job->body = body;
    {
        std::lock_guard guard(_lock);
        _jobs.push_back(job);
    }
    // The caller takes units too, so one worker fewer than units is enough.
    // The first helper wakes the others.
    auto helpers = std::min(units - 1, _workers.size());
    job->helpersToWake.store(helpers - 1, std::memory_order_relaxed);
    _wake.notify_one();

    job->takeUnits();
    retire(job);
    // The last units are usually a few microseconds from their end: sleeping
    // on the condition at once would add a wake-up to the loop's time.
    for (int round = 0; round < spinRounds && job->endedUnits.load(std::memory_order_acquire) != units; ++round)
        std::this_thread::yield();
    {
        std::unique_lock guard(job->lock);
        job->allEnded.wait(guard, [&] { return job->endedUnits.load(std::memory_order_acquire) == units; });
    }

    if (job->failures.empty())
        return;
    auto& first = job->failures.front();
    try {
        std::rethrow_exception(first);
    } catch (Exception& failure) {
        for (std::size_t i = 1; i < job->failures.size(); ++i)
            failure.chain(job->failures[i]);
        throw;
    }
}

void WorkerPool::wakeHelpers(Job& job) {
    auto wanted = job.helpersToWake.exchange(0, std::memory_order_relaxed);
    if (job.exhausted())
        return;
    if (wanted + 1 >= _workers.size())
        _wake.notify_all();
    else
        for (std::size_t i = 0; i < wanted; ++i)
            _wake.notify_one();
}

void WorkerPool::retire(const std::shared_ptr<Job>& job) {
    std::lock_guard guard(_lock);
    auto found = std::find(_jobs.begin(), _jobs.end(), job);
    if (found != _jobs.end())
        _jobs.erase(found);
}

void WorkerPool::work() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock guard(_lock);
            _wake.wait(guard, [&] { return _stopping || !_jobs.empty(); });
            if (_stopping)
                return;
            job = _jobs.front();
        }
        wakeHelpers(*job);
        job->takeUnits();
        // The job stays alive through `job` even after its caller has returned;
        // the body is only called for units taken before the caller's wait ended.
        retire(job);
    }
}

} // namespace platform
