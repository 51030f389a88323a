#pragma once

// Who put which record into the history. A record put while another record's
// action runs belongs to that record; one put inside a scope (a level event's
// firing) belongs to the scope's list; any other one belongs to the frame at
// whose clock it was put (a hit, a player's shot). When the cause is undone,
// whatever it put goes back with it.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace game {

// Where to find a record of the history: its start and its id (ids are unique
// between two wipes).
struct RecordRef {
    double start;
    std::uint32_t id;
};

class PutJournal {
public:
    // Notes that the record with serial `cause` put `child`.
    void attach(std::uint64_t cause, RecordRef child) { _children[cause].push_back(child); }

    // What `cause` put, forgotten here: its undo takes it back.
    std::vector<RecordRef> take(std::uint64_t cause) {
        const auto found = _children.find(cause);
        if (found == _children.end())
            return {};
        std::vector<RecordRef> children = std::move(found->second);
        _children.erase(found);
        return children;
    }

    // Notes a record put by the frame at `clock`, outside every action and scope.
    void attachToFrame(double clock, RecordRef child) { _frames.push_back({clock, child}); }

    // The records put by frames at `clock` or later, forgotten here. Frame puts
    // come in non-decreasing order of their clock, as the frames that a
    // backward step replaces are taken off first.
    std::vector<RecordRef> takeFramesFrom(double clock) {
        std::vector<RecordRef> taken;
        while (!_frames.empty() && _frames.back().clock >= clock) {
            taken.push_back(_frames.back().child);
            _frames.pop_back();
        }
        return taken;
    }

    void clear() {
        _children.clear();
        _frames.clear();
    }

    std::size_t causes() const { return _children.size(); }
    std::size_t framePuts() const { return _frames.size(); }

private:
    struct FramePut {
        double clock;
        RecordRef child;
    };
    std::unordered_map<std::uint64_t, std::vector<RecordRef>> _children;
    std::vector<FramePut> _frames;
};

} // namespace game
