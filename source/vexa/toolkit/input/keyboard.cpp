/*
 * Keeps a per-thread record of which keys are down: press and release events set or clear a code,
 * and isPressed reads it back, with a code never set reading as up.
 */
#include "vexa/toolkit/input/keyboard.h"

namespace vexa::toolkit::input {

thread_local Keyboard Keyboard::instance;

bool Keyboard::isPressed(int key) const {
    // A negative key wraps to a large unsigned code, so it goes to the map and never indexes the
    // table.
    auto code = std::uint32_t(key);
    if (code < keys.size())
        return keys[code];
    auto found = extendedKeys.find(code);
    return found != extendedKeys.end() && found->second;
}

void Keyboard::set(int key, bool down) {
    auto code = std::uint32_t(key);
    if (code < keys.size())
        keys[code] = down;
    else
        extendedKeys[code] = down;
}

void Keyboard::keyDown(int key) { set(key, true); }

void Keyboard::keyUp(int key) { set(key, false); }

void Keyboard::handle(const window::WindowEvent& event) {
    switch (event.eventType()) {
    case window::WindowEventType::KeyPressed:
        keyDown(event.key());
        break;
    case window::WindowEventType::KeyReleased:
        keyUp(event.key());
        break;
    default:
        break;
    }
}

} // namespace vexa::toolkit::input
