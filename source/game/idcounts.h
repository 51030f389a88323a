#pragma once

// How many times each record id occurs in a set of records: a flat,
// open-addressed table, so that counting up and down allocates only when the
// table grows.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

class IdCounts {
public:
    std::uint32_t count(std::uint32_t id) const {
        if (_slots.empty())
            return 0;
        for (std::size_t i = home(id);; i = next(i)) {
            const Slot& slot = _slots[i];
            if (slot.count == 0)
                return 0;
            if (slot.id == id)
                return slot.count;
        }
    }

    void add(std::uint32_t id) {
        if (2 * (_used + 1) > _slots.size())
            grow();
        std::size_t i = home(id);
        while (_slots[i].count != 0 && _slots[i].id != id)
            i = next(i);
        if (_slots[i].count == 0) {
            _slots[i].id = id;
            ++_used;
        }
        ++_slots[i].count;
    }

    // The id must have been added more often than removed.
    void remove(std::uint32_t id) {
        std::size_t i = home(id);
        while (_slots[i].id != id || _slots[i].count == 0)
            i = next(i);
        if (--_slots[i].count != 0)
            return;
        --_used;
        // Backward-shift deletion: later entries of the probe run move into
        // the hole, so that no lookup stops early at it.
        for (std::size_t j = next(i);; j = next(j)) {
            if (_slots[j].count == 0)
                return;
            const std::size_t want = home(_slots[j].id);
            // The entry at j may fill the hole at i unless its home lies
            // cyclically in (i, j].
            if ((j > i && (want <= i || want > j)) || (j < i && want <= i && want > j)) {
                _slots[i] = _slots[j];
                _slots[j].count = 0;
                i = j;
            }
        }
    }

    void clear() {
        for (Slot& slot : _slots)
            slot.count = 0;
        _used = 0;
    }

private:
    struct Slot {
        std::uint32_t id = 0;
        std::uint32_t count = 0;  // 0: empty
    };

    std::size_t home(std::uint32_t id) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> _shift);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (_slots.size() - 1); }

    void grow() {
        std::vector<Slot> old;
        old.swap(_slots);
        const std::size_t size = old.empty() ? 64 : 2 * old.size();
        _slots.assign(size, Slot{});
        _shift = 64 - static_cast<unsigned>(std::countr_zero(size));
        _used = 0;
        for (const Slot& slot : old)
            if (slot.count != 0) {
                std::size_t i = home(slot.id);
                while (_slots[i].count != 0)
                    i = next(i);
                _slots[i] = slot;
                ++_used;
            }
    }

    std::vector<Slot> _slots;
    std::size_t _used = 0;
    unsigned _shift = 58;
};

} // namespace game
