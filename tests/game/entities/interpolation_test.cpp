#include "game/entities/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace game {
namespace {

struct Case {
    std::string name;
    vec2 start, end;
    double progress;
    vec2 expected;
};

TEST(Interpolation, TableGivesEachCurveAtItsKeyProgress) {
    const Case cases[] = {
        {"linear", {0, 0}, {10, 20}, 0.5, {5, 10}},
        {"linear", {4, -2}, {10, 20}, 0, {4, -2}},
        {"linear", {4, -2}, {10, 20}, 1, {10, 20}},
        {"quadratic", {0, 0}, {8, 4}, 0.5, {2, 1}},
        {"quadratic", {3, -7}, {103, 93}, 1, {103, 93}},
        {"cubic", {0, 0}, {8, 16}, 0.5, {1, 2}},
        {"quartic", {0, 0}, {16, 32}, 0.5, {1, 2}},
        {"quintic", {1, 1}, {33, 65}, 0.5, {2, 3}},
        // The progress is not clamped: past the end a power curve keeps going.
        {"quadratic", {0, 0}, {10, 0}, 2, {40, 0}},
        {"linear", {0, 0}, {10, 0}, -1, {-10, 0}},
        {"boss1", {10, 20}, {50, 100}, 0, {10, 20}},
        {"boss1", {10, 20}, {50, 100}, 0.000001, {40, 80}},
        {"boss1", {10, 20}, {50, 100}, 0.000002, {50, 100}},
        {"boss1", {7, 7}, {7, 7}, 0.000001, {7, 7}},
        {"boss1", {7, 7}, {7, 7}, 0.37, {7, 7}},
        {"boss1", {7, 7}, {7, 7}, 5e6, {7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.progress));
        const InterpolationFunction f = interpolationNamed(c.name);
        ASSERT_NE(f, nullptr);
        const vec2 got = f(c.start, c.end, c.progress);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
    }
}

TEST(Interpolation, PowerCurvesRoundEveryProductToSinglePrecision) {
    // 0.1 is not a float; the curve uses the float nearest to it, k times.
    const float t = 0.1f;
    const vec2 got = interp_cubic({0, 0}, {3, 0}, 0.1);
    EXPECT_EQ(got.x, 3.0f * t * t * t);
}

TEST(Interpolation, Boss1SwaysAlongThePathWithItsComponentsSwapped) {
    // Half a sway period after the approach the sine is at its peak.
    const double peak = 0.000002 + std::numbers::pi / 2 / 2000000.0;
    const vec2 alongY = boss1Interpolation({0, 0}, {0, 100}, peak);
    EXPECT_FLOAT_EQ(alongY.x, 120);
    EXPECT_FLOAT_EQ(alongY.y, 100);
    // For a diagonal path the sway runs along (d.y, d.x), not the perpendicular.
    const vec2 diagonal = boss1Interpolation({0, 0}, {30, 40}, peak);
    EXPECT_FLOAT_EQ(diagonal.x, 30 + 0.8f * 120);
    EXPECT_FLOAT_EQ(diagonal.y, 40 + 0.6f * 120);
    // One full period later it is back at the peak.
    const vec2 again = boss1Interpolation({0, 0}, {0, 100}, peak + 2 * std::numbers::pi / 2000000.0);
    EXPECT_NEAR(again.x, 120, 1e-3);
}

TEST(Interpolation, NamesAreMatchedExactly) {
    for (auto name : InterpolationFuncs)
        EXPECT_NE(interpolationNamed(name), nullptr) << name;
    EXPECT_EQ(interpolationNamed("Linear"), nullptr);
    EXPECT_EQ(interpolationNamed("linear "), nullptr);
    EXPECT_EQ(interpolationNamed(""), nullptr);
    EXPECT_EQ(interpolationNamed("boss"), nullptr);
}

} // namespace
} // namespace game
