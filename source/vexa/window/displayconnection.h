#pragma once

#include <SDL2/SDL_video.h>

namespace vexa::window {

// Whether the X server that shows `window` has gone: its end of the
// connection hung up. False for a window on any other video driver.
bool displayConnectionLost(SDL_Window* window);

} // namespace vexa::window
