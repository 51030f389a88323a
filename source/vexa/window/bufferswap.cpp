#include "vexa/window/bufferswap.h"

#include "platform/failure.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <poll.h>

// After everything else: the X headers that SDL's window-manager header pulls
// in define macros such as None and Bool.
#include <SDL2/SDL_syswm.h>

namespace vexa::window {

namespace {

// The X connection's descriptor of `window`'s display; -1 for a window on
// another video driver.
int displayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

// Whether the server at the other end of `connection` has hung up. Asks the
// kernel only: nothing is read or written, so the events waiting stay for SDL.
bool hungUp(int connection) {
    pollfd state{connection, 0, 0};
    return poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR)) != 0;
}

// Ends the program with the report of `message`, as a failure that reached
// the top would. A failure raised instead would never be reported: on its way
// up the window is torn down, and Xlib ends the process, with a line of its
// own, at the first call that goes to a server that is gone.
[[noreturn]] void endReported(std::string message, platform::SourcePlace where = platform::SourcePlace::current()) {
    std::cout.flush();
    platform::reportFailure(std::cerr,
                            std::make_exception_ptr(platform::Exception(std::move(message), where.file, where.line)));
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(1);
}

const char* const lostDisplay = "Lost the connection to the display";

// The swap under way, for the watch: its connection, -1 between swaps; and
// how many swaps have begun.
std::atomic<int> swapping{-1};
std::atomic<unsigned> swapsBegun{0};

// Through EGL, Mesa's software path may spin for ever in a swap that finds
// the X server gone part of the way through. Twice a second the watch looks
// at the swap under way: one that was already under way at its last look,
// on a connection whose server has hung up, will not return. The watch ends
// with the program, before the checks that run at its exit look at threads.
class SwapWatch {
public:
    SwapWatch() : _thread([this] { watch(); }) {}
    SwapWatch(const SwapWatch&) = delete;
    SwapWatch& operator=(const SwapWatch&) = delete;

    ~SwapWatch() {
        {
            std::lock_guard lock(_mutex);
            _ending = true;
        }
        _wake.notify_one();
        _thread.join();
    }

private:
    void watch() {
        using namespace std::chrono_literals;
        unsigned seen = swapsBegun.load();
        std::unique_lock lock(_mutex);
        while (!_wake.wait_for(lock, 500ms, [this] { return _ending; })) {
            unsigned begun = swapsBegun.load();
            int connection = swapping.load();
            if (connection >= 0 && begun == seen && hungUp(connection))
                endReported(lostDisplay);
            seen = begun;
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _ending = false;
    std::thread _thread;
};

} // namespace

void swapBuffers(SDL_Window* window) {
    int connection = displayConnection(window);
    if (connection >= 0) {
        // A server gone before the swap: no swap, which might never return.
        if (hungUp(connection))
            endReported(lostDisplay);
        static SwapWatch watch;
        swapsBegun.fetch_add(1);
        swapping.store(connection);
    }
    SDL_GL_SwapWindow(window);
    swapping.store(-1);
}

} // namespace vexa::window
