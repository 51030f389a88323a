#include "source/vexa/window/window.h"

#include "source/vexa/audio/music.h"
#include "source/vexa/core/matrixstack.h"
#include "source/vexa/rendering/bitmap.h"
#include "source/vexa/rendering/opengl.h"
#include "source/vexa/rendering/shaderprogram.h"

#include "platform/failure.h"

#include <SDL2/SDL.h>

namespace vexa::window {

using namespace gl;

thread_local SDL_GLContext Window::glContext = nullptr;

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
    _handle = SDL_CreateWindow(title.c_str(), x, y, width, height, std::uint32_t(flags) | SDL_WINDOW_OPENGL);
    if (!valid())
        platform::raise("Couldn't create window!");
    _id = int(SDL_GetWindowID(_handle));

    // Set once the window exists and before the context is made.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    // A missing context shows in the OpenGL binding's report.
    glContext = SDL_GL_CreateContext(_handle);
    SDL_GL_SetSwapInterval(0);

    bindChecked(bindings.bindOpenGL(), "OpenGL", checkOpenGL);
    if (SDL_GL_MakeCurrent(_handle, glContext) < 0)
        platform::raise(SDL_GetError());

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
    _displayPlane->texture() = &_texture;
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
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, GLsizei(_texture.width()), GLsizei(_texture.height()));
}

void Window::create(int width, int height) {
    if (!open())
        return;
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    _texture = rendering::Texture();
    _texture.minFilter = _texture.magFilter = int(rendering::TextureFilterMode::Nearest);
    _texture.create(unsigned(width), unsigned(height), int(GL_RGB), {});
    glGenRenderbuffers(1, &_drb);
    glBindRenderbuffer(GL_RENDERBUFFER, _drb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _drb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture.id(), 0);
    const GLenum buffers[] = {GL_COLOR_ATTACHMENT0};
    glDrawBuffers(1, buffers);
    projectionStack.set(platform::orthographic(0, float(width), float(height), 0, -1, 1));
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        platform::raise("Invalid Framebuffer");
}

void Window::releasePicture() {
    if (_fbo)
        glDeleteFramebuffers(1, &_fbo);
    if (_drb)
        glDeleteRenderbuffers(1, &_drb);
    _fbo = _drb = 0;
    _texture.dispose();
}

void Window::resize(int width, int height) {
    if (!open())
        return;
    releasePicture();
    create(width, height);
    _displayPlane->texture() = &_texture;
    projectionStack.set(platform::orthographic(0, float(width), float(height), 0, -1, 1));
}

void Window::display(rendering::ShaderProgram* post) {
    if (!open())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(_handle, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(138 / 255.0f, 43 / 255.0f, 226 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    _direct = true;
    projectionStack.push();
    projectionStack.set(_postMatrix);
    matrixStack.push();
    matrixStack.set(platform::mat4::identity());
    try {
        draw(*_displayPlane, post);
    } catch (...) {
        matrixStack.pop();
        projectionStack.pop();
        _direct = false;
        throw;
    }
    matrixStack.pop();
    projectionStack.pop();
    _direct = false;
    SDL_GL_SwapWindow(_handle);
}

void Window::title(const std::string& text) { SDL_SetWindowTitle(_handle, text.c_str()); }

std::string Window::title() const {
    const char* text = _handle ? SDL_GetWindowTitle(_handle) : nullptr;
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
    SDL_SetWindowSize(_handle, value, current);
    resize(value, current);
}

int Window::width() const { return query(_handle, SDL_GetWindowSize).first; }

void Window::height(int value) {
    int current = width();
    SDL_SetWindowSize(_handle, current, value);
    resize(current, value);
}

int Window::height() const { return query(_handle, SDL_GetWindowSize).second; }

void Window::maxWidth(int value) { SDL_SetWindowMaximumSize(_handle, value, orUnset(maxHeight(), noMaximum)); }

int Window::maxWidth() const { return query(_handle, SDL_GetWindowMaximumSize).first; }

void Window::maxHeight(int value) { SDL_SetWindowMaximumSize(_handle, orUnset(maxWidth(), noMaximum), value); }

int Window::maxHeight() const { return query(_handle, SDL_GetWindowMaximumSize).second; }

void Window::minWidth(int value) { SDL_SetWindowMinimumSize(_handle, value, orUnset(minHeight(), noMinimum)); }

int Window::minWidth() const { return query(_handle, SDL_GetWindowMinimumSize).first; }

void Window::minHeight(int value) { SDL_SetWindowMinimumSize(_handle, orUnset(minWidth(), noMinimum), value); }

int Window::minHeight() const { return query(_handle, SDL_GetWindowMinimumSize).second; }

void Window::x(int value) { SDL_SetWindowPosition(_handle, value, y()); }

int Window::x() const { return query(_handle, SDL_GetWindowPosition).first; }

void Window::y(int value) { SDL_SetWindowPosition(_handle, x(), value); }

int Window::y() const { return query(_handle, SDL_GetWindowPosition).second; }

void Window::show() { SDL_ShowWindow(_handle); }

void Window::hide() { SDL_HideWindow(_handle); }

void Window::minimize() { SDL_MinimizeWindow(_handle); }

void Window::maximize() { SDL_MaximizeWindow(_handle); }

void Window::restore() { SDL_RestoreWindow(_handle); }

void Window::focus() { SDL_RaiseWindow(_handle); }

void Window::setIcon(const rendering::Bitmap& icon) { SDL_SetWindowIcon(_handle, icon.surface()); }

void Window::dispose() {
    releasePicture();
    if (_displayPlane)
        _displayPlane->texture() = nullptr;
    if (valid()) {
        SDL_DestroyWindow(_handle);
        _handle = nullptr;
    }
}

} // namespace vexa::window
