/*
 * Tests the per-thread model and projection stacks, MatrixStack's push, pop and top, and a pixel
 * orthographic projection. The helper clip maps a point through a projection into clip space, so
 * each case compares one vec4 with its expected value.
 */
#include "vexa/core/matrixstack.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vexa;
using platform::vec4;

namespace {

// Clip-space image of a point under a projection.
vec4 clip(const mat4& projection, float x, float y, float z = 0) { return projection * vec4{x, y, z, 1}; }

} // namespace

TEST(MatrixStack, EveryThreadStartsWithIdentityModelAndUnitSquareProjection) {
    auto check = [] {
        EXPECT_EQ(matrixStack.top(), mat4::identity());
        EXPECT_EQ(matrixStack.depth(), 0u);
        EXPECT_EQ(projectionStack.depth(), 0u);
        const mat4& p = projectionStack.top();
        struct Case {
            float x, y, z;
            vec4 expected;
        };
        // The initial projection maps the unit square with y downwards: (0,0) goes to the top-left
        // (-1,1), (1,1) goes to (1,-1), and z is negated, so 0.5 becomes -0.5.
        const Case cases[] = {
            {0, 0, 0, {-1, 1, 0, 1}},
            {1, 0, 0, {1, 1, 0, 1}},
            {0, 1, 0, {-1, -1, 0, 1}},
            {1, 1, 0.5f, {1, -1, -0.5f, 1}},
        };
        for (const Case& c : cases)
            EXPECT_EQ(clip(p, c.x, c.y, c.z), c.expected) << c.x << ", " << c.y << ", " << c.z;
    };
    check();
    // A change on this thread is not seen by a thread started afterwards.
    matrixStack.set(platform::scaling(2, 2, 1));
    projectionStack.set(mat4::identity());
    // The new thread still passes check even though both stacks were changed here, so each thread
    // has its own stacks.
    std::thread other(check);
    other.join();
    // Restores this thread's stacks, which later tests on the same thread read.
    matrixStack.set(mat4::identity());
    projectionStack.set(initialProjection);
}

TEST(MatrixStack, PopRestoresTheTopSavedByPush) {
    MatrixStack stack(mat4::identity());
    stack.set(platform::translation(1, 2, 3));
    stack.push();
    EXPECT_EQ(stack.top(), platform::translation(1, 2, 3)); // push leaves the top
    stack.set(platform::scaling(4, 5, 6));
    stack.push();
    // The top is edited in place after the push. The pop discards the edit, so push must have
    // saved a copy.
    stack.top()[0][0] = 9;
    stack.pop();
    EXPECT_EQ(stack.top(), platform::scaling(4, 5, 6));
    stack.pop();
    EXPECT_EQ(stack.top(), platform::translation(1, 2, 3));
    EXPECT_EQ(stack.depth(), 0u);
}

TEST(MatrixStackDeathTest, PoppingWithNothingSavedStopsTheProgram) {
    MatrixStack stack(mat4::identity());
    stack.push();
    stack.pop();
    // EXPECT_EXIT runs the pop in a child process. With depth back at 0, the pop must exit with
    // code 1 and print the message.
    EXPECT_EXIT(stack.pop(), ::testing::ExitedWithCode(1), "popped too often from matrix stack");
}

TEST(MatrixStack, OrthographicProjectionInPixelsMapsCornersToClipSpace) {
    // The bottom is 608 and the top is 0, so y grows downwards as in screen pixels, and the centre
    // (400, 304) lands on the origin.
    mat4 p = platform::orthographic(0, 800, 608, 0, -1, 1);
    EXPECT_EQ(clip(p, 0, 0), (vec4{-1, 1, 0, 1}));
    EXPECT_EQ(clip(p, 800, 608), (vec4{1, -1, 0, 1}));
    EXPECT_EQ(clip(p, 400, 304), (vec4{0, 0, 0, 1}));
}
