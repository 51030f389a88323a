#include "game/world.h"

#include <cmath>

namespace game {

struct WorldClock::Cursor {
    std::int64_t position;
    bool bound;
};

void WorldClock::put(History event) { _events.push_back(std::move(event)); }

void WorldClock::update(double t) {
    const double dt = t * speed;
    if (std::isfinite(_time + dt))
        _time += dt;
}

History& WorldClock::findHistory(double, std::uint32_t entryID) {
    for (auto& e : _events)
        if (e.id == entryID)
            return e;
    return _events.front();
}

void WorldClock::endNow(double startHint, std::uint32_t entryID) {
    if (_events.empty())
        return;
    History& e = findHistory(startHint, entryID);
    if (e.id != entryID || e.finished)
        return;
    e.ended = _time;
    e.finished = true;
}

bool WorldClock::isHistoryAlive(std::uint32_t id) const {
    if (id == History::none)
        return true;
    for (auto i = _eventStartIndex; i < _eventEndIndex; ++i)
        if (_events[static_cast<std::size_t>(i)].id == id)
            return !_events[static_cast<std::size_t>(i)].finished;
    return false;
}

} // namespace game
