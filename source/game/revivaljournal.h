#pragma once

// The ids of entities whose dead flag was cleared, in that order. Entities are
// never removed, so dead ones pile up over a session; a system that keeps its
// own list of live entities reads this journal instead of walking every dead
// record each frame to find the few that came back.

#include <array>
#include <cstddef>
#include <cstdint>

namespace game {

class RevivalJournal {
public:
    // Revivals kept; a reader that falls further behind must walk the table.
    static constexpr std::size_t capacity = 4096;

    static void note(std::uint32_t id) { _ids[_written++ % capacity] = id; }

    // How many revivals were noted since program start.
    static std::uint64_t written() { return _written; }

    // As at program start. A reader that read further than that finds its
    // revivals no longer kept (`since` is false) and walks the table.
    static void reset() { _written = 0; }

    // Runs `visit(id)` for the revivals noted since `from` (an earlier value
    // of `written()`), oldest first. False, visiting nothing, when some of
    // them are no longer kept.
    template <class Visit>
    static bool since(std::uint64_t from, Visit&& visit) {
        if (_written - from > capacity)
            return false;
        for (std::uint64_t i = from; i < _written; ++i)
            visit(_ids[i % capacity]);
        return true;
    }

private:
    static inline std::array<std::uint32_t, capacity> _ids{};
    static inline std::uint64_t _written = 0;
};

} // namespace game
