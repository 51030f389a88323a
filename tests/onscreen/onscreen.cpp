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

namespace {

// The rectangle (x, y, width, height) of what the X server shows, rows from the top.
std::vector<Rgb> shown(SDL_Window* window, int x, int y, int width, int height) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info))
        return {};
    gl::glFinish();
    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, x, y, unsigned(width), unsigned(height), AllPlanes,
                              ZPixmap);
    if (!image) {
        ADD_FAILURE() << "XGetImage failed at " << x << "," << y << " over " << width << " x " << height;
        return {};
    }
    std::vector<Rgb> pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            unsigned long pixel = XGetPixel(image, column, row);
            pixels.push_back({std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)});
        }
    XDestroyImage(image);
    return pixels;
}

} // namespace

Rgb shownPixel(SDL_Window* window, int x, int y) {
    std::vector<Rgb> pixel = shown(window, x, y, 1, 1);
    return pixel.empty() ? Rgb{} : pixel.front();
}

std::vector<Rgb> shownPicture(SDL_Window* window) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return shown(window, 0, 0, width, height);
}

} // namespace vexa::test
