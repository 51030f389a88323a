// The frame loop at a cap of 120 on a real window with cheap frames and, in
// the same run, a plain loop that only sleeps on the same schedule (slots of
// 10,000,000 / cap hundred-nanosecond units, never re-based): prints for each
// the rate over the run, the frame-interval percentiles and the CPU share the
// process took, then the engine's rate and p99 interval against the sleep
// loop's. A shared machine sets the floor of the intervals; the sleep loop
// shows where it lies. Run it under Xvfb with SDL_AUDIODRIVER=dummy:
//   frameloop_timed [seconds] [cap]
#include "vexa/core/fpslimiter.h"
#include "vexa/toolkit/game.h"

#include "platform/failure.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Frame intervals in milliseconds and what the run took.
struct Run {
    const char* name;
    int cap;
    std::vector<double> intervals;
    double elapsed = 0, cpu = 0;

    double rate() const { return double(intervals.size()) / elapsed; }
    double percentile(double p) const {
        std::vector<double> sorted = intervals;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, std::size_t(p * double(sorted.size())))];
    }
    void report() const {
        std::printf("%s: cap %d, %zu frame intervals over %.3f s\n", name, cap, intervals.size(), elapsed);
        std::printf("  rate         %.3f frames/s (%.3f%% off the cap)\n", rate(), 100.0 * (rate() - cap) / cap);
        std::printf("  interval     min %.3f  p50 %.3f  p90 %.3f  p99 %.3f  max %.3f ms\n", percentile(0),
                    percentile(0.5), percentile(0.9), percentile(0.99), percentile(1));
        std::printf("  cpu          %.3f s, %.1f%% of one core\n", cpu, 100.0 * cpu / elapsed);
    }
};

// Runs `wait` once a frame and nothing else, for `seconds`.
template <class Wait>
Run waitingLoop(const char* name, double seconds, int cap, Wait wait) {
    Run run{name, cap, {}, 0, 0};
    run.intervals.reserve(std::size_t(seconds * cap * 2) + 16);
    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuSeconds();
    Clock::time_point last = start;
    while (last - start < std::chrono::duration<double>(seconds)) {
        wait();
        Clock::time_point now = Clock::now();
        run.intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    run.elapsed = std::chrono::duration<double>(last - start).count();
    run.cpu = cpuSeconds() - cpuStart;
    return run;
}

// Sleeps to the end of each slot the way a plain loop would, counting slots
// from its start.
Run sleepLoop(double seconds, int cap) {
    const auto slot = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>(10'000'000 / cap);
    Clock::time_point next = Clock::now();
    return waitingLoop("sleep loop", seconds, cap, [&] {
        next += slot;
        std::this_thread::sleep_for(next - Clock::now());
    });
}

// The engine's limiter alone, without a window or a frame's work: tells the
// limiter's share of the engine loop's intervals from the frame's.
Run limiterLoop(double seconds, int cap) {
    vexa::core::FPSLimiter limiter(cap);
    return waitingLoop("limiter alone", seconds, cap, [&] { limiter.wait(); });
}

class TimedLoop : public vexa::toolkit::Game {
public:
    TimedLoop(double seconds, int cap) : _seconds(seconds), _cap(cap) {}

    void start() override {
        windowWidth() = 800;
        windowHeight() = 608;
        windowTitle() = "frameloop";
        maxFPS() = _cap;
    }
    void load() override { _intervals.reserve(std::size_t(_seconds * _cap * 2) + 16); }
    void update(float delta) override {
        Clock::time_point now = Clock::now();
        if (_frames == 0) {
            // Measuring starts at the first frame, after the start-up frames have caught up.
            _start = now;
            _cpuStart = cpuSeconds();
            _deltaSum = 0;
        } else {
            _intervals.push_back(std::chrono::duration<double, std::milli>(now - _last).count());
            _deltaSum += delta;
        }
        _last = now;
        ++_frames;
        if (now - _start >= std::chrono::duration<double>(_seconds)) {
            _cpuEnd = cpuSeconds();
            window()->close();
        }
    }
    void draw() override { window()->clear(0.13f, 0.125f, 0.2f); }

    Run result() const {
        Run run{"engine loop", _cap, _intervals, std::chrono::duration<double>(_last - _start).count(),
                _cpuEnd - _cpuStart};
        return run;
    }
    double deltaSum() const { return _deltaSum; }

private:
    double _seconds;
    int _cap;
    long _frames = 0;
    Clock::time_point _start, _last;
    double _cpuStart = 0, _cpuEnd = 0, _deltaSum = 0;
    std::vector<double> _intervals;
};

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    int cap = argc > 2 ? std::atoi(argv[2]) : 120;
    if (seconds <= 0 || cap <= 0) {
        std::fprintf(stderr, "usage: frameloop_timed [seconds > 0] [cap > 0]\n");
        return 2;
    }
    return platform::runReported([&] {
        TimedLoop loop(seconds, cap);
        loop.run();
        Run engine = loop.result();
        engine.report();
        std::printf("  update delta sum %.3f s against %.3f s measured\n", loop.deltaSum(), engine.elapsed);
        Run sleeping = sleepLoop(seconds, cap);
        sleeping.report();
        Run limiterOnly = limiterLoop(seconds, cap);
        limiterOnly.report();
        double rateOff = 100.0 * (engine.rate() - sleeping.rate()) / sleeping.rate();
        double p99Ratio = engine.percentile(0.99) / sleeping.percentile(0.99);
        std::printf("engine against sleep loop: rate %+.3f%% (goal within 1%%: %s), p99 interval %.2fx (goal at "
                    "most 1.2x: %s)\n",
                    rateOff, std::abs(rateOff) <= 1 ? "met" : "missed", p99Ratio, p99Ratio <= 1.2 ? "met" : "missed");
    });
}
