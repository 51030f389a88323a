/*
 * Tests how start-up reports each library it binds: the load errors recorded while binding, the
 * check of the returned BindingReport, and the exception that ends start-up on failure.
 * FakeBindings answers every library before the chosen one as bound at its expected level. For the
 * chosen one, it records the case's errors and returns the case's report. bindAndCheck replays one
 * library's bind, loadErrorCheck and check in start-up order, while outcomeOf captures the text
 * written and the message of any platform::Exception thrown. The same case table also drives a
 * real Window constructor, which must stop with the same output and message.
 */
#include "vexa/window/librarybinding.h"
#include "vexa/window/window.h"

#include "vexa/core/loaderrors.h"

#include "platform/failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vexa::window {
namespace {

// Reports for the three failures that carry no library level.
constexpr BindingReport noLibrary{BindingOutcome::NoLibrary, {}};
constexpr BindingReport missingSymbols{BindingOutcome::MissingSymbols, {}};
constexpr BindingReport noContext{BindingOutcome::NoContext, {}};

enum class Library { SDL, Image, Mixer, OpenGL };

// Bindings that report what a test says and record the errors it gives them.
// Start-up must stop at the first failing library: binding a later one fails the test.
class FakeBindings : public LibraryBindings {
public:
    // What the failing library gives back: the report to return, and the load errors to record
    // just before returning it.
    struct Answer {
        BindingReport report;
        std::vector<core::LoadError> errors;
    };

    FakeBindings(Library failing, Answer answer) : _failing(failing), _answer(std::move(answer)) {}

    BindingReport bindSDL() override { return answer(Library::SDL, sdlLevel); }
    BindingReport bindImage() override { return answer(Library::Image, imageLevel); }
    BindingReport bindMixer() override { return answer(Library::Mixer, mixerLevel); }
    BindingReport bindOpenGL() override { return answer(Library::OpenGL, openGLLevel); }

private:
    // Libraries before the failing one bind at the level their check accepts, so start-up moves on
    // to the next one. The enum order SDL, Image, Mixer, OpenGL is taken as the binding order, and
    // any call for a library after the failing one fails the test.
    BindingReport answer(Library library, InterfaceLevel good) {
        EXPECT_LE(int(library), int(_failing)) << "start-up went on past a failed library";
        if (library != _failing)
            return BindingReport::bound(good);
        // Recorded inside the bind call because loadErrorCheck runs after binding and prints what
        // has been recorded by then.
        for (const core::LoadError& error : _answer.errors)
            core::recordLoadError(error.subject, error.message);
        return _answer.report;
    }

    Library _failing;
    Answer _answer;
};

struct Outcome {
    std::string diagnostics;
    std::optional<std::string> raised;
};

// Runs one step against a string stream and returns what it wrote and, if it threw
// platform::Exception, that message. Any other exception is left to reach the test framework.
Outcome outcomeOf(const std::function<void(std::ostream&)>& step) {
    std::ostringstream diagnostics;
    std::optional<std::string> raised;
    try {
        step(diagnostics);
    } catch (const platform::Exception& failure) {
        raised = failure.message();
    }
    return {diagnostics.str(), raised};
}

struct Case {
    const char* name;
    Library library;
    FakeBindings::Answer answer;
    const char* diagnostics;
    const char* raised;
};

const std::vector<core::LoadError> soErrors = {{"libSDL2-2.0.so.0", ": cannot open shared object file"},
                                               {"libSDL2.so", ": not found"}};
const std::vector<core::LoadError> symbolErrors = {{"SDL_GetWindowID", ": entry point not found"}};

// Recorded errors are printed under a heading, each as subject then message, before the check's
// own line. SDL needs one exact level, so both 2.0.22 and 2.0.0 fail. OpenGL with no context, or
// below 3.2, writes no line of its own and only raises.
const Case cases[] = {
    {"SDL without a library", Library::SDL, {noLibrary, soErrors},
     "Errors loading SDL:\nlibSDL2-2.0.so.0: cannot open shared object file\nlibSDL2.so: not found\n"
     "SDL failed to load (no library found)\n",
     "SDL not found"},
    {"SDL without errors recorded", Library::SDL, {noLibrary, {}}, "SDL failed to load (no library found)\n",
     "SDL not found"},
    {"SDL missing entry points", Library::SDL, {missingSymbols, symbolErrors},
     "Errors loading SDL:\nSDL_GetWindowID: entry point not found\nSDL failed to load some symbols\n",
     "SDL version invalid"},
    {"SDL at a later level", Library::SDL, {BindingReport::bound({2, 0, 22}), {}}, "SDL version failed to match\n",
     "SDL version invalid"},
    {"SDL at an earlier level", Library::SDL, {BindingReport::bound({2, 0, 0}), {}}, "SDL version failed to match\n",
     "SDL version invalid"},
    {"SDL_image without a library", Library::Image, {noLibrary, {{"libSDL2_image-2.0.so.0", ": missing"}}},
     "Errors loading SDL_Image:\nlibSDL2_image-2.0.so.0: missing\nFailed loading SDL_Image\n",
     "Failed to load SDL_Image"},
    {"SDL_image missing entry points", Library::Image, {missingSymbols, {}}, "Failed loading SDL_Image\n",
     "Failed to load SDL_Image"},
    {"SDL_image at another level", Library::Image, {BindingReport::bound({2, 0, 5}), {}},
     "Failed loading SDL_Image\n", "Failed to load SDL_Image"},
    {"SDL_mixer without a library", Library::Mixer, {noLibrary, {}}, "Failed loading SDL_Mixer\n",
     "Failed to load SDL_Mixer"},
    {"SDL_mixer missing entry points", Library::Mixer, {missingSymbols, {{"Mix_OpenAudio", ": entry point not found"}}},
     "Errors loading SDL_Mixer:\nMix_OpenAudio: entry point not found\nFailed loading SDL_Mixer\n",
     "Failed to load SDL_Mixer"},
    {"SDL_mixer at another level", Library::Mixer, {BindingReport::bound({2, 6, 0}), {}},
     "Failed loading SDL_Mixer\n", "Failed to load SDL_Mixer"},
    {"OpenGL without a library", Library::OpenGL, {noLibrary, {{"glGetString", ": entry point not found"}}},
     "Errors loading OpenGL:\nglGetString: entry point not found\nOpenGL failed to load (no library found)\n",
     "OpenGL not found"},
    {"OpenGL missing entry points", Library::OpenGL, {missingSymbols, {{"glClear", ": entry point not found"}}},
     "Errors loading OpenGL:\nglClear: entry point not found\nOpenGL failed to load some symbols\n",
     "OpenGL could not be initialized"},
    {"OpenGL without a context", Library::OpenGL, {noContext, {}}, "", "Needs at least OpenGL 3.2 to run"},
    {"OpenGL 3.1", Library::OpenGL, {BindingReport::bound({3, 1, 0}), {}}, "", "Needs at least OpenGL 3.2 to run"},
    {"OpenGL 3.0 with its own errors", Library::OpenGL,
     {BindingReport::bound({3, 0, 0}), {{"glDrawArraysInstanced", ": entry point not found"}}},
     "Errors loading OpenGL:\nglDrawArraysInstanced: entry point not found\n", "Needs at least OpenGL 3.2 to run"},
};

// The check and the heading lines, as start-up runs them for one library.
void bindAndCheck(Library library, FakeBindings& bindings, std::ostream& out) {
    // Binding first records errors, then loadErrorCheck prints them, then the check writes its
    // line and throws on a bad report; the test below expects no errors left recorded after this
    // sequence.
    switch (library) {
    case Library::SDL: {
        BindingReport report = bindings.bindSDL();
        loadErrorCheck("SDL", out);
        return checkSDL(report, out);
    }
    case Library::Image: {
        BindingReport report = bindings.bindImage();
        loadErrorCheck("SDL_Image", out);
        return checkImage(report, out);
    }
    case Library::Mixer: {
        BindingReport report = bindings.bindMixer();
        loadErrorCheck("SDL_Mixer", out);
        return checkMixer(report, out);
    }
    case Library::OpenGL: {
        BindingReport report = bindings.bindOpenGL();
        loadErrorCheck("OpenGL", out);
        return checkOpenGL(report, out);
    }
    }
}

TEST(LibraryBindingTest, FailedReportsGiveTheirLinesThenTheirFailure) {
    for (const Case& c : cases) {
        FakeBindings bindings(c.library, c.answer);
        Outcome outcome = outcomeOf([&](std::ostream& out) { bindAndCheck(c.library, bindings, out); });
        EXPECT_EQ(outcome.diagnostics, c.diagnostics) << c.name;
        EXPECT_EQ(outcome.raised, std::optional<std::string>(c.raised)) << c.name;
        // Each case must leave the shared load-error record empty, or the next case would print
        // stale lines.
        EXPECT_TRUE(core::loadErrors().empty()) << c.name;
    }
}

TEST(LibraryBindingTest, WindowStartUpStopsAtAFailedLibraryBeforeAnythingStarts) {
    // Only the libraries before OpenGL: the window is not made yet when they fail.
    for (const Case& c : cases) {
        if (c.library == Library::OpenGL)
            continue;
        FakeBindings bindings(c.library, c.answer);
        Outcome outcome = outcomeOf([&](std::ostream& out) {
            // Construction binds through the fake and reports to out; if the constructor returns,
            // start-up went past a failing library.
            Window window(Window::centered, Window::centered, 800, 608, "Sorlith", WindowFlags::Default, bindings, out);
            ADD_FAILURE() << "started";
        });
        EXPECT_EQ(outcome.diagnostics, c.diagnostics) << c.name;
        EXPECT_EQ(outcome.raised, std::optional<std::string>(c.raised)) << c.name;
    }
}

TEST(LibraryBindingTest, ExpectedLevelsPassSilently) {
    const std::vector<core::LoadError> none;
    struct Pass {
        void (*check)(const BindingReport&, std::ostream&);
        InterfaceLevel level;
    };
    const Pass passes[] = {{checkSDL, {2, 0, 2}}, {checkImage, {2, 0, 0}}, {checkMixer, {2, 0, 0}}, {checkOpenGL, {3, 2, 0}}};
    for (const Pass& p : passes) {
        // Each check is given the level it accepts, SDL's 2.0.2 and OpenGL's minimum 3.2 among
        // them, and must neither write nor throw.
        Outcome outcome = outcomeOf([&](std::ostream& out) { p.check(BindingReport::bound(p.level), out); });
        EXPECT_EQ(outcome.diagnostics, "");
        // The streamed message is evaluated only when the expectation fails, so raised is
        // dereferenced only when it holds a value.
        EXPECT_FALSE(outcome.raised.has_value()) << *outcome.raised;
    }
}

TEST(LibraryBindingTest, NothingRecordedWritesNoHeading) {
    // Cleared first so errors left by an earlier test cannot produce a heading.
    core::clearLoadErrors();
    std::ostringstream out;
    loadErrorCheck("SDL", out);
    EXPECT_EQ(out.str(), "");
}

TEST(LibraryBindingTest, EngineBindingsProvideTheLevelsTheyWereWrittenFor) {
    // Uses the real bindings, so each reported level must equal the one its check expects, and
    // binding must record no errors.
    LibraryBindings& bindings = nativeBindings();
    EXPECT_EQ(bindings.bindSDL().level, sdlLevel);
    EXPECT_EQ(bindings.bindImage().level, imageLevel);
    EXPECT_EQ(bindings.bindMixer().level, mixerLevel);
    EXPECT_TRUE(core::loadErrors().empty());
}

} // namespace
} // namespace vexa::window
