#pragma once

#include "vexa/window/windowevent.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace vexa::toolkit::input {

// Which keys are down, by SDL key code. Character codes (below 256) are
// answered from a fixed table; the few large codes ever seen live in a map.
struct Keyboard {
    std::array<bool, 256> keys{};
    std::unordered_map<std::uint32_t, bool> extendedKeys;

    bool isPressed(int key) const;
    void keyDown(int key);
    void keyUp(int key);
    // Key presses and releases; automatic repeats change nothing.
    void handle(const window::WindowEvent& event);
    // A copy with a map of its own.
    Keyboard dup() const { return *this; }

    // The calling thread's record, fed by the application's default event handler.
    static thread_local Keyboard instance;

private:
    void set(int key, bool down);
};

} // namespace vexa::toolkit::input
