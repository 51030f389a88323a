#pragma once

#include <cstdint>

namespace vexa::window {

// The window's creation flags; the values are SDL's window flags, so a set of
// them goes to SDL_CreateWindow as it is.
enum class WindowFlags : std::int32_t {
    Fullscreen = 1,
    FullscreenAuto = 4097,
    Shown = 4,
    Hidden = 8,
    Borderless = 16,
    Resizable = 32,
    Minimized = 64,
    Maximized = 128,
    Focused = 1536, // input focus and mouse focus
    HighDPI = 8192,
    Default = 1540, // Shown | Focused
};

constexpr WindowFlags operator|(WindowFlags a, WindowFlags b) {
    return WindowFlags(std::int32_t(a) | std::int32_t(b));
}

} // namespace vexa::window
