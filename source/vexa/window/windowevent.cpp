/*
 * Turns SDL events into the engine's WindowEvent record and cleans up controller axis readings.
 * fromSDL picks a WindowEventType from the SDL event type, using windowSubEvent for window
 * sub-events. It writes only the slots that type uses and leaves the rest of the record as it was,
 * so a reused record still carries values from earlier events. Controller axis values go through
 * deadZoned before they are stored, and a newly added controller is opened here.
 */
#include "vexa/window/windowevent.h"

#include <SDL2/SDL_gamecontroller.h>

#include <cstdlib>
#include <cstring>

namespace vexa::window {

// The work is done in int, so the magnitude test needs no casts. For example, a left-stick X of
// 5000 is below 7849 and returns 0, while a right-stick Y of -9000 has magnitude 9000, which is at
// least 8689, so it is kept as -9000.
std::int16_t deadZoned(int axis, std::int16_t value) {
    int v = value == -32768 ? -32767 : value;
    int threshold = 0;
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_LEFTY:
        threshold = 7849;
        break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
    case SDL_CONTROLLER_AXIS_RIGHTY:
        threshold = 8689;
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        threshold = 30;
        break;
    // Any other axis keeps a threshold of 0, and no magnitude is below 0, so its value passes
    // through unchanged apart from the -32768 clamp.
    default:
        break;
    }
    return std::int16_t(std::abs(v) < threshold ? 0 : v);
}

namespace {

WindowEventType windowSubEvent(std::uint8_t event) {
    switch (event) {
    case SDL_WINDOWEVENT_CLOSE: return WindowEventType::WindowClose;
    case SDL_WINDOWEVENT_RESIZED: return WindowEventType::WindowResized;
    case SDL_WINDOWEVENT_MOVED: return WindowEventType::WindowMoved;
    case SDL_WINDOWEVENT_FOCUS_LOST: return WindowEventType::FocusLost;
    case SDL_WINDOWEVENT_FOCUS_GAINED: return WindowEventType::FocusGained;
    case SDL_WINDOWEVENT_SHOWN: return WindowEventType::WindowShown;
    case SDL_WINDOWEVENT_HIDDEN: return WindowEventType::WindowHidden;
    case SDL_WINDOWEVENT_MINIMIZED: return WindowEventType::WindowMinimized;
    case SDL_WINDOWEVENT_MAXIMIZED: return WindowEventType::WindowMaximized;
    case SDL_WINDOWEVENT_RESTORED: return WindowEventType::WindowRestored;
    case SDL_WINDOWEVENT_ENTER: return WindowEventType::MouseEntered;
    case SDL_WINDOWEVENT_LEAVE: return WindowEventType::MouseLeft;
    default: return WindowEventType::Unhandled; // exposed, size changed and the rest
    }
}

} // namespace

void WindowEvent::fromSDL(const SDL_Event& event) {
    auto set = [this](WindowEventType t) { type = std::int32_t(t); };
    switch (event.type) {
    case SDL_WINDOWEVENT: {
        WindowEventType sub = windowSubEvent(event.window.event);
        set(sub);
        // Only resize and move carry a position or size in data1 and data2; the other window
        // sub-events leave x and y as they were.
        if (sub == WindowEventType::WindowResized || sub == WindowEventType::WindowMoved) {
            _x = event.window.data1;
            _y = event.window.data2;
        }
        break;
    }
    case SDL_TEXTINPUT:
        set(WindowEventType::TextEntered);
        // The native buffer ends in a zero byte; never read past its 31 text bytes.
        text.assign(event.text.text, strnlen(event.text.text, sizeof event.text.text - 1));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        set(event.type == SDL_KEYDOWN ? WindowEventType::KeyPressed : WindowEventType::KeyReleased);
        _button = event.key.keysym.sym;
        // This writes the same slot that axisValue reads, so a key event overwrites any earlier
        // axis value held in the record.
        repeat(event.key.repeat);
        break;
    case SDL_MOUSEWHEEL:
        set(WindowEventType::MouseWheelMoved);
        _x = event.wheel.x;
        _y = event.wheel.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        set(event.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::MouseButtonPressed
                                              : WindowEventType::MouseButtonReleased);
        _x = event.button.x;
        _y = event.button.y;
        _button = event.button.button;
        break;
    case SDL_MOUSEMOTION:
        set(WindowEventType::MouseMoved);
        _x = event.motion.x;
        _y = event.motion.y;
        xrel = event.motion.xrel;
        yrel = event.motion.yrel;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        set(event.type == SDL_CONTROLLERBUTTONDOWN ? WindowEventType::ControllerButtonPressed
                                                   : WindowEventType::ControllerButtonReleased);
        controllerID = event.cbutton.which;
        _button = event.cbutton.button;
        break;
    case SDL_CONTROLLERAXISMOTION:
        set(WindowEventType::ControllerAxisMoved);
        controllerID = event.caxis.which;
        // The axis index goes into the slot that key and mousebutton also read, so the event type
        // decides which name applies.
        _button = event.caxis.axis;
        _value = deadZoned(event.caxis.axis, event.caxis.value);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        set(WindowEventType::ControllerAdded);
        controllerID = event.cdevice.which;
        // Opened so that its events arrive; the handle lives as long as SDL does.
        SDL_GameControllerOpen(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        set(WindowEventType::ControllerRemoved);
        controllerID = event.cdevice.which;
        break;
    case SDL_QUIT:
        set(WindowEventType::Quit);
        break;
    // Any SDL event type not listed here becomes Unhandled, and all fields besides type keep their
    // earlier values.
    default:
        set(WindowEventType::Unhandled);
        break;
    }
}

} // namespace vexa::window
