// Random schedules with records that outlast the run, puts, early ends and
// liveness queries from inside actions, and backward steps: the whole trace of
// callbacks and query results is pinned, and every liveness answer is checked
// against a walk over the started records at the moment it is asked.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/world.h"
#include "support/historytrace.h"

namespace game {
namespace {

using testing::number;

// Drives a WorldClock through a random schedule drawn from a seeded mt19937, feeding every
// callback and query result to note, so the digest pins the trace and _failure keeps the first
// liveness answer that disagrees with the walk. History::counter is static, and resetting it here
// keeps one seed's trace independent of the cases run before it.
class TracedSchedule {
public:
    explicit TracedSchedule(unsigned seed) : _rng(seed) { History::counter = 0; }

    // Stops early once a failure is recorded. Each operation gets a fresh budget of 30 reactions,
    // and the start index, end index and record count after it go into the digest, so a shift of
    // the started region changes it.
    void run(int operations) {
        for (int i = 0; i < operations && _failure.empty(); ++i) {
            _budget = 30;
            operation();
            checkAllAlive();
            note({"regions ", std::to_string(_w.eventStartIndex()), " ", std::to_string(_w.eventEndIndex()), " ",
                  std::to_string(_w.events().size())});
        }
    }

    // FNV-1a over the trace: a change of any callback, argument, order or
    // query result changes it.
    std::uint64_t digest() const { return _digest; }
    std::size_t lines() const { return _lines; }
    const std::string& failure() const { return _failure; }

private:
    // Each transition callback notes its name and then lets the schedule react, so puts, ends and
    // queries happen from inside the world's own callbacks; update only notes.
    class Actor : public IHistory {
    public:
        Actor(TracedSchedule& s, std::string name) : _s(s), _name(std::move(name)) {}
        void onUnstart() override { act("unstart"); }
        void onRestart() override { act("restart"); }
        void onFinish() override { act("finish"); }
        void onUnfinish() override { act("unfinish"); }
        void update(double progress, double deltaTime) override {
            _s.note({_name, " update(", number(progress), ", ", number(deltaTime), ")"});
        }

    private:
        void act(const char* what) {
            _s.note({_name, " ", what});
            _s.react();
        }
        TracedSchedule& _s;
        std::string _name;
    };

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(_rng); }
    // Returns 0 to n-1; n must be positive, so callers check for an empty event list first.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_rng); }

    // Pieces are concatenated and each call ends with a newline, so only line boundaries, not
    // piece boundaries, shape the digest; _lines is reported on failure and on a digest mismatch.
    void note(std::initializer_list<std::string_view> pieces) {
        for (std::string_view piece : pieces)
            hash(piece);
        hash("\n");
        ++_lines;
    }
    // One 64-bit FNV-1a step per byte: xor, then multiply by the FNV prime. The unsigned char cast
    // keeps bytes above 127 from sign-extending.
    void hash(std::string_view text) {
        for (char c : text) {
            _digest ^= static_cast<unsigned char>(c);
            _digest *= 0x100000001b3ull;
        }
    }

    // Only the first failure is kept, with the line count and clock, so the spot in the trace can
    // be found.
    void fail(const std::string& what) {
        if (_failure.empty())
            _failure = what + ", line " + std::to_string(_lines) + ", clock " + number(_w.now());
    }

    // Reference answer: none counts as alive; otherwise only records in [eventStartIndex,
    // eventEndIndex) are scanned, the first with the id decides, and an id that is absent or only
    // outside that region is not alive.
    bool aliveByWalk(std::uint32_t id) const {
        if (id == History::none)
            return true;
        for (std::int64_t i = _w.eventStartIndex(); i < _w.eventEndIndex(); ++i) {
            const History& e = _w.events()[static_cast<std::size_t>(i)];
            if (e.id == id)
                return !e.finished;
        }
        return false;
    }

    // The world's answer is returned even on a mismatch, so the trace follows what the world said.
    bool alive(std::uint32_t id) {
        const bool answer = _w.isHistoryAlive(id);
        if (answer != aliveByWalk(id))
            fail(std::string("isHistoryAlive(").append(std::to_string(id)).append(") disagrees with the started records"));
        return answer;
    }

    // Every record is asked, started or not, plus an id above History::counter, which the walk
    // reports as not alive unless some record carries it.
    void checkAllAlive() {
        for (const History& e : _w.events())
            alive(e.id);
        alive(History::counter + 7);
    }

    std::uint32_t randomId() {
        if (_w.events().empty() || pick(5) == 0)
            return History::none;
        return _w.events()[static_cast<std::size_t>(pick(static_cast<int>(_w.events().size())))].id;
    }

    // A record: now and then one that outlasts the run, like a boss's life.
    History make() {
        // Within 3 of now, so some records start in the past.
        const double start = _w.now() + uniform(-3, 3);
        const std::string name = std::string("r").append(std::to_string(++_made));
        const int kind = pick(10);
        // Kind 0 (1 in 10) ends 1e6 after its start, kinds 1 and 2 have zero length, and the rest
        // last up to 2; kind 5 with a draw of 1.2 ends at start + 1.2.
        History h = History::make(start, start + (kind == 0 ? 1e6 : kind < 3 ? 0 : uniform(0, 2)),
                                  std::make_shared<Actor>(*this, name));
        h.parent = pick(4) == 0 ? randomId() : History::none;
        h.remainingRestarts = pick(8) == 0 ? 1 : -1;
        return h;
    }

    // Actions put, end and ask while the budget of the current call lasts.
    void react() {
        // Only one callback in three reacts, and at most 30 per operation, so chains of reentrant
        // reactions end. Of those that do react, half put, a quarter end and a quarter query.
        if (_budget <= 0 || pick(3) != 0)
            return;
        // Spent before acting, since acting can re-enter react through the callbacks.
        --_budget;
        switch (pick(4)) {
        case 0:
        case 1:
            _w.put(make());
            break;
        case 2:
            endRandom();
            break;
        case 3: {
            const std::uint32_t id = randomId();
            note({"alive ", alive(id) ? "1" : "0"});
            break;
        }
        }
    }

    void endRandom() {
        if (_w.events().empty())
            return;
        const History& e = _w.events()[static_cast<std::size_t>(pick(static_cast<int>(_w.events().size())))];
        // Any record may be chosen, started, finished or not yet begun. Its start and id are read
        // as arguments before endNow runs, so the reference is not used after the world changes.
        _w.endNow(e.start + uniform(-1, 1), e.id);
    }

    // A negative speed steps backward, and speed 0 advances nothing; the noted number is the
    // signed clock step.
    void update(double speed, double t) {
        _w.speed = speed;
        note({"update ", number(speed * t)});
        _w.update(t);
    }

    void operation() {
        // Weights out of 12: three put, one holds or puts, three step forward, two step backward
        // (a quarter of those at speed -6), one ends, one steps at speed 0 (a quarter of those
        // after a wipe), and one steps by zero time.
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
            _w.put(make());
            break;
        case 3:
            // Made now, put later, perhaps after a wipe: ids then repeat.
            if (_held)
                _w.put(std::move(*std::exchange(_held, std::nullopt)));
            else
                _held = make();
            break;
        case 4:
        case 5:
        case 6:
            update(1, uniform(0, 0.6));
            break;
        case 7:
        case 8:
            update(pick(4) == 0 ? -6 : -1, uniform(0, 0.6));
            break;
        case 9:
            endRandom();
            break;
        case 10:
            if (pick(4) == 0)
                _w.cleanHistory();
            update(0, 0.1);
            break;
        case 11:
            update(1, 0);
            break;
        }
    }

    WorldClock _w;
    std::mt19937 _rng;
    // A record made but not yet put; it is put on the next hit of case 3.
    std::optional<History> _held;
    int _made = 0;
    int _budget = 0;
    // FNV-1a 64-bit offset basis.
    std::uint64_t _digest = 0xcbf29ce484222325ull;
    std::size_t _lines = 0;
    // Empty while every liveness answer has matched the walk.
    std::string _failure;
};

// Each seed runs 800 operations. The ASSERT stops at the first seed with a liveness mismatch,
// before its digest is compared.
TEST(WorldTrace, RandomSchedulesWithLongRecordsKeepTheirTraces) {
    // Traces of the history as it walked every started record on each step;
    // a mismatch prints the new digest.
    struct Case {
        unsigned seed;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {1, 9174981993774944228ull},
        {2, 2268292198550354761ull},
        {3, 12036524755671426122ull},
        {4, 4780262089521750841ull},
        {5, 12741475631164019661ull},
        {6, 7989578740429298195ull},
        {7, 3038962188723385723ull},
        {8, 3888480738774076628ull},
        {9, 66807092987216210ull},
        {10, 9525583408856301064ull},
        {11, 9314592835522003804ull},
        {12, 4665466880800819009ull},
        {13, 5701710853090216866ull},
        {14, 15439642435163073739ull},
        {15, 13526924625287398377ull},
        {16, 10779985290759090402ull},
        {17, 7570924007241648714ull},
        {18, 13845937163062293013ull},
        {19, 8860341191320592305ull},
        {20, 13398959596584220967ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        TracedSchedule schedule(c.seed);
        schedule.run(800);
        ASSERT_EQ(schedule.failure(), "");
        EXPECT_EQ(schedule.digest(), c.digest) << schedule.lines() << " lines";
    }
}

} // namespace
} // namespace game
