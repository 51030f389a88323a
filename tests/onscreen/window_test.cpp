#include "onscreen/onscreen.h"

#include "vexa/rendering/opengl.h"

#include "vexa/core/loaderrors.h"
#include "vexa/core/matrixstack.h"
#include "vexa/rendering/bitmap.h"
#include "vexa/rendering/rectangleshape.h"
#include "vexa/rendering/shader.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/rendering/spritebatch.h"
#include "vexa/rendering/texture.h"
#include "vexa/window/window.h"

#include "platform/failure.h"

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vexa::window {
namespace {

using namespace gl;
using test::eventually;
using test::readPixel;
using test::Rgb;
using test::shownPixel;

// Where a pixel of the shown window is expected to have a colour.
struct Probe {
    int x, y;
    Rgb shown;
};

// Displays the frame again until the X server shows every probe (a swap
// reaches the screen some time after it is asked for), then checks them.
template <std::size_t N>
void displayUntilShown(Window& window, rendering::ShaderProgram* post, const Probe (&probes)[N]) {
    eventually(
        [&] {
            for (const Probe& p : probes)
                if (readPixel(window.handle(), p.x, p.y) != p.shown)
                    return false;
            return true;
        },
        [&] {
            SDL_PumpEvents();
            window.display(post);
        });
    for (const Probe& p : probes)
        EXPECT_EQ(shownPixel(window.handle(), p.x, p.y), p.shown) << p.x << "," << p.y;
}

constexpr Rgb purple{138, 43, 226};

// A 1 × 1 texture of one colour.
rendering::Texture solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    rendering::Texture texture;
    const std::array<std::byte, 4> pixel{std::byte(r), std::byte(g), std::byte(b), std::byte(255)};
    texture.create(1, 1, pixel);
    return texture;
}

// Fills the rectangle (x, y, w, h) of the off-screen picture, in its pixel projection.
void fill(Window& window, rendering::Texture& texture, float x, float y, float w, float h) {
    auto shape = rendering::RectangleShape::create(&texture, {x, y}, {w, h});
    window.draw(shape, nullptr);
}

std::unique_ptr<Window> openWindow(int width = 800, int height = 608, const std::string& title = "Sorlith") {
    auto window = std::make_unique<Window>(width, height, title, WindowFlags::Default);
    test::awaitShown(window->handle());
    return window;
}

TEST(WindowTest, StartsUpCentredWithACoreContextBlendingAndAudio) {
    SKIP_WITHOUT_DISPLAY();
    auto window = openWindow();
    ASSERT_TRUE(window->open());
    EXPECT_TRUE(window->valid());
    EXPECT_EQ(window->title(), "Sorlith");
    EXPECT_EQ(window->width(), 800);
    EXPECT_EQ(window->height(), 608);
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    EXPECT_EQ(window->x(), display.x + (display.w - 800) / 2);
    EXPECT_EQ(window->y(), display.y + (display.h - 608) / 2);
    EXPECT_EQ(window->id(), int(SDL_GetWindowID(window->handle())));
    EXPECT_NE(SDL_GetWindowFlags(window->handle()) & SDL_WINDOW_OPENGL, 0u);

    EXPECT_NE(Window::glContext, nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), Window::glContext);
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_GE(major * 10 + minor, 32);
    EXPECT_NE(profile & GLint(GL_CONTEXT_CORE_PROFILE_BIT), 0);
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(source, GLint(GL_SRC_ALPHA));
    EXPECT_EQ(destination, GLint(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_NE(rendering::ShaderProgram::defaultShader(), nullptr);
    EXPECT_NE(rendering::Texture::white(), nullptr);

    int frequency = 0, channels = 0;
    std::uint16_t format = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    EXPECT_EQ((std::array{frequency, int(format), channels}), (std::array{44100, 0x8010, 2}));

    // The off-screen picture is current, at the window's size, in pixels.
    EXPECT_EQ(window->texture().width(), 800u);
    EXPECT_EQ(window->texture().height(), 608u);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_NE(bound, 0);
    platform::vec4 corner = projectionStack.top() * platform::vec4{800, 608, 0, 1};
    EXPECT_FLOAT_EQ(corner.x, 1);
    EXPECT_FLOAT_EQ(corner.y, -1);
}

TEST(WindowTest, DisplayShowsThePictureUprightUnstretchedOnTheClearColour) {
    SKIP_WITHOUT_DISPLAY();
    auto window = openWindow();
    auto red = solid(255, 0, 0);
    auto green = solid(0, 255, 0);
    window->clear(0, 0, 1);
    fill(*window, red, 0, 0, 100, 50);      // top left
    fill(*window, green, 700, 558, 100, 50); // bottom right

    const platform::mat4 model = platform::translation(3, 4, 0);
    matrixStack.set(model);
    const platform::mat4 projection = projectionStack.top();
    matrixStack.push();
    window->display(nullptr);
    EXPECT_EQ(matrixStack.top(), model);
    EXPECT_EQ(projectionStack.top(), projection);
    EXPECT_EQ(matrixStack.depth(), 1u);
    EXPECT_EQ(projectionStack.depth(), 0u);
    matrixStack.pop();
    matrixStack.set(platform::mat4::identity());

    const Probe probes[] = {
        {0, 0, {255, 0, 0}},    {99, 49, {255, 0, 0}},    {100, 0, {0, 0, 255}}, {0, 50, {0, 0, 255}},
        {799, 607, {0, 255, 0}}, {700, 558, {0, 255, 0}}, {699, 607, {0, 0, 255}}, {400, 300, {0, 0, 255}},
    };
    displayUntilShown(*window, nullptr, probes);
}

TEST(WindowTest, DisplayWithoutPostProgramShowsWhatTheDefaultProgramShows) {
    SKIP_WITHOUT_DISPLAY();
    constexpr int width = 200, height = 150;
    auto window = openWindow(width, height);
    // Noise with every alpha, drawn whole and then blended over itself
    // shifted by fractions of a pixel and shrunk.
    std::mt19937 random(7);
    std::vector<std::byte> noise(std::size_t(width) * height * 4);
    for (std::byte& b : noise)
        b = std::byte(random());
    rendering::Texture texture;
    texture.create(width, height, noise);
    auto frame = [&](rendering::ShaderProgram* post) {
        window->clear(0.2f, 0.3f, 0.4f);
        fill(*window, texture, 0, 0, width, height);
        fill(*window, texture, 13.5f, 7.25f, 90.3f, 60.6f);
        window->display(post);
        return test::shownPicture(window->handle());
    };
    const std::vector<Rgb> copied = frame(nullptr);
    const std::vector<Rgb> drawn = frame(rendering::ShaderProgram::defaultShader());
    ASSERT_EQ(copied.size(), std::size_t(width) * height);
    ASSERT_EQ(drawn.size(), copied.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < copied.size(); ++i)
        differing += copied[i] != drawn[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(std::set<Rgb>(copied.begin(), copied.end()).size(), 1000u);
}

TEST(WindowTest, DisplayStretchesThePictureOverAnEnlargedWindow) {
    SKIP_WITHOUT_DISPLAY();
    auto window = openWindow(400, 304);
    auto red = solid(255, 0, 0);
    window->clear(1, 1, 1);
    fill(*window, red, 10, 10, 1, 1);
    // A size change from outside leaves the picture as it is. The enlarged
    // window is put where it fits on a small screen too.
    SDL_SetWindowPosition(window->handle(), 0, 0);
    SDL_SetWindowSize(window->handle(), 800, 608);
    EXPECT_EQ(window->texture().width(), 400u);
    // The X server and the GL drawable follow the size change with some delay.
    const Rgb white{255, 255, 255}, redPixel{255, 0, 0};
    const Probe probes[] = {
        {20, 20, redPixel}, {21, 21, redPixel}, {19, 20, white}, {22, 21, white}, {20, 22, white}, {799, 607, white},
    };
    displayUntilShown(*window, nullptr, probes);
}

TEST(WindowTest, DisplayThroughAPostProgramOnPurple) {
    SKIP_WITHOUT_DISPLAY();
    auto window = openWindow(64, 64);
    // Shows only the picture's left half: the clear colour shows through on the right.
    static const char* const halfVertex = R"(#version 330
layout(location = 0) in vec3 in_position;
layout(location = 1) in vec2 in_tex;
uniform mat4 transform;
uniform mat4 projection;
out vec2 texCoord;
void main() {
    texCoord = in_tex;
    gl_Position = projection * transform * vec4(in_position.x * 0.5, in_position.y, in_position.z, 1);
})";
    auto post = std::make_unique<rendering::ShaderProgram>();
    rendering::Shader vertex = rendering::Shader::create(rendering::ShaderType::Vertex, halfVertex);
    rendering::Shader fragment =
        rendering::Shader::create(rendering::ShaderType::Fragment, rendering::ShaderProgram::defaultFragmentSource);
    post->attach(vertex);
    post->attach(fragment);
    post->link();
    post->registerUniform("transform");
    post->registerUniform("projection");
    window->clear(1, 1, 1);
    const Probe probes[] = {{10, 10, {255, 255, 255}}, {50, 10, purple}};
    displayUntilShown(*window, post.get(), probes);
}

// A first window closed before a second one opens, or still open then.
struct ReopenCase {
    const char* name;
    bool closedBeforeTheReopen;
};
const ReopenCase reopenCases[] = {{"closed before the reopen", true}, {"open at the reopen", false}};

TEST(WindowTest, AWindowAndItsBatchReleaseTheirObjectsInTheirOwnContext) {
    SKIP_WITHOUT_DISPLAY();
    // Every window makes a context of its own, which numbers its objects
    // from 1 as every other does: released in the later window's context, the
    // first window's and its batch's names would delete the later ones'.
    for (const ReopenCase& c : reopenCases) {
        auto first = openWindow(64, 64, "first");
        auto firstBatch = std::make_optional<rendering::SpriteBatch>();
        if (c.closedBeforeTheReopen)
            first->close();
        auto second = openWindow(64, 64, "second");
        rendering::SpriteBatch secondBatch;
        firstBatch.reset();
        first.reset();
        second->clear(0, 0, 1);
        secondBatch.begin(rendering::Texture::white());
        secondBatch.drawRectangle(platform::vec2{8, 8}, platform::vec2{16, 16}, platform::vec4{1, 1, 1, 1});
        secondBatch.end();
        // The default program shows the white texture untinted; as the post
        // program it draws the picture through the window's own rectangle.
        second->draw(secondBatch, nullptr);
        const Probe probes[] = {{4, 4, {0, 0, 255}}, {12, 12, {255, 255, 255}}, {30, 30, {0, 0, 255}}};
        SCOPED_TRACE(c.name);
        displayUntilShown(*second, rendering::ShaderProgram::defaultShader(), probes);
    }
}

TEST(WindowTest, ALaterWindowDrawsWithItsOwnSpriteProgramAndKeepsItsTextures) {
    SKIP_WITHOUT_DISPLAY();
    // Both windows make the same objects in the same order, so the first
    // one's texture and programs have the numbers of the later one's.
    for (const ReopenCase& c : reopenCases) {
        SCOPED_TRACE(c.name);
        auto first = openWindow(64, 64, "first");
        auto firstBatch = std::make_optional<rendering::SpriteBatch>();
        auto firstTexture = std::make_optional(solid(0, 255, 0));
        if (c.closedBeforeTheReopen)
            first->close();
        auto second = openWindow(64, 64, "second");
        rendering::SpriteBatch secondBatch;
        rendering::Texture green = solid(0, 255, 0);
        // Freed while the later window's context is current.
        firstTexture.reset();
        firstBatch.reset();
        first.reset();
        second->clear(0, 0, 1);
        secondBatch.begin(rendering::Texture::white());
        secondBatch.drawRectangle(platform::vec2{8, 8}, platform::vec2{16, 16}, platform::vec4{1, 0, 0, 1});
        secondBatch.end();
        second->draw(secondBatch, rendering::SpriteBatch::spriteShader());
        fill(*second, green, 40, 40, 16, 16);
        const Probe probes[] = {{4, 4, {0, 0, 255}}, {12, 12, {255, 0, 0}}, {44, 44, {0, 255, 0}}};
        displayUntilShown(*second, nullptr, probes);
    }
}

TEST(WindowTest, WidthSetterRebuildsThePictureAndItsProjection) {
    SKIP_WITHOUT_DISPLAY();
    auto window = openWindow();
    window->width(1024);
    EXPECT_EQ(window->width(), 1024);
    EXPECT_EQ(window->height(), 608);
    EXPECT_EQ(window->texture().width(), 1024u);
    EXPECT_EQ(window->texture().height(), 608u);
    platform::vec4 right = projectionStack.top() * platform::vec4{1024, 0, 0, 1};
    EXPECT_FLOAT_EQ(right.x, 1);
    EXPECT_FLOAT_EQ(right.y, 1);
    window->height(300);
    EXPECT_EQ(window->texture().height(), 300u);
    window->bind();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array{viewport[2], viewport[3]}), (std::array{1024, 300}));
}

TEST(WindowTest, CommandsReachTheNativeWindow) {
    SKIP_WITHOUT_DISPLAY();
    auto window = openWindow();
    window->title("Renamed");
    EXPECT_EQ(window->title(), "Renamed");
    window->maxWidth(1000);
    window->maxHeight(900);
    EXPECT_EQ((std::array{window->maxWidth(), window->maxHeight()}), (std::array{1000, 900}));
    window->minWidth(100);
    window->minHeight(90);
    EXPECT_EQ((std::array{window->minWidth(), window->minHeight()}), (std::array{100, 90}));
    window->x(30);
    window->y(40);
    // The X server confirms the move some time later.
    eventually([&] { return window->x() == 30 && window->y() == 40; });
    EXPECT_EQ((std::array{window->x(), window->y()}), (std::array{30, 40}));
    window->hide();
    EXPECT_NE(SDL_GetWindowFlags(window->handle()) & SDL_WINDOW_HIDDEN, 0u);
    window->show();
    EXPECT_NE(SDL_GetWindowFlags(window->handle()) & SDL_WINDOW_SHOWN, 0u);
}

TEST(WindowTest, PollEventResetsTheRecordOrLeavesItAlone) {
    SKIP_WITHOUT_DISPLAY();
    auto window = openWindow();
    WindowEvent event;
    while (window->pollEvent(event)) {
    }
    event.type = 17;
    event.x() = 5;
    event.xrel = 6;
    event.text = "old";
    EXPECT_FALSE(window->pollEvent(event));
    EXPECT_EQ((std::array{event.type, event.x(), event.xrel}), (std::array{17, 5, 6}));
    EXPECT_EQ(event.text, "old");

    SDL_Event native{};
    native.type = SDL_KEYDOWN;
    native.key.keysym.sym = SDLK_x;
    native.key.repeat = 1;
    ASSERT_EQ(SDL_PushEvent(&native), 1);
    // The display server may have sent more of its own meanwhile.
    auto next = [&](WindowEventType wanted) {
        return eventually([&] {
            event = WindowEvent();
            event.type = 17;
            event.x() = 5;
            event.y() = 6;
            event.xrel = 7;
            event.controllerID = 8;
            event.text = "old";
            return window->pollEvent(event) && event.eventType() == wanted;
        }, [] {});
    };
    ASSERT_TRUE(next(WindowEventType::KeyPressed));
    EXPECT_EQ((std::array{event.key(), int(event.repeat()), event.x(), event.y(), event.xrel, event.controllerID}),
              (std::array{120, 1, 0, 0, 0, 0}));
    EXPECT_EQ(event.text, "");

    window->quit();
    EXPECT_TRUE(next(WindowEventType::Quit));
}

// Bindings at the engine's levels for the SDL libraries and a given report for OpenGL.
class OpenGLReport : public LibraryBindings {
public:
    OpenGLReport(BindingReport report, bool recordError) : _report(report), _recordError(recordError) {}
    BindingReport bindSDL() override { return BindingReport::bound(sdlLevel); }
    BindingReport bindImage() override { return BindingReport::bound(imageLevel); }
    BindingReport bindMixer() override { return BindingReport::bound(mixerLevel); }
    BindingReport bindOpenGL() override {
        if (_recordError)
            core::recordLoadError("glDrawElementsBaseVertex", ": entry point not found");
        return _report;
    }

private:
    BindingReport _report;
    bool _recordError;
};

TEST(WindowTest, OpenGLReportsAreCheckedAfterTheContextIsMade) {
    SKIP_WITHOUT_DISPLAY();
    struct Case {
        const char* name;
        BindingReport report;
        bool recordError;
        const char* diagnostics;
        const char* raised;
    };
    const Case cases[] = {
        {"no library", {BindingOutcome::NoLibrary, {}}, false, "OpenGL failed to load (no library found)\n",
         "OpenGL not found"},
        {"missing entry points", {BindingOutcome::MissingSymbols, {}}, true,
         "Errors loading OpenGL:\nglDrawElementsBaseVertex: entry point not found\n"
         "OpenGL failed to load some symbols\n",
         "OpenGL could not be initialized"},
        {"no context", {BindingOutcome::NoContext, {}}, false, "", "Needs at least OpenGL 3.2 to run"},
        {"3.1", BindingReport::bound({3, 1, 0}), true,
         "Errors loading OpenGL:\nglDrawElementsBaseVertex: entry point not found\n",
         "Needs at least OpenGL 3.2 to run"},
    };
    // SDL numbers its windows from 1 on; a start-up that raised leaves none behind.
    auto windowsLeft = [] {
        int left = 0;
        for (Uint32 id = 1; id < 1000; ++id)
            left += SDL_GetWindowFromID(id) != nullptr;
        return left;
    };
    for (const Case& c : cases) {
        OpenGLReport bindings(c.report, c.recordError);
        std::ostringstream diagnostics;
        std::string raised;
        try {
            Window window(Window::centered, Window::centered, 64, 64, "failing", WindowFlags::Hidden, bindings,
                          diagnostics);
        } catch (const platform::Exception& failure) {
            raised = failure.message();
        }
        EXPECT_EQ(diagnostics.str(), c.diagnostics) << c.name;
        EXPECT_EQ(raised, c.raised) << c.name;
        EXPECT_EQ(windowsLeft(), 0) << c.name;
    }
}

TEST(WindowTest, AfterCloseEveryCommandAndDrawIsHarmless) {
    SKIP_WITHOUT_DISPLAY();
    auto window = openWindow(64, 64);
    auto shape = std::make_optional(rendering::RectangleShape::create(rendering::Texture::white(), {1, 1}, {8, 8}));
    auto batch = std::make_optional<rendering::SpriteBatch>();
    auto frame = [&] {
        window->clear(0, 0, 1);
        window->draw(*shape, nullptr);
        batch->begin(rendering::Texture::white());
        batch->drawRectangle(platform::vec2{2, 2}, platform::vec2{4, 4}, platform::vec4{1, 0, 0, 1});
        batch->end();
        window->draw(*batch, rendering::SpriteBatch::spriteShader());
        window->display(nullptr);
    };
    frame();
    window->close();
    EXPECT_FALSE(window->open());
    // The last frame of the loop, then whatever the game still calls; with
    // EGL the OpenGL library would be gone by now unless it is held.
    frame();
    window->width(100);
    window->resize(32, 32);
    window->title("closed");
    EXPECT_EQ(window->title(), "");
    EXPECT_EQ((std::array{window->width(), window->height(), window->x()}), (std::array{0, 0, 0}));
    window->setIcon(rendering::Bitmap(16, 16, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000));
    window->close();
    batch.reset();
    shape.reset();
}

// Runs the probe program with `environment` added; its standard error and status.
struct ProbeRun {
    std::string diagnostics;
    int status;
};

ProbeRun runProbe(const std::string& environment) {
    std::string command = environment + " " WINDOWPROBE " start 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {"popen failed", -1};
    std::string text;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    int status = pclose(pipe);
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(WindowTest, StartUpOnAnOpenGL31ContextFails) {
    SKIP_WITHOUT_DISPLAY();
    ProbeRun run = runProbe("MESA_GL_VERSION_OVERRIDE=3.1");
    EXPECT_EQ(run.status, 1) << run.diagnostics;
    EXPECT_NE(run.diagnostics.find("platform::Exception@"), std::string::npos) << run.diagnostics;
    EXPECT_NE(run.diagnostics.find(": Needs at least OpenGL 3.2 to run\n"), std::string::npos) << run.diagnostics;
    // No window line of its own.
    EXPECT_EQ(run.diagnostics.find("OpenGL failed"), std::string::npos) << run.diagnostics;
}

TEST(WindowTest, StartUpDrawAndCloseEndCleanly) {
    SKIP_WITHOUT_DISPLAY();
    struct Case {
        const char* environment;
        int status;
        const char* raised;
    };
    const Case cases[] = {
        {"", 0, nullptr},
        // Closing the only window let SDL unload its OpenGL library under the frame still running.
        {"SDL_VIDEO_X11_FORCE_EGL=1", 0, nullptr},
        // No display: SDL's offscreen driver would show the game to nobody, for ever.
        {"env -u DISPLAY", 1, ": Couldn't create window!\n"},
        // Asked for by name, it serves, but has no OpenGL; SDL says so.
        {"env -u DISPLAY SDL_VIDEODRIVER=dummy", 1,
         ": Couldn't create window! OpenGL support is either not configured in SDL or not available in current SDL "
         "video driver (dummy)"},
        // Asked for by name, it serves.
        {"env -u DISPLAY SDL_VIDEODRIVER=offscreen", 0, nullptr},
        // SDL's own reason follows the message.
        {"SDL_VIDEODRIVER=bogus", 1, ": Couldn't create window! bogus not available\n"},
        // One subsystem failing makes SDL_Init stop video too, which let go of
        // the OpenGL library; the window's end then unloaded it, and the white
        // texture's release at exit jumped into it.
        {"SDL_AUDIODRIVER=bogus", 1, ": Audio target 'bogus' not available\n"},
        {"SDL_VIDEO_X11_FORCE_EGL=1 SDL_AUDIODRIVER=bogus", 1, ": Audio target 'bogus' not available\n"},
    };
    for (const Case& c : cases) {
        ProbeRun run = runProbe(c.environment);
        EXPECT_EQ(run.status, c.status) << c.environment << "\n" << run.diagnostics;
        if (c.raised) {
            EXPECT_NE(run.diagnostics.find(c.raised), std::string::npos) << c.environment << "\n" << run.diagnostics;
        }
    }
}

} // namespace
} // namespace vexa::window
