/*
 * Unit tests for WorldClock. They check where put places a record among the past (before
 * eventStartIndex), started (up to eventEndIndex) and planned regions, and what runs at once. They
 * also check forward and backward updates, clean-ups, actions that put or end records during a
 * call, and lookups by id. Traces from tracedSpan hold each action as "name action", with update's
 * two arguments printed. The first argument matches (clock − start)/(end − start): a 1–6 span at
 * clock 5 shows 0.8.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/historytrace.h"
#include "game/world.h"

namespace game {
namespace {

using game::testing::Trace;
using game::testing::tracedSpan;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Marks "not ended" in the put table; it also serves as a start, speed or step that is not a
// number.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Moves the clock by `by` times the world's speed, backwards while the test
// has set a negative one.
void step(WorldClock& w, double by) { w.update(by); }

// Index of the record with `id`, or -1.
std::int64_t positionOf(const WorldClock& w, std::uint32_t id) {
    // A linear scan, so the tests can find a record after puts have shifted positions.
    for (std::size_t i = 0; i < w.events().size(); ++i)
        if (w.events()[i].id == id)
            return static_cast<std::int64_t>(i);
    return -1;
}

void expectRegions(const WorldClock& w) {
    // Bounds use ASSERT so that a broken bound stops before any indexing. Order is checked as "not
    // less than", so equal starts pass, as do NaN starts.
    const auto& events = w.events();
    ASSERT_LE(0, w.eventStartIndex());
    ASSERT_LE(w.eventStartIndex(), w.eventEndIndex());
    ASSERT_LE(w.eventEndIndex(), static_cast<std::int64_t>(events.size()));
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_FALSE(events[i].start < events[i - 1].start) << "order broken at " << i;
    for (std::int64_t i = 0; i < w.eventStartIndex(); ++i)
        EXPECT_TRUE(events[static_cast<std::size_t>(i)].finished) << "unfinished past record at " << i;
}

struct PutCase {
    const char* name;
    // Builds the history and moves the clock; the trace is cleared afterwards.
    std::function<void(WorldClock&, Trace&)> setUp;
    // Start and end of the record "n" that each case puts after its set-up.
    double start, end;
    // Actions expected in the trace during the put itself, before any update.
    std::vector<std::string> actions;
    bool finished;
    double ended;  // NaN: not ended
    // Where "n" lands, and the region bounds expected just after its put.
    std::int64_t position, startIndex, endIndex;
};

TEST(WorldPut, PlacementTable) {
    const std::vector<PutCase> cases = {
        {"empty history", [](WorldClock&, Trace&) {}, 1, 2, {}, false, nan, 0, 0, 0},
        {"fast path, due and already over",
         [](WorldClock& w, Trace& t) {
             w.put(tracedSpan(t, "a", 1, 2));
             step(w, 5);
         },
         3, 4, {}, false, nan, 1, 0, 1},
        {"past region, span over",
         [](WorldClock& w, Trace& t) {
             w.put(tracedSpan(t, "a", 2, 3));
             step(w, 5);
             step(w, 0.5);  // passes a over into the past
         },
         1, 1.5, {"n restart", "n update(1, 0)", "n finish"}, true, 1.5, 0, 2, 2},
        {"past region, span running",
         [](WorldClock& w, Trace& t) {
             w.put(tracedSpan(t, "a", 2, 3));
             step(w, 5);
             step(w, 0.5);
         },
         1, 10, {"n restart", "n update(0.5, 0)"}, false, nan, 0, 0, 2},
        // Over at the clock wherever it lands: where the region bounds stand
        // depends on what came before, not on the moment.
        {"started region, span over",
         [](WorldClock& w, Trace& t) {
             w.put(tracedSpan(t, "a", 2, 10));
             step(w, 5);
         },
         1, 3, {"n restart", "n update(1, 0)", "n finish"}, true, 3, 0, 0, 2},
        // A level's wait puts such an instant when an earlier event held it back.
        {"started region, instant over",
         [](WorldClock& w, Trace& t) {
             w.put(tracedSpan(t, "a", 2, 10));
             step(w, 5);
         },
         1, 1, {"n restart", "n update(1, 0)", "n finish"}, true, 1, 0, 0, 2},
        {"started region, span running",
         [](WorldClock& w, Trace& t) {
             w.put(tracedSpan(t, "a", 2, 10));
             step(w, 5);
         },
         1, 6, {"n restart", "n update(0.8, 0)"}, false, nan, 0, 0, 2},
        {"planned region",
         [](WorldClock& w, Trace& t) {
             w.put(tracedSpan(t, "a", 2, 10));
             w.put(tracedSpan(t, "c", 20, 30));
             step(w, 5);
         },
         4, 6, {}, false, nan, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorldClock w;
        Trace trace;
        c.setUp(w, trace);
        // Set-up actions are cleared, so the trace holds only what the put of "n" ran.
        trace.clear();
        History record = tracedSpan(trace, "n", c.start, c.end);
        const auto id = record.id;
        w.put(std::move(record));
        EXPECT_EQ(trace, c.actions);
        const auto position = positionOf(w, id);
        ASSERT_EQ(position, c.position);
        const History& put = w.events()[static_cast<std::size_t>(position)];
        EXPECT_EQ(put.finished, c.finished);
        if (std::isnan(c.ended))
            EXPECT_TRUE(std::isnan(put.ended));
        else
            EXPECT_EQ(put.ended, c.ended);
        EXPECT_EQ(w.eventStartIndex(), c.startIndex);
        EXPECT_EQ(w.eventEndIndex(), c.endIndex);
        expectRegions(w);
    }
}

TEST(WorldPut, FastPathRecordAlreadyOverRunsWholeOnNextForwardUpdate) {
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "a", 1, 2));
    step(w, 5);
    t.clear();
    // The clock is at 5 and b 3–4 sorts after a, which is the last record in the started region. b
    // waits among the planned, and the next forward update runs it whole, ending at 4, not at the
    // clock 6.
    w.put(tracedSpan(t, "b", 3, 4));
    EXPECT_THAT(t, IsEmpty());
    step(w, 1);
    EXPECT_THAT(t, ElementsAre("b restart", "b update(1, 1)", "b finish"));
    EXPECT_EQ(w.events().back().ended, 4);
}

TEST(WorldPut, OverRecordAmongThePastGoesBackWithTheFrameThatPutIt) {
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "a", 2, 3));
    step(w, 5);
    step(w, 0.5);
    t.clear();
    w.put(tracedSpan(t, "n", 1, 1.5));
    EXPECT_THAT(t, ElementsAre("n restart", "n update(1, 0)", "n finish"));
    t.clear();
    w.speed = -1;
    step(w, 4.3);  // clock 1.2: before the frame that put n and the one that started a
    // Clock 1.2 lies inside n's 1–1.5, yet n is unstarted with the frame that put it, and the
    // forward step leaves it out.
    EXPECT_THAT(t, ElementsAre("n unfinish", "n update(0, -4.5)", "n unstart", "a unfinish", "a update(0, -3.5)",
                               "a unstart"));
    expectRegions(w);
    t.clear();
    w.speed = 1;
    step(w, 0.9);  // clock 2.1: a, planned again, starts; n is gone with its frame
    EXPECT_THAT(t, ElementsAre("a restart", "a update(0.1, 0.1)"));
    expectRegions(w);
}

TEST(WorldPut, NoRecordRunsBeforeItsStartAfterALongBackwardStep) {
    // A long backward step crosses a's end and start: it is undone in that
    // step, so a record put before a's start waits among the planned.
    for (double start : {0.8, 1.0}) {
        SCOPED_TRACE(start);
        WorldClock w;
        Trace t;
        w.put(tracedSpan(t, "a", 1, 2));
        // Clock 3, then 4, then back 3.5 to 0.5; both starts tried lie after 0.5, and the step of
        // 0.25 reaches only 0.75.
        step(w, 3);
        step(w, 1);
        w.speed = -1;
        step(w, 3.5);  // clock 0.5
        EXPECT_EQ(w.eventEndIndex(), 0);
        t.clear();
        w.put(tracedSpan(t, "b", start, start + 0.1));
        EXPECT_THAT(t, IsEmpty());
        EXPECT_EQ(w.eventEndIndex(), 0);
        expectRegions(w);
        step(w, 0.25);
        EXPECT_THAT(t, IsEmpty());
    }
}

TEST(WorldPut, EqualStartGoesAfterLastRecord) {
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "a", 1, 2));
    History b = tracedSpan(t, "b", 1, 3);
    const auto id = b.id;
    w.put(std::move(b));
    // A record put with an equal start follows those already put.
    EXPECT_EQ(w.events().back().id, id);
}

TEST(WorldPut, HitTriggerAmongPlannedRedoesOnceAndUndoesOnce) {
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "life", 0, 10));
    w.put(tracedSpan(t, "later", 20, 30));
    step(w, 5);
    int redo = 0, undo = 0;
    // At clock 5 the trigger sorts between life and later, among the planned, so the put runs
    // nothing. Two forward steps redo it once, and two backward steps undo it once.
    w.put(History::makeTrigger(w.now(), [&] { ++undo; }, [&] { ++redo; }, History::none, 1));
    EXPECT_EQ(redo, 0);
    step(w, 0.1);
    step(w, 0.1);
    EXPECT_EQ(redo, 1);
    w.speed = -1;
    step(w, 0.5);
    step(w, 0.5);
    EXPECT_EQ(redo, 1);
    EXPECT_EQ(undo, 1);
    expectRegions(w);
}

TEST(WorldUpdate, TriggerDueExactlyNowRunsUntilNextForwardUpdate) {
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "trigger", 1, 1));
    step(w, 1);
    // A zero-length record due at the clock shows progress 0/0, printed nan, and stays alive. Only
    // the next forward update finishes it.
    EXPECT_THAT(t, ElementsAre("trigger restart", "trigger update(nan, 0)"));
    EXPECT_TRUE(w.isHistoryAlive(w.events()[0].id));
    t.clear();
    step(w, 0.5);
    EXPECT_THAT(t, ElementsAre("trigger update(1, 0)", "trigger finish"));
    EXPECT_FALSE(w.isHistoryAlive(w.events()[0].id));
}

TEST(WorldUpdate, RewindPastStartUndoesItAndPlansItAgain) {
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "a", 1, 3));
    step(w, 2);
    t.clear();
    w.speed = -1;
    // Back from 2 to 0.5 before a's start at 1, a is unstarted and returns to the planned region
    // unfinished. Forward to 2.5 then restarts it with progress 0.75.
    step(w, 1.5);
    EXPECT_THAT(t, ElementsAre("a update(0, -1)", "a unstart"));
    EXPECT_EQ(w.eventEndIndex(), 0);
    EXPECT_FALSE(w.events()[0].finished);
    t.clear();
    w.speed = 1;
    step(w, 2);
    EXPECT_THAT(t, ElementsAre("a restart", "a update(0.75, 1.5)"));
    w.put(tracedSpan(t, "b", 9, 10));
    EXPECT_EQ(w.events().size(), 2u);
}

TEST(WorldUpdate, LongBackwardStepUndoesAFinishedRecordAtOnce) {
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "a", 1, 2));
    step(w, 3);
    step(w, 1);  // a passes into the past
    ASSERT_EQ(w.eventStartIndex(), 1);
    t.clear();
    w.speed = -1;
    step(w, 3.5);  // clock 0.5: before both end and start
    EXPECT_THAT(t, ElementsAre("a unfinish", "a update(0, -3)", "a unstart"));
    EXPECT_EQ(w.eventStartIndex(), 0);
    EXPECT_EQ(w.eventEndIndex(), 0);
    t.clear();
    step(w, 0.25);
    EXPECT_THAT(t, IsEmpty());
}

TEST(WorldUpdate, ReopenRunsOnlyForRecordsEndedAfterTheClock) {
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "a", 0, 1));
    w.put(tracedSpan(t, "b", 0.5, 3));
    w.put(tracedSpan(t, "c", 0.6, 2));
    w.put(tracedSpan(t, "d", 0.7, 10));
    // Started in a frame before the clock the rewind stops at: the rewind
    // does not take their starts back.
    step(w, 0.8);
    // Clocks 0.8, 4.0 and 4.1. Back 2.6 to 1.5: a ended at 1, not after the clock, and stays over.
    // b (end 3) and c (end 2) reopen, with progress 1/2.5 = 0.4 and 0.9/1.4 ≈ 0.642857. d never
    // finished and only updates.
    step(w, 3.2);
    step(w, 0.1);
    t.clear();
    w.speed = -1;
    step(w, 2.6);  // clock 1.5: b reopens, c reopens, a stays over
    EXPECT_THAT(t, ElementsAre("c unfinish", "c update(0.642857, 2.1)", "b unfinish", "b update(0.4, 1.1)",
                               "b update(0.4, -2.6)", "c update(0.642857, -2.6)", "d update(0.0860215, -2.6)"));
    // Only a remains in the past region.
    EXPECT_EQ(w.eventStartIndex(), 1);
    expectRegions(w);
}

TEST(WorldUpdate, NonFiniteStepLeavesTheClock) {
    struct Case {
        double speed, t;
    };
    // A NaN speed, a NaN step or an infinite step of either sign leaves the clock at 1 and runs no
    // action. A normal step afterwards still moves from 1 to 2, giving a progress of 1.5/2.5 =
    // 0.6.
    for (const auto& c : {Case{nan, 1}, Case{1, std::numeric_limits<double>::infinity()},
                          Case{-1, std::numeric_limits<double>::infinity()}, Case{1, nan}}) {
        WorldClock w;
        Trace trace;
        w.put(tracedSpan(trace, "a", 0.5, 3));
        step(w, 1);
        trace.clear();
        w.speed = c.speed;
        w.update(c.t);
        EXPECT_EQ(w.now(), 1);
        EXPECT_THAT(trace, IsEmpty());
        w.speed = 1;
        step(w, 1);
        EXPECT_EQ(w.now(), 2);
        EXPECT_THAT(trace, ElementsAre("a update(0.6, 1)"));
    }
}

TEST(WorldUpdate, StandingClockMovesNothingButStillCleans) {
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "a", 1, 2));
    step(w, 3);
    t.clear();
    w.speed = 0;
    w.cleanHistory();
    w.update(1);
    EXPECT_THAT(t, IsEmpty());
    EXPECT_EQ(w.now(), 3);
    // a finished in the step that reached 3 but still counts as started.
    EXPECT_TRUE(w.cleaning());
    w.speed = 1;
    step(w, 0.1);
    EXPECT_FALSE(w.cleaning());
    EXPECT_TRUE(w.events().empty());
    // Once the clean-up is done, the id counter is back at 0, so the next record made gets id 0.
    EXPECT_EQ(History::counter, 0u);
    EXPECT_EQ(w.now(), 3.1);
    EXPECT_EQ(History::makeTrigger(0, {}, {}, History::none, 1).id, 0u);

    // With nothing started, a request is carried out even if the clock stands.
    w.put(tracedSpan(t, "b", 10, 11));
    w.speed = 0;
    w.cleanHistory();
    w.update(1);
    EXPECT_TRUE(w.events().empty());
    EXPECT_FALSE(w.cleaning());
}

TEST(WorldUpdate, CleanupWaitsForStartedRecords) {
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "a", 0, 2));
    step(w, 1);
    w.cleanHistory();
    step(w, 0.5);
    // The clean-up requested while a runs stays pending, and a is kept until it finishes.
    EXPECT_TRUE(w.cleaning());
    EXPECT_EQ(w.events().size(), 1u);
    step(w, 1);  // a finishes and is passed over in the same update
    EXPECT_FALSE(w.cleaning());
    EXPECT_TRUE(w.events().empty());
}

TEST(WorldUpdate, WipedRecordsAreReleasedWithinTheNextUpdates) {
    WorldClock w;
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> watched = token;
    for (int i = 0; i < 5000; ++i)
        w.put(History::makeTrigger(1, [token] {}, [token] {}, History::none, -1));
    token.reset();
    step(w, 2);
    w.cleanHistory();
    step(w, 0.1);
    EXPECT_TRUE(w.events().empty());
    // Release may take several updates, so the loop allows up to 100.
    for (int update = 0; update < 100 && !watched.expired(); ++update)
        step(w, 0.1);
    EXPECT_TRUE(watched.expired());
}

TEST(WorldUpdate, ParentMustBeAliveWhenChildIsDue) {
    struct Case {
        const char* name;
        double childAt;
        bool parentNone;
        bool starts;
    };
    // Parent span 1–2: the child is due at 1.5 (parent running), 3 (parent finished) or 0.5
    // (parent not yet started). It starts only with a running parent or with no parent.
    for (const auto& c : {Case{"parent running", 1.5, false, true}, Case{"parent finished", 3, false, false},
                          Case{"parent not started", 0.5, false, false}, Case{"no parent", 0.5, true, true}}) {
        SCOPED_TRACE(c.name);
        WorldClock w;
        Trace t;
        History parent = tracedSpan(t, "parent", 1, 2);
        const auto parentId = parent.id;
        w.put(std::move(parent));
        bool started = false;
        w.put(History::makeTrigger(c.childAt, {}, [&] { started = true; },
                                   c.parentNone ? History::none : parentId, -1));
        step(w, c.childAt + 0.25);
        EXPECT_EQ(started, c.starts);
        expectRegions(w);
    }
}

TEST(WorldUpdate, DueRecordBehindUndoneOnesJoinsTheStartedRecords) {
    // Records undone by a rewind stand before a due record; every one joins
    // the started ones in order, so that a rewind undoes each once.
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "x", 1, 5));
    w.put(tracedSpan(t, "y", 1.5, 5));
    int redo = 0, undo = 0;
    w.put(History::makeTrigger(1.6, [&] { ++undo; }, [&] { ++redo; }, History::none, -1));
    // The clock goes to 1.55, back to 0.8, forward to 2.0 and 2.1, and the trigger at 1.6 is
    // redone once.
    step(w, 1.55);
    w.speed = -1;
    step(w, 0.75);  // clock 0.8: x and y unstarted
    w.speed = 1;
    step(w, 1.2);
    step(w, 0.1);
    EXPECT_EQ(redo, 1);
    expectRegions(w);
    w.speed = -1;
    step(w, 1);  // clock 1.1: the trigger is undone
    EXPECT_EQ(undo, 1);
    // Back to 0.6: the trigger is not undone a second time.
    step(w, 0.5);
    EXPECT_EQ(undo, 1);
    w.speed = 1;
    step(w, 1);  // clock 1.6: and done again
    EXPECT_EQ(redo, 2);
    EXPECT_EQ(undo, 1);
    expectRegions(w);
}

TEST(WorldUpdate, DiscardedDueRecordDoesNotHideTheNextOne) {
    // A due record discarded for a dead parent stands before the next due
    // record in the same step; the second must start once and be undone once.
    WorldClock w;
    int redo = 0, undo = 0;
    // The parent id is never put, so this trigger is discarded when due.
    w.put(History::makeTrigger(1, {}, {}, 12345, -1));  // parent never alive
    w.put(History::makeTrigger(1.5, [&] { ++undo; }, [&] { ++redo; }, History::none, -1));
    // Clocks 2 and 3, then back to 1 and 0.5, then forward to 2.5.
    step(w, 2);
    step(w, 1);
    EXPECT_EQ(redo, 1);
    expectRegions(w);
    w.speed = -1;
    step(w, 2);
    step(w, 0.5);
    EXPECT_EQ(undo, 1);
    expectRegions(w);
    w.speed = 1;
    step(w, 2);
    EXPECT_EQ(redo, 2);
    EXPECT_EQ(undo, 1);
    expectRegions(w);
}

TEST(WorldUpdate, DueRecordPutBeforeADueOneByThisStepStartsWithIt) {
    // q's redo puts t among the planned records, before r: r joins the
    // started records only after t, so t starts in the same step rather than
    // hold r back.
    WorldClock w;
    Trace t;
    w.put(History::makeTrigger(4, {}, [&] {
        t.push_back("q");
        w.put(History::makeTrigger(4.5, {}, [&] { t.push_back("t"); }, History::none, -1));
    }, History::none, -1));
    w.put(History::makeTrigger(5, {}, [&] { t.push_back("r"); }, History::none, -1));
    // A single step from 0 to 6 covers q at 4, t at 4.5 and r at 5.
    step(w, 6);
    EXPECT_THAT(t, ElementsAre("q", "t", "r"));
    expectRegions(w);
    step(w, 0.1);
    EXPECT_THAT(t, ElementsAre("q", "t", "r"));
    step(w, 0.1);
    EXPECT_THAT(t, ElementsAre("q", "t", "r"));
    // All three triggers are in the started region, and later steps run none again.
    EXPECT_EQ(w.eventEndIndex(), 3);
}

TEST(WorldPut, NaNStartIsNoTimeAndNeverComes) {
    // A start of NaN stands after every other record, whatever is put after
    // it, and no clock reaches it.
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "a", 1, 5));
    step(w, 2);
    t.clear();
    w.put(tracedSpan(t, "n", nan, nan));
    w.put(tracedSpan(t, "b", 3, 4));
    w.put(tracedSpan(t, "c", 2.5, 4));
    EXPECT_THAT(t, IsEmpty());
    // Only a is started; the NaN record stays last even after b and c, which sort as c then b.
    EXPECT_EQ(w.eventEndIndex(), 1);
    EXPECT_TRUE(std::isnan(w.events().back().start));
    expectRegions(w);
    step(w, 0.75);
    // a 1–5 at clock 2.75 shows 1.75/4 = 0.4375, and c 2.5–4 shows 0.25/1.5 ≈ 0.166667.
    EXPECT_THAT(t, ElementsAre("a update(0.4375, 0.75)", "c restart", "c update(0.166667, 0.25)"));
    t.clear();
    w.speed = -1;
    step(w, 2);
    w.speed = 1;
    step(w, 10);
    for (const std::string& line : t)
        EXPECT_EQ(line.rfind("n ", 0), std::string::npos) << line;
    expectRegions(w);
}

TEST(WorldReentry, StartedRedoPuttingAThousandPastRecords) {
    WorldClock w;
    int childStarts = 0;
    w.put(History::makeTrigger(1, {}, [&] {
        for (int i = 0; i < 1000; ++i)
            w.put(History::makeTrigger(0.5 + i * 0.0004, {}, [&] { ++childStarts; }, History::none, -1));
    }, History::none, -1));
    step(w, 1.5);
    // They land among the started records and run at once inside their put.
    EXPECT_EQ(childStarts, 1000);
    EXPECT_EQ(w.events().size(), 1001u);
    expectRegions(w);
    step(w, 1);
    EXPECT_EQ(childStarts, 1000);
    // After one more step all 1001 records have passed into the past region.
    EXPECT_EQ(w.eventStartIndex(), 1001);
}

TEST(WorldReentry, StartedRedoPuttingFutureRecordsLeavesThemForTheNextUpdate) {
    WorldClock w;
    int childStarts = 0;
    w.put(History::makeTrigger(1, {}, [&] {
        for (int i = 0; i < 1000; ++i)
            w.put(History::makeTrigger(1.2, {}, [&] { ++childStarts; }, History::none, -1));
    }, History::none, -1));
    step(w, 1.5);
    EXPECT_EQ(childStarts, 0);
    step(w, 0.1);
    EXPECT_EQ(childStarts, 1000);
    step(w, 0.1);
    EXPECT_EQ(childStarts, 1000);
    expectRegions(w);
}

TEST(WorldReentry, PutWhoseRedoPutsAThousandRecords) {
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "a", 0, 10));
    w.put(tracedSpan(t, "b", 4, 10));
    step(w, 5);
    int childStarts = 0, parentStarts = 0;
    History parent = History::makeTrigger(3, {}, [&] {
        ++parentStarts;
        for (int i = 0; i < 1000; ++i)
            w.put(History::makeTrigger(3.5, {}, [&] { ++childStarts; }, History::none, -1));
    }, History::none, -1);
    const auto id = parent.id;
    // The parent at 3 sorts between a at 0 and b at 4, inside the started region, so it runs in
    // the put. Its children at 3.5 also land before b and run. The end index 1003 counts a, the
    // parent, 1000 children and b.
    w.put(std::move(parent));
    EXPECT_EQ(parentStarts, 1);
    EXPECT_EQ(childStarts, 1000);
    EXPECT_EQ(positionOf(w, id), 1);
    EXPECT_EQ(w.eventEndIndex(), 1003);
    expectRegions(w);
    step(w, 1);
    EXPECT_EQ(parentStarts, 1);
    EXPECT_EQ(childStarts, 1000);
}

TEST(WorldReentry, FinishActionEndingItsOwnRecordDoesNothing) {
    WorldClock w;
    std::uint32_t id = 0;
    int finishes = 0;
    History record = History::makeSimple(0, 1, [&] {
        ++finishes;
        w.endNow(0, id);
    }, {}, {}, History::none, -1);
    id = record.id;
    w.put(std::move(record));
    // Clocks 0.5, then 1.5: the finish runs once, and ended keeps the record's own end, 1, not the
    // hint 0 given to endNow.
    step(w, 0.5);
    step(w, 1);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(w.events()[0].ended, 1);
    expectRegions(w);
}

TEST(WorldHistory, EndNowEndsAtClockAndRewindReopens) {
    WorldClock w;
    Trace t;
    History a = tracedSpan(t, "a", 0, 10);
    const auto id = a.id;
    w.put(std::move(a));
    step(w, 1);
    step(w, 1);
    // Ending at clock 2 marks the record dead with ended 2. The next forward step runs nothing and
    // moves it into the past region.
    w.endNow(0, id);
    EXPECT_FALSE(w.isHistoryAlive(id));
    EXPECT_EQ(w.events()[0].ended, 2);
    t.clear();
    step(w, 1);
    EXPECT_THAT(t, IsEmpty());
    EXPECT_EQ(w.eventStartIndex(), 1);
    w.speed = -1;
    // Back to clock 1.5, before ended 2, the record reopens and is alive again, with progress
    // 1.5/10 = 0.15.
    step(w, 1.5);
    EXPECT_THAT(t, ElementsAre("a unfinish", "a update(0.15, -7)", "a update(0.15, -1.5)"));
    EXPECT_TRUE(w.isHistoryAlive(id));
}

TEST(WorldHistory, LookupsOfAbsentIds) {
    WorldClock w;
    // With an empty history, endNow on an unknown id does nothing; History::none counts as alive,
    // and an id never put does not.
    w.endNow(0, 7);  // empty: nothing happens
    EXPECT_TRUE(w.isHistoryAlive(History::none));
    EXPECT_FALSE(w.isHistoryAlive(7));
    History a = History::makeTrigger(1, {}, {}, History::none, -1);
    History b = History::makeTrigger(2, {}, {}, History::none, -1);
    const auto first = a.id;
    const auto second = b.id;
    w.put(std::move(a));
    w.put(std::move(b));
    // A known id is found whatever the time hint given. With an unknown id, this lookup gives the
    // first record, and endNow with that id leaves the first record unfinished.
    EXPECT_EQ(w.findHistory(5, second).id, second);
    EXPECT_EQ(w.findHistory(-5, second).id, second);
    EXPECT_EQ(w.findHistory(1.5, 999999).id, first);
    w.endNow(1, 999999);
    EXPECT_FALSE(w.events()[0].finished);
}

} // namespace
} // namespace game
