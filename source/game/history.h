#pragma once

// One record of the world's history: a span of world time (an instant for a
// trigger) with the actions that redo and undo one piece of game state.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

namespace game {

// An object whose whole life is one history record.
class IHistory {
public:
    virtual ~IHistory() = default;
    virtual void onUnstart() = 0;
    virtual void onRestart() = 0;
    virtual void onFinish() = 0;
    virtual void onUnfinish() = 0;
    virtual void update(double progress, double deltaTime) = 0;
};

struct History {
    using Action = std::function<void()>;
    using Progress = std::function<void(double progress, double deltaTime)>;

    // The parent id that means "no parent".
    static constexpr std::uint32_t none = 0xFFFFFFFF;

    // Id of the next record made. Process-wide; the history wipe sets it back
    // to 0, so ids are unique only between two wipes.
    static inline std::uint32_t counter = 0;

    double start = 0;
    double end = 0;
    // Finished, or will not (again) start.
    bool finished = false;
    std::uint32_t id = 0;
    // The record that must be alive for this one to start.
    std::uint32_t parent = none;
    // World time at which the record actually ended; NaN while it has not.
    double ended = std::numeric_limits<double>::quiet_NaN();
    // -1 unlimited, 0 never, n > 0 counts down at each start.
    std::int32_t remainingRestarts = -1;

    // A span [start, end] acted out by `callbacks`; no parent, unlimited restarts.
    static History make(double start, double end, std::shared_ptr<IHistory> callbacks);
    // A span [at, at + length]: `redo` on start and on reopening, `undo` on
    // finish and on unstart.
    static History makeSimple(double at, double length, Action undo, Action redo, Progress update,
                              std::uint32_t parent, std::int32_t repeats);
    // An instant: `redo` when the clock reaches it, `undo` when it runs back before it.
    static History makeTrigger(double at, Action undo, Action redo, std::uint32_t parent, std::int32_t repeats);

    // The actions, shared by copies of the record. The world holds the block
    // across a call, so an action keeps living while the call that runs it
    // moves or drops its record. Each runner runs its action when one is set.
    struct Actions {
        Action unstart, restart, finish, unfinish;
        Progress progress;

        void onUnstart() const { if (unstart) unstart(); }
        void onRestart() const { if (restart) restart(); }
        void onFinish() const { if (finish) finish(); }
        void onUnfinish() const { if (unfinish) unfinish(); }
        void update(double value, double deltaTime) const { if (progress) progress(value, deltaTime); }
    };

    // What the world runs for this record.
    const Actions& actions() const { return *_actions; }

private:
    friend class WorldClock;

    static History record(double start, double end, Actions actions, std::uint32_t parent, std::int32_t repeats);

    static const std::shared_ptr<const Actions>& noActions();

    // Never null.
    std::shared_ptr<const Actions> _actions = noActions();
    // Order in which the world took the record in; lets a step of the world's
    // update tell the records that its own actions put, and names the record
    // as the cause of what its actions put.
    std::uint64_t _serial = 0;
    // The clock at which the world last started the record; NaN while it is
    // not started.
    double _startedAt = std::numeric_limits<double>::quiet_NaN();
    // Taken back by a backward step and waiting, finished, to be started again
    // at the step's clock.
    bool _pending = false;
    // Its cause was undone: it never acts again.
    bool _withdrawn = false;
    // Given up when due (its parent not alive, no restarts left): it counts as
    // started and finished, having run nothing, until a backward step to the
    // clock of that decision or before takes it back.
    bool _discarded = false;
};

} // namespace game
