/*
 * Tests platform's matrix and vector helpers, whose indexing is row first.
 */
#include "platform/linalg.h"

#include <gtest/gtest.h>

using namespace platform;

// m[i] is row i: m * v gives 1+20 and 3+40, while v * m gives 1+30 and 2+40.
TEST(Linalg, ProductsOfRowAndColumnVectorsDiffer) {
    mat2 m;
    m[0] = {1, 2};
    m[1] = {3, 4};
    vec2 v{1, 10};
    EXPECT_EQ(m * v, (vec2{21, 43}));
    EXPECT_EQ(v * m, (vec2{31, 42}));
}

TEST(Linalg, TranslationLivesInTheLastColumn) {
    mat4 t = translation(5, 6, 7);
    EXPECT_EQ((t * vec4{1, 1, 1, 1}), (vec4{6, 7, 8, 1}));
    EXPECT_EQ(t[0][3], 5);
    // Scaling after translation scales the moved point: 5, 6, 7 times 2, 3, 4 gives 10, 18, 28.
    EXPECT_EQ(((scaling(2, 3, 4) * t) * vec4{0, 0, 0, 1}), (vec4{10, 18, 28, 1}));
}

TEST(Linalg, RotationAboutZTurnsXTowardsY) {
    vec4 r = rotationZ(std::acos(-1.0f) / 2) * vec4{1, 0, 0, 1};
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);
}

TEST(Linalg, OrthographicProjectionOfTheUnitSquare) {
    mat4 p = orthographic(0, 1, 1, 0, -1, 1);
    // Y is flipped so that 0 maps to 1, and depth 0.5 maps to -0.5.
    EXPECT_EQ((p * vec4{0, 0, 0.5f, 1}), (vec4{-1, 1, -0.5f, 1}));
    EXPECT_EQ((p * vec4{1, 1, 0, 1}), (vec4{1, -1, 0, 1}));
}

TEST(Linalg, AllFiniteAndNormalisation) {
    mat3 m = mat3::identity();
    EXPECT_TRUE(m.allFinite());
    m[1][2] = std::nanf("");
    EXPECT_FALSE(m.allFinite());
    EXPECT_EQ((normalized(vec2{3, 4})), (vec2{0.6f, 0.8f}));
    // A zero vector normalises to zero instead of dividing by its zero length.
    EXPECT_EQ((normalized(vec2{0, 0})), (vec2{0, 0}));
    EXPECT_FLOAT_EQ((length(vec2{3, 4})), 5);
}
