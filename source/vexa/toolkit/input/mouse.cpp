/*
 * Keeps a per-thread record of the pointer, wheel and buttons, updated from window events through
 * handle: motion sets the position and its delta, wheel steps add to running sums, and button
 * events record a button as up or down.
 */
#include "vexa/toolkit/input/mouse.h"

namespace vexa::toolkit::input {

thread_local Mouse Mouse::instance;

void Mouse::move(int newX, int newY, int newDX, int newDY) {
    x = newX;
    y = newY;
    dx = newDX;
    dy = newDY;
}

// Derives the delta from the last position: moving from (10, 5) to (14, 3) gives dx 4 and dy -2.
void Mouse::moveTo(int newX, int newY) { move(newX, newY, newX - x, newY - y); }

void Mouse::scroll(int stepX, int stepY) {
    wheelX += stepX;
    wheelY += stepY;
    wheelDX = stepX;
    wheelDY = stepY;
}

void Mouse::click(int button, bool down) {
    if (button < 0 || std::size_t(button) >= buttons.size())
        return;
    buttons[std::size_t(button)] = down;
}

void Mouse::handle(const window::WindowEvent& event) {
    using window::WindowEventType;
    switch (event.eventType()) {
    case WindowEventType::MouseWheelMoved:
        scroll(event.x(), event.y());
        break;
    case WindowEventType::MouseButtonPressed:
    case WindowEventType::MouseButtonReleased:
        // A button event can come without a motion event before it.
        if (event.x() != x || event.y() != y)
            moveTo(event.x(), event.y());
        click(event.mousebutton(), event.eventType() == WindowEventType::MouseButtonPressed);
        break;
    case WindowEventType::MouseMoved:
        // Takes the relative motion from the event itself rather than deriving it from the stored
        // position.
        move(event.x(), event.y(), event.xrel, event.yrel);
        break;
    default:
        break;
    }
}

} // namespace vexa::toolkit::input
