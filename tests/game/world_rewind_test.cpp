// The rules by which running the clock back makes the world what running it
// forwards to the same clock makes it, on the world alone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/world.h"
#include "support/historytrace.h"

namespace game {
namespace {

using game::testing::Trace;
using game::testing::tracedSpan;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

void forwardTo(WorldClock& w, double clock) {
    w.speed = 1;
    w.update(clock - w.now());
}

void backTo(WorldClock& w, double clock) {
    w.speed = -1;
    w.update(w.now() - clock);
}

History trigger(Trace& t, const std::string& name, double at, std::function<void()> alsoOnRedo = {},
                std::function<void()> alsoOnUndo = {}) {
    return History::makeTrigger(
        at,
        [&t, name, alsoOnUndo] {
            t.push_back(name + " undo");
            if (alsoOnUndo)
                alsoOnUndo();
        },
        [&t, name, alsoOnRedo] {
            t.push_back(name + " redo");
            if (alsoOnRedo)
                alsoOnRedo();
        },
        History::none, -1);
}

TEST(WorldRewind, StartsOfReplacedFramesAreTakenBackNewestFirstAndDoneAgainWhereStillDue) {
    // a starts in the frame that reaches 1, b in the one that reaches 2, c in
    // the one that reaches 3. Back to 1.5: the last two frames are replaced.
    // c's start lies ahead: it waits again; b was due at 1.5 already, as a
    // forward run to 1.5 has it, so it starts again there; a stays.
    WorldClock w;
    Trace t;
    w.put(trigger(t, "a", 1));
    w.put(trigger(t, "b", 1.25));
    w.put(trigger(t, "c", 2.5));
    forwardTo(w, 1);
    forwardTo(w, 2);
    forwardTo(w, 3);
    t.clear();
    backTo(w, 1.5);
    EXPECT_THAT(t, ElementsAre("c undo", "b undo", "b redo"));
    t.clear();
    forwardTo(w, 2.5);
    EXPECT_THAT(t, ElementsAre("c redo"));
}

TEST(WorldRewind, ARestartThatReadsNothingOfTheMomentIsDoneOnceUntilTheClockReachesItsRecord) {
    // One long frame to 2 starts everything late: a and b over, the span e
    // over by 1.75, and aim, whose redo reads the clock (as a shot aimed
    // from the present does). The first step back replaces that frame: all
    // of it is taken back and done again at 1.9. Later steps replace only
    // the frame at 1.9: aim is done again in each, the others only once the
    // clock reaches their own time (e's end, then b's start).
    WorldClock w;
    Trace t;
    w.put(trigger(t, "a", 0.5));
    w.put(History::makeSimple(
        0.75, 1, [&t] { t.push_back("e undo"); }, [&t] { t.push_back("e redo"); }, {}, History::none, -1));
    w.put(trigger(t, "b", 1));
    w.put(trigger(t, "aim", 1.25, [&] { t.push_back("aim at " + game::testing::number(w.now())); }));
    forwardTo(w, 2);
    t.clear();
    backTo(w, 1.9);
    EXPECT_THAT(t, ElementsAre("aim undo", "b undo", "e redo", "e undo", "a undo", "a redo", "e redo", "e undo",
                               "b redo", "aim redo", "aim at 1.9"));
    for (double clock : {1.8, 1.76}) {
        SCOPED_TRACE(clock);
        t.clear();
        backTo(w, clock);
        EXPECT_THAT(t, ElementsAre("aim undo", "aim redo", "aim at " + game::testing::number(clock)));
    }
    t.clear();
    backTo(w, 1.7);
    EXPECT_THAT(t, ElementsAre("aim undo", "e redo", "e undo", "e redo", "aim redo", "aim at 1.7"));
    t.clear();
    backTo(w, 1);
    EXPECT_THAT(t, ElementsAre("aim undo", "b undo", "b redo"));
    // On from there as a straight run to 1 would go.
    t.clear();
    forwardTo(w, 2);
    EXPECT_THAT(t, ElementsAre("e undo", "aim redo", "aim at 2"));
}

TEST(WorldRewind, WhatAnActionPutGoesBackWithItsUndoWhileStillPlanned) {
    // The redo of p puts q ahead of the clock; a rewind before p takes q
    // back unstarted, and the replay of p puts it anew: one q, never two.
    WorldClock w;
    Trace t;
    w.put(trigger(t, "p", 1, [&] { w.put(trigger(t, "q", 5)); }));
    forwardTo(w, 2);
    backTo(w, 0.5);
    forwardTo(w, 6);  // p's redo puts q, due: it starts in the next update
    forwardTo(w, 6.5);
    EXPECT_THAT(t, ElementsAre("p redo", "p undo", "p redo", "q redo"));
    EXPECT_EQ(w.events().size(), 2u);
}

TEST(WorldRewind, APutOfTheReplacedFrameGoesBackWithIt) {
    // A record put between frames belongs to the frame at whose clock it was
    // put: back to that clock or before, it goes, planned or started.
    for (double backAt : {1.0, 0.5}) {
        SCOPED_TRACE(backAt);
        WorldClock w;
        Trace t;
        forwardTo(w, 1);
        w.put(trigger(t, "hit", 1));
        forwardTo(w, 1.25);
        backTo(w, backAt);
        forwardTo(w, 2);
        EXPECT_THAT(t, ElementsAre("hit redo", "hit undo"));
    }
    // Before it started.
    WorldClock w;
    Trace t;
    forwardTo(w, 1);
    w.put(trigger(t, "hit", 1));
    backTo(w, 0.75);
    forwardTo(w, 2);
    EXPECT_THAT(t, IsEmpty());
}

TEST(WorldRewind, ARecordOfAReplacedFrameLeftForTheStepToUndoIsUndoneWhateverTheUndosBeforeItPut) {
    // y and a are put by the frame at 1 and start, late, at 1.5. Back to 1.2
    // both are done again; y, whose redo reads nothing, counts from its own
    // time on, while a reads the clock and counts from 1.2. Back to 0.5 the
    // frame at 1 is replaced: a, started at 1.2, is left for the step to
    // undo with the starts it takes back, and y is undone at once, its undo
    // putting a record. That put must not let a go without its undo.
    WorldClock w;
    Trace t;
    forwardTo(w, 1);
    w.put(trigger(t, "y", 0.2, {}, [&] { w.put(History::makeTrigger(50, {}, {}, History::none, -1)); }));
    w.put(trigger(t, "a", 0.3, [&] { (void)w.now(); }));
    forwardTo(w, 1.5);
    backTo(w, 1.2);
    EXPECT_THAT(t, ElementsAre("y redo", "a redo", "a undo", "y undo", "y redo", "a redo"));
    t.clear();
    backTo(w, 0.5);
    EXPECT_THAT(t, ElementsAre("y undo", "a undo"));
    t.clear();
    forwardTo(w, 2);
    EXPECT_THAT(t, IsEmpty());
}

TEST(WorldRewind, AScopeWithdrawsWhatWasPutInIt) {
    WorldClock w;
    Trace t;
    std::vector<RecordRef> put;
    {
        WorldClock::PutScope scope(w, put);
        w.put(trigger(t, "now", 0.5, [&] { w.put(trigger(t, "later", 3)); }));
        w.put(trigger(t, "ahead", 2));
    }
    ASSERT_EQ(put.size(), 2u);
    forwardTo(w, 1);
    w.withdraw(put);
    // The started one is undone, and what its redo put goes with it.
    EXPECT_THAT(t, ElementsAre("now redo", "now undo"));
    forwardTo(w, 4);
    backTo(w, 0);
    forwardTo(w, 4);
    EXPECT_THAT(t, ElementsAre("now redo", "now undo"));
}

TEST(WorldRewind, AnUndoPuttingARecordDueAtTheClockLeavesTheWalkWhole) {
    // b's undo puts d exactly at the clock the step runs back to. The step
    // still takes back every start made in the frames it replaces (a's, made
    // in the frame that reached 1.75, and done again), and d waits for the
    // next forward update instead of running in the middle of the walk.
    WorldClock w;
    Trace t;
    w.put(tracedSpan(t, "a", 1.5, 9));
    w.put(trigger(t, "b", 2, {}, [&] { w.put(trigger(t, "d", 1.75)); }));
    w.put(tracedSpan(t, "c", 2.5, 9));
    forwardTo(w, 1.75);
    forwardTo(w, 3);
    t.clear();
    backTo(w, 1.75);
    EXPECT_THAT(t, ElementsAre("c update(0, -0.5)", "c unstart", "b undo", "a update(0, -1.5)", "a unstart",
                               "a restart", "a update(0.0333333, 0.25)"));
    EXPECT_TRUE(w.isHistoryAlive(w.events()[0].id));
    t.clear();
    forwardTo(w, 2.25);
    EXPECT_THAT(t, ElementsAre("a update(0.1, 0.5)", "d redo", "b redo"));
}

TEST(WorldRewind, ADueRecordPutByARedoHoldsBackNoDueRecordBehindIt) {
    // x's redo puts y before z, both due: z must not wait for the next update,
    // or its parent's end meanwhile would give it up.
    WorldClock w;
    Trace t;
    History parent = tracedSpan(t, "parent", 0, 1.5);
    const std::uint32_t parentId = parent.id;
    w.put(std::move(parent));
    w.put(trigger(t, "x", 1, [&] { w.put(trigger(t, "y", 1.1)); }));
    History z = trigger(t, "z", 1.2);
    z.parent = parentId;
    w.put(std::move(z));
    forwardTo(w, 0.5);
    t.clear();
    forwardTo(w, 1.4);
    EXPECT_THAT(t, ElementsAre("parent update(0.933333, 0.9)", "x redo", "y redo", "z redo"));
}

TEST(WorldRewind, ChainsOfRecordsPutInThePastAreTakenInWithoutNesting) {
    // Each redo puts the next record before a started one, where it runs at
    // once: fifty thousand deep would overflow the stack if each ran
    // inside the put of the one before.
    WorldClock w;
    w.put(History::makeSimple(10, 10, {}, {}, {}, History::none, -1));
    forwardTo(w, 15);
    int left = 50000, ran = 0;
    std::function<void()> next = [&] {
        ++ran;
        if (--left > 0)
            w.put(History::makeTrigger(1, {}, next, History::none, -1));
    };
    w.put(History::makeTrigger(1, {}, next, History::none, -1));
    EXPECT_EQ(ran, 50000);
    EXPECT_EQ(w.events().size(), 50001u);
    for (std::size_t i = 1; i < w.events().size(); ++i)
        ASSERT_FALSE(w.events()[i].start < w.events()[i - 1].start);
}

TEST(WorldRewind, ABackwardFrameWipesAsTheFrameAtItsClockAndARewindTakesTheRequestBack) {
    // a runs when the clean-up is asked for; b starts in the next frame,
    // which a rewind then replaces.
    const auto play = [](WorldClock& w, Trace& t) {
        w.put(tracedSpan(t, "a", 0, 2.2));
        w.put(tracedSpan(t, "b", 2.24, 5));
        forwardTo(w, 1);
        forwardTo(w, 2);
        w.cleanHistory();
        forwardTo(w, 2.25);
    };
    {
        // Nothing is started at 2.22, as after a frame run forwards to it.
        WorldClock w;
        Trace t;
        play(w, t);
        backTo(w, 2.22);
        EXPECT_TRUE(w.events().empty());
        EXPECT_FALSE(w.cleaning());
        EXPECT_EQ(w.wipes(), 1u);
    }
    {
        // Back before the request: it is taken back with its frame.
        WorldClock w;
        Trace t;
        play(w, t);
        backTo(w, 1.5);
        EXPECT_FALSE(w.cleaning());
        EXPECT_FALSE(w.events().empty());
        forwardTo(w, 6);
        EXPECT_EQ(w.wipes(), 0u);
        w.cleanHistory();
        forwardTo(w, 6.5);
        EXPECT_TRUE(w.events().empty());
        EXPECT_EQ(w.wipes(), 1u);
    }
}

} // namespace
} // namespace game
