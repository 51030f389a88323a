/*
 * Checks the three History makers and how a record runs its actions. Each maker takes the next id
 * from History::counter, sets start, end, parent and remainingRestarts, and leaves the record
 * unfinished with a NaN ended time. runAll calls every runner through actions(), so the trace
 * shows which callback each maker wires to which runner.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/historytrace.h"
#include "game/history.h"

namespace game {
namespace {

using game::testing::Trace;
using game::testing::TracedActions;
using ::testing::ElementsAre;

// Runs all five actions of a record in a fixed order, through the runners
// the world calls.
void runAll(const History& h) {
    h.actions().onUnstart();
    h.actions().onRestart();
    h.actions().onFinish();
    h.actions().onUnfinish();
    h.actions().update(0.25, 0.5);
}

TEST(HistoryMakers, EachBindsItsActionsAndFields) {
    Trace t;
    auto log = [&t](std::string what) { return [&t, what] { t.push_back(what); }; };
    auto progress = [&t](double p, double d) { t.push_back("update(" + testing::number(p) + ", " + testing::number(d) + ")"); };

    struct Case {
        const char* name;
        History record;
        double start, end;
        std::uint32_t parent;
        std::int32_t restarts;
        std::vector<std::string> actions;
    };
    // Read before the cases are built: each maker call advances the counter by one, so case i must
    // carry id first + i, and the three makers leave it at first + 3.
    const std::uint32_t first = History::counter;
    // makeSimple's second argument is a length: start 2 plus 0.5 gives end 2.5, and its undo and
    // redo run again on finish and unfinish. makeTrigger ends where it starts, and only two of the
    // five runners reach the trace, as undo then redo.
    const std::vector<Case> cases = {
        {"make", History::make(1, 3, std::make_shared<TracedActions>(t, "o")), 1, 3, History::none, -1,
         {"o unstart", "o restart", "o finish", "o unfinish", "o update(0.25, 0.5)"}},
        {"makeSimple", History::makeSimple(2, 0.5, log("undo"), log("redo"), progress, 7, 2), 2, 2.5, 7, 2,
         {"undo", "redo", "undo", "redo", "update(0.25, 0.5)"}},
        {"makeTrigger", History::makeTrigger(4, log("undo"), log("redo"), 9, 1), 4, 4, 9, 1, {"undo", "redo"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.record.id, first + i);
        EXPECT_EQ(c.record.start, c.start);
        EXPECT_EQ(c.record.end, c.end);
        EXPECT_EQ(c.record.parent, c.parent);
        EXPECT_EQ(c.record.remainingRestarts, c.restarts);
        EXPECT_FALSE(c.record.finished);
        EXPECT_TRUE(std::isnan(c.record.ended));
        t.clear();
        runAll(c.record);
        EXPECT_EQ(t, c.actions);
    }
    EXPECT_EQ(History::counter, first + 3);
}

TEST(HistoryMakers, EmptyActionsDoNothing) {
    // Empty callbacks, a null actions object and a default record must all tolerate every runner.
    const History h = History::makeSimple(0, 1, {}, {}, {}, History::none, -1);
    runAll(h);
    runAll(History::make(0, 1, nullptr));
    runAll(History{});
}

TEST(HistoryMakers, CopiesShareTheBoundObject) {
    Trace t;
    auto actions = std::make_shared<TracedActions>(t, "o");
    const History a = History::make(0, 1, actions);
    // The copy shares the bound actions object, so calls through either record land in the one
    // trace.
    const History b = a;
    b.actions().onRestart();
    a.actions().onFinish();
    EXPECT_THAT(t, ElementsAre("o restart", "o finish"));
}

} // namespace
} // namespace game
