#pragma once

// The starts the world made, in the order it made them, each with the clock it
// was made at. A backward step to clock c takes back every start made at c or
// later, newest first: the frames at or after c are being replaced, and
// whatever a record's redo did there (aim at the player, fire from its
// parent's position) is done again from c.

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

    // Takes off the newest start when it was made at `clock` or later.
    bool popFrom(double clock, Entry& out) {
        if (_entries.empty() || !(_entries.back().startedAt >= clock))
            return false;
        out = _entries.back();
        _entries.pop_back();
        return true;
    }

    void clear() { _entries.clear(); }
    std::size_t size() const { return _entries.size(); }

private:
    std::vector<Entry> _entries;
};

} // namespace game
