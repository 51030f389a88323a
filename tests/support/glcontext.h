#pragma once

// The engine's own window, hidden, opened once per test program: its
// start-up binds OpenGL and builds the per-thread drawing state (the default
// program, the white texture, the anisotropy flag, blending) as the game's
// does. Tests draw into the off-screen picture the window draws into, and
// read its pixels back. Tests derive from `GLTest`, which skips them, saying
// why, when there is no display (see `skipsWithoutDisplay`), and otherwise
// fails them when they get no context.

#include "vexa/core/matrixstack.h"
#include "vexa/rendering/offscreenpicture.h"
#include "vexa/rendering/opengl.h"
#include "vexa/rendering/shader.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/rendering/texture.h"
#include "vexa/window/window.h"

#include "platform/failure.h"

#include "support/nodisplay.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vexa::test {

class GLContext {
public:
    // Opens the window on first use. Empty while it is open; otherwise why it could not be had.
    static const std::string& failure() {
        static GLContext context;
        return context._failure;
    }
    static bool open() { return failure().empty(); }

private:
    GLContext() {
        // Start-up opens the audio device too; the tests play nothing.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // A display that is there may refuse a client for a moment while many
        // test programs start at once: a few tries before giving up.
        for (int attempt = 0; attempt < 5; ++attempt) {
            try {
                _window.emplace(window::Window::centered, window::Window::centered, 16, 16, "vexa tests",
                                window::WindowFlags::Hidden);
                _failure.clear();
                return;
            } catch (const platform::Exception& failure) {
                _failure = failure.message() + " " + SDL_GetError();
            }
            SDL_Quit();
            SDL_Delay(100u << attempt);
        }
    }

    std::optional<window::Window> _window;
    std::string _failure;
};

using Rgba = std::array<std::uint8_t, 4>;

// The window's kind of off-screen picture (RGB: alpha reads back as 255),
// with its projection: pixels, origin at the top left, y downwards.
class OffscreenTarget : public rendering::OffscreenPicture {
public:
    using OffscreenPicture::OffscreenPicture;

    // The pixel at (x, y), y counted from the top as the projection does.
    Rgba pixel(int x, int y) {
        Rgba rgba{};
        bind();
        gl::glFinish();
        gl::glReadPixels(x, height() - 1 - y, 1, 1, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // Every pixel, rows from the top.
    std::vector<Rgba> pixels() {
        std::vector<Rgba> bottomUp(size_t(width()) * size_t(height()));
        bind();
        gl::glReadPixels(0, 0, width(), height(), gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<Rgba> topDown(bottomUp.size());
        for (int y = 0; y < height(); ++y)
            std::copy_n(bottomUp.begin() + ptrdiff_t(y) * width(), width(),
                        topDown.begin() + ptrdiff_t(height() - 1 - y) * width());
        return topDown;
    }
};

// A program linked from two sources, nothing registered.
inline rendering::ShaderProgram linkedProgram(const char* vertex = rendering::ShaderProgram::defaultVertexSource,
                                              const char* fragment = rendering::ShaderProgram::defaultFragmentSource) {
    rendering::Shader vertexStage = rendering::Shader::create(rendering::ShaderType::Vertex, vertex);
    rendering::Shader fragmentStage = rendering::Shader::create(rendering::ShaderType::Fragment, fragment);
    rendering::ShaderProgram program;
    program.attach(vertexStage);
    program.attach(fragmentStage);
    program.link();
    return program;
}

// Tests that need the context. Each starts with fresh matrix-stack tops (the
// model top the identity) and the default program current.
class GLTest : public ::testing::Test {
protected:
    // Whether there is a context to draw with. Without one `SetUp` has skipped
    // or failed the test, and a derived fixture's `SetUp` and `TearDown` stop
    // there too: OpenGL would be called through entry points never bound.
    static bool hasContext() { return GLContext::open(); }

    void SetUp() override {
        if (!GLContext::open() && skipsWithoutDisplay())
            GTEST_SKIP() << "no window with an OpenGL context (" << GLContext::failure() << "); run under xvfb-run";
        if (!GLContext::open()) {
            const char* display = std::getenv("DISPLAY");
            GTEST_FAIL() << "no window with an OpenGL context "
                         << (display ? "on display " + std::string(display) : std::string("without a display")) << ": "
                         << GLContext::failure();
        }
        matrixStack.set(platform::mat4::identity());
        projectionStack.set(initialProjection);
        gl::glBindFramebuffer(gl::GL_FRAMEBUFFER, 0);
        rendering::ShaderProgram::defaultShader()->bind();
        while (gl::glGetError() != gl::GL_NO_ERROR) {
        }
    }
};

} // namespace vexa::test
