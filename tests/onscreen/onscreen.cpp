#include "onscreen.h"

#include "source/vexa/rendering/opengl.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vexa::test {

namespace {

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return true;
    ADD_FAILURE() << "not an X11 window";
    return false;
}

} // namespace

void awaitShown(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info))
        return;
    for (int waited = 0; waited < 1000; ++waited) {
        SDL_PumpEvents();
        XWindowAttributes attributes;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) &&
            attributes.map_state == IsViewable)
            return;
        SDL_Delay(10);
    }
    ADD_FAILURE() << "the window was never shown";
}

Rgb shownPixel(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info))
        return {};
    gl::glFinish();
    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) {
        ADD_FAILURE() << "XGetImage failed at " << x << "," << y;
        return {};
    }
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)};
}

} // namespace vexa::test
