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
        actions.onUnstart = [callbacks] { callbacks->onUnstart(); };
        actions.onRestart = [callbacks] { callbacks->onRestart(); };
        actions.onFinish = [callbacks] { callbacks->onFinish(); };
        actions.onUnfinish = [callbacks] { callbacks->onUnfinish(); };
        actions.update = [callbacks](double progress, double deltaTime) { callbacks->update(progress, deltaTime); };
    }
    return record(start, end, std::move(actions), none, -1);
}

History History::makeSimple(double at, double length, Action undo, Action redo, Progress update,
                            std::uint32_t parent, std::int32_t repeats) {
    Actions actions;
    actions.onUnstart = undo;
    actions.onFinish = std::move(undo);
    actions.onRestart = redo;
    actions.onUnfinish = std::move(redo);
    actions.update = std::move(update);
    return record(at, at + length, std::move(actions), parent, repeats);
}

History History::makeTrigger(double at, Action undo, Action redo, std::uint32_t parent, std::int32_t repeats) {
    Actions actions;
    actions.onUnstart = std::move(undo);
    actions.onRestart = std::move(redo);
    return record(at, at, std::move(actions), parent, repeats);
}

void History::onUnstart() const {
    if (_actions && _actions->onUnstart)
        _actions->onUnstart();
}

void History::onRestart() const {
    if (_actions && _actions->onRestart)
        _actions->onRestart();
}

void History::onFinish() const {
    if (_actions && _actions->onFinish)
        _actions->onFinish();
}

void History::onUnfinish() const {
    if (_actions && _actions->onUnfinish)
        _actions->onUnfinish();
}

void History::update(double progress, double deltaTime) const {
    if (_actions && _actions->update)
        _actions->update(progress, deltaTime);
}

} // namespace game
