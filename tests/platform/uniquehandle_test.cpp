/*
 * Tests UniqueHandle, which calls its release function once on a held value when it is destroyed,
 * disposed or moved over. Also tests ScopeGuard, which runs its cleanup when its scope ends by
 * return or by throw.
 */
#include "platform/scopeguard.h"
#include "platform/uniquehandle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Global because the release function is a template argument: a plain function that cannot capture
// state.
std::vector<int> released;

void record(int value) { released.push_back(value); }

// -1 holds nothing, so that 0 is a handle like any other.
using Handle = platform::UniqueHandle<int, record, -1>;

class UniqueHandleTest : public ::testing::Test {
protected:
    void SetUp() override { released.clear(); }
};

TEST_F(UniqueHandleTest, ReleasesEachHandleOnceWhateverEndsIt) {
    struct Case {
        const char* name;
        void (*run)();
        std::vector<int> released;
    };
    // Each case is a capture-free lambda, so it converts to the function pointer run.
    const Case cases[] = {
        {"destructor", [] { Handle handle(0); }, {0}},
        {"dispose twice, then the destructor",
         [] {
             Handle handle(4);
             handle.dispose();
             EXPECT_FALSE(handle.valid());
             handle.dispose();
         },
         {4}},
        {"moved out: only the new owner releases",
         [] {
             Handle first(5);
             Handle second(std::move(first));
             EXPECT_FALSE(first.valid());
             EXPECT_EQ(second.get(), 5);
         },
         {5}},
        {"moved over: the old handle goes first",
         [] {
             Handle kept(6);
             Handle incoming(7);
             kept = std::move(incoming);
             // At the move assignment the old value 6 is released at once; 7 goes later, when kept
             // is destroyed.
             EXPECT_EQ(released, std::vector<int>{6});
         },
         {6, 7}},
        {"given up", [] { Handle handle(8); EXPECT_EQ(handle.release(), 8); }, {}},
        {"empty", [] { Handle handle; EXPECT_EQ(handle.get(), -1); }, {}},
    };
    for (const Case& c : cases) {
        released.clear();
        c.run();
        EXPECT_EQ(released, c.released) << c.name;
    }
}

// The handle member is fully built before the constructor body throws, so C++ still destroys it
// and releases 9.
TEST_F(UniqueHandleTest, ConstructorThatRaisesAfterAcquiringReleases) {
    struct Owner {
        Handle handle{9};
        Owner() { throw std::runtime_error("late failure"); }
    };
    EXPECT_THROW(Owner(), std::runtime_error);
    EXPECT_EQ(released, std::vector<int>{9});
}

TEST(ScopeGuard, CleansUpOnReturnAndOnThrow) {
    int cleanups = 0;
    { platform::ScopeGuard guard([&] { ++cleanups; }); }
    EXPECT_EQ(cleanups, 1);
    EXPECT_THROW(
        {
            platform::ScopeGuard guard([&] { ++cleanups; });
            throw std::runtime_error("fails");
        },
        std::runtime_error);
    EXPECT_EQ(cleanups, 2);
}

} // namespace
