#pragma once

// What binding each native library found, the checks window start-up makes
// on it and the lines it writes to standard error first. The engine binds
// SDL, SDL_image and SDL_mixer at build time, so their bindings always
// provide the interface levels the engine was written against; OpenGL is
// bound at run time through the engine's own binding.

#include <compare>
#include <iostream>
#include <string>

namespace vexa::window {

struct InterfaceLevel {
    int major = 0;
    int minor = 0;
    int patch = 0;

    friend constexpr auto operator<=>(const InterfaceLevel&, const InterfaceLevel&) = default;
};

enum class BindingOutcome {
    NoLibrary,      // the library file could not be found or opened
    MissingSymbols, // some entry points could not be resolved
    NoContext,      // OpenGL only: no context is current on this thread
    Bound,          // see `BindingReport::level`
};

struct BindingReport {
    BindingOutcome outcome = BindingOutcome::NoLibrary;
    InterfaceLevel level;

    static constexpr BindingReport bound(InterfaceLevel level) { return {BindingOutcome::Bound, level}; }
};

// The levels the checks require: SDL's binding provides 2.0.2, SDL_image's
// and SDL_mixer's 2.0.0, OpenGL's the highest version up to 3.2 that the
// context offers and whose entry points all bound.
inline constexpr InterfaceLevel sdlLevel{2, 0, 2};
inline constexpr InterfaceLevel imageLevel{2, 0, 0};
inline constexpr InterfaceLevel mixerLevel{2, 0, 0};
inline constexpr InterfaceLevel openGLLevel{3, 2, 0};

// The four bindings in the order start-up runs them. Each records the errors
// it met in the shared list of load errors (core/loaderrors.h).
class LibraryBindings {
public:
    virtual ~LibraryBindings() = default;
    virtual BindingReport bindSDL() = 0;
    virtual BindingReport bindImage() = 0;
    virtual BindingReport bindMixer() = 0;
    // Binds against the context current on the calling thread.
    virtual BindingReport bindOpenGL() = 0;
};

// The engine's own bindings.
LibraryBindings& nativeBindings();

// Writes "Errors loading " `what` ":" and one line per recorded error (its
// subject immediately followed by its message) to `out`, then clears the
// list; writes nothing when nothing was recorded.
void loadErrorCheck(const std::string& what, std::ostream& out = std::cerr);

// Each writes its line to `out` where the failure calls for one, then raises;
// a report at the required level passes.
void checkSDL(const BindingReport& report, std::ostream& out);
void checkImage(const BindingReport& report, std::ostream& out);
void checkMixer(const BindingReport& report, std::ostream& out);
void checkOpenGL(const BindingReport& report, std::ostream& out);

} // namespace vexa::window
