#include "game/world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace game {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// How many wiped records an update destroys: about a millisecond's work.
constexpr std::size_t wipedPerUpdate = 1024;

// The C library keeps freed small blocks aside and merges them with their
// neighbours only when a large block is asked for next: after a wiped
// history had been freed, the first spawn burst merged all of them, tens of
// milliseconds in one frame. Asking for a large block after each slice keeps
// that work to the slice's size.
void settleFreedBlocks() {
    void* volatile large = std::malloc(4096);
    std::free(large);
}

// The time after which a record reopens when the clock runs back before it.
double reopenKey(const History& e) {
    if (!e.finished)
        return -infinity;
    return std::isnan(e.ended) ? infinity : e.ended;
}

} // namespace

// Keeps a cursor registered while a step holds it; steps nest only through
// `put`, so cursors come and go in stack order.
class WorldClock::CursorGuard {
public:
    CursorGuard(WorldClock& world, Cursor& cursor) : _world(world) { _world._cursors.push_back(&cursor); }
    ~CursorGuard() { _world._cursors.pop_back(); }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    WorldClock& _world;
};

// ---------------------------------------------------------------------------
// Keeping the list

void WorldClock::insertAt(std::int64_t position, History&& event) {
    if (std::isnan(event.start))
        ++_nanStarts;
    _ids.add(event.id);
    _events.insert(_events.begin() + position, std::move(event));
    // Running records stand before the planned ones: only an insert there moves them.
    if (position < _eventEndIndex)
        for (auto r = std::lower_bound(_running.begin(), _running.end(), position); r != _running.end(); ++r)
            ++*r;
    for (Cursor* cursor : _cursors)
        if (cursor->bound ? cursor->position > position : cursor->position >= position)
            ++cursor->position;
    if (_reopening)
        for (auto& p : _reopened)
            if (p >= position)
                ++p;
    markTree(static_cast<std::size_t>(position), _events.size());
}

// Drops the finished records at positions [from, to), all planned; returns
// how many went. One pass however many go (a long rewind can leave hundreds):
// each position kept elsewhere moves back by the number dropped before it.
// None of them is running, so the running list keeps its positions.
std::int64_t WorldClock::dropFinishedPlanned(std::int64_t from, std::int64_t to) {
    const auto first = _events.begin() + from;
    const auto last = _events.begin() + to;
    const auto finished = [](const History& e) { return e.finished; };
    std::int64_t dropped = 0;
    for (auto e = first; e != last; ++e)
        if (e->finished) {
            ++dropped;
            if (std::isnan(e->start))
                --_nanStarts;
            _ids.remove(e->id);
        }
    if (dropped == 0)
        return 0;
    const auto droppedBefore = [&](std::int64_t position) -> std::int64_t {
        if (position <= from)
            return 0;
        if (position >= to)
            return dropped;
        return std::count_if(first, _events.begin() + position, finished);
    };
    for (Cursor* cursor : _cursors)
        cursor->position -= droppedBefore(cursor->position);
    if (_reopening)
        for (auto& p : _reopened)
            p -= droppedBefore(p);
    const std::size_t before = _events.size();
    _events.erase(std::remove_if(first, last, finished), last);
    markTree(static_cast<std::size_t>(from), before);
    _finishedPlanned = std::max<std::int64_t>(0, _finishedPlanned - dropped);
    return dropped;
}

void WorldClock::setFinished(std::int64_t position, bool finished, double ended) {
    History& e = _events[static_cast<std::size_t>(position)];
    e.finished = finished;
    e.ended = ended;
    syncRunning(position);
    const auto p = static_cast<std::size_t>(position);
    if (_treeRebuild || p >= _treeLeaves || (p >= _dirtyFrom && p < _dirtyTo)) {
        markTree(p, p + 1);
        return;
    }
    std::size_t node = _treeLeaves + p;
    _tree[node] = reopenKey(e);
    for (node /= 2; node >= 1; node /= 2)
        _tree[node] = std::max(_tree[2 * node], _tree[2 * node + 1]);
}

// Brings the record at `position` into or out of `_running` after its
// `finished` flag or `_eventEndIndex` changed.
void WorldClock::syncRunning(std::int64_t position) {
    const History& e = _events[static_cast<std::size_t>(position)];
    const bool runs = position < _eventEndIndex && !e.finished;
    const auto r = std::lower_bound(_running.begin(), _running.end(), position);
    const bool listed = r != _running.end() && *r == position;
    if (runs == listed)
        return;
    if (runs) {
        _running.insert(r, position);
        _runningIds.add(e.id);
    } else {
        _running.erase(r);
        _runningIds.remove(e.id);
    }
}

std::size_t WorldClock::searchRunning(std::int64_t from) const {
    return static_cast<std::size_t>(std::lower_bound(_running.begin(), _running.end(), from) - _running.begin());
}

std::int64_t WorldClock::insertionPoint(double start) const {
    const std::int64_t r = platform::binarySearch(_events, [start](const History& e) { return e.start - start; });
    return r >= 0 ? r : ~r;
}

void WorldClock::checkOrderAround(std::int64_t position) const {
    const auto p = static_cast<std::size_t>(position);
    platform::invariant(p == 0 || !(_events[p].start < _events[p - 1].start));
    platform::invariant(p + 1 >= _events.size() || !(_events[p + 1].start < _events[p].start));
}

// ---------------------------------------------------------------------------
// The reopen tree

void WorldClock::markTree(std::size_t from, std::size_t to) {
    if (from >= to)
        return;
    if (_dirtyFrom >= _dirtyTo) {
        _dirtyFrom = from;
        _dirtyTo = to;
    } else {
        _dirtyFrom = std::min(_dirtyFrom, from);
        _dirtyTo = std::max(_dirtyTo, to);
    }
    if (to > _treeLeaves)
        _treeRebuild = true;
}

void WorldClock::refreshTree() {
    const std::size_t size = _events.size();
    std::size_t from = _dirtyFrom;
    std::size_t to = _dirtyTo;
    if (_treeRebuild) {
        if (size > _treeLeaves) {
            _treeLeaves = std::bit_ceil(std::max<std::size_t>(size, 64));
            _tree.assign(2 * _treeLeaves, -infinity);
        }
        from = 0;
        to = _treeLeaves;
    }
    _treeRebuild = false;
    _dirtyFrom = _dirtyTo = 0;
    to = std::min(to, _treeLeaves);
    if (from >= to)
        return;
    for (std::size_t i = from; i < to; ++i)
        _tree[_treeLeaves + i] = i < size ? reopenKey(_events[i]) : -infinity;
    std::size_t lo = (_treeLeaves + from) / 2;
    std::size_t hi = (_treeLeaves + to - 1) / 2;
    while (lo >= 1) {
        for (std::size_t node = lo; node <= hi; ++node)
            _tree[node] = std::max(_tree[2 * node], _tree[2 * node + 1]);
        lo /= 2;
        hi /= 2;
    }
}

// Fills `_reopened` with the positions below `below` of the finished records
// that reopen at the current clock, highest first.
void WorldClock::collectReopened(std::int64_t below) {
    _reopened.clear();
    refreshTree();
    if (_treeLeaves == 0 || below <= 0)
        return;
    // Depth-first, right child first; a node holds the positions
    // [first, first + span). Each pop pushes at most the node's two children,
    // so the stack holds at most one waiting sibling per level of the tree
    // plus the pair just pushed: a tree over at most 2^64 leaves has 64
    // levels, and 2 * 64 entries cover it whatever the history's size.
    struct Node {
        std::size_t index, first, span;
    };
    Node stack[2 * 64];
    std::size_t top = 0;
    stack[top++] = {1, 0, _treeLeaves};
    const auto limit = static_cast<std::size_t>(below);
    while (top > 0) {
        const Node node = stack[--top];
        if (node.first >= limit || !(_tree[node.index] > _time))
            continue;
        if (node.span == 1) {
            _reopened.push_back(static_cast<std::int64_t>(node.first));
            continue;
        }
        const std::size_t half = node.span / 2;
        stack[top++] = {2 * node.index, node.first, half};
        stack[top++] = {2 * node.index + 1, node.first + half, half};
    }
}

// ---------------------------------------------------------------------------
// put

void WorldClock::put(History event) {
    if (_finishedPlanned > 0) {
        dropFinishedPlanned(_eventEndIndex, static_cast<std::int64_t>(_events.size()));
        _finishedPlanned = 0;  // none is left among the planned
    }

    event._serial = _nextSerial++;
    const double start = event.start;

    if (_events.empty() || start >= _events.back().start) {
        if (event.finished)
            ++_finishedPlanned;
        insertAt(static_cast<std::int64_t>(_events.size()), std::move(event));
        return;
    }

    const std::int64_t p = insertionPoint(start);
    const std::int64_t S = _eventStartIndex;
    const std::int64_t E = _eventEndIndex;

    // A record that is not yet due waits among the planned records whenever
    // its start lets it stand there (equal starts in any order), and so does a
    // due record the search places among them.
    const bool due = _time >= start;
    const bool fitsPlanned = E == 0 || !(_events[static_cast<std::size_t>(E - 1)].start > start);
    if (p >= E || std::isnan(start) || (!due && fitsPlanned)) {
        const std::int64_t q = std::max(p, E);
        event.finished = false;
        insertAt(q, std::move(event));
        checkOrderAround(q);
        return;
    }

    // It lands among the past or started records: what it does is done at
    // once. The actions may put records themselves; the record is not in the
    // list while they run and takes its place in the list they leave.
    const History::Actions* actions = event._actions.get();
    const double progress = progressOf(event);
    bool over = false;
    actions->onRestart();
    if (p < S && _time > event.end) {
        actions->update(1, 0);
        actions->onFinish();
        event.finished = true;
        event.ended = event.end;
        over = true;
    } else {
        // Landing among the started records before its start is possible
        // only beside records reopened before their own start by a long
        // backward step; it starts with them rather than close unopened.
        actions->update(progress, 0);
        event.finished = false;
    }

    std::int64_t q = insertionPoint(start);
    // Records of equal start that the actions put among the planned ones go
    // after it: it has started.
    q = std::min(q, _eventEndIndex);
    const bool beforeStarted = q < _eventStartIndex;
    insertAt(q, std::move(event));
    checkOrderAround(q);
    ++_eventEndIndex;
    syncRunning(q);
    if (beforeStarted) {
        if (over)
            ++_eventStartIndex;
        else
            _eventStartIndex = q;
    }
}

// ---------------------------------------------------------------------------
// update

void WorldClock::update(double t) {
    releaseWiped();
    const double old = _time;
    const double dt = t * speed;
    const double clock = old + dt;
    // A step that is not finite (NaN speed, infinite frame time) would leave
    // the clock unusable for ever: it does not count.
    if (std::isfinite(clock) && clock != old) {
        _time = clock;
        if (clock > old)
            forward(old, dt);
        else
            backward(old, dt);
    }
    if (_cleaning && _eventStartIndex == _eventEndIndex)
        wipe();
}

void WorldClock::forward(double old, double dt) {
    finishStarted(old, _nextSerial);
    // Passes over the finished records up to the first running one.
    std::size_t hint = 0;
    _eventStartIndex = std::min(nextRunning(_eventStartIndex, hint), _eventEndIndex);
    reportProgress(dt, _nextSerial);
    startPlanned(_nextSerial);
}

void WorldClock::backward(double old, double dt) {
    const std::uint64_t fence = _nextSerial;
    unstartStarted(old, fence);
    reopenPast(old);
    // A step that crossed a past record's end and its start reopened it before
    // its start: it is undone now, or a rewind that stops here would leave
    // in force what the record did after this clock.
    unstartStarted(old, fence);
    reportProgress(dt, fence);
}

void WorldClock::finishStarted(double old, std::uint64_t fence) {
    Cursor i{_eventStartIndex, false};
    Cursor end{_eventEndIndex, true};
    CursorGuard holdI(*this, i), holdEnd(*this, end);
    std::size_t hint = 0;
    for (; (i.position = std::min(nextRunning(i.position, hint), end.position)) < end.position; ++i.position) {
        History& e = _events[static_cast<std::size_t>(i.position)];
        if (e._serial >= fence || e.finished || !(e.end <= _time || std::isnan(e.end)))
            continue;
        const History::Actions* actions = e._actions.get();
        const double endTime = e.end;
        setFinished(i.position, true, endTime);
        actions->update(1, endTime - old);
        actions->onFinish();
    }
}

void WorldClock::reportProgress(double dt, std::uint64_t fence) {
    Cursor i{_eventStartIndex, false};
    Cursor end{_eventEndIndex, true};
    CursorGuard holdI(*this, i), holdEnd(*this, end);
    std::size_t hint = 0;
    for (; (i.position = std::min(nextRunning(i.position, hint), end.position)) < end.position; ++i.position) {
        const History& e = _events[static_cast<std::size_t>(i.position)];
        if (e._serial >= fence || e.finished)
            continue;
        e._actions->update(progressOf(e), dt);
    }
}

void WorldClock::startPlanned(std::uint64_t fence) {
    Cursor i{_eventEndIndex, false};
    Cursor end{static_cast<std::int64_t>(_events.size()), true};
    CursorGuard holdI(*this, i), holdEnd(*this, end);
    // A record that actions of this step put among the planned ones, still to
    // start, holds back every record behind it until the next update: a due
    // record can join the started ones only from the front of the planned.
    bool blocked = false;
    while (i.position < end.position) {
        History& e = _events[static_cast<std::size_t>(i.position)];
        if (e._serial >= fence) {
            blocked = blocked || !e.finished;
            ++i.position;
            continue;
        }
        if (e.start > _time) {
            if (_nanStarts == 0)
                break; // sorted by start: nothing behind it is due
            ++i.position;
            continue;
        }
        if (e.finished) {
            ++i.position;
            continue;
        }
        if (blocked)
            break;
        if (e.remainingRestarts == 0 || !isHistoryAlive(e.parent)) {
            // Discarded: it will never start, and the next put drops it.
            setFinished(i.position, true, e.ended);
            ++_finishedPlanned;
            ++i.position;
            continue;
        }
        // Whatever stands before it among the planned records is finished:
        // drop it now, so that the record joins the started ones in place.
        dropFinishedPlanned(_eventEndIndex, i.position);
        History& record = _events[static_cast<std::size_t>(i.position)];
        if (record.remainingRestarts > 0)
            --record.remainingRestarts;
        ++_eventEndIndex;
        syncRunning(_eventEndIndex - 1);
        const History::Actions* actions = record._actions.get();
        actions->onRestart();
        const History& started = _events[static_cast<std::size_t>(i.position)];
        const double startTime = started.start;
        const double endTime = started.end;
        if (_time > endTime) {
            setFinished(i.position, true, endTime);
            actions->update(1, endTime - startTime);
            actions->onFinish();
        } else {
            const double progress = progressOf(started);
            setFinished(i.position, false, started.ended);
            actions->update(progress, _time - startTime);
        }
        // Records its actions put among the started ones stand before the
        // planned records; the walk goes on at the front of the planned.
        i.position = std::max(i.position + 1, _eventEndIndex);
    }
}

void WorldClock::unstartStarted(double old, std::uint64_t fence) {
    Cursor first{_eventStartIndex, false};
    Cursor i{_eventEndIndex - 1, false};
    CursorGuard holdFirst(*this, first), holdI(*this, i);
    while (i.position >= first.position && i.position >= 0) {
        const History& e = _events[static_cast<std::size_t>(i.position)];
        // A record that actions of this step put among the started ones
        // stands in the way: the rest waits for the next backward update.
        if (e._serial >= fence || i.position != _eventEndIndex - 1 || e.start < _time)
            break;
        const std::int64_t position = i.position;
        --i.position; // the next record to visit: it cannot be dropped
        --_eventEndIndex;
        syncRunning(position);
        // Strong reference: once among the planned records and finished, the
        // record may be dropped by a put that its own actions make.
        const std::shared_ptr<const History::Actions> actions = e._actions;
        const double startTime = e.start;
        const bool wasFinished = e.finished;
        ++_finishedPlanned;
        if (wasFinished)
            actions->onUnfinish();
        else
            setFinished(position, true, e.end);
        actions->update(0, startTime - old);
        actions->onUnstart();
    }
}

void WorldClock::reopenPast(double old) {
    collectReopened(_eventEndIndex);
    _reopening = true;
    for (std::size_t k = 0; k < _reopened.size(); ++k) {
        const std::int64_t position = _reopened[k];
        const History& e = _events[static_cast<std::size_t>(position)];
        if (!(e.finished && reopenKey(e) > _time))
            continue;
        const History::Actions* actions = e._actions.get();
        const double endTime = e.end;
        setFinished(position, false, e.ended);
        _eventStartIndex = std::min(_eventStartIndex, position);
        actions->onUnfinish();
        // Its actions may have moved it: the bound follows the record.
        _eventStartIndex = std::min(_eventStartIndex, _reopened[k]);
        actions->update(progressOf(_events[static_cast<std::size_t>(_reopened[k])]), old - endTime);
        _eventStartIndex = std::min(_eventStartIndex, _reopened[k]);
    }
    _reopening = false;
    _reopened.clear();
}

void WorldClock::wipe() {
    if (_wiped.empty()) {
        // The history keeps its room, so that it does not grow again record
        // by record.
        const std::size_t room = _events.capacity();
        _wiped.swap(_events);
        _events.reserve(room);
    } else {
        _wiped.reserve(_wiped.size() + _events.size());
        std::move(_events.begin(), _events.end(), std::back_inserter(_wiped));
        _events.clear();
    }
    _eventStartIndex = _eventEndIndex = 0;
    History::counter = 0;
    _cleaning = false;
    _finishedPlanned = 0;
    _nanStarts = 0;
    _running.clear();
    _runningIds.clear();
    _ids.clear();
    std::fill(_tree.begin(), _tree.end(), -infinity);
    _dirtyFrom = _dirtyTo = 0;
    _treeRebuild = false;
}

void WorldClock::releaseWiped() {
    if (_wiped.empty())
        return;
    if (_wiped.size() > wipedPerUpdate)
        _wiped.erase(_wiped.end() - wipedPerUpdate, _wiped.end());
    else
        std::vector<History>().swap(_wiped);
    settleFreedBlocks();
}

// ---------------------------------------------------------------------------
// Lookups

// The position of the record with `entryID` near `startHint`, or 0.
std::int64_t WorldClock::findPosition(double startHint, std::uint32_t entryID) const {
    // Records dropped from the planned ones are still asked for (a dying
    // entity ends its life record): without this the walk would visit the
    // whole history to find nothing.
    if (_ids.count(entryID) == 0)
        return 0;
    const std::int64_t r = platform::binarySearch(_events, [startHint](const History& e) { return e.start - startHint; });
    const std::int64_t index = r >= 0 ? r : ~r;
    const auto length = static_cast<std::int64_t>(_events.size());
    std::int64_t step = 0;
    std::int64_t sign = -1;
    for (std::int64_t k = 0; k < 2 * length; ++k) {
        const std::int64_t probe = index + step * sign;
        if (sign == 1) {
            sign = -1;
        } else {
            sign = 1;
            ++step;
        }
        if (probe >= 0 && probe < length && _events[static_cast<std::size_t>(probe)].id == entryID)
            return probe;
    }
    return 0;
}

const History& WorldClock::findHistory(double startHint, std::uint32_t entryID) const {
    return _events[static_cast<std::size_t>(findPosition(startHint, entryID))];
}

void WorldClock::endNow(double startHint, std::uint32_t entryID) {
    if (_events.empty())
        return;
    const std::int64_t position = findPosition(startHint, entryID);
    const History& e = _events[static_cast<std::size_t>(position)];
    if (e.id != entryID || e.finished)
        return;
    if (position >= _eventEndIndex)
        ++_finishedPlanned;
    setFinished(position, true, _time);
}

bool WorldClock::isHistoryAlive(std::uint32_t id) const {
    if (id == History::none)
        return true;
    if (_runningIds.count(id) == 0)
        return false;
    // Ids repeat only across a wipe (records made before it and put after
    // it); then the first started record with the id decides.
    if (_ids.count(id) == 1)
        return true;
    for (std::int64_t i = _eventStartIndex; i < _eventEndIndex; ++i) {
        const History& e = _events[static_cast<std::size_t>(i)];
        if (e.id == id)
            return !e.finished;
    }
    return false;
}

} // namespace game
