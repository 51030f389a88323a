/*
 * Builds history records: record stamps each with the next id from the process-wide counter and
 * freezes its actions in one shared, immutable block. make, makeSimple and makeTrigger only choose
 * which action runs at which edge, then hand over to record.
 */
#include "game/history.h"

#include <utility>

namespace game {

History History::record(double start, double end, Actions actions, std::uint32_t parent, std::int32_t repeats) {
    History made;
    made.start = start;
    made.end = end;
    made.id = counter++;
    made.parent = parent;
    made.remainingRestarts = repeats;
    made._actions = std::make_shared<const Actions>(std::move(actions));
    return made;
}

History History::make(double start, double end, std::shared_ptr<IHistory> callbacks) {
    Actions actions;
    if (callbacks) {
        // Each lambda holds its own copy of the pointer, so the callbacks object lives as long as
        // the actions block.
        actions.unstart = [callbacks] { callbacks->onUnstart(); };
        actions.restart = [callbacks] { callbacks->onRestart(); };
        actions.finish = [callbacks] { callbacks->onFinish(); };
        actions.unfinish = [callbacks] { callbacks->onUnfinish(); };
        actions.progress = [callbacks](double progress, double deltaTime) { callbacks->update(progress, deltaTime); };
    }
    return record(start, end, std::move(actions), none, -1);
}

History History::makeSimple(double at, double length, Action undo, Action redo, Progress update,
                            std::uint32_t parent, std::int32_t repeats) {
    Actions actions;
    // Copied before the move below; the other order would leave unstart empty. The same holds for
    // redo.
    actions.unstart = undo;
    actions.finish = std::move(undo);
    actions.restart = redo;
    actions.unfinish = std::move(redo);
    actions.progress = std::move(update);
    return record(at, at + length, std::move(actions), parent, repeats);
}

History History::makeTrigger(double at, Action undo, Action redo, std::uint32_t parent, std::int32_t repeats) {
    Actions actions;
    // An instant: only unstart and restart are set, so finishing and progress run nothing.
    actions.unstart = std::move(undo);
    actions.restart = std::move(redo);
    return record(at, at, std::move(actions), parent, repeats);
}

const std::shared_ptr<const History::Actions>& History::noActions() {
    static const std::shared_ptr<const Actions> none = std::make_shared<const Actions>();
    return none;
}

} // namespace game
