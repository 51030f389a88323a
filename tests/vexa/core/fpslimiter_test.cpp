#include "vexa/core/fpslimiter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace vexa::core {
namespace {

// A clock that moves only when told to, or by the sleeps it is asked for.
class FakeClock : public FrameClock {
public:
    explicit FakeClock(std::int64_t start = 5'000'000) : time(start) {}
    std::int64_t now() override { return time; }
    void sleep(std::int64_t hns) override {
        sleeps.push_back(hns);
        time += hns;
    }

    std::int64_t time;
    std::vector<std::int64_t> sleeps;
};

TEST(FPSLimiterTest, SlotIsTenMillionOverTheCapTruncated) {
    struct Case {
        int fps;
        std::int32_t slot;
    };
    const Case cases[] = {{60, 166666}, {120, 83333}, {1, 10'000'000}, {7, 1428571}, {10'000'000, 1}, {20'000'000, 0}};
    for (const Case& c : cases) {
        FakeClock clock;
        FPSLimiter limiter(c.fps, clock);
        EXPECT_EQ(limiter.slot(), c.slot) << c.fps;
        EXPECT_EQ(limiter.fps(), c.fps);
    }
}

TEST(FPSLimiterTest, SleepsTheRestOfEachSlot) {
    FakeClock clock;
    FPSLimiter limiter(120, clock);
    // Frames of 1 ms, 0, and 8.3333 ms (exactly a slot).
    const std::int64_t work[] = {10'000, 0, 83'333, 20'000};
    for (std::int64_t w : work) {
        clock.time += w;
        limiter.wait();
    }
    EXPECT_EQ(clock.sleeps, (std::vector<std::int64_t>{73'333, 83'333, 63'333}));
    EXPECT_EQ(clock.time, 5'000'000 + 4 * 83'333);
}

TEST(FPSLimiterTest, CatchesUpAfterAnOverrunWithoutSleeping) {
    FakeClock clock;
    FPSLimiter limiter(120, clock);
    clock.time += 500'000; // one frame of 50 ms
    limiter.wait();
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(limiter.lastSleep(), 83'333 - 500'000);
    int frames = 1;
    while (clock.sleeps.empty()) {
        clock.time += 1'000;
        limiter.wait();
        ++frames;
    }
    // 50 ms is six slots: the five frames after it run without sleep.
    EXPECT_EQ(frames, 7);
    clock.time += 1'000;
    limiter.wait();
    EXPECT_EQ(clock.sleeps.back(), 82'333);
}

TEST(FPSLimiterTest, TimeBeforeTheFirstWaitIsMadeUp) {
    FakeClock clock;
    FPSLimiter limiter(120, clock);
    clock.time += 20'000'000; // a load of 2 s
    int withoutSleep = 0;
    while (true) {
        limiter.wait();
        if (!clock.sleeps.empty())
            break;
        ++withoutSleep;
    }
    EXPECT_EQ(withoutSleep, 20'000'000 / 83'333);
}

TEST(FPSLimiterTest, RealLimiterReadsTheSteadyClockNotTheWallClock) {
    // A step of the wall clock (a time correction) would otherwise freeze the
    // game for as long as the step, or let it race until the schedule caught up.
    using Hns = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    auto hns = [](auto timePoint) { return std::chrono::duration_cast<Hns>(timePoint.time_since_epoch()).count(); };
    const std::int64_t steady = hns(std::chrono::steady_clock::now());
    const std::int64_t wall = hns(std::chrono::system_clock::now());
    const std::int64_t used = steadyClock().now();
    ASSERT_GT(std::abs(wall - steady), 100'000'000) << "the two clocks cannot be told apart here";
    EXPECT_LT(std::abs(used - steady), 10'000'000);
}

} // namespace
} // namespace vexa::core
