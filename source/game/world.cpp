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

} // namespace

// The time after which a record reopens when the clock runs back before it:
// never for one that is unfinished, waits to start again, ran nothing or was
// withdrawn.
double WorldClock::reopenKey(const History& e) {
    if (!e.finished || e._pending || e._withdrawn || e._discarded)
        return -infinity;
    return std::isnan(e.ended) ? infinity : e.ended;
}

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

// Names what the puts made while it stands belong to.
class WorldClock::CauseGuard {
public:
    CauseGuard(WorldClock& world, Cause cause) : _world(world) { _world._causes.push_back(cause); }
    ~CauseGuard() { _world._causes.pop_back(); }
    CauseGuard(const CauseGuard&) = delete;
    CauseGuard& operator=(const CauseGuard&) = delete;

private:
    WorldClock& _world;
};

WorldClock::PutScope::PutScope(WorldClock& world, std::vector<RecordRef>& into) : _world(world) {
    _world._causes.push_back({0, &into});
}

WorldClock::PutScope::~PutScope() { _world._causes.pop_back(); }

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
    for (auto& p : _pendingStarts)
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
    for (auto& p : _pendingStarts)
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

// The position after every record whose start is not greater than `start`
// (records of equal start keep the order they were put in), before the
// records whose start is NaN, which stand at the end.
std::int64_t WorldClock::upperBound(double start) const {
    std::int64_t lo = 0;
    std::int64_t hi = static_cast<std::int64_t>(_events.size()) - _nanStarts;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (_events[static_cast<std::size_t>(mid)].start <= start)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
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

void WorldClock::noteCause(const History& event) {
    const RecordRef ref{event.start, event.id};
    if (_causes.empty())
        _journal.attachToFrame(_time, ref);
    else if (_causes.back().scope)
        _causes.back().scope->push_back(ref);
    else
        _journal.attach(_causes.back().serial, ref);
}

void WorldClock::put(History event) {
    event._serial = _nextSerial++;
    event._startedAt = std::numeric_limits<double>::quiet_NaN();
    event._pending = event._withdrawn = event._discarded = false;
    noteCause(event);
    if (_atOnceDepth > 0 || _takingBack) {
        // Inside the actions of a record that runs at once: taken in after it,
        // so that a chain of such records does not nest its puts.
        _atOnceQueue.push_back(std::move(event));
        return;
    }
    place(std::move(event));
    placeQueued();
}

void WorldClock::placeQueued() {
    for (std::size_t next = 0; next < _atOnceQueue.size(); ++next) {
        History queued = std::move(_atOnceQueue[next]);
        place(std::move(queued));
    }
    _atOnceQueue.clear();
}

void WorldClock::place(History&& event) {
    // Withdrawn records at the end of the started ones stand for nothing: they
    // join the planned ones, given up, rather than keep a record that may
    // wait from waiting. One still started waits for the running backward
    // step to undo it, and stays.
    while (_eventEndIndex > 0) {
        const History& last = _events[static_cast<std::size_t>(_eventEndIndex - 1)];
        if (!(last._withdrawn && last.finished && std::isnan(last._startedAt)))
            break;
        --_eventEndIndex;
        ++_finishedPlanned;
    }
    _eventStartIndex = std::min(_eventStartIndex, _eventEndIndex);
    if (_finishedPlanned > 0) {
        dropFinishedPlanned(_eventEndIndex, static_cast<std::int64_t>(_events.size()));
        _finishedPlanned = 0;  // none is left among the planned
    }
    const double start = event.start;
    const std::int64_t E = _eventEndIndex;
    // A record waits among the planned ones whenever its start lets it stand
    // there, due or not: the next forward update starts it, as any record the
    // clock reaches. A start of NaN is no time: such a record stands at the
    // end of the history and never comes.
    const bool waits = std::isnan(start) || E == 0 || !(_events[static_cast<std::size_t>(E - 1)].start > start);
    if (waits) {
        const std::int64_t q =
            std::isnan(start) ? static_cast<std::int64_t>(_events.size()) : std::max(upperBound(start), E);
        if (event.finished)
            ++_finishedPlanned;
        insertAt(q, std::move(event));
        checkOrderAround(q);
        return;
    }
    runAtOnce(std::move(event));
}

// A record whose start lies before a started record's: it lands among the
// past or started records, and what it does is done at once. The actions may
// put records themselves, which are taken in after it.
void WorldClock::runAtOnce(History&& event) {
    const History::Actions* actions = event._actions.get();
    const double progress = progressOf(event);
    bool over = false;
    event._startedAt = _time;
    {
        CauseGuard cause(*this, {event._serial, nullptr});
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        } depth(_atOnceDepth);
        actions->onRestart();
        // Over at the clock, it finishes wherever it lands: where the region
        // bounds stand depends on the path the clock took, and a record left
        // running past its end would show, out of its span, until the next
        // forward step.
        if (_time > event.end) {
            actions->update(1, 0);
            actions->onFinish();
            event.finished = true;
            event.ended = event.end;
            over = true;
        } else {
            // Landing among the started records before its start is possible
            // only beside records reopened before their own start; it starts
            // with them rather than close unopened.
            actions->update(progress, 0);
            event.finished = false;
        }
    }
    const double start = event.start;
    const std::uint32_t id = event.id;
    const std::int64_t q = std::min(upperBound(start), _eventEndIndex);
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
    _starts.push({_time, start, id});
}

// ---------------------------------------------------------------------------
// update

void WorldClock::cleanHistory() {
    if (!_cleaning)
        _cleaningSince = _time;
    _cleaning = true;
}

void WorldClock::update(double t) {
    releaseWiped();
    const double old = _time;
    const double dt = t * speed;
    const double clock = old + dt;
    // A step that is not finite (NaN speed, infinite frame time) would leave
    // the clock unusable for ever: it does not count.
    const bool moves = std::isfinite(clock) && clock != old;
    if (moves) {
        _time = clock;
        if (clock > old)
            forward(old, dt);
        else
            backward(old, dt);
    }
    // A frame that runs the clock back to a clock stands for the frame at that
    // clock: a request that still stands (one made at or after the clock went
    // with its frame) is carried out as that frame carries it out.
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
    // The frames at or after the clock are being replaced: what they put goes.
    for (const RecordRef& ref : _journal.takeFramesFrom(_time))
        withdrawOne(ref, true);
    // While starts are taken back the regions are in between: what the undo
    // actions put is taken in once the records taken back stand where they
    // belong, in the order it was put.
    _takingBack = true;
    takeBackStarts(old);
    replanTail();
    _takingBack = false;
    placeQueued();
    reopenPast(old);
    reportProgress(dt, fence);
    startPending(fence);
    // A clean-up asked for at this clock or later was asked for by a frame
    // that is being replaced.
    if (_cleaning && !(_cleaningSince < _time))
        _cleaning = false;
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
        const std::shared_ptr<const History::Actions> actions = e._actions;
        const double endTime = e.end;
        CauseGuard cause(*this, {e._serial, nullptr});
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
        const std::shared_ptr<const History::Actions> actions = e._actions;
        CauseGuard cause(*this, {e._serial, nullptr});
        actions->update(progressOf(e), dt);
    }
}

void WorldClock::startPlanned(std::uint64_t fence) {
    Cursor i{_eventEndIndex, false};
    Cursor end{static_cast<std::int64_t>(_events.size()), true};
    CursorGuard holdI(*this, i), holdEnd(*this, end);
    while (i.position < end.position) {
        const History& e = _events[static_cast<std::size_t>(i.position)];
        // Sorted by start, NaN ones last: nothing behind it is due.
        if (!(e.start <= _time))
            break;
        // Given up, or put by this step: the next update takes it, unless a
        // record of this step's that is due stands behind it (below).
        if (e.finished || e._serial >= fence) {
            ++i.position;
            continue;
        }
        // What stands before it among the planned records is given up (dropped
        // now) or was put by this step and is due (started first): the record
        // joins the started ones in place, and no due record is held back.
        dropFinishedPlanned(_eventEndIndex, i.position);
        while (_eventEndIndex < i.position)
            startAt(_eventEndIndex);
        startAt(i.position);
        // Records its actions put among the started ones stand before the
        // planned records; the walk goes on at the front of the planned.
        i.position = std::max(i.position, _eventEndIndex);
    }
}

// Starts the record at `position`, the first planned one, or gives it up when
// it may not start (no restarts left, or its parent not alive): then it counts
// as started and finished without running anything.
void WorldClock::startAt(std::int64_t position) {
    History& record = _events[static_cast<std::size_t>(position)];
    const bool gives = record.remainingRestarts == 0 || !isHistoryAlive(record.parent);
    record._startedAt = _time;
    _starts.push({_time, record.start, record.id});
    ++_eventEndIndex;
    if (gives) {
        record._discarded = true;
        setFinished(position, true, record.ended);
        return;
    }
    syncRunning(position);
    runStart(position);
}

// Runs the redo of the record at `position`, which counts among the started
// ones, then finishes it when its span is over at the clock. Returns where
// the record stands afterwards.
std::int64_t WorldClock::runStart(std::int64_t position) {
    History& record = _events[static_cast<std::size_t>(position)];
    if (record.remainingRestarts > 0)
        --record.remainingRestarts;
    Cursor at{position, false};
    CursorGuard hold(*this, at);
    const std::shared_ptr<const History::Actions> actions = record._actions;
    CauseGuard cause(*this, {record._serial, nullptr});
    actions->onRestart();
    const History& started = _events[static_cast<std::size_t>(at.position)];
    const double startTime = started.start;
    const double endTime = started.end;
    if (_time > endTime) {
        setFinished(at.position, true, endTime);
        actions->update(1, endTime - startTime);
        actions->onFinish();
    } else {
        const double progress = progressOf(started);
        setFinished(at.position, false, std::numeric_limits<double>::quiet_NaN());
        _eventStartIndex = std::min(_eventStartIndex, at.position);
        actions->update(progress, _time - startTime);
        // Its actions may have moved it: the bound follows the record.
        _eventStartIndex = std::min(_eventStartIndex, at.position);
    }
    return at.position;
}

// ---------------------------------------------------------------------------
// Running back

// Takes back every start made at the clock or later, newest first: the starts
// as they stood when the step began, whatever the undo actions put.
void WorldClock::takeBackStarts(double old) {
    _taken.clear();
    StartLog::Entry entry;
    while (_starts.popFrom(_time, entry))
        _taken.push_back(entry);
    for (const StartLog::Entry& start : _taken) {
        const std::int64_t position = findRef({start.start, start.id});
        if (position < 0 || position >= _eventEndIndex)
            continue;
        const History& e = _events[static_cast<std::size_t>(position)];
        // Started again since, or undone already: not this start.
        if (!(e._startedAt == start.startedAt))
            continue;
        takeBack(position, old);
    }
}

// Undoes the started record at `position` and whatever its actions put. It
// waits, finished, for the step to start it again at the clock, unless its
// cause is gone.
void WorldClock::takeBack(std::int64_t position, double old) {
    History& e = _events[static_cast<std::size_t>(position)];
    const std::vector<RecordRef> children = _journal.take(e._serial);
    const bool ranNothing = e._discarded;
    const bool wasFinished = e.finished;
    const double startTime = e.start;
    e._startedAt = std::numeric_limits<double>::quiet_NaN();
    e._discarded = false;
    e._pending = !e._withdrawn;
    if (e.remainingRestarts >= 0 && !ranNothing)
        ++e.remainingRestarts;
    if (e._pending)
        _pendingStarts.push_back(position);
    setFinished(position, true, std::numeric_limits<double>::quiet_NaN());
    if (!ranNothing)
        runUndo(e, wasFinished, startTime - old);
    for (const RecordRef& child : children)
        withdrawOne(child, true);
}

// The undo of a record taken back: reopened first if it had finished, then
// back at its start, then unstarted. Its puts from here on are its own.
void WorldClock::runUndo(const History& e, bool wasFinished, double deltaTime) {
    // Strong reference: the record may move while its actions run.
    const std::shared_ptr<const History::Actions> actions = e._actions;
    CauseGuard cause(*this, {e._serial, nullptr});
    if (wasFinished)
        actions->onUnfinish();
    actions->update(0, deltaTime);
    actions->onUnstart();
}

void WorldClock::withdraw(const std::vector<RecordRef>& records) {
    for (const RecordRef& ref : records)
        withdrawOne(ref, false);
}

// Takes back one record whose cause is gone. With `deferStarted`, a started
// record that the running backward step takes back anyway is only marked.
void WorldClock::withdrawOne(const RecordRef& ref, bool deferStarted) {
    const std::int64_t position = findRef(ref);
    if (position < 0)
        return;
    History& e = _events[static_cast<std::size_t>(position)];
    if (e._withdrawn)
        return;
    e._withdrawn = true;
    if (position >= _eventEndIndex) {
        if (!e.finished) {
            setFinished(position, true, e.ended);
            ++_finishedPlanned;
        }
        return;
    }
    if (e._pending) {
        e._pending = false;
        return;
    }
    if (deferStarted && e._startedAt >= _time)
        return;
    const bool ranNothing = e._discarded;
    const bool wasFinished = e.finished;
    const double startTime = e.start;
    e._startedAt = std::numeric_limits<double>::quiet_NaN();
    e._discarded = false;
    setFinished(position, true, e.ended);
    if (ranNothing)
        return;
    const std::vector<RecordRef> children = _journal.take(e._serial);
    runUndo(e, wasFinished, startTime - _time);
    for (const RecordRef& child : children)
        withdrawOne(child, false);
}

// The records taken back whose start is at or after the clock leave the
// started ones: planned again, unless given up for good.
void WorldClock::replanTail() {
    const std::int64_t oldEnd = _eventEndIndex;
    std::int64_t end = oldEnd;
    while (end > 0) {
        // Records whose start is NaN stand among the planned ones only.
        const History& e = _events[static_cast<std::size_t>(end - 1)];
        const bool takenBack = e._pending || (e._withdrawn && e.finished);
        if (!(e.start >= _time) || !takenBack)
            break;
        --end;
    }
    _eventEndIndex = end;
    _eventStartIndex = std::min(_eventStartIndex, end);
    for (std::int64_t p = end; p < oldEnd; ++p) {
        History& e = _events[static_cast<std::size_t>(p)];
        if (e._pending) {
            e._pending = false;
            setFinished(p, false, std::numeric_limits<double>::quiet_NaN());
        } else {
            ++_finishedPlanned;
            syncRunning(p);
        }
    }
}

// Starts again, at the clock, the records taken back that are due: those still
// among the started ones (their start lies before the clock) in place and in
// start order, then the due planned ones from the front of the planned.
void WorldClock::startPending(std::uint64_t fence) {
    // In the order of the history, as a forward step starts them: of two with
    // one start, the one put first (a life before the shots it parents). The
    // positions follow their records while the restarts put records.
    std::sort(_pendingStarts.begin(), _pendingStarts.end());
    for (std::size_t k = 0; k < _pendingStarts.size(); ++k) {
        const std::int64_t position = _pendingStarts[k];
        if (position < _eventEndIndex && _events[static_cast<std::size_t>(position)]._pending)
            restartInPlace(position);
    }
    _pendingStarts.clear();
    startPlanned(fence);
}

// A record that starts again here would have done the same at any clock from
// its start on when its actions read nothing of the moment (neither the clock
// nor the history, no record ended or put) and it has no parent to ask after.
// Such a start counts from its start, or from its end when it finished at
// once (a frame landing on the end leaves it running): later backward steps
// that do not reach that clock leave it as it is, rather than do it again.
void WorldClock::restartInPlace(std::int64_t position) {
    History& record = _events[static_cast<std::size_t>(position)];
    record._pending = false;
    record._startedAt = _time;
    _starts.push({_time, record.start, record.id});
    if (record.remainingRestarts == 0 || !isHistoryAlive(record.parent)) {
        record._discarded = true;
        return;
    }
    const bool orphan = record.parent == History::none;
    const std::uint64_t serial = _nextSerial;
    _momentRead = false;
    const std::int64_t at = runStart(position);
    if (!orphan || _momentRead || _nextSerial != serial)
        return;
    History& started = _events[static_cast<std::size_t>(at)];
    const double date = started.finished ? std::max(started.start, started.end) : started.start;
    if (!(date < _time))
        return;
    started._startedAt = date;
    _starts.redateNewest(date);
}

void WorldClock::reopenPast(double old) {
    collectReopened(_eventEndIndex);
    _reopening = true;
    for (std::size_t k = 0; k < _reopened.size(); ++k) {
        const std::int64_t position = _reopened[k];
        const History& e = _events[static_cast<std::size_t>(position)];
        if (!(reopenKey(e) > _time))
            continue;
        const std::shared_ptr<const History::Actions> actions = e._actions;
        const double endTime = e.end;
        CauseGuard cause(*this, {e._serial, nullptr});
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
    ++_wipes;
    _finishedPlanned = 0;
    _nanStarts = 0;
    _running.clear();
    _runningIds.clear();
    _ids.clear();
    _starts.clear();
    _journal.clear();
    _pendingStarts.clear();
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

// The position of the record `ref` names, or -1 when the history no longer holds it.
std::int64_t WorldClock::findRef(const RecordRef& ref) const {
    if (_events.empty() || _ids.count(ref.id) == 0)
        return -1;
    const std::int64_t position = findPosition(ref.start, ref.id);
    return _events[static_cast<std::size_t>(position)].id == ref.id ? position : -1;
}

const History& WorldClock::findHistory(double startHint, std::uint32_t entryID) const {
    _momentRead = true;
    return _events[static_cast<std::size_t>(findPosition(startHint, entryID))];
}

void WorldClock::endNow(double startHint, std::uint32_t entryID) {
    _momentRead = true;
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
    _momentRead = true;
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
