#pragma once

#include <cstdint>

namespace vexa::core {

// The time source of the frame limiter, in 100-nanosecond units.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // A clock that only moves forward; its origin is arbitrary.
    virtual std::int64_t now() = 0;
    virtual void sleep(std::int64_t hns) = 0;
};

// The steady clock and a real sleep of the calling thread.
FrameClock& steadyClock();

// Paces frames to fixed slots counted from the moment it was made. The
// schedule is never re-based: a frame that overruns its slot is made up by
// the following frames, which do not sleep until the schedule has caught up.
// It reads a monotonic clock, so a correction of the wall clock neither
// freezes the game nor lets it race.
class FPSLimiter {
public:
    // `maxFPS` > 0.
    explicit FPSLimiter(int maxFPS, FrameClock& clock = steadyClock());
    virtual ~FPSLimiter() = default;

    // Blocks until the end of the current frame slot.
    virtual void wait();

    int fps() const { return _fps; }
    // One slot in 100-nanosecond units: 10,000,000 / maxFPS, truncated.
    std::int32_t slot() const { return _skiphns; }
    // The last computed wait in 100-nanosecond units; 0 or less means no sleep.
    std::int64_t lastSleep() const { return _sleep; }

private:
    std::int32_t _fps;
    std::int32_t _skiphns;
    std::uint64_t _next;
    std::int64_t _sleep = 0;
    FrameClock* _clock;
};

} // namespace vexa::core
