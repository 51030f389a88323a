#pragma once

// What the on-screen tests share: skipping without a display (where
// `skipsWithoutDisplay` allows it), reading back what reached the visible
// window, and waiting for it.

#include "support/nodisplay.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace vexa::test {

#define SKIP_WITHOUT_DISPLAY()                                                                                     \
    if (::vexa::test::skipsWithoutDisplay())                                                                       \
    GTEST_SKIP() << "no X display; run under xvfb-run"

using Rgb = std::array<std::uint8_t, 3>;

// The pixel at (x, y) of what the X server shows in the window, y counted
// from the top; nothing when it cannot be read, off the screen included.
std::optional<Rgb> readPixel(SDL_Window* window, int x, int y);

// The same, black with a test failure added when it cannot be read.
Rgb shownPixel(SDL_Window* window, int x, int y);

// Every pixel the X server shows in the window, rows from the top: a
// screenshot. Empty, with a test failure added, when it cannot all be read.
std::vector<Rgb> shownPicture(SDL_Window* window);

// Runs `step` and then tests `done` until `done` holds, for at most 20 s
// (a slow machine only takes longer); whether it came to hold.
bool eventually(const std::function<bool()>& done, const std::function<void()>& step = [] { SDL_PumpEvents(); });

// Waits until the X server shows the window: what is swapped onto a window
// before it is mapped is lost. Adds a test failure when it never does.
void awaitShown(SDL_Window* window);

} // namespace vexa::test
