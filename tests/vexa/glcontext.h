#pragma once

// A hidden SDL window with an OpenGL 3.3 core context, opened once per test
// program, with the engine bound and its per-thread drawing state built (the
// default program, the white texture, the anisotropy flag); and an off-screen
// render target whose pixels tests read back. Tests derive from `GLTest`,
// which skips them, saying why, when no display or context can be had.

#include "source/vexa/core/matrixstack.h"
#include "source/vexa/rendering/irendertarget.h"
#include "source/vexa/rendering/opengl.h"
#include "source/vexa/rendering/shader.h"
#include "source/vexa/rendering/shaderprogram.h"
#include "source/vexa/rendering/texture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vexa::test {

class GLContext {
public:
    // Opens the context on first use. Empty while it is open; otherwise why it could not be had.
    static const std::string& failure() {
        static GLContext context;
        return context._failure;
    }
    static bool open() { return failure().empty(); }

private:
    GLContext() { start(); }

    void start() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return fail("SDL_Init: ");
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        _window = SDL_CreateWindow("vexa tests", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!_window)
            return fail("SDL_CreateWindow: ");
        _context = SDL_GL_CreateContext(_window);
        if (!_context)
            return fail("SDL_GL_CreateContext: ");
        if (SDL_GL_MakeCurrent(_window, _context) != 0)
            return fail("SDL_GL_MakeCurrent: ");
        gl::BindReport report = gl::bind();
        if (report.status != gl::BindStatus::Bound || report.level < gl::requiredVersion) {
            _failure = "the OpenGL binding did not reach 3.2";
            return;
        }
        rendering::Texture::supportsAnisotropy = gl::hasExtension("GL_ARB_texture_filter_anisotropic");
        gl::glEnable(gl::GL_BLEND);
        gl::glBlendFunc(gl::GL_SRC_ALPHA, gl::GL_ONE_MINUS_SRC_ALPHA);
        rendering::ShaderProgram::load();
        rendering::Texture::load();
    }

    void fail(const char* what) { _failure = std::string(what) + SDL_GetError(); }

    // Both live until the program ends, as the engine's context does.
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    std::string _failure;
};

using Rgba = std::array<std::uint8_t, 4>;

// A framebuffer with an RGBA colour texture and a 16-bit depth buffer, whose
// projection is the window's: pixels, origin at the top left, y downwards.
class OffscreenTarget : public rendering::IRenderTarget {
public:
    OffscreenTarget(int width, int height) { create(width, height); }
    ~OffscreenTarget() override { release(); }
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    void bind() override {
        gl::glBindFramebuffer(gl::GL_FRAMEBUFFER, _fbo);
        gl::glViewport(0, 0, GLsizei(_texture.width()), GLsizei(_texture.height()));
    }

    void create(int width, int height) override {
        using namespace gl;
        glGenFramebuffers(1, &_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        _texture = rendering::Texture();
        _texture.minFilter = _texture.magFilter = int(rendering::TextureFilterMode::Nearest);
        _texture.create(unsigned(width), unsigned(height), int(GL_RGBA), {});
        glGenRenderbuffers(1, &_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, _depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture.id(), 0);
        GLenum buffers[] = {GL_COLOR_ATTACHMENT0};
        glDrawBuffers(1, buffers);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GL_FRAMEBUFFER_COMPLETE);
        projectionStack.set(platform::orthographic(0, float(width), float(height), 0, -1, 1));
    }

    void resize(int width, int height) override {
        release();
        create(width, height);
    }

    rendering::Texture& texture() override { return _texture; }

    int width() const { return int(_texture.width()); }
    int height() const { return int(_texture.height()); }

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

private:
    using GLsizei = gl::GLsizei;

    void release() {
        gl::glDeleteFramebuffers(1, &_fbo);
        gl::glDeleteRenderbuffers(1, &_depth);
        _texture.dispose();
        _fbo = _depth = 0;
    }

    gl::GLuint _fbo = 0;
    gl::GLuint _depth = 0;
    rendering::Texture _texture;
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
    void SetUp() override {
        if (!GLContext::open())
            GTEST_SKIP() << "no OpenGL 3.3 context (" << GLContext::failure() << "); run under xvfb-run";
        matrixStack.set(platform::mat4::identity());
        projectionStack.set(initialProjection);
        gl::glBindFramebuffer(gl::GL_FRAMEBUFFER, 0);
        rendering::ShaderProgram::defaultShader()->bind();
        while (gl::glGetError() != gl::GL_NO_ERROR) {
        }
    }
};

} // namespace vexa::test
