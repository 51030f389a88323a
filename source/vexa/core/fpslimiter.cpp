/*
 * Implements the frame limiter over a replaceable clock. Each wait pushes a fixed deadline one
 * slot further and sleeps only for what remains of it.
 */
#include "vexa/core/fpslimiter.h"

#include "platform/failure.h"

#include <chrono>
#include <thread>

namespace vexa::core {

namespace {

using Hns = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

class SteadyClock final : public FrameClock {
public:
    std::int64_t now() override {
        return std::chrono::duration_cast<Hns>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void sleep(std::int64_t hns) override { std::this_thread::sleep_for(Hns(hns)); }
};

} // namespace

FrameClock& steadyClock() {
    static SteadyClock clock;
    return clock;
}

FPSLimiter::FPSLimiter(int maxFPS, FrameClock& clock)
    : _fps(maxFPS), _skiphns(10'000'000 / (maxFPS > 0 ? maxFPS : 1)), _next(std::uint64_t(clock.now())),
      _clock(&clock) {
    platform::invariant(maxFPS > 0, "a frame limiter needs a cap above 0");
}

void FPSLimiter::wait() {
    _next += std::uint64_t(_skiphns);
    // A passed deadline goes negative: with a deadline of 100 and now at 130 the wait is -30, so
    // there is no sleep.
    _sleep = std::int64_t(_next - std::uint64_t(_clock->now()));
    if (_sleep > 0)
        _clock->sleep(_sleep);
}

} // namespace vexa::core
