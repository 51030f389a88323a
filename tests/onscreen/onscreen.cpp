/*
 * Reads back what the X server shows of an SDL window, and polls until a condition holds, for the
 * on-screen tests. Each read gets the window's X display and id through x11Info, then goes through
 * shown, which finishes pending OpenGL work, checks that the rectangle lies inside the window and
 * on the screen, and copies it with XGetImage under a temporary error handler. readPixel,
 * shownPixel and shownPicture narrow that result or turn its absence into a test failure;
 * eventually and awaitShown retry for at most 20 seconds.
 */
#include "onscreen/onscreen.h"

#include "vexa/rendering/opengl.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace vexa::test {

namespace {

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL_GetWindowWMInfo needs the caller's SDL version in the struct before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return true;
    // A failed query or another windowing system adds a test failure, and the caller returns
    // without reading.
    ADD_FAILURE() << "not an X11 window";
    return false;
}

// An X error reported while reading would otherwise end the test program.
bool readFailed = false;
int recordError(Display*, XErrorEvent*) {
    // Only flags the failure for shown to check after its XSync; returning lets the program go on.
    readFailed = true;
    return 0;
}

} // namespace

bool eventually(const std::function<bool()>& done, const std::function<void()>& step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A do-while, so step and done run at least once even when the deadline has already passed.
    do {
        step();
        if (done())
            return true;
        // A short pause between tries keeps the loop from spinning while the server catches up.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

void awaitShown(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info))
        return;
    // Each try first pumps SDL events, the default step, then asks the server for the window's map
    // state.
    bool shown = eventually([&] {
        XWindowAttributes attributes;
        return XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) &&
               attributes.map_state == IsViewable;
    });
    EXPECT_TRUE(shown) << "the window was never shown";
}

namespace {

// The rectangle (x, y, width, height) of the window as the X server shows
// it, rows from the top; nothing when any of it lies off the screen or cannot
// be read.
std::optional<std::vector<Rgb>> shown(SDL_Window* window, int x, int y, int width, int height) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info))
        return {};
    // Finishes all OpenGL commands before reading, and XSync then has the server process every
    // request sent so far.
    gl::glFinish();
    Display* display = info.info.x11.display;
    XSync(display, False);
    // Only what lies on the screen can be read back.
    XWindowAttributes attributes;
    int rootX = 0, rootY = 0;
    ::Window child;
    // XTranslateCoordinates gives where (x, y) of the window lies on the root window, which the
    // screen bounds check below needs.
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || attributes.map_state != IsViewable ||
        !XTranslateCoordinates(display, info.info.x11.window, attributes.root, x, y, &rootX, &rootY, &child))
        return {};
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > attributes.width ||
        y + height > attributes.height || rootX < 0 || rootY < 0 || rootX + width > WidthOfScreen(attributes.screen) ||
        rootY + height > HeightOfScreen(attributes.screen))
        return {};
    readFailed = false;
    // Swapped in only around the read; the XSync before restoring the old handler makes any error
    // from XGetImage arrive at recordError.
    auto previous = XSetErrorHandler(recordError);
    XImage* image =
        XGetImage(display, info.info.x11.window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!image)
        return {};
    std::vector<Rgb> pixels;
    if (!readFailed) {
        pixels.reserve(std::size_t(width) * std::size_t(height));
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                // Takes red from bits 16–23, green from bits 8–15 and blue from bits 0–7 of each
                // pixel value.
                unsigned long pixel = XGetPixel(image, column, row);
                pixels.push_back({std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)});
            }
    }
    // Freed before the error check, so the image is released on both paths.
    XDestroyImage(image);
    if (readFailed)
        return {};
    return pixels;
}

} // namespace

std::optional<Rgb> readPixel(SDL_Window* window, int x, int y) {
    // A 1 × 1 rectangle, so the vector holds exactly the asked-for pixel.
    if (std::optional<std::vector<Rgb>> pixel = shown(window, x, y, 1, 1))
        return pixel->front();
    return {};
}

Rgb shownPixel(SDL_Window* window, int x, int y) {
    if (std::optional<Rgb> pixel = readPixel(window, x, y))
        return *pixel;
    ADD_FAILURE() << "the pixel at " << x << "," << y << " of the window is not on the screen or cannot be read";
    return {};
}

std::vector<Rgb> shownPicture(SDL_Window* window) {
    int width = 0;
    int height = 0;
    // The size comes from SDL; if it exceeds the X window's, shown's bounds check fails and the
    // failure below is added.
    SDL_GetWindowSize(window, &width, &height);
    if (std::optional<std::vector<Rgb>> picture = shown(window, 0, 0, width, height))
        return *picture;
    ADD_FAILURE() << "the window's picture is not all on the screen or cannot be read";
    return {};
}

} // namespace vexa::test
