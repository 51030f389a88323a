/*
 * Binds the native libraries and checks each result before a window starts. SDL and its two
 * companion libraries report fixed levels, while OpenGL reports what its binding found for the
 * current context. Each check writes a line to the given stream and raises when the outcome or
 * level is not the one required. Load errors recorded by the bindings are printed and cleared
 * separately by loadErrorCheck.
 */
#include "vexa/window/librarybinding.h"

#include "vexa/core/loaderrors.h"
#include "vexa/rendering/opengl.h"

#include "platform/failure.h"

#include <ostream>

namespace vexa::window {

namespace {

class EngineBindings final : public LibraryBindings {
public:
    BindingReport bindSDL() override { return BindingReport::bound(sdlLevel); }
    BindingReport bindImage() override { return BindingReport::bound(imageLevel); }
    BindingReport bindMixer() override { return BindingReport::bound(mixerLevel); }

    // Maps the OpenGL binder's status onto the shared outcomes; only a bound status keeps its
    // level, with the patch set to 0.
    BindingReport bindOpenGL() override {
        gl::BindReport report = gl::bind();
        switch (report.status) {
        case gl::BindStatus::NoLibrary: return {BindingOutcome::NoLibrary, {}};
        case gl::BindStatus::MissingEntryPoints: return {BindingOutcome::MissingSymbols, {}};
        case gl::BindStatus::NoContext: return {BindingOutcome::NoContext, {}};
        case gl::BindStatus::Bound: break;
        }
        return BindingReport::bound({report.level.major, report.level.minor, 0});
    }
};

// Flushes the line before raising, so it is written out before the failure leaves this function.
[[noreturn]] void fail(std::ostream& out, const char* line, const char* message) {
    out << line << '\n' << std::flush;
    platform::raise(message);
}

} // namespace

LibraryBindings& nativeBindings() {
    // A function-local static, so there is one instance, made on the first call.
    static EngineBindings bindings;
    return bindings;
}

void loadErrorCheck(const std::string& what, std::ostream& out) {
    const auto& errors = core::loadErrors();
    if (errors.empty())
        return;
    out << "Errors loading " << what << ":\n";
    for (const core::LoadError& error : errors)
        out << error.subject << error.message << '\n';
    out << std::flush;
    // Cleared only after printing, so the next library's check reports only its own errors.
    core::clearLoadErrors();
}

void checkSDL(const BindingReport& report, std::ostream& out) {
    switch (report.outcome) {
    // fail never returns, so these cases need no break.
    case BindingOutcome::NoLibrary: fail(out, "SDL failed to load (no library found)", "SDL not found");
    case BindingOutcome::MissingSymbols: fail(out, "SDL failed to load some symbols", "SDL version invalid");
    default: break;
    }
    // Reached for NoContext as well as for a bound report at another level; both give the version
    // line.
    if (report.outcome != BindingOutcome::Bound || report.level != sdlLevel)
        fail(out, "SDL version failed to match", "SDL version invalid");
}

void checkImage(const BindingReport& report, std::ostream& out) {
    if (report.outcome != BindingOutcome::Bound || report.level != imageLevel)
        fail(out, "Failed loading SDL_Image", "Failed to load SDL_Image");
}

void checkMixer(const BindingReport& report, std::ostream& out) {
    if (report.outcome != BindingOutcome::Bound || report.level != mixerLevel)
        fail(out, "Failed loading SDL_Mixer", "Failed to load SDL_Mixer");
}

void checkOpenGL(const BindingReport& report, std::ostream& out) {
    switch (report.outcome) {
    case BindingOutcome::NoLibrary: fail(out, "OpenGL failed to load (no library found)", "OpenGL not found");
    case BindingOutcome::MissingSymbols:
        fail(out, "OpenGL failed to load some symbols", "OpenGL could not be initialized");
    default: break;
    }
    // No context, or an older one: no line of its own.
    if (report.outcome != BindingOutcome::Bound || report.level != openGLLevel)
        platform::raise("Needs at least OpenGL 3.2 to run");
}

} // namespace vexa::window
