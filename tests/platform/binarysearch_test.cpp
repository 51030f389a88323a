/*
 * Checks that binarySearch returns the index of a match and, on a miss, the bitwise complement of
 * the place where the value would be inserted.
 */
#include "platform/binarysearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

TEST(BinarySearch, EmptyAndBeyond) {
    const std::vector<int> empty;
    EXPECT_EQ(binarySearch(empty, [](int e) { return e - 3; }), -1);
    const std::vector<int> values{1, 3, 5};
    EXPECT_EQ(binarySearch(values, [](int e) { return e - 3; }), 1);
    // 9 lies past 5, so it would go at index 3 and the result is ~3.
    EXPECT_EQ(binarySearch(values, [](int e) { return e - 9; }), ~3);
    EXPECT_EQ(binarySearch(values, [](int e) { return e - 0; }), ~0);
    EXPECT_EQ(binarySearch(values, [](int e) { return e - 4; }), ~2);
}

} // namespace
} // namespace platform
