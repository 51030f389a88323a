#include "onscreen.h"

#include "source/vexa/rendering/opengl.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace vexa::test {

namespace {

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return true;
    ADD_FAILURE() << "not an X11 window";
    return false;
}

// An X error reported while reading would otherwise end the test program.
bool readFailed = false;
int recordError(Display*, XErrorEvent*) {
    readFailed = true;
    return 0;
}

} // namespace

bool eventually(const std::function<bool()>& done, const std::function<void()>& step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        step();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

void awaitShown(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info))
        return;
    bool shown = eventually([&] {
        XWindowAttributes attributes;
        return XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) &&
               attributes.map_state == IsViewable;
    });
    EXPECT_TRUE(shown) << "the window was never shown";
}

std::optional<Rgb> readPixel(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info))
        return {};
    gl::glFinish();
    Display* display = info.info.x11.display;
    XSync(display, False);
    // Only what lies on the screen can be read back.
    XWindowAttributes attributes;
    int rootX = 0, rootY = 0;
    ::Window child;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || attributes.map_state != IsViewable ||
        !XTranslateCoordinates(display, info.info.x11.window, attributes.root, x, y, &rootX, &rootY, &child))
        return {};
    if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height || rootX < 0 || rootY < 0 ||
        rootX >= WidthOfScreen(attributes.screen) || rootY >= HeightOfScreen(attributes.screen))
        return {};
    readFailed = false;
    auto previous = XSetErrorHandler(recordError);
    XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!image)
        return {};
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    if (readFailed)
        return {};
    return Rgb{std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)};
}

Rgb shownPixel(SDL_Window* window, int x, int y) {
    if (std::optional<Rgb> pixel = readPixel(window, x, y))
        return *pixel;
    ADD_FAILURE() << "the pixel at " << x << "," << y << " of the window is not on the screen or cannot be read";
    return {};
}

} // namespace vexa::test
