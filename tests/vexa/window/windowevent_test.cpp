/*
 * Tests WindowEvent::fromSDL, which turns a native SDL_Event into an event type number and the few
 * fields that type uses. Fields flattens an event into comparable values. fieldsOf also checks
 * that each pair of accessor names reads the same storage, so cases list only one name per slot.
 * Small builders fill just the native union members a case needs and leave the rest zeroed. The
 * table covers each mapped type, native events left at type 0 with nothing set, controller axis
 * dead zones and text, and later tests check that other fields are kept and that text is copied.
 */
#include "vexa/window/windowevent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace vexa::window {
namespace {

// Every field of a record, the shared slots read through each of their names.
struct Fields {
    // `valueSlot`: `axisValue` and `repeat` share it.
    int type = 0, x = 0, y = 0, xrel = 0, yrel = 0, button = 0, controllerID = 0, valueSlot = 0;
    std::string text;

    // Defaulted comparison lets a whole translated record be checked with one EXPECT_EQ.
    friend bool operator==(const Fields&, const Fields&) = default;
};

// width and height alias x and y, key and axis alias the button slot, and repeat reads as the axis
// value cast to uint8, so each pair must read equal.
Fields fieldsOf(const WindowEvent& e) {
    EXPECT_EQ(e.width(), e.x());
    EXPECT_EQ(e.height(), e.y());
    EXPECT_EQ(e.key(), e.mousebutton());
    EXPECT_EQ(e.axis(), e.mousebutton());
    EXPECT_EQ(e.repeat(), std::uint8_t(e.axisValue()));
    return {e.type, e.x(), e.y(), e.xrel, e.yrel, e.mousebutton(), e.controllerID, e.axisValue(), e.text};
}

// Lets gtest print both records in full when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << "{type " << f.type << ", x " << f.x << ", y " << f.y << ", rel " << f.xrel << "," << f.yrel
               << ", button " << f.button << ", controller " << f.controllerID << ", axisValue/repeat " << f.valueSlot
               << ", text \"" << f.text << "\"}";
}

// Window sub-events carry their two numbers in data1 and data2, which resize and move report as x
// and y.
SDL_Event windowSub(std::uint8_t sub, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = sub;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// The reported key code is expected to come from sym; for example, SDLK_x gives 120.
SDL_Event key(std::uint32_t type, SDL_Keycode sym, std::uint8_t repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_SCANCODE_A; // must not be what is reported
    e.key.repeat = repeat;
    return e;
}

// Controller 3 by default, so every axis case that does not pass which expects controllerID 3.
SDL_Event axis(std::uint8_t number, std::int16_t value, SDL_JoystickID which = 3) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = number;
    e.caxis.value = value;
    return e;
}

SDL_Event button(std::uint32_t type, std::uint8_t number, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = number;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// strncpy pads the rest of the buffer with zeros when the source is shorter, so strings shorter
// than the buffer stay terminated.
SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

// For types that need no dedicated builder; fill, if given, writes the union member that type
// uses.
SDL_Event of(std::uint32_t type, const std::function<void(SDL_Event&)>& fill = {}) {
    SDL_Event e{};
    e.type = type;
    if (fill)
        fill(e);
    return e;
}

TEST(WindowEventTest, TranslatesEachNativeEventIntoItsTypeAndFields) {
    struct Case {
        const char* name;
        SDL_Event native;
        Fields expected;
    };
    // Type 0 with nothing set means the native event is not translated. Axis values inside a dead
    // zone read as 0. For axes 0 and 1 the edge is 7849, so 7848 gives 0 while 7849 and -7849 pass
    // through; for axes 2 and 3 it is 8689, and for 4 and 5 it is 30. -32768 is reported as
    // -32767, and axis 9 keeps even a value of 5.
    const Case cases[] = {
        {"exposed", windowSub(SDL_WINDOWEVENT_EXPOSED, 5, 6), {}},
        {"size changed", windowSub(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768), {}},
        {"joystick axis", of(SDL_JOYAXISMOTION, [](SDL_Event& e) { e.jaxis.value = 20000; }), {}},
        {"close", windowSub(SDL_WINDOWEVENT_CLOSE), {.type = 1}},
        {"resized", windowSub(SDL_WINDOWEVENT_RESIZED, 1024, 768), {.type = 2, .x = 1024, .y = 768}},
        {"moved", windowSub(SDL_WINDOWEVENT_MOVED, -20, 40), {.type = 3, .x = -20, .y = 40}},
        {"focus lost", windowSub(SDL_WINDOWEVENT_FOCUS_LOST), {.type = 4}},
        {"focus gained", windowSub(SDL_WINDOWEVENT_FOCUS_GAINED), {.type = 5}},
        {"shown", windowSub(SDL_WINDOWEVENT_SHOWN), {.type = 6}},
        {"hidden", windowSub(SDL_WINDOWEVENT_HIDDEN), {.type = 7}},
        {"minimized", windowSub(SDL_WINDOWEVENT_MINIMIZED), {.type = 8}},
        {"maximized", windowSub(SDL_WINDOWEVENT_MAXIMIZED), {.type = 9}},
        {"restored", windowSub(SDL_WINDOWEVENT_RESTORED), {.type = 10}},
        {"entered", windowSub(SDL_WINDOWEVENT_ENTER), {.type = 18}},
        {"left", windowSub(SDL_WINDOWEVENT_LEAVE), {.type = 19}},
        {"text", text("\xC3\xA9"), {.type = 11, .text = "\xC3\xA9"}},
        {"text of 31 bytes", text("0123456789012345678901234567890"),
         {.type = 11, .text = "0123456789012345678901234567890"}},
        {"x down", key(SDL_KEYDOWN, SDLK_x, 0), {.type = 12, .button = 120}},
        {"x repeated", key(SDL_KEYDOWN, SDLK_x, 1), {.type = 12, .button = 120, .valueSlot = 1}},
        {"x up", key(SDL_KEYUP, SDLK_x, 0), {.type = 13, .button = 120}},
        {"left arrow down", key(SDL_KEYDOWN, SDLK_LEFT, 0), {.type = 12, .button = 0x40000050}},
        {"wheel", of(SDL_MOUSEWHEEL, [](SDL_Event& e) { e.wheel.x = -1, e.wheel.y = 2; }),
         {.type = 14, .x = -1, .y = 2}},
        {"button down", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 110, 50),
         {.type = 15, .x = 110, .y = 50, .button = 3}},
        {"button up", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 2), {.type = 16, .x = 1, .y = 2, .button = 1}},
        {"motion",
         of(SDL_MOUSEMOTION, [](SDL_Event& e) { e.motion.x = 100, e.motion.y = 50, e.motion.xrel = 3, e.motion.yrel = -2; }),
         {.type = 17, .x = 100, .y = 50, .xrel = 3, .yrel = -2}},
        {"controller button down",
         of(SDL_CONTROLLERBUTTONDOWN, [](SDL_Event& e) { e.cbutton.which = 3, e.cbutton.button = SDL_CONTROLLER_BUTTON_Y; }),
         {.type = 20, .button = 3, .controllerID = 3}},
        {"controller button up",
         of(SDL_CONTROLLERBUTTONUP, [](SDL_Event& e) { e.cbutton.which = 3, e.cbutton.button = 0; }),
         {.type = 21, .controllerID = 3}},
        {"left stick x below its dead zone", axis(0, 7848), {.type = 22, .controllerID = 3}},
        {"left stick x at its dead zone", axis(0, 7849), {.type = 22, .controllerID = 3, .valueSlot = 7849}},
        {"left stick y negative", axis(1, -7849), {.type = 22, .button = 1, .controllerID = 3, .valueSlot = -7849}},
        {"left stick y inside", axis(1, -7848), {.type = 22, .button = 1, .controllerID = 3}},
        {"right stick x inside", axis(2, 8688), {.type = 22, .button = 2, .controllerID = 3}},
        {"right stick y inside", axis(3, -8688), {.type = 22, .button = 3, .controllerID = 3}},
        {"right stick y at", axis(3, 8689), {.type = 22, .button = 3, .controllerID = 3, .valueSlot = 8689}},
        {"left trigger inside", axis(4, 29), {.type = 22, .button = 4, .controllerID = 3}},
        {"right trigger at", axis(5, 30), {.type = 22, .button = 5, .controllerID = 3, .valueSlot = 30}},
        {"stick at its lowest", axis(0, -32768), {.type = 22, .controllerID = 3, .valueSlot = -32767}},
        {"trigger at its lowest", axis(4, -32768), {.type = 22, .button = 4, .controllerID = 3, .valueSlot = -32767}},
        {"unknown axis keeps small values", axis(9, 5), {.type = 22, .button = 9, .controllerID = 3, .valueSlot = 5}},
        {"controller removed", of(SDL_CONTROLLERDEVICEREMOVED, [](SDL_Event& e) { e.cdevice.which = 7; }),
         {.type = 24, .controllerID = 7}},
        {"quit", of(SDL_QUIT), {.type = 25}},
    };
    for (const Case& c : cases) {
        WindowEvent event;
        event.fromSDL(c.native);
        EXPECT_EQ(fieldsOf(event), c.expected) << c.name;
    }
}

TEST(WindowEventTest, LeavesTheFieldsOfOtherTypesAlone) {
    WindowEvent event;
    event.xrel = 9;
    event.controllerID = 4;
    event.text = "kept";
    // A key event writes only type, button and the repeat slot; xrel, controllerID and text keep
    // their earlier values.
    event.fromSDL(key(SDL_KEYDOWN, SDLK_x, 1));
    EXPECT_EQ(fieldsOf(event), (Fields{.type = 12, .xrel = 9, .button = 120, .controllerID = 4, .valueSlot = 1, .text = "kept"}));
}

TEST(WindowEventTest, TextOutlivesTheNativeEvent) {
    WindowEvent event;
    {
        // The native event is overwritten before it leaves scope, so the text must already be held
        // in the event's own string.
        SDL_Event native = text("\xC3\xA9");
        event.fromSDL(native);
        std::memset(&native, 0x55, sizeof native);
    }
    EXPECT_EQ(event.text, "\xC3\xA9");
    // Two bytes, so the native terminator is not part of the copy.
    EXPECT_EQ(event.text.size(), 2u);
}

TEST(WindowEventTest, UnterminatedNativeTextStopsAtItsBuffer) {
    SDL_Event native{};
    native.type = SDL_TEXTINPUT;
    // No terminator anywhere in the native buffer; the copy is expected to stop at 31 bytes, one
    // less than the buffer.
    std::memset(native.text.text, 'a', sizeof native.text.text);
    WindowEvent event;
    event.fromSDL(native);
    EXPECT_EQ(event.text, std::string(31, 'a'));
}

TEST(WindowEventTest, AnAttachedControllerIsReportedByItsDeviceNumber) {
    // No controller has that number: opening it fails quietly.
    SDL_Event native = of(SDL_CONTROLLERDEVICEADDED, [](SDL_Event& e) { e.cdevice.which = 42; });
    WindowEvent event;
    event.fromSDL(native);
    // Device-added events report the native device number as controllerID, with type 23 and no
    // other field set.
    EXPECT_EQ(fieldsOf(event), (Fields{.type = 23, .controllerID = 42}));
}

TEST(WindowEventTest, AxisAndButtonEventsOfOneControllerCarryTheSameId) {
    WindowEvent moved;
    // Controller 11's axis moves well outside its dead zone; the button press must carry the same
    // id so a handler can match the two.
    moved.fromSDL(axis(0, 20000, 11));
    WindowEvent pressed;
    pressed.fromSDL(of(SDL_CONTROLLERBUTTONDOWN, [](SDL_Event& e) { e.cbutton.which = 11; }));
    EXPECT_EQ(moved.controllerID, 11);
    EXPECT_EQ(pressed.controllerID, moved.controllerID);
}

} // namespace
} // namespace vexa::window
