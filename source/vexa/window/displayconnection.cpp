#include "vexa/window/displayconnection.h"

// After everything else: the X headers that SDL's window-manager header pulls
// in define macros such as None and Bool.
#include <SDL2/SDL_syswm.h>

#include <poll.h>

namespace vexa::window {

bool displayConnectionLost(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    // Asks the kernel only: nothing is read from the connection or written to
    // it, so the events waiting on it stay for SDL.
    pollfd connection{ConnectionNumber(info.info.x11.display), 0, 0};
    return poll(&connection, 1, 0) > 0 && (connection.revents & (POLLHUP | POLLERR)) != 0;
#else
    (void)window;
    return false;
#endif
}

} // namespace vexa::window
