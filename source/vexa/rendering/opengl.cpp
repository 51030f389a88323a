/*
 * Resolves the engine's OpenGL entry points at run time through a loader, group by group, and
 * works out the version level at which the current context can actually be used. bind fills every
 * function pointer declared in opengl.h, collects each name that failed, then checks the groups in
 * ascending order against the context version parsed from GL_VERSION. hasExtension, contextVersion
 * and the delete functions check their entry points first, so before bind they return false or {0,
 * 0}, or do nothing. infoLog has no such check.
 */
#include "vexa/rendering/opengl.h"
#include "vexa/rendering/globjects.h"

#include "vexa/core/loaderrors.h"

#include <SDL2/SDL_video.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace vexa::gl {

// The place comes from requireBound's default argument, so the failure names the caller's line
// rather than this one.
void raiseUnbound(platform::SourcePlace where) {
    platform::raise("OpenGL ErrorCode 0: no OpenGL context (no window has been made)", where);
}

// SDL_GL_GetProcAddress already has the Loader signature, so it is passed through unchanged.
void* sdlLoader(const char* name) { return SDL_GL_GetProcAddress(name); }

bool sdlHasCurrentContext() { return SDL_GL_GetCurrentContext() != nullptr; }

namespace {

// Resolves one entry point; returns whether it did.
template <class Function>
bool resolve(Loader loader, Function& entry, const char* name, std::vector<std::string>& missing) {
    // The pointer is assigned even when the loader gives null, so a failed resolve also clears a
    // pointer left over from an earlier bind.
    entry = reinterpret_cast<Function>(loader(name));
    if (entry)
        return true;
    // A missing name goes both into this report's list and into the shared load-error list.
    missing.emplace_back(name);
    core::recordLoadError(name, ": entry point not found");
    return false;
}

// Resolves a group of entry points; true when all resolved.
#define VEXA_GL_RESOLVE(result, name, parameters) all = resolve(loader, name, #name, missing) && all;
// Each X expansion ends in a semicolon, so the group becomes a list of statements inside an
// immediately invoked lambda. Because resolve is evaluated before `&& all`, an earlier failure
// never short-circuits the later entry points.
#define VEXA_GL_RESOLVE_GROUP(group)                                                                               \
    [&] {                                                                                                          \
        bool all = true;                                                                                           \
        group(VEXA_GL_RESOLVE) return all;                                                                         \
    }()

} // namespace

BindReport bind(Loader loader, bool (*hasContext)()) {
    BindReport report;
    std::vector<std::string>& missing = report.missing;
    // With glGetString missing, the status keeps its NoLibrary default.
    if (!resolve(loader, glGetString, "glGetString", missing))
        return report;
    // Without every 1.1 entry point nothing else is tried; the higher groups stay unresolved.
    if (!VEXA_GL_RESOLVE_GROUP(VEXA_GL_1_1)) {
        report.status = BindStatus::MissingEntryPoints;
        return report;
    }

    // Pairs each group's introducing version with whether all of its entry points resolved.
    struct Group {
        Version version;
        bool bound;
    };
    // Every group is resolved whatever the context offers, so that the list of
    // missing entry points is complete; only the groups it offers count.
    const Group groups[] = {
        {{1, 3}, VEXA_GL_RESOLVE_GROUP(VEXA_GL_1_3)}, {{1, 4}, VEXA_GL_RESOLVE_GROUP(VEXA_GL_1_4)},
        {{1, 5}, VEXA_GL_RESOLVE_GROUP(VEXA_GL_1_5)}, {{2, 0}, VEXA_GL_RESOLVE_GROUP(VEXA_GL_2_0)},
        {{3, 0}, VEXA_GL_RESOLVE_GROUP(VEXA_GL_3_0)}, {{3, 1}, VEXA_GL_RESOLVE_GROUP(VEXA_GL_3_1)},
        {{3, 2}, VEXA_GL_RESOLVE_GROUP(VEXA_GL_3_2)},
    };
    // The context is checked only after resolving, so `missing` is complete even when the status
    // is NoContext.
    if (!hasContext()) {
        report.status = BindStatus::NoContext;
        return report;
    }
    report.status = BindStatus::Bound;
    // The offered version is capped at 3.2: a 4.5 context gives {3, 2}.
    Version offered = std::min(contextVersion(), requiredVersion);
    // An unparsable version string gives {0, 0}: the status is Bound but the level stays {0, 0}.
    if (offered < Version{1, 1})
        return report;
    report.level = offered;
    // Example: offered 3.0 with 1.3–2.0 bound and a 3.0 entry missing gives level 2.0. Offered 2.1
    // stops the loop at 3.0, so the level stays 2.1. Offered 3.2 with all groups bound leaves 3.2.
    Version lastBound{1, 1};
    for (const Group& group : groups) {
        if (offered < group.version)
            break;
        if (!group.bound) {
            report.level = lastBound;
            break;
        }
        lastBound = group.version;
    }
    return report;
}

#undef VEXA_GL_RESOLVE_GROUP
#undef VEXA_GL_RESOLVE

Version contextVersion() {
    if (!glGetString)
        return {};
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!text)
        return {};
    // "major.minor[.release] [vendor text]"; OpenGL ES contexts prefix "OpenGL ES ".
    while (*text && !std::isdigit(static_cast<unsigned char>(*text)))
        ++text;
    // strtol stops at the first non-digit, and `end` shows where. A major number not followed by
    // '.' is rejected.
    char* end = nullptr;
    long major = std::strtol(text, &end, 10);
    // `end == text` means no digits at all, for example a string with no digit anywhere, after the
    // skip above reached its end.
    if (end == text || *end != '.')
        return {};
    const char* minorText = end + 1;
    long minor = std::strtol(minorText, &end, 10);
    // Anything after the minor number, such as ".0 Mesa", is ignored: "4.6.0" gives {4, 6}.
    if (end == minorText)
        return {};
    return {int(major), int(minor)};
}

bool hasExtension(std::string_view name) {
    if (!glGetIntegerv || !glGetStringi)
        return false;
    // With count at 0, a query that writes nothing leaves the loop empty, so the answer is false.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        // A null string for an index is skipped rather than compared. The string_view comparison
        // needs an exact match of the whole name.
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension && name == extension)
            return true;
    }
    return false;
}

std::string infoLog(GLuint object, void (*getParameter)(GLuint, GLenum, GLint*),
                    void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    GLint capacity = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &capacity);
    // The extra element keeps the buffer non-empty even when the length is zero or negative, so
    // getLog always gets valid storage.
    std::vector<GLchar> log(size_t(capacity > 0 ? capacity : 0) + 1);
    GLsizei written = 0;
    getLog(object, GLsizei(log.size()), &written, log.data());
    // The string is built from `written`, not from the capacity, so the terminating zero and any
    // unused space are dropped.
    return std::string(log.data(), size_t(written));
}

// The GL aliases must stay the plain `unsigned` and `int`; the build stops if they drift.
static_assert(std::is_same_v<GLuint, unsigned> && std::is_same_v<GLsizei, int>, "globjects.h spells them out");

namespace {

// A null entry means OpenGL was never bound, so releasing an object then does nothing. Otherwise
// the name is deleted as a one-element array.
template <class Delete>
void deleteOne(Delete entry, GLuint name) {
    if (entry)
        entry(1, &name);
}

} // namespace

// Each takes a single object name by value and goes through deleteOne, so it is safe to call
// before bind.
void deleteTexture(GLuint name) { deleteOne(glDeleteTextures, name); }
void deleteFramebuffer(GLuint name) { deleteOne(glDeleteFramebuffers, name); }
void deleteRenderbuffer(GLuint name) { deleteOne(glDeleteRenderbuffers, name); }
void deleteVertexArray(GLuint name) { deleteOne(glDeleteVertexArrays, name); }
void deleteBuffer(GLuint name) { deleteOne(glDeleteBuffers, name); }

} // namespace vexa::gl
