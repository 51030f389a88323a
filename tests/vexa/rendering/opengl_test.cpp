/*
 * Checks gl::bind twice: first against a fake loader, then against the real context. With the fake
 * loader, each case controls which entry points resolve, the version string and whether a context
 * exists, and the test checks the report's status, capped level and missing names and the load
 * errors recorded. The real-context test checks the bound level, the core profile and extension
 * lookup through the indexed strings. The last test runs each engine OpenGL object in a fresh
 * child process with no window and expects the no-context failure. The fixture rebinds the real
 * library afterwards, because bind with the fake loader replaces the engine's entry points.
 */
#include "vexa/rendering/opengl.h"

#include "vexa/core/loaderrors.h"
#include "vexa/rendering/offscreenpicture.h"
#include "vexa/rendering/rectangleshape.h"
#include "vexa/rendering/shader.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/rendering/spritebatch.h"
#include "vexa/rendering/texture.h"
#include "support/glcontext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

using namespace vexa;

namespace {

// A fake library: every entry point resolves to one harmless function, except
// the names in `absent`; glGetString reports `version`.
struct FakeLibrary {
    // Static so that `load`, a plain function pointer, can read the case's settings.
    static inline std::set<std::string> absent;
    static inline const char* version = "4.5 (Core Profile) Fake";

    // Answers every query with the version string, which is all bind reads through it.
    static const gl::GLubyte* getString(gl::GLenum) { return reinterpret_cast<const gl::GLubyte*>(version); }
    static void nothing() {}

    static void* load(const char* name) {
        if (absent.count(name))
            return nullptr;
        if (std::strcmp(name, "glGetString") == 0)
            return reinterpret_cast<void*>(&getString);
        // Every other present name resolves to the same no-op, enough for bind to count it as
        // found.
        return reinterpret_cast<void*>(&nothing);
    }
    static bool context() { return true; }
    static bool noContext() { return false; }
};

class OpenGLBinding : public ::testing::Test {
protected:
    void SetUp() override { core::clearLoadErrors(); }
    // Clears errors, restores the loader and rebinds, then clears again so the rebind's own errors
    // reach no later test.
    void TearDown() override {
        core::clearLoadErrors();
        FakeLibrary::absent.clear();
        // Later tests in this program draw through the real library.
        if (test::GLContext::open())
            gl::bind();
        core::clearLoadErrors();
    }
};

} // namespace

TEST_F(OpenGLBinding, ReportsLibraryEntryPointsContextAndLevel) {
    struct Case {
        const char* name;
        std::set<std::string> absent;
        const char* version;
        bool context;
        gl::BindStatus status;
        gl::Version level;
        std::vector<std::string> missing;
    };
    // No glGetString means NoLibrary. A missing basic entry point stops binding at level {}.
    // Versions above 3.2 are capped at 3.2. A missing 3.0 or 3.2 entry point drops the level to
    // 2.0 or 3.1. An unreadable version still binds, at 0.0.
    const Case cases[] = {
        {"no library", {"glGetString"}, "4.5", true, gl::BindStatus::NoLibrary, {}, {"glGetString"}},
        {"a basic entry point missing", {"glClear", "glViewport"}, "4.5", true, gl::BindStatus::MissingEntryPoints,
         {}, {"glClear", "glViewport"}},
        {"no context", {}, "4.5", false, gl::BindStatus::NoContext, {}, {}},
        {"a newer context is capped at 3.2", {}, "4.6.0 NVIDIA", true, gl::BindStatus::Bound, {3, 2}, {}},
        {"an older context", {}, "3.1 Mesa 22.3.6", true, gl::BindStatus::Bound, {3, 1}, {}},
        {"a 2.1 context", {}, "2.1 Mesa", true, gl::BindStatus::Bound, {2, 1}, {}},
        {"a 3.0 entry point missing", {"glGenVertexArrays"}, "4.5", true, gl::BindStatus::Bound, {2, 0},
         {"glGenVertexArrays"}},
        {"a 3.2 entry point missing", {"glDrawElementsBaseVertex"}, "3.3", true, gl::BindStatus::Bound, {3, 1},
         {"glDrawElementsBaseVertex"}},
        {"an unreadable version", {}, "garbage", true, gl::BindStatus::Bound, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty error list, so the size check counts only its own errors.
        core::clearLoadErrors();
        FakeLibrary::absent = c.absent;
        FakeLibrary::version = c.version;
        gl::BindReport report = gl::bind(FakeLibrary::load, c.context ? FakeLibrary::context : FakeLibrary::noContext);
        EXPECT_EQ(report.status, c.status);
        EXPECT_EQ(report.level, c.level);
        EXPECT_EQ(report.missing, c.missing);
        // Every missing entry point is recorded for the window to print.
        ASSERT_EQ(core::loadErrors().size(), c.missing.size());
        for (size_t i = 0; i < c.missing.size(); ++i) {
            EXPECT_EQ(core::loadErrors()[i].subject, c.missing[i]);
            EXPECT_EQ(core::loadErrors()[i].message, ": entry point not found");
        }
    }
}

class OpenGLContext : public test::GLTest {};

TEST_F(OpenGLContext, BindsTheRealLibraryAtLevel32AndListsExtensionsTheCoreWay) {
    gl::BindReport report = gl::bind();
    EXPECT_EQ(report.status, gl::BindStatus::Bound);
    EXPECT_EQ(report.level, (gl::Version{3, 2}));
    EXPECT_TRUE(report.missing.empty());
    // The context itself is 3.3 or later while the bound level stays at 3.2.
    EXPECT_GE(gl::contextVersion(), (gl::Version{3, 3}));
    gl::GLint profile = 0;
    gl::glGetIntegerv(gl::GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & gl::GL_CONTEXT_CORE_PROFILE_BIT);
    // The old single extension string is refused in a core context.
    EXPECT_EQ(gl::glGetString(gl::GL_EXTENSIONS), nullptr);
    // Clears the error that the refused query above left.
    gl::glGetError();
    gl::GLint count = 0;
    gl::glGetIntegerv(gl::GL_NUM_EXTENSIONS, &count);
    ASSERT_GT(count, 0);
    std::string first = reinterpret_cast<const char*>(gl::glGetStringi(gl::GL_EXTENSIONS, 0));
    EXPECT_TRUE(gl::hasExtension(first));
    EXPECT_FALSE(gl::hasExtension("GL_VEXA_no_such_extension"));
    // Only whole names match: the first extension without its last character is not found.
    EXPECT_FALSE(gl::hasExtension(first.substr(0, first.size() - 1)));
}

TEST(WithoutAWindow, OpenGLObjectsRaiseTheOpenGLFailureInsteadOfCrashing) {
    // A fresh run of this program, in which no window has bound OpenGL.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using namespace vexa::rendering;
    struct Case {
        const char* name;
        void (*make)();
    };
    // Static, so the capture-free lambdas can reach it; it is never created, which the bind,
    // resize and parameter cases use.
    static Texture texture;
    const Case cases[] = {
        {"texture create", [] { Texture().create(4, 4, {}); }},
        {"the white texture", [] { Texture::load(); }},
        {"texture bind", [] { texture.bind(0); }},
        {"texture resize", [] { texture.resize(4, 4, {}); }},
        {"texture parameters", [] { texture.applyParameters(); }},
        {"rectangle shape", [] { RectangleShape(); }},
        {"rectangle shape create", [] { RectangleShape::create({0, 0}, {4, 4}); }},
        {"shader program", [] { ShaderProgram(); }},
        {"the default program", [] { ShaderProgram::load(); }},
        {"shader", [] { Shader().load(ShaderType::Vertex, ShaderProgram::defaultVertexSource); }},
        {"sprite batch", [] { SpriteBatch(); }},
        {"offscreen picture", [] { OffscreenPicture(4, 4); }},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                try {
                    // Each case must throw platform::Exception, whose message the child prints
                    // before exiting 0. Returning without a throw exits 1, and a crash ends the
                    // child by signal, so both fail the expectation.
                    c.make();
                } catch (const platform::Exception& failure) {
                    std::fprintf(stderr, "raised %s\n", failure.message().c_str());
                    std::_Exit(0);
                }
                std::_Exit(1);
            },
            ::testing::ExitedWithCode(0),
            "raised OpenGL ErrorCode 0: no OpenGL context \\(no window has been made\\)")
            << c.name;
    }
}
