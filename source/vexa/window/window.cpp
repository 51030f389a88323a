#include "vexa/window/window.h"

#include "vexa/audio/music.h"
#include "vexa/core/matrixstack.h"
#include "vexa/rendering/bitmap.h"
#include "vexa/rendering/opengl.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/window/bufferswap.h"

#include "platform/failure.h"
#include "platform/scopeguard.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vexa::window {

using namespace gl;

thread_local SDL_GLContext Window::glContext = nullptr;

namespace {

// SDL unloads its OpenGL library with the last OpenGL window. Through EGL
// that unmaps the code every bound entry point points into, and the frame
// after a close or the release of a mesh would jump into it. One more load
// for each window, never undone, keeps the library until the process ends.
// Asked for once the window has loaded it: SDL_Init shuts every subsystem
// down again, video included, when one of them fails, and SDL then refuses a
// load until the window starts video anew.
void holdOpenGLLibrary() { SDL_GL_LoadLibrary(nullptr); }

// The failure's message, with SDL's reason beside it so that the report says why.
std::string windowFailure() {
    std::string reason = SDL_GetError();
    return reason.empty() ? "Couldn't create window!" : "Couldn't create window! " + reason;
}

// The video drivers that show a window to nobody.
bool showsNobody(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// Whether SDL_VIDEODRIVER (a name, or a list of names separated by commas) names `driver`.
bool askedForByName(std::string_view driver) {
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view asked = hint ? hint : "";
    while (!asked.empty()) {
        std::size_t comma = asked.find(',');
        std::string_view name = asked.substr(0, comma);
        if (name.size() == driver.size() &&
            std::equal(name.begin(), name.end(), driver.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
        asked = comma == std::string_view::npos ? std::string_view() : asked.substr(comma + 1);
    }
    return false;
}

// Without a display SDL falls back to a driver that shows nothing, and the
// program would run unseen for ever; such a driver serves only when asked for.
bool canShowWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || !showsNobody(driver) || askedForByName(driver);
}

} // namespace

Window::Window(int width, int height, const std::string& title, WindowFlags flags)
    : Window(centered, centered, width, height, title, flags) {}

Window::Window(int x, int y, int width, int height, const std::string& title, WindowFlags flags,
               LibraryBindings& bindings, std::ostream& diagnostics) {
    // Each library: bind, print what the binding recorded, then check.
    auto bindChecked = [&](BindingReport report, const char* what, void (*check)(const BindingReport&, std::ostream&)) {
        loadErrorCheck(what, diagnostics);
        check(report, diagnostics);
    };
    bindChecked(bindings.bindSDL(), "SDL", checkSDL);
    bindChecked(bindings.bindImage(), "SDL_Image", checkImage);
    bindChecked(bindings.bindMixer(), "SDL_Mixer", checkMixer);

    // Every subsystem but sensors (0x7231).
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC |
             SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    if (!canShowWindows())
        platform::raise("Couldn't create window!");
    // Only the window's own failure is to be reported beside the message.
    SDL_ClearError();
    _handle = Handle(SDL_CreateWindow(title.c_str(), x, y, width, height, std::uint32_t(flags) | SDL_WINDOW_OPENGL));
    if (!valid())
        platform::raise(windowFailure());
    holdOpenGLLibrary();
    _id = int(SDL_GetWindowID(handle()));

    // Set once the window exists and before the context is made.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    // A missing context shows in the OpenGL binding's report.
    glContext = SDL_GL_CreateContext(handle());
    SDL_GL_SetSwapInterval(0);

    bindChecked(bindings.bindOpenGL(), "OpenGL", checkOpenGL);
    if (SDL_GL_MakeCurrent(handle(), glContext) < 0)
        platform::raise(SDL_GetError());
    _context = rendering::OwningContext::current();

    rendering::Texture::supportsAnisotropy = hasExtension("GL_ARB_texture_filter_anisotropic");
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    rendering::ShaderProgram::load();
    rendering::Texture::load();
    if (!audio::Music::load())
        platform::raise(audio::Music::error());

    create(width, height);
    _displayPlane.emplace();
    _displayPlane->size() = {1, 1};
    _displayPlane->create();
    _displayPlane->texture() = &texture();
    _postMatrix = platform::orthographic(0, 1, 0, 1, -1, 1);
}

Window::~Window() {
    if (valid())
        dispose();
}

bool Window::pollEvent(WindowEvent& event) {
    SDL_Event native;
    if (!SDL_PollEvent(&native))
        return false;
    event = WindowEvent();
    event.fromSDL(native);
    return true;
}

void Window::quit() {
    SDL_Event request{};
    request.type = SDL_QUIT;
    SDL_PushEvent(&request);
}

void Window::bind() {
    if (_direct || !open())
        return;
    _picture.bind();
}

void Window::create(int width, int height) {
    if (open())
        _picture.create(width, height);
}

void Window::resize(int width, int height) {
    if (!open())
        return;
    _picture.resize(width, height);
    _displayPlane->texture() = &texture();
}

void Window::display(rendering::ShaderProgram* post) {
    if (!open())
        return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(handle(), &w, &h);
    if (!post && w == _picture.width() && h == _picture.height())
        copyPicture(w, h);
    else
        drawPicture(w, h, post);
    // Through EGL, a swap on a connection whose X server has gone may never
    // return; such a frame ends the program with a report.
    swapBuffers(handle());
}

void Window::copyPicture(int width, int height) {
    // The default program samples the opaque picture texel for pixel at its
    // own size, so the rectangle would cover the clear colour with exactly
    // these pixels; a copy gives them at a fraction of a software renderer's
    // cost for drawing it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _picture.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Window::drawPicture(int width, int height, rendering::ShaderProgram* post) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(138 / 255.0f, 43 / 255.0f, 226 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    _direct = true;
    projectionStack.push();
    projectionStack.set(_postMatrix);
    matrixStack.push();
    matrixStack.set(platform::mat4::identity());
    platform::ScopeGuard restore([this] {
        matrixStack.pop();
        projectionStack.pop();
        _direct = false;
    });
    draw(*_displayPlane, post);
}

void Window::title(const std::string& text) { SDL_SetWindowTitle(handle(), text.c_str()); }

std::string Window::title() const {
    const char* text = open() ? SDL_GetWindowTitle(handle()) : nullptr;
    return text ? text : "";
}

namespace {

struct Pair {
    int first = 0;
    int second = 0;
};

// Every query starts from 0, so one SDL refuses (a closed window) reads 0.
template <class Query>
Pair query(SDL_Window* handle, Query native) {
    Pair values;
    if (handle)
        native(handle, &values.first, &values.second);
    return values;
}

// SDL refuses a limit of 0 in either dimension, which is what an unset one
// reads as; without a stand-in for it, the first limit set would never take.
// Minimums stand in 1 (no limit), maximums the largest X coordinate.
constexpr int noMinimum = 1;
constexpr int noMaximum = 32767;

int orUnset(int limit, int unset) { return limit > 0 ? limit : unset; }

} // namespace

void Window::width(int value) {
    int current = height();
    SDL_SetWindowSize(handle(), value, current);
    resize(value, current);
}

int Window::width() const { return query(handle(), SDL_GetWindowSize).first; }

void Window::height(int value) {
    int current = width();
    SDL_SetWindowSize(handle(), current, value);
    resize(current, value);
}

int Window::height() const { return query(handle(), SDL_GetWindowSize).second; }

void Window::maxWidth(int value) { SDL_SetWindowMaximumSize(handle(), value, orUnset(maxHeight(), noMaximum)); }

int Window::maxWidth() const { return query(handle(), SDL_GetWindowMaximumSize).first; }

void Window::maxHeight(int value) { SDL_SetWindowMaximumSize(handle(), orUnset(maxWidth(), noMaximum), value); }

int Window::maxHeight() const { return query(handle(), SDL_GetWindowMaximumSize).second; }

void Window::minWidth(int value) { SDL_SetWindowMinimumSize(handle(), value, orUnset(minHeight(), noMinimum)); }

int Window::minWidth() const { return query(handle(), SDL_GetWindowMinimumSize).first; }

void Window::minHeight(int value) { SDL_SetWindowMinimumSize(handle(), orUnset(minWidth(), noMinimum), value); }

int Window::minHeight() const { return query(handle(), SDL_GetWindowMinimumSize).second; }

void Window::x(int value) { SDL_SetWindowPosition(handle(), value, y()); }

int Window::x() const { return query(handle(), SDL_GetWindowPosition).first; }

void Window::y(int value) { SDL_SetWindowPosition(handle(), x(), value); }

int Window::y() const { return query(handle(), SDL_GetWindowPosition).second; }

void Window::show() { SDL_ShowWindow(handle()); }

void Window::hide() { SDL_HideWindow(handle()); }

void Window::minimize() { SDL_MinimizeWindow(handle()); }

void Window::maximize() { SDL_MaximizeWindow(handle()); }

void Window::restore() { SDL_RestoreWindow(handle()); }

void Window::focus() { SDL_RaiseWindow(handle()); }

void Window::setIcon(const rendering::Bitmap& icon) { SDL_SetWindowIcon(handle(), icon.surface()); }

void Window::dispose() {
    // Another window made since may have its own context current, where the
    // same names are its objects.
    _context.whileCurrent([this] {
        _picture.dispose();
        _displayPlane.reset();
    });
    _handle.dispose();
}

} // namespace vexa::window
