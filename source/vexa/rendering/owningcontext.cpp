#include "vexa/rendering/owningcontext.h"

#include "platform/scopeguard.h"

#include <SDL2/SDL_video.h>

namespace vexa::rendering {

OwningContext OwningContext::current() {
    OwningContext owner;
    owner._context = SDL_GL_GetCurrentContext();
    if (SDL_Window* window = SDL_GL_GetCurrentWindow())
        owner._windowID = SDL_GetWindowID(window);
    return owner;
}

bool OwningContext::isCurrent() const { return SDL_GL_GetCurrentContext() == _context; }

void OwningContext::whileCurrent(const std::function<void()>& release) const {
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    if (!_context || previous == _context) {
        release();
        return;
    }
    // Window ids are never reused, so a window found by id is the one the
    // context was made current with, not a later one at the same address.
    SDL_Window* window = _windowID ? SDL_GetWindowFromID(_windowID) : nullptr;
    if (!window)
        return;
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    if (SDL_GL_MakeCurrent(window, _context) < 0)
        return;
    platform::ScopeGuard restore([&] { SDL_GL_MakeCurrent(previousWindow, previous); });
    release();
}

} // namespace vexa::rendering
