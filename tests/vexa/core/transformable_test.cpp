/*
 * Checks that Transformable composes position, origin, scale and rotation into one matrix by
 * pushing points through transform() as (x, y, 0, 1) vectors. It also checks that the relative
 * setters add to the stored values, and that a non-finite matrix ends the process.
 */
#include "vexa/core/transformable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace vexa::core;
using platform::vec2;
using platform::vec4;

namespace {

// Drops z and w of the result, so only the planar placement is compared.
vec2 apply(const Transformable& t, vec2 p) {
    vec4 out = t.transform() * vec4{p.x, p.y, 0, 1};
    return {out.x, out.y};
}

} // namespace

TEST(Transformable, PlacesPointsByScaleTranslationRotationAndOrigin) {
    struct Case {
        const char* name;
        vec2 position, origin, scale;
        float rotation;
        vec2 point, expected;
    };
    const float quarter = std::numbers::pi_v<float> / 2;
    // Traced through the cases, a point is moved by minus the origin, rotated, moved by the
    // position and then scaled: with scale (2, 3) and a quarter turn, (1, 0) turns to (0, 1) and
    // scales to (0, 3).
    const Case cases[] = {
        {"identity", {0, 0}, {0, 0}, {1, 1}, 0, {3, 4}, {3, 4}},
        {"translation", {10, 5}, {0, 0}, {1, 1}, 0, {1, 1}, {11, 6}},
        {"scale also scales the position", {10, 5}, {0, 0}, {2, 2}, 0, {0, 0}, {20, 10}},
        {"origin is placed at the position", {10, 5}, {2, 1}, {1, 1}, 0, {2, 1}, {10, 5}},
        {"rotation about the origin", {0, 0}, {0.5f, 0.5f}, {1, 1}, quarter, {1, 0.5f}, {0, 0.5f}},
        {"rotation then translation", {10, 0}, {0, 0}, {1, 1}, quarter, {1, 0}, {10, 1}},
        {"non-uniform scale after rotation", {0, 0}, {0, 0}, {2, 3}, quarter, {1, 0}, {0, 3}},
    };
    for (const Case& c : cases) {
        Transformable t;
        t.position(c.position);
        t.origin(c.origin);
        t.scaling(c.scale);
        t.rotation(c.rotation);
        vec2 got = apply(t, c.point);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.name;
    }
}

TEST(Transformable, RelativeChangesAddAndRecomposeTheMatrix) {
    Transformable t;
    EXPECT_EQ(t.transform(), platform::mat4::identity());
    t.scale({1, 1});
    EXPECT_EQ(t.scaling(), (vec2{2, 2})); // added, not multiplied
    t.rotate(0.5f);
    t.rotate(0.5f);
    EXPECT_EQ(t.rotation(), 1.0f);
    t.move({3, 4});
    t.move({1, 1});
    EXPECT_EQ(t.position(), (vec2{4, 5}));
    platform::mat4 first = t.transform();
    EXPECT_EQ(t.transform(), first);
    t.rotation(0);
    vec2 moved = apply(t, {0, 0});
    // With rotation 0, (0, 0) lands on the position (4, 5) scaled by (2, 2).
    EXPECT_EQ(moved, (vec2{8, 10}));
}

TEST(TransformableDeathTest, NonFiniteMatrixStopsTheProgram) {
    Transformable t;
    t.position({std::nanf(""), 0});
    EXPECT_EXIT(t.transform(), ::testing::ExitedWithCode(1), "Assertion failure");
}
