/*
 * Checks that Keyboard and Mouse turn WindowEvent records, or direct keyDown, keyUp and scroll
 * calls, into the key and pointer state they expose. Each table case builds a fresh object and
 * replays its steps or events in order. It then compares the resulting state, so no case sees
 * another case's leftovers. Keyboard cases also count extendedKeys entries, which shows that key
 * codes up to 255 stay out of that map while larger codes, and -1, each take an entry. The last
 * test checks that the static instance objects are separate for each thread.
 */
#include "vexa/toolkit/input/keyboard.h"
#include "vexa/toolkit/input/mouse.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vexa::toolkit::input {
namespace {

using window::WindowEvent;
using window::WindowEventType;

// Fills only the fields a keyboard handler reads; repeat goes through its setter because it shares
// storage with the axis value.
WindowEvent keyEvent(WindowEventType type, int key, std::uint8_t repeat = 0) {
    WindowEvent e;
    e.type = int(type);
    e.key() = key;
    e.repeat(repeat);
    return e;
}

// Sets position, button and relative motion together, so one helper serves motion, button and
// wheel events; for wheel events x and y carry the wheel step.
WindowEvent pointerEvent(WindowEventType type, int x, int y, int button = 0, int xrel = 0, int yrel = 0) {
    WindowEvent e;
    e.type = int(type);
    e.x() = x;
    e.y() = y;
    e.mousebutton() = button;
    e.xrel = xrel;
    e.yrel = yrel;
    return e;
}

// Both codes are above 255, so the keyboard must keep them in extendedKeys rather than in its
// fixed table.
constexpr int leftArrow = 0x40000050;
constexpr int leftShift = 0x400000E1;

TEST(KeyboardTest, KeyStatesFollowDownAndUp) {
    struct Step {
        enum { Down, Up, Event } how;
        int key;
        WindowEventType type = WindowEventType::KeyPressed;
        std::uint8_t repeat = 0;
    };
    struct Query {
        int key;
        bool pressed;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Query> expected;
        std::size_t mapEntries;
    };
    // Boundary cases: 255 is the last code without a map entry and 256 the first code with one.
    // Releasing a key, even one never pressed, still leaves one entry, and a repeated press of a
    // held key adds none.
    const Case cases[] = {
        {"never seen", {}, {{65, false}, {leftArrow, false}, {0, false}, {-1, false}}, 0},
        {"last table entry", {{Step::Down, 255}}, {{255, true}, {256, false}}, 0},
        {"first map entry", {{Step::Down, 256}}, {{256, true}, {255, false}}, 1},
        {"map entry kept up", {{Step::Down, leftShift}, {Step::Up, leftShift}}, {{leftShift, false}}, 1},
        {"up of a key never down", {{Step::Up, leftArrow}}, {{leftArrow, false}}, 1},
        {"-1 is 4294967295", {{Step::Down, -1}}, {{-1, true}, {255, false}}, 1},
        {"press event", {{Step::Event, 120}}, {{120, true}}, 0},
        {"release event", {{Step::Event, 120}, {Step::Event, 120, WindowEventType::KeyReleased}}, {{120, false}}, 0},
        {"repeat of a key down",
         {{Step::Event, leftArrow}, {Step::Event, leftArrow, WindowEventType::KeyPressed, 1}},
         {{leftArrow, true}},
         1},
        {"other events ignored", {{Step::Event, 120, WindowEventType::TextEntered}}, {{120, false}}, 0},
    };
    for (const Case& c : cases) {
        Keyboard keyboard;
        for (const Step& step : c.steps) {
            if (step.how == Step::Down)
                keyboard.keyDown(step.key);
            else if (step.how == Step::Up)
                keyboard.keyUp(step.key);
            else
                keyboard.handle(keyEvent(step.type, step.key, step.repeat));
        }
        for (const Query& q : c.expected)
            EXPECT_EQ(keyboard.isPressed(q.key), q.pressed) << c.name << ": key " << q.key;
        // The map size shows where each code was stored: 0 means every key in the case went to the
        // table.
        EXPECT_EQ(keyboard.extendedKeys.size(), c.mapEntries) << c.name;
    }
}

TEST(MouseTest, StateFollowsEvents) {
    struct Expected {
        int x, y, dx, dy, wheelX, wheelY, wheelDX, wheelDY;
        std::vector<int> down;
    };
    struct Case {
        const char* name;
        std::vector<WindowEvent> events;
        Expected expected;
    };
    using T = WindowEventType;
    // After a press at a new spot, dx,dy is the jump from the last position: 110 - 100 = 10 and 50
    // - 50 = 0, while a press at the same spot keeps the motion's 3,-2. Wheel totals add up but
    // wheelDX and wheelDY hold only the last step, so two steps of 1 give wheelY 2 and wheelDY 1.
    const Case cases[] = {
        {"motion", {pointerEvent(T::MouseMoved, 100, 50, 0, 3, -2)}, {100, 50, 3, -2, 0, 0, 0, 0, {}}},
        {"press elsewhere jumps first",
         {pointerEvent(T::MouseMoved, 100, 50, 0, 3, -2), pointerEvent(T::MouseButtonPressed, 110, 50, 1)},
         {110, 50, 10, 0, 0, 0, 0, 0, {1}}},
        {"press in place keeps the last change",
         {pointerEvent(T::MouseMoved, 100, 50, 0, 3, -2), pointerEvent(T::MouseButtonPressed, 100, 50, 3)},
         {100, 50, 3, -2, 0, 0, 0, 0, {3}}},
        {"press and release",
         {pointerEvent(T::MouseButtonPressed, 0, 0, 1), pointerEvent(T::MouseButtonReleased, 0, 0, 1)},
         {0, 0, 0, 0, 0, 0, 0, 0, {}}},
        {"two wheel steps",
         {pointerEvent(T::MouseWheelMoved, 0, 1), pointerEvent(T::MouseWheelMoved, 0, 1)},
         {0, 0, 0, 0, 0, 2, 0, 1, {}}},
        {"wheel does not move the pointer", {pointerEvent(T::MouseWheelMoved, -2, 3)}, {0, 0, 0, 0, -2, 3, -2, 3, {}}},
        {"last button in the table", {pointerEvent(T::MouseButtonPressed, 0, 0, 31)}, {0, 0, 0, 0, 0, 0, 0, 0, {31}}},
        {"buttons beyond the table ignored",
         {pointerEvent(T::MouseButtonPressed, 0, 0, 32), pointerEvent(T::MouseButtonPressed, 0, 0, 255),
          pointerEvent(T::MouseButtonPressed, 0, 0, -1)},
         {0, 0, 0, 0, 0, 0, 0, 0, {}}},
        {"key events ignored", {keyEvent(T::KeyPressed, 1)}, {0, 0, 0, 0, 0, 0, 0, 0, {}}},
    };
    for (const Case& c : cases) {
        // Guards on both sides catch a write outside the button table.
        struct Guarded {
            // Placed on both sides of the Mouse so that a button write past either end of its
            // 32-entry table is likely to land in one of these zeroed arrays.
            std::array<bool, 64> before{};
            Mouse mouse;
            std::array<bool, 64> after{};
        } guarded;
        Mouse& mouse = guarded.mouse;
        for (const WindowEvent& e : c.events)
            mouse.handle(e);
        const Expected& x = c.expected;
        EXPECT_EQ((std::array{mouse.x, mouse.y, mouse.dx, mouse.dy}), (std::array{x.x, x.y, x.dx, x.dy})) << c.name;
        EXPECT_EQ((std::array{mouse.wheelX, mouse.wheelY, mouse.wheelDX, mouse.wheelDY}),
                  (std::array{x.wheelX, x.wheelY, x.wheelDX, x.wheelDY}))
            << c.name;
        // Builds the expected 32-entry button table from the list of held buttons, which is why
        // only numbers 0 to 31 may appear in it.
        std::array<bool, 32> down{};
        for (int b : x.down)
            down[std::size_t(b)] = true;
        EXPECT_EQ(mouse.buttons, down) << c.name;
        EXPECT_EQ(guarded.before, (std::array<bool, 64>{})) << c.name;
        EXPECT_EQ(guarded.after, (std::array<bool, 64>{})) << c.name;
    }
}

TEST(InputInstanceTest, EachThreadHasItsOwnRecords) {
    // Changes the calling thread's instances, then reads them from a new thread, which must still
    // see the key up and a zero wheel.
    Keyboard::instance.keyDown(120);
    Mouse::instance.scroll(0, 4);
    bool otherKey = true;
    int otherWheel = -1;
    std::thread([&] {
        otherKey = Keyboard::instance.isPressed(120);
        otherWheel = Mouse::instance.wheelY;
    }).join();
    EXPECT_FALSE(otherKey);
    EXPECT_EQ(otherWheel, 0);
    // Resets this thread's state so later tests run on this thread start with no key held and no
    // wheel total.
    Keyboard::instance.keyUp(120);
    Mouse::instance = Mouse();
}

} // namespace
} // namespace vexa::toolkit::input
