// The frame loop at a cap of 120 on a real window with cheap frames: prints
// the rate over the run, the frame-interval percentiles and the CPU share the
// process took. Run it under Xvfb with SDL_AUDIODRIVER=dummy:
//   frameloop_timed [seconds] [cap]
#include "source/vexa/toolkit/game.h"

#include "platform/failure.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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

    void report() const {
        std::vector<double> sorted = _intervals;
        std::sort(sorted.begin(), sorted.end());
        auto percentile = [&](double p) {
            return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, std::size_t(p * double(sorted.size())))];
        };
        double elapsed = std::chrono::duration<double>(_last - _start).count();
        double rate = double(_intervals.size()) / elapsed;
        std::printf("cap %d, %zu frame intervals over %.3f s\n", _cap, _intervals.size(), elapsed);
        std::printf("rate         %.3f frames/s (%.3f%% off the cap)\n", rate, 100.0 * (rate - _cap) / _cap);
        std::printf("interval     min %.3f  p50 %.3f  p90 %.3f  p99 %.3f  max %.3f ms\n", sorted.front(),
                    percentile(0.5), percentile(0.9), percentile(0.99), sorted.back());
        std::printf("update delta sum %.3f s against %.3f s measured\n", _deltaSum, elapsed);
        std::printf("cpu          %.3f s, %.1f%% of one core\n", _cpuEnd - _cpuStart,
                    100.0 * (_cpuEnd - _cpuStart) / elapsed);
    }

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
        loop.report();
    });
}
