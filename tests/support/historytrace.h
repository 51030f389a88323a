#pragma once

// Records whose actions write what they do into a shared trace, for the tests
// of the world's history.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/history.h"

namespace game::testing {

using Trace = std::vector<std::string>;

inline std::string number(double value) {
    if (value != value)
        return "nan";
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

class TracedActions : public IHistory {
public:
    TracedActions(Trace& trace, std::string name) : _trace(trace), _name(std::move(name)) {}

    void onUnstart() override { _trace.push_back(_name + " unstart"); }
    void onRestart() override { _trace.push_back(_name + " restart"); }
    void onFinish() override { _trace.push_back(_name + " finish"); }
    void onUnfinish() override { _trace.push_back(_name + " unfinish"); }
    void update(double progress, double deltaTime) override {
        _trace.push_back(_name + " update(" + number(progress) + ", " + number(deltaTime) + ")");
    }

private:
    Trace& _trace;
    std::string _name;
};

// A span [start, end] whose actions are traced under `name`.
inline History tracedSpan(Trace& trace, const std::string& name, double start, double end) {
    return History::make(start, end, std::make_shared<TracedActions>(trace, name));
}

} // namespace game::testing
