#pragma once

// The starts the world made, in the order it made them, each with the clock it
// was made at. A backward step to clock c takes back every start made at c or
// later, newest first: the frames at or after c are being replaced, and
// whatever a record's redo did there (aim at the player, fire from its
// parent's position) is done again from c.
//
// A start that a backward step made again, and whose actions read nothing of
// the moment, would do the same at any clock from the record's start on: it
// is dated back to that clock (`redateNewest`), so that later backward steps
// leave it alone until they reach it.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace game {

class StartLog {
public:
    struct Entry {
        double startedAt;
        // Where to find the record: its start and id.
        double start;
        std::uint32_t id;
    };

    // Starts are made at the clock of the moment, which only a backward step
    // lowers, after taking back what lies above it: the log stays in
    // non-decreasing order of `startedAt`.
    void push(const Entry& entry) { _entries.push_back(entry); }

    // Dates the newest start back to `startedAt`, no later than its clock.
    // Such starts may stand before starts made since: they are kept apart,
    // largest date first.
    void redateNewest(double startedAt) {
        Dated dated{_entries.back(), _nextDated++};
        dated.entry.startedAt = startedAt;
        _entries.pop_back();
        _dated.push_back(dated);
        std::push_heap(_dated.begin(), _dated.end(), later);
    }

    // Takes off the newest start when it was made at `clock` or later. Of a
    // start and a dated one with the same date, the dated one was made later.
    bool popFrom(double clock, Entry& out) {
        const bool plain = !_entries.empty() && _entries.back().startedAt >= clock;
        const bool dated = !_dated.empty() && _dated.front().entry.startedAt >= clock;
        if (dated && !(plain && _entries.back().startedAt > _dated.front().entry.startedAt)) {
            out = _dated.front().entry;
            std::pop_heap(_dated.begin(), _dated.end(), later);
            _dated.pop_back();
            return true;
        }
        if (!plain)
            return false;
        out = _entries.back();
        _entries.pop_back();
        return true;
    }

    void clear() {
        _entries.clear();
        _dated.clear();
    }
    std::size_t size() const { return _entries.size() + _dated.size(); }

private:
    struct Dated {
        Entry entry;
        std::uint64_t order;
    };
    // Heap order: the largest date on top, of equal dates the newest.
    static bool later(const Dated& a, const Dated& b) {
        if (a.entry.startedAt != b.entry.startedAt)
            return a.entry.startedAt < b.entry.startedAt;
        return a.order < b.order;
    }

    std::vector<Entry> _entries;
    std::vector<Dated> _dated;
    std::uint64_t _nextDated = 0;
};

} // namespace game
