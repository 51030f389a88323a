#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <string>

namespace vexa::window {

enum class WindowEventType : std::int32_t {
    Unhandled = 0,
    WindowClose = 1,
    WindowResized = 2,
    WindowMoved = 3,
    FocusLost = 4,
    FocusGained = 5,
    WindowShown = 6,
    WindowHidden = 7,
    WindowMinimized = 8,
    WindowMaximized = 9,
    WindowRestored = 10,
    TextEntered = 11,
    KeyPressed = 12,
    KeyReleased = 13,
    MouseWheelMoved = 14,
    MouseButtonPressed = 15,
    MouseButtonReleased = 16,
    MouseMoved = 17,
    MouseEntered = 18,
    MouseLeft = 19,
    ControllerButtonPressed = 20,
    ControllerButtonReleased = 21,
    ControllerAxisMoved = 22,
    ControllerAdded = 23,
    ControllerRemoved = 24,
    Quit = 25,
};

// The engine's one flat event record. Fields that share a slot are names of
// one stored value: `width` is `x` read for a resize, `key` and `axis` are
// `mousebutton`, `repeat` is the low byte of the slot that holds `axisValue`.
struct WindowEvent {
    std::int32_t type = 0;
    std::int32_t xrel = 0;
    std::int32_t yrel = 0;
    std::int32_t controllerID = 0;
    std::string text;

    std::int32_t& x() { return _x; }
    std::int32_t x() const { return _x; }
    std::int32_t& width() { return _x; }
    std::int32_t width() const { return _x; }
    std::int32_t& y() { return _y; }
    std::int32_t y() const { return _y; }
    std::int32_t& height() { return _y; }
    std::int32_t height() const { return _y; }

    std::int32_t& mousebutton() { return _button; }
    std::int32_t mousebutton() const { return _button; }
    std::int32_t& key() { return _button; }
    std::int32_t key() const { return _button; }
    std::int32_t& axis() { return _button; }
    std::int32_t axis() const { return _button; }

    std::int16_t& axisValue() { return _value; }
    std::int16_t axisValue() const { return _value; }
    std::uint8_t repeat() const { return std::uint8_t(std::uint16_t(_value) & 0xFF); }
    void repeat(std::uint8_t value) { _value = std::int16_t(value); }

    WindowEventType eventType() const { return WindowEventType(type); }

    // Sets `type` and the fields of that type from `event`; the other fields
    // keep what they held. An attached game controller is opened, so that its
    // buttons and axes are reported.
    void fromSDL(const SDL_Event& event);

private:
    std::int32_t _x = 0;
    std::int32_t _y = 0;
    std::int32_t _button = 0;
    std::int16_t _value = 0;
};

// A controller axis value with its dead zone cleared: magnitudes below the
// axis's threshold become 0 (7849 for the left stick, 8689 for the right,
// 30 for the triggers); -32768 becomes -32767.
std::int16_t deadZoned(int axis, std::int16_t value);

} // namespace vexa::window
