#pragma once

// The table indices of the live entities, in table order. Entities are never
// removed, so dead ones pile up over a session; the systems that walk every
// live entity each frame walk this set instead of the whole table.
//
// The set is brought up to date lazily, by `refresh`, from what can change
// between two calls: records appended to the table, dead flags set (found by
// checking the entries held) and dead flags cleared (read from the revival
// journal, which `Entity::dead` writes). A journal that has overrun since the
// last call makes the set walk the table once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "game/revivaljournal.h"

namespace game {

class LiveSet {
public:
    // The indices of exactly the records of `entities` whose dead flag is
    // clear, increasing. `find(id)` gives the index of the record with that
    // id, or a negative number. Valid until the next call; a caller whose
    // walk may kill entities still checks each record's dead flag.
    template <class Table, class Find>
    const std::vector<std::uint32_t>& refresh(const Table& entities, Find&& find) {
        _revived.clear();
        const bool kept = RevivalJournal::since(_journalRead, [&](std::uint32_t id) {
            const std::int64_t found = find(id);
            // Records not scanned yet are taken up with the appended ones.
            if (found >= 0 && static_cast<std::size_t>(found) < _scanned &&
                !entities[static_cast<std::size_t>(found)].entity.dead())
                _revived.push_back(static_cast<std::uint32_t>(found));
        });
        _journalRead = RevivalJournal::written();
        if (!kept || _scanned > entities.size()) {
            _indices.clear();
            _revived.clear();
            _scanned = 0;
        }
        std::erase_if(_indices, [&entities](std::uint32_t index) { return entities[index].entity.dead(); });
        if (!_revived.empty()) {
            std::sort(_revived.begin(), _revived.end());
            _revived.erase(std::unique(_revived.begin(), _revived.end()), _revived.end());
            _merged.clear();
            // The union keeps one entry of an index that is in both.
            std::set_union(_indices.begin(), _indices.end(), _revived.begin(), _revived.end(),
                           std::back_inserter(_merged));
            std::swap(_indices, _merged);
        }
        for (; _scanned < entities.size(); ++_scanned)
            if (!entities[_scanned].entity.dead())
                _indices.push_back(static_cast<std::uint32_t>(_scanned));
        return _indices;
    }

private:
    std::vector<std::uint32_t> _indices;
    std::vector<std::uint32_t> _merged;
    std::vector<std::uint32_t> _revived;
    std::size_t _scanned = 0;  // records of the table seen so far
    std::uint64_t _journalRead = 0;
};

} // namespace game
