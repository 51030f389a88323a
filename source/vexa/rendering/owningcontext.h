#pragma once

#include <cstdint>
#include <functional>

namespace vexa::rendering {

// The OpenGL context an object's names were made in. Every window makes a
// context of its own, and names are numbered from 1 in each, so a name
// deleted while another context is current deletes that context's object of
// the same number: releasing goes through here.
class OwningContext {
public:
    // None: `whileCurrent` releases in whatever context is current.
    OwningContext() = default;
    // The calling thread's current context, with the window it is current with.
    static OwningContext current();

    // Whether this is the calling thread's current context.
    bool isCurrent() const;

    // Runs `release` with this context current, and makes the one current
    // before current again afterwards. When this context can no longer be made
    // current (its window is gone), `release` does not run: its names went with it.
    void whileCurrent(const std::function<void()>& release) const;

private:
    void* _context = nullptr;    // SDL_GLContext
    std::uint32_t _windowID = 0; // SDL's window id; 0 for none
};

} // namespace vexa::rendering
