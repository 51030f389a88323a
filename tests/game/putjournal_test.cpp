/*
 * Tests the undo records that rewinding uses. PutJournal files references, each a clock and an id,
 * either under a cause number or under a frame clock, and hands them back through take and
 * takeFramesFrom. StartLog holds entries of a date, a start and an id, and popFrom removes those
 * dated at or after a clock. Each test builds its own journal or log, so nothing passes between
 * them.
 */
#include "game/putjournal.h"
#include "game/startlog.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

// Reduces references to their ids so results compare as plain ordered lists.
std::vector<std::uint32_t> ids(const std::vector<RecordRef>& refs) {
    std::vector<std::uint32_t> out;
    for (const RecordRef& ref : refs)
        out.push_back(ref.id);
    return out;
}

TEST(PutJournal, ACauseGivesUpWhatItPutOnceAndKeepsWhatComesAfter) {
    PutJournal journal;
    journal.attach(7, {1.0, 10});
    journal.attach(8, {2.0, 11});
    journal.attach(7, {1.5, 12});
    // take returns a cause's references in the order attached (10, then 12) and removes them, so a
    // second take is empty.
    EXPECT_EQ(ids(journal.take(7)), (std::vector<std::uint32_t>{10, 12}));
    EXPECT_TRUE(journal.take(7).empty());
    // What the undo itself puts belongs to the cause from then on.
    journal.attach(7, {3.0, 13});
    EXPECT_EQ(ids(journal.take(7)), (std::vector<std::uint32_t>{13}));
    EXPECT_EQ(ids(journal.take(8)), (std::vector<std::uint32_t>{11}));
    // Only causes still holding references are counted; after 7 and 8 are taken, none remain.
    EXPECT_EQ(journal.causes(), 0u);
}

TEST(PutJournal, FramesAtOrAfterAClockGiveUpTheirPutsNewestFirst) {
    PutJournal journal;
    journal.attachToFrame(0.5, {0.5, 1});
    journal.attachToFrame(1.0, {1.0, 2});
    journal.attachToFrame(1.0, {1.2, 3});
    journal.attachToFrame(2.0, {2.0, 4});
    // Every put whose frame clock is at or after 1.0 comes back, latest first, and only the frame
    // at 0.5 stays.
    EXPECT_EQ(ids(journal.takeFramesFrom(1.0)), (std::vector<std::uint32_t>{4, 3, 2}));
    // A frame at the clock again puts after what is left.
    journal.attachToFrame(1.0, {1.0, 5});
    // From 0.75, only id 5 is taken; the put at 0.5 lies before it, so framePuts stays 1.
    EXPECT_EQ(ids(journal.takeFramesFrom(0.75)), (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(journal.framePuts(), 1u);
    journal.clear();
    // After clear, even a clock of -1, before every frame, returns nothing.
    EXPECT_TRUE(journal.takeFramesFrom(-1).empty());
}

TEST(StartLog, TakesBackTheStartsMadeAtOrAfterAClockNewestFirst) {
    StartLog log;
    log.push({1.0, 0.5, 1});
    log.push({2.0, 2.0, 2});
    log.push({2.0, 1.5, 3});
    log.push({3.0, 3.0, 4});
    std::vector<std::uint32_t> taken;
    StartLog::Entry entry;
    while (log.popFrom(2.0, entry))
        taken.push_back(entry.id);
    // popFrom goes by the date, the first field, not the start: id 3, started at 1.5 but made at
    // 2.0, still comes off at 2.0.
    EXPECT_EQ(taken, (std::vector<std::uint32_t>{4, 3, 2}));
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(log.popFrom(1.5, entry));
    EXPECT_TRUE(log.popFrom(1.0, entry));
    EXPECT_EQ(entry.start, 0.5);
    EXPECT_FALSE(log.popFrom(-1e300, entry));
}

TEST(StartLog, ADatedStartComesOffWhenTheClockReachesItsDate) {
    // Starts made at 3 and 4; the one made at 3 is dated back to 1, and one
    // made at 4 to 3.5, after the start made at 4 itself.
    StartLog log;
    log.push({3.0, 1.0, 1});
    log.redateNewest(1.0);
    log.push({4.0, 2.0, 2});
    log.push({4.0, 3.5, 3});
    log.redateNewest(3.5);
    log.push({4.0, 3.8, 4});
    std::vector<std::uint32_t> taken;
    StartLog::Entry entry;
    while (log.popFrom(2.0, entry))
        taken.push_back(entry.id);
    // Entries come off latest date first, with ties newest first: ids 4 and 2 at 4.0, then id 3 at
    // its redated 3.5. Id 1, dated back to 1.0, stays until the clock reaches 1.0.
    EXPECT_EQ(taken, (std::vector<std::uint32_t>{4, 2, 3}));
    EXPECT_FALSE(log.popFrom(1.5, entry));
    ASSERT_TRUE(log.popFrom(1.0, entry));
    EXPECT_EQ(entry.startedAt, 1.0);
    EXPECT_EQ(log.size(), 0u);
}

} // namespace
} // namespace game
