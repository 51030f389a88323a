// Random schedules of puts, clock moves, early ends and clean-ups, with
// actions that put records themselves; every action checks that it comes in
// its turn (a record undone by a rewind may start again), and the regions are
// checked after every call.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/world.h"

namespace game {
namespace {

class Schedule {
public:
    explicit Schedule(unsigned seed) : _rng(seed) {}

    // What one record has been through, as its own actions saw it.
    struct Record {
        std::uint64_t key = 0;
        std::uint32_t id = 0;
        int epoch = 0;
        bool trigger = false;
        bool open = false;       // a span between its opening and closing actions
        bool applied = false;    // its effect is in the traced state
        bool started = false;    // started and not undone since
        bool endsItself = false; // its finish action ends it again
        bool chains = false;     // a trigger whose redo plans the next one
        double interval = 0;
    };

    void run(int operations) {
        for (int i = 0; i < operations && _failure.empty(); ++i)
            randomOperation();
    }

    // Runs forward a while, then back before every start of the history.
    void rewindEverything() {
        // A forward warm-up of 20 steps, each 0.01 to 0.5 long, so the rewind starts from a clock
        // that has moved on past the last random operation.
        _w.speed = 1;
        for (int i = 0; i < 20 && _failure.empty(); ++i)
            update(uniform(0.01, 0.5));
        _w.speed = -1;
        // Steps back up to 2000 times, each 0.01 to 1.5 long. It stops once the clock lies before
        // every record's start and nothing counts as started. An empty history makes the all_of
        // true at once, so only the end index decides there.
        for (int i = 0; i < 2000 && _failure.empty(); ++i) {
            const bool before = std::all_of(_w.events().begin(), _w.events().end(),
                                            [&](const History& e) { return _w.now() < e.start; });
            if (before && _w.eventEndIndex() == 0)
                break;
            update(uniform(0.01, 1.5));
        }
        if (_w.eventEndIndex() != 0)
            fail("records still started after rewinding before every start");
        // Only the effects of records that a wipe took out of reach stay.
        if (_applied != _wipedState)
            fail("rewinding before every start did not restore the traced state");
        // Only records of the current epoch are checked: records from before a wipe are out of
        // reach and have no actions left to close them.
        for (const auto& r : _records)
            if (r->epoch == _epoch && (r->open || r->applied))
                fail("record " + std::to_string(r->key) + " still open after the rewind");
    }

    const std::string& failure() const { return _failure; }

private:
    // The range is half-open, lo included and hi excluded.
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(_rng); }
    // Returns 0 to n-1 inclusive, so n must be at least 1; callers that pick an index check for an
    // empty history first.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_rng); }

    void fail(const std::string& what) {
        // Keeps only the first failure, with the operation count and clock added. run and the
        // loops stop on it, and live() then returns false so actions return at once.
        if (_failure.empty()) {
            std::ostringstream out;
            out << what << " (operation " << _operation << ", clock " << _w.now() << ")";
            _failure = out.str();
        }
    }

    // Every action checks the record's turn first.
    bool live(const Record& r, const char* action) {
        // Comparing epochs catches actions that reach a record from before the last wipe. It
        // returns false after any failure, including the one reported here.
        if (r.epoch != _epoch)
            fail(std::string(action) + " of a wiped record " + std::to_string(r.key));
        return _failure.empty();
    }

    void apply(Record& r) {
        // _applied is the traced state that rewindEverything compares with _wipedState.
        r.applied = true;
        _applied.insert(r.key);
    }
    void unapply(Record& r) {
        r.applied = false;
        _applied.erase(r.key);
    }

    // Actions put records only while the budget of the current call lasts.
    bool spend() {
        // _budget is reset to 50 by every random operation and every update. This bounds how many
        // records nested actions can put in one call, so trigger chains and actions that put
        // records cannot go on without end.
        if (_budget <= 0)
            return false;
        --_budget;
        return true;
    }

    Record& newRecord(bool trigger) {
        // Each record is owned through unique_ptr, so the references held by Span and the pointers
        // held by trigger lambdas stay valid as the vector grows.
        _records.push_back(std::make_unique<Record>());
        Record& r = *_records.back();
        // The key is the size after the push, so keys start at 1 and stay unique across epochs.
        r.key = _records.size();
        r.epoch = _epoch;
        r.trigger = trigger;
        return r;
    }

    std::uint32_t randomParent() {
        // Three times in four it gives no parent. Otherwise it gives the id of a random record in
        // the history, which may be finished, running or planned.
        if (pick(4) != 0 || _w.events().empty())
            return History::none;
        return _w.events()[static_cast<std::size_t>(pick(static_cast<int>(_w.events().size())))].id;
    }

    class Span : public IHistory {
    public:
        Span(Schedule& s, Record& r) : _s(s), _r(r) {}
        // Each action checks the record's turn and flags, and fails when a call comes out of
        // order. Restart needs a closed, unstarted span; finish and unstart need an open one;
        // unfinish needs a closed, started one.
        void onRestart() override {
            if (!_s.live(_r, "restart"))
                return;
            if (_r.open || _r.started)
                return _s.fail("span " + std::to_string(_r.key) + " started twice");
            _r.started = true;
            _r.open = true;
            _s.apply(_r);
            // One time in three, budget allowing, it puts a child trigger within 1 of the clock on
            // either side, with this span as its parent.
            if (_s.pick(3) == 0 && _s.spend())
                _s.putTrigger(_s._w.now() + _s.uniform(-1, 1), _r.id);
        }
        void onFinish() override {
            if (!_s.live(_r, "finish"))
                return;
            if (!_r.open)
                return _s.fail("span " + std::to_string(_r.key) + " finished while closed");
            _r.open = false;
            _s.unapply(_r);
            // A span that ends itself calls endNow on its own record from inside its finish
            // action.
            if (_r.endsItself)
                _s._w.endNow(_s._w.now(), _r.id);
            _s.maybePutFromAction();
        }
        void onUnfinish() override {
            if (!_s.live(_r, "unfinish"))
                return;
            if (_r.open || !_r.started)
                return _s.fail("span " + std::to_string(_r.key) + " reopened while open or not started");
            _r.open = true;
            _s.apply(_r);
            _s.maybePutFromAction();
        }
        void onUnstart() override {
            if (!_s.live(_r, "unstart"))
                return;
            if (!_r.open)
                return _s.fail("span " + std::to_string(_r.key) + " unstarted while closed");
            _r.open = false;
            _r.started = false;
            _s.unapply(_r);
            _s.maybePutFromAction();
        }
        void update(double, double) override {
            // Progress is only expected while the span is open.
            if (_s.live(_r, "update") && !_r.open)
                _s.fail("progress of closed span " + std::to_string(_r.key));
        }

    private:
        Schedule& _s;
        Record& _r;
    };

    // Finish, reopen and unstart actions put records too, now and then, at
    // times on both sides of the clock.
    void maybePutFromAction() {
        // One time in four, budget allowing; half of these put a trigger, half a span up to 1
        // long, neither with a parent.
        if (pick(4) != 0 || !spend())
            return;
        if (pick(2) == 0)
            putTrigger(_w.now() + uniform(-1, 1), History::none);
        else
            putSpan(_w.now() + uniform(-1, 1), uniform(0, 1), History::none);
    }

    void putSpan(double start, double length, std::uint32_t parent) {
        Record& r = newRecord(false);
        // One span in four ends itself in its finish action.
        r.endsItself = pick(4) == 0;
        History h = History::make(start, start + length, std::make_shared<Span>(*this, r));
        h.parent = parent;
        // The id is taken and registered before h is moved into put. check and checkReopened find
        // records only through _byId.
        r.id = h.id;
        _byId[r.id] = &r;
        _w.put(std::move(h));
    }

    void putTrigger(double at, std::uint32_t parent) {
        Record& r = newRecord(true);
        // One trigger in three chains; its interval is the gap, 0.05 to 1, from the redo's clock
        // to the next trigger it puts.
        r.chains = pick(3) == 0;
        r.interval = uniform(0.05, 1);
        // The lambdas capture the pointer by value; the Record stays where it is inside its
        // unique_ptr.
        Record* record = &r;
        const int kind = pick(10);
        // kind 0 (1 in 10) gives 0, kinds 1 and 2 (2 in 10) give 1, and the other 7 give -1.
        const std::int32_t repeats = kind == 0 ? 0 : kind < 3 ? 1 : -1;
        History h = History::makeTrigger(
            at,
            [this, record] {
                if (!live(*record, "undo"))
                    return;
                if (!record->applied)
                    return fail("trigger " + std::to_string(record->key) + " undone while not done");
                record->started = false;
                unapply(*record);
                // A replacement, as a shot chain plans one when rewound.
                if (record->chains && spend())
                    putTrigger(_w.now() + uniform(0, 0.5), History::none);
            },
            [this, record] {
                if (!live(*record, "redo"))
                    return;
                if (record->applied || record->started)
                    return fail("trigger " + std::to_string(record->key) + " started twice");
                record->started = true;
                apply(*record);
                if (record->chains && spend())
                    putTrigger(_w.now() + record->interval, History::none);
            },
            parent, repeats);
        r.id = h.id;
        _byId[r.id] = &r;
        _w.put(std::move(h));
    }

    void update(double t) {
        // The wipe count and clock are read before the update, so a backward move or a wipe during
        // it can be seen afterwards.
        const std::uint64_t wipes = _w.wipes();
        const double old = _w.now();
        _budget = 50;
        _w.update(t);
        // checkReopened runs before any epoch change, while _byId still knows the records it
        // inspects.
        if (_w.now() < old)
            checkReopened();
        // A wipe starts a new epoch. It snapshots the traced state the final rewind must return
        // to, and forgets every id, so check fails on any record left from before.
        if (_w.wipes() != wipes) {
            ++_epoch;
            _wipedState = _applied;
            _byId.clear();
        }
        check();
    }

    void randomOperation() {
        ++_operation;
        _budget = 50;
        // The weights out of 12 are: 3 span puts, 2 trigger puts, 3 forward updates, 2 backward
        // updates (a quarter of them at speed -6), 1 outside end and 1 standing update.
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
            // One span in six has zero length.
            putSpan(_w.now() + uniform(-3, 3), pick(6) == 0 ? 0 : uniform(0, 2), randomParent());
            check();
            checkNoFinishedPlanned();
            break;
        case 3:
        case 4:
            putTrigger(_w.now() + uniform(-2, 2), randomParent());
            check();
            checkNoFinishedPlanned();
            break;
        case 5:
        case 6:
        case 7:
            _w.speed = 1;
            update(uniform(0, 0.6));
            break;
        case 8:
        case 9:
            _w.speed = pick(4) == 0 ? -6 : -1;
            update(uniform(0, 0.6));
            break;
        case 10:
            endRandomRecord();
            check();
            break;
        case 11:
            if (pick(6) == 0)
                _w.cleanHistory();
            _w.speed = 0;
            update(0.1);
            break;
        }
    }

    // Ends a record from outside, as a death action does: the caller closes
    // what it stands for first.
    void endRandomRecord() {
        if (_w.events().empty())
            return;
        // hint and id are copied from the reference before endNow is called.
        const History& e = _w.events()[static_cast<std::size_t>(pick(static_cast<int>(_w.events().size())))];
        Record* r = byId(e.id);
        const double hint = e.start;
        const std::uint32_t id = e.id;
        // Only a span of the current epoch that is still alive is closed here; triggers, wiped
        // records and records already ended are left as they are.
        if (r && !r->trigger && _w.isHistoryAlive(id)) {
            r->open = false;
            unapply(*r);
        }
        _w.endNow(hint, id);
    }

    Record* byId(std::uint32_t id) {
        const auto found = _byId.find(id);
        return found == _byId.end() ? nullptr : found->second;
    }

    // After a backward update no record below the planned ones is still
    // finished with an end after the clock: those reopen in that update.
    void checkReopened() {
        const auto& events = _w.events();
        // For example, after a rewind to 1.5, a started span still marked finished with ended 2 in
        // the started region fails here.
        for (std::int64_t i = 0; i < _w.eventEndIndex(); ++i) {
            const History& e = events[static_cast<std::size_t>(i)];
            // Records given up when due ran nothing: they have nothing to reopen.
            const Record* r = byId(e.id);
            // Requiring started skips records given up when due, which count as finished without
            // ever running.
            if (r && r->started && e.finished && !(e.ended <= _w.now()))
                fail("record " + std::to_string(byId(e.id) ? byId(e.id)->key : 0) + " ended after the clock not reopened");
        }
    }

    void checkNoFinishedPlanned() {
        const auto& events = _w.events();
        // After a put, the planned region, from the end index to the back, must hold no finished
        // record.
        for (auto i = static_cast<std::size_t>(_w.eventEndIndex()); i < events.size(); ++i)
            if (events[i].finished)
                fail("finished planned record left after a put");
    }

    void check() {
        const auto& events = _w.events();
        // Checks the region bounds 0 ≤ S ≤ E ≤ size, start order, unique ids and known records.
        // Past records must be finished. Started ones must be started or given up, with a span
        // open exactly when it is not finished. Planned ones must show no effect.
        const std::int64_t S = _w.eventStartIndex(), E = _w.eventEndIndex();
        if (!(0 <= S && S <= E && E <= static_cast<std::int64_t>(events.size())))
            return fail("index bounds out of order");
        for (std::size_t i = 1; i < events.size(); ++i)
            if (events[i].start < events[i - 1].start)
                return fail("history out of start order");
        std::set<std::uint32_t> ids;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const History& e = events[i];
            const auto position = static_cast<std::int64_t>(i);
            if (!ids.insert(e.id).second)
                return fail("one record twice in the history");
            Record* r = byId(e.id);
            // _byId is cleared on a wipe, so any record left in the history from before a wipe
            // fails here.
            if (!r)
                return fail("unknown record in the history");
            const std::string name = std::to_string(r->key);
            if (position < S && !e.finished)
                return fail("unfinished record " + name + " among the past");
            if (position < E) {
                // A record given up when due (or withdrawn) counts as started
                // and finished without having run.
                if (!r->started && !e.finished)
                    return fail("record " + name + " among the started without being started");
                if (!r->trigger && r->started && r->open == e.finished)
                    return fail("span " + name + " open state disagrees with finished");
            } else {
                if (r->open || r->applied || r->started)
                    return fail("record " + name + " in effect among the planned");
            }
        }
    }

    WorldClock _w;
    std::mt19937 _rng;
    // Holds every record of every epoch, so references from actions of wiped records stay valid
    // until the Schedule goes.
    std::vector<std::unique_ptr<Record>> _records;
    std::set<std::uint64_t> _applied;
    std::set<std::uint64_t> _wipedState;
    std::map<std::uint32_t, Record*> _byId;  // records of the current epoch
    int _epoch = 0;
    int _budget = 0;
    // Counts random operations for failure messages only.
    int _operation = 0;
    std::string _failure;
};

TEST(WorldSchedule, RandomSchedulesKeepRegionsAndTurnsAndRewindRestores) {
    // Sixty fixed seeds of 600 operations each, each followed by a full rewind; a failing seed
    // replays the same schedule.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Schedule schedule(seed);
        schedule.run(600);
        ASSERT_EQ(schedule.failure(), "");
        schedule.rewindEverything();
        ASSERT_EQ(schedule.failure(), "");
    }
}

} // namespace
} // namespace game
