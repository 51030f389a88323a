#pragma once

// What the on-screen tests share: skipping without a display, and reading
// back what reached the visible window.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vexa::test {

#define SKIP_WITHOUT_DISPLAY()                                                                                     \
    if (!std::getenv("DISPLAY"))                                                                                   \
    GTEST_SKIP() << "no X display; run under xvfb-run"

using Rgb = std::array<std::uint8_t, 3>;

// The pixel at (x, y) of what the X server shows in the window, y counted
// from the top; black, with a test failure added, when it cannot be read.
Rgb shownPixel(SDL_Window* window, int x, int y);

// Every pixel the X server shows in the window, rows from the top: a
// screenshot. Empty, with a test failure added, when it cannot be read.
std::vector<Rgb> shownPicture(SDL_Window* window);

// Waits (at most 10 s) until the X server shows the window: what is swapped
// onto a window before it is mapped is lost.
void awaitShown(SDL_Window* window);

} // namespace vexa::test
