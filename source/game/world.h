#pragma once

// The rewindable world: its clock, its history of timed records, and its
// table of entities.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/binarysearch.h"
#include "platform/blocklist.h"
#include "game/entity.h"
#include "game/history.h"
#include "game/idcounts.h"
#include "game/liveset.h"
#include "game/putjournal.h"
#include "game/startlog.h"
#include "platform/failure.h"

namespace game {

// The clock and the history of the world.
//
// The records are sorted by start and split by two indices into three
// regions: past records [0, eventStartIndex), all finished; started records
// [eventStartIndex, eventEndIndex), running or finished but not yet passed
// over; planned records [eventEndIndex, size), not started yet (or started
// and taken back by a rewind, to start again), or withdrawn (finished: those
// never start again, and the next put drops them). A record given up when due
// (its parent not alive) counts as started and finished, having run nothing.
//
// Running the clock back to c makes the world what running it forwards to c
// makes it. Every start made at c or later is taken back (undo), and with it
// whatever its actions put; a record taken back whose cause still stands is
// planned again, and started again at once when it is due at c. A record's
// cause is the record whose action put it, the scope it was put in (a level
// event's firing, which withdraws it), or else the frame at whose clock it was
// put (a backward step to that clock or before withdraws it).
//
// Actions run synchronously inside `put` and `update`. They may put records,
// call `endNow` and create and edit entities, but never call `update` or
// `cleanHistory`. A step of `update` visits only the records that stood in its
// region when it began; records its actions put are handled from the next step
// that covers their region on (a due one that would stand in front of a due
// record of the step's is started with it).
class WorldClock {
public:
    // The resting speed; the player's controls let `speed` relax towards it.
    double normalSpeed = 1.0;
    // World seconds per real second; negative runs the clock backwards.
    double speed = 1.0;

    // Takes a record into the history. A record that may wait among the
    // planned ones (its start is not before a started record's) waits there;
    // any other runs at once what its place calls for. Such records put by
    // the actions of one that runs at once are taken in after it, in order,
    // rather than inside its actions, however deep the chain.
    void put(History event);

    // Advances the clock by `t` * `speed` and brings the history up to date.
    // A step that is not finite leaves the clock and the history as they were.
    void update(double t);

    // The record with id `entryID`, searched outwards from `startHint`; the
    // first record of the history when none has that id. The history must not
    // be empty.
    const History& findHistory(double startHint, std::uint32_t entryID) const;

    // Ends the record with id `entryID` at the current clock without running
    // any of its actions; nothing happens for an unknown or finished record.
    void endNow(double startHint, std::uint32_t entryID);

    // True for History::none; otherwise whether a started, unfinished record
    // has that id.
    bool isHistoryAlive(std::uint32_t id) const;

    // Asks for the history to be wiped as soon as no record is started, at the
    // end of an update. A backward step to the clock of the request or before
    // takes the request back.
    void cleanHistory();
    bool cleaning() const { return _cleaning; }
    // How many times the history was wiped.
    std::uint64_t wipes() const { return _wipes; }

    // While one stands, the records put outside every action are noted in
    // `into`, so that `withdraw` can take them back together.
    class PutScope {
    public:
        PutScope(WorldClock& world, std::vector<RecordRef>& into);
        ~PutScope();
        PutScope(const PutScope&) = delete;
        PutScope& operator=(const PutScope&) = delete;

    private:
        WorldClock& _world;
    };

    // Takes back the records: a planned one is given up, a started one is
    // undone and never acts again; whatever their actions put goes with them.
    void withdraw(const std::vector<RecordRef>& records);

    // Reading the clock marks the running actions as ones whose outcome
    // depends on the moment they run at.
    double now() const {
        _momentRead = true;
        return _time;
    }

    // The history, read-only: only the world moves records and bounds.
    const std::vector<History>& events() const {
        _momentRead = true;
        return _events;
    }
    std::int64_t eventStartIndex() const {
        _momentRead = true;
        return _eventStartIndex;
    }
    std::int64_t eventEndIndex() const {
        _momentRead = true;
        return _eventEndIndex;
    }

private:
    // A position in `_events` that follows its record while actions insert and
    // remove records before it. A `bound` marks a region's end and stays put
    // when a record is inserted exactly there.
    struct Cursor {
        std::int64_t position = 0;
        bool bound = false;
    };
    class CursorGuard;
    class CauseGuard;
    // What a put made now belongs to: a record (by serial) or a scope's list.
    struct Cause {
        std::uint64_t serial = 0;
        std::vector<RecordRef>* scope = nullptr;
    };

    void place(History&& event);
    void placeQueued();
    void runAtOnce(History&& event);
    void noteCause(const History& event);
    void insertAt(std::int64_t position, History&& event);
    std::int64_t dropFinishedPlanned(std::int64_t from, std::int64_t to);
    void setFinished(std::int64_t position, bool finished, double ended);
    void syncRunning(std::int64_t position);
    // The first position at or after `from` of an unfinished started record,
    // or the largest position when none follows. `hint` is where in
    // `_running` the last call found it, plus one: a walk whose actions leave
    // `_running` as it was finds each next record without a search.
    std::int64_t nextRunning(std::int64_t from, std::size_t& hint) const {
        const std::size_t size = _running.size();
        std::size_t k = hint;
        if (k > size || (k < size && _running[k] < from) || (k > 0 && _running[k - 1] >= from))
            k = searchRunning(from);
        hint = k + 1;
        return k == size ? std::numeric_limits<std::int64_t>::max() : _running[k];
    }
    std::size_t searchRunning(std::int64_t from) const;
    std::int64_t upperBound(double start) const;
    std::int64_t findPosition(double startHint, std::uint32_t entryID) const;
    std::int64_t findRef(const RecordRef& ref) const;
    void checkOrderAround(std::int64_t position) const;

    void forward(double old, double dt);
    void backward(double old, double dt);
    void finishStarted(double old, std::uint64_t fence);
    void reportProgress(double dt, std::uint64_t fence);
    void startPlanned(std::uint64_t fence);
    void startAt(std::int64_t position);
    void restartInPlace(std::int64_t position);
    std::int64_t runStart(std::int64_t position);
    void takeBackStarts(double old);
    void takeBack(std::int64_t position, double old);
    void runUndo(const History& e, bool wasFinished, double deltaTime);
    void withdrawOne(const RecordRef& ref, bool deferStarted);
    void replanTail();
    void startPending(std::uint64_t fence);
    void reopenPast(double old);
    void wipe();
    void releaseWiped();

    static double reopenKey(const History& e);
    double progressOf(const History& e) const { return (_time - e.start) / (e.end - e.start); }

    // Max tree over positions of the time after which a finished record
    // reopens (its `ended`, NaN as +infinity; -infinity while unfinished):
    // a backward step finds the records to reopen without walking the past.
    void markTree(std::size_t from, std::size_t to);
    void refreshTree();
    void collectReopened(std::int64_t below);

    double _time = 0;
    std::vector<History> _events;
    std::int64_t _eventStartIndex = 0;
    std::int64_t _eventEndIndex = 0;
    bool _cleaning = false;
    double _cleaningSince = 0;
    std::uint64_t _wipes = 0;

    std::uint64_t _nextSerial = 0;
    // Finished records among the planned ones, which the next put drops.
    std::int64_t _finishedPlanned = 0;
    // Records whose start is NaN, which stand at the end of the history.
    std::int64_t _nanStarts = 0;

    // Positions of the unfinished records before eventEndIndex (all started:
    // the past ones are finished), ascending, and how often each id occurs
    // among them and among all records: the forward steps and isHistoryAlive
    // need not walk the finished records that a long-running record keeps in
    // the started region.
    std::vector<std::int64_t> _running;
    IdCounts _runningIds;
    IdCounts _ids;

    std::vector<Cursor*> _cursors;
    std::vector<double> _tree;
    std::size_t _treeLeaves = 0;
    std::size_t _dirtyFrom = 0;
    std::size_t _dirtyTo = 0;
    bool _treeRebuild = false;
    // Positions of the records the running reopen step still has to visit,
    // highest first; kept up to date while its actions insert records.
    std::vector<std::int64_t> _reopened;
    bool _reopening = false;
    // Records of wiped histories, destroyed a slice at each update: a long
    // history freed at once would hold up its frame for tens of milliseconds.
    std::vector<History> _wiped;

    StartLog _starts;
    // The starts a backward step takes back, kept for their room.
    std::vector<StartLog::Entry> _taken;
    // Set by every read of the clock or the history and by `endNow`: what
    // actions that use them do depends on the moment they run at.
    mutable bool _momentRead = false;
    PutJournal _journal;
    std::vector<Cause> _causes;
    // Positions of the records a backward step took back that wait,
    // finished, to start again; kept up to date while actions insert records.
    std::vector<std::int64_t> _pendingStarts;
    // Puts that the actions of a record running at once made, or the undo
    // actions of a backward step: taken in after them.
    int _atOnceDepth = 0;
    bool _takingBack = false;
    std::vector<History> _atOnceQueue;
};

// One stored entity: its `Entity` and one slot per component type.
template <class... Components>
struct BasicWorldEntity {
    template <class T>
    static constexpr std::uint32_t indexOf() {
        static_assert((std::is_same_v<T, Components> || ...), "not a component of this world");
        std::uint32_t index = 0;
        // Counts the components before the first T.
        (void)((std::is_same_v<T, Components> ? false : (++index, true)) && ...);
        return index;
    }

    Entity entity;
    // The world clock when the entity was made: after a rewind re-made some,
    // the order in which a forward run would have made them.
    double createdAt = 0;
    std::tuple<Components...> slots;

    // Stores the value and marks the component present.
    template <class T>
    void write(T component) {
        std::get<T>(slots) = std::move(component);
        entity.components |= 1u << indexOf<T>();
    }

    // The slot's value, present or not (an absent one reads as its default,
    // or as the value last written).
    template <class T>
    T read() const {
        return std::get<T>(slots);
    }

    // The slot, or null when the component is absent.
    template <class T>
    T* get() {
        return entity.hasComponentIndex(indexOf<T>()) ? &std::get<T>(slots) : nullptr;
    }
    template <class T>
    const T* get() const {
        return entity.hasComponentIndex(indexOf<T>()) ? &std::get<T>(slots) : nullptr;
    }

    // The slot of a component that must be present.
    template <class T>
    T& force(platform::SourcePlace where = platform::SourcePlace::current()) {
        platform::invariant(entity.hasComponentIndex(indexOf<T>()), "Assertion failure", where);
        return std::get<T>(slots);
    }
};

// The world: clock and history, and the entity table over the given
// component types, in this order.
template <class... Components>
class BasicWorld : public WorldClock {
public:
    using WorldEntity = BasicWorldEntity<Components...>;

    // Sorted by id. Records never move, so a reference to one stays valid
    // while entities are created; never shortened.
    platform::BlockList<WorldEntity> entities;

    // Creates an entity from component values and an optional dead flag
    // (a bool), taken in order.
    template <class... Args>
    Entity putEntity(Args&&... args) {
        WorldEntity record;
        record.entity = Entity::create();
        record.createdAt = now();
        (apply(record, std::forward<Args>(args)), ...);
        platform::invariant(entities.empty() || entities.back().entity.id < record.entity.id,
                            "entity ids must be linearly growing!");
        return entities.push_back(std::move(record)).entity;
    }

    // The index of the record with the entity's id, or a negative number.
    // Ids rise by one per entity, so the record is usually found at once from
    // its distance to the first id; where ids were skipped the search halves.
    std::int64_t getEntity(Entity entity) const {
        if (!entities.empty()) {
            const std::uint64_t at = std::uint64_t{entity.id} - std::uint64_t{entities[0].entity.id};
            if (entity.id >= entities[0].entity.id && at < entities.size() && entities[at].entity.id == entity.id)
                return static_cast<std::int64_t>(at);
        }
        const auto key = static_cast<std::int64_t>(entity.id);
        return platform::binarySearch(entities, [key](const WorldEntity& e) { return static_cast<std::int64_t>(e.entity.id) - key; });
    }

    // The table indices of the live entities, increasing, as of this call;
    // valid until the next one. A walk that may kill entities checks each
    // record's dead flag as it comes.
    const std::vector<std::uint32_t>& liveIndices() {
        return _live.refresh(entities, [this](std::uint32_t id) { return getEntity(Entity(id)); });
    }

    // Runs `edit(WorldEntity&)` on the record with the entity's id; nothing
    // happens when there is none. The record stays valid while the edit
    // creates entities.
    template <class Edit>
    void editEntity(Entity entity, Edit&& edit) {
        const std::int64_t index = getEntity(entity);
        if (index < 0)
            return;
        edit(entities[static_cast<std::size_t>(index)]);
    }

private:
    LiveSet _live;

    template <class Arg>
    static void apply(WorldEntity& record, Arg&& arg) {
        if constexpr (std::is_same_v<std::decay_t<Arg>, bool>)
            record.entity.dead(arg);
        else
            record.write(std::forward<Arg>(arg));
    }
};

} // namespace game
