#pragma once

#include <SDL2/SDL_video.h>

namespace vexa::window {

// Swaps `window`'s buffers, or ends the program with the report "Lost the
// connection to the display" (status 1) when its X server has gone: before
// the swap, or while a swap that then never returns is under way.
void swapBuffers(SDL_Window* window);

} // namespace vexa::window
