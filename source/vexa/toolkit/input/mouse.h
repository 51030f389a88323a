#pragma once

#include "vexa/window/windowevent.h"

#include <array>
#include <cstdint>

namespace vexa::toolkit::input {

// The pointer's last position and motion, the wheel's sums and last step, and
// which buttons are down, by SDL button number (1 left, 2 middle, 3 right).
struct Mouse {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t wheelX = 0;
    std::int32_t wheelY = 0;
    std::int32_t wheelDX = 0;
    std::int32_t wheelDY = 0;
    std::array<bool, 32> buttons{};

    void move(int x, int y, int dx, int dy);
    void moveTo(int x, int y);
    void scroll(int dx, int dy);
    // Buttons numbered outside the table (SDL's numbers reach 255) are ignored.
    void click(int button, bool down);
    void handle(const window::WindowEvent& event);
    Mouse dup() const { return *this; }

    // The calling thread's record, fed by the application's default event handler.
    static thread_local Mouse instance;
};

} // namespace vexa::toolkit::input
