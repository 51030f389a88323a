// N sprites of the shipped atlas page per frame, drawn with the engine's
// sprite batch on its window and, in the same run, with a plain SDL_Renderer
// program on SDL's "opengl" driver: both clear, draw the same N sprites of
// the page, and present, without vertical sync or a frame cap. Prints the
// frames per second and the CPU time per frame (every thread of the process,
// the software renderer's included) of each, for N = 0, 1,000 and 10,000
// sprites, plain, scaled and rotated. The two sides take turns case by case,
// so a change of load on the machine reaches both. Then the engine's empty
// frame in parts: the picture cleared and the window swapped without showing
// it, shown by the copy `display` makes without a post program, and shown by
// drawing it through a post program (the default one), against a copy that
// keeps the rows in memory order (what the software renderer copies without
// a shader pass); and how many pixels change when the picture is drawn in the
// window's memory order instead. Run it under Xvfb with
// SDL_AUDIODRIVER=dummy:
//   spritepeer_timed [seconds per case] [res folder]
#include "vexa/core/matrixstack.h"
#include "vexa/rendering/globjects.h"
#include "vexa/rendering/opengl.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/rendering/spritebatch.h"
#include "vexa/rendering/spritesheet.h"
#include "vexa/window/window.h"

#include "platform/failure.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Image = crunch::Crunch::Image;
using platform::vec2;
using platform::vec4;

constexpr int width = 800, height = 608;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

enum class Kind { plain, scaled, rotated };
const char* const kindNames[] = {"plain", "scaled", "rotated"};

// Where sprite i goes and how it turns: the same for both sides.
struct Placement {
    vec2 at;
    float degrees;
};
Placement place(int i) {
    return {{float((i * 37) % width), float((i * 53) % height)}, float(i % 360)};
}

struct Figures {
    double fps, cpuMs;
};

// Runs `frame` for `seconds` after a short warm-up; frames per second and CPU per frame.
Figures measure(double seconds, const std::function<void()>& frame) {
    for (int i = 0; i < 10; ++i)
        frame();
    long frames = 0;
    double cpuStart = cpuSeconds();
    Clock::time_point start = Clock::now(), now = start;
    while (now - start < std::chrono::duration<double>(seconds)) {
        frame();
        ++frames;
        now = Clock::now();
    }
    double elapsed = std::chrono::duration<double>(now - start).count();
    return {double(frames) / elapsed, 1000.0 * (cpuSeconds() - cpuStart) / double(frames)};
}

class EngineSide {
public:
    explicit EngineSide(const std::string& res)
        : _window(width, height, "spritepeer engine", vexa::window::WindowFlags::Default) {
        _sheet.load(res + "/spritesheet.bin");
        _images = _sheet.sprites.textures.at(0).images;
        _batch.emplace();
    }

    void frame(Kind kind, int n) {
        SDL_GL_MakeCurrent(_window.handle(), vexa::window::Window::glContext);
        SDL_PumpEvents();
        drawPicture(kind, n);
        _window.display(nullptr);
    }

    void drawPicture(Kind kind, int n) {
        _window.clear(0.13f, 0.125f, 0.2f);
        vexa::matrixStack.set(platform::mat4::identity());
        _batch->begin(&_sheet.textures.at(0));
        const vec4 white{1, 1, 1, 1};
        for (int i = 0; i < n; ++i) {
            const Image& image = _images[std::size_t(i) % _images.size()];
            Placement p = place(i);
            switch (kind) {
            case Kind::plain: _batch->drawSprite(image, p.at, white); break;
            case Kind::scaled: _batch->drawSprite(image, p.at, 2.0f, white); break;
            case Kind::rotated:
                _batch->drawSprite(image, p.at, p.degrees * 0.017453292f, vexa::rendering::DrawOrigin::middleCenter,
                                   vec2{0, 0}, white);
                break;
            }
        }
        _batch->end();
        _batch->draw(_window, vexa::rendering::SpriteBatch::spriteShader());
    }

    const std::vector<Image>& images() const { return _images; }

    enum class Showing { hidden, copied, drawn };
    static constexpr const char* showingNames[] = {"cleared picture, swap only", "copied (no post program)",
                                                   "drawn (default post program)"};

    void emptyFrame(Showing showing) {
        SDL_GL_MakeCurrent(_window.handle(), vexa::window::Window::glContext);
        SDL_PumpEvents();
        _window.clear(0.13f, 0.125f, 0.2f);
        switch (showing) {
        case Showing::hidden: SDL_GL_SwapWindow(_window.handle()); break;
        case Showing::copied: _window.display(nullptr); break;
        case Showing::drawn: _window.display(vexa::rendering::ShaderProgram::defaultShader()); break;
        }
    }

    // The picture's rows from its top, as RGBA bytes. With `topDown` it is
    // drawn with the window coordinates' origin at the top left, so that its
    // rows lie in memory in the order of the window's own, and read turned.
    std::vector<std::uint8_t> picture(Kind kind, int n, bool topDown) {
        using namespace vexa::gl;
        using ClipControl = void (*)(GLenum origin, GLenum depth);
        static auto clipControl = reinterpret_cast<ClipControl>(SDL_GL_GetProcAddress("glClipControl"));
        if (!clipControl)
            platform::raise("no glClipControl");
        constexpr GLenum lowerLeft = 0x8CA1, upperLeft = 0x8CA2, negativeOneToOne = 0x935E;
        SDL_GL_MakeCurrent(_window.handle(), vexa::window::Window::glContext);
        clipControl(topDown ? upperLeft : lowerLeft, negativeOneToOne);
        drawPicture(kind, n);
        clipControl(lowerLeft, negativeOneToOne);
        std::vector<std::uint8_t> rows(std::size_t(width) * height * 4), turned(rows.size());
        _window.bind();
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        const std::size_t stride = std::size_t(width) * 4;
        for (int y = 0; y < height; ++y) {
            int from = topDown ? y : height - 1 - y;
            std::copy_n(rows.begin() + std::ptrdiff_t(from * stride), stride, turned.begin() + std::ptrdiff_t(y * stride));
        }
        return turned;
    }

    // The cheapest copy the software renderer has: a picture of the window's
    // own pixel layout (blue, green, red, alpha), its rows in the window's
    // memory order, copied without turning them, so the window shows it
    // upside down. `display` must turn the rows of its picture.
    void emptyFrameCopiedInMemoryOrder() {
        using namespace vexa::gl;
        SDL_GL_MakeCurrent(_window.handle(), vexa::window::Window::glContext);
        SDL_PumpEvents();
        if (_memoryOrderPicture.get() == 0) {
            _memoryOrderTexture = vexa::gl::generate<vexa::gl::TextureName>(glGenTextures);
            glBindTexture(GL_TEXTURE_2D, _memoryOrderTexture.get());
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(GL_RGBA), width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            _memoryOrderPicture = vexa::gl::generate<vexa::gl::FramebufferName>(glGenFramebuffers);
            glBindFramebuffer(GL_FRAMEBUFFER, _memoryOrderPicture.get());
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _memoryOrderTexture.get(), 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, _memoryOrderPicture.get());
        glClearColor(0.13f, 0.125f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _memoryOrderPicture.get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(_window.handle());
        _window.bind();
    }

private:
    vexa::window::Window _window;
    vexa::rendering::Spritesheet _sheet;
    std::vector<Image> _images;
    std::optional<vexa::rendering::SpriteBatch> _batch;
    vexa::gl::TextureName _memoryOrderTexture;
    vexa::gl::FramebufferName _memoryOrderPicture;
};

// SDL_Renderer on its "opengl" driver, with its command batching on (the
// fastest it offers), over the page picture itself.
class SdlSide {
public:
    SdlSide(const std::string& res, const std::vector<Image>& images) : _images(images) {
        // The engine's core-profile request would otherwise hold for this window too.
        SDL_GL_ResetAttributes();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        _window = SDL_CreateWindow("spritepeer sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!_window)
            platform::raise(std::string("no SDL window: ") + SDL_GetError());
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
        SDL_RendererInfo info{};
        if (!_renderer || SDL_GetRendererInfo(_renderer, &info) != 0 || std::string(info.name) != "opengl")
            platform::raise(std::string("no \"opengl\" SDL renderer: ") + SDL_GetError());
        SDL_Surface* page = IMG_Load((res + "/spritesheet.png").c_str());
        if (!page)
            platform::raise(std::string("no page picture: ") + IMG_GetError());
        _texture = SDL_CreateTextureFromSurface(_renderer, page);
        SDL_FreeSurface(page);
        if (!_texture)
            platform::raise(std::string("no page texture: ") + SDL_GetError());
        SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
    }
    ~SdlSide() {
        SDL_DestroyTexture(_texture);
        SDL_DestroyRenderer(_renderer);
        SDL_DestroyWindow(_window);
    }
    SdlSide(const SdlSide&) = delete;
    SdlSide& operator=(const SdlSide&) = delete;

    void frame(Kind kind, int n) {
        SDL_PumpEvents();
        SDL_SetRenderDrawColor(_renderer, 34, 32, 52, 255);
        SDL_RenderClear(_renderer);
        for (int i = 0; i < n; ++i) {
            const Image& image = _images[std::size_t(i) % _images.size()];
            Placement p = place(i);
            const SDL_Rect source{image.x, image.y, image.width, image.height};
            const float scale = kind == Kind::scaled ? 2.0f : 1.0f;
            const float w = float(image.width) * scale, h = float(image.height) * scale;
            if (kind == Kind::rotated) {
                // The engine turns about the sprite's middle at the given position.
                const SDL_FRect target{p.at.x - w / 2, p.at.y - h / 2, w, h};
                SDL_RenderCopyExF(_renderer, _texture, &source, &target, p.degrees, nullptr, SDL_FLIP_NONE);
            } else {
                const SDL_FRect target{p.at.x, p.at.y, w, h};
                SDL_RenderCopyF(_renderer, _texture, &source, &target);
            }
        }
        SDL_RenderPresent(_renderer);
    }

private:
    std::vector<Image> _images;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    std::string res = argc > 2 ? argv[2] : "res";
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: spritepeer_timed [seconds per case > 0] [res folder]\n");
        return 2;
    }
    return platform::runReported([&] {
        EngineSide engine(res);
        SdlSide sdl(res, engine.images());
        std::printf("%-8s %6s | %10s %10s | %10s %10s | %7s %7s\n", "kind", "N", "engine fps", "cpu ms/fr",
                    "sdl fps", "cpu ms/fr", "fps x", "cpu x");
        struct Case {
            Kind kind;
            int n;
        };
        const Case cases[] = {{Kind::plain, 0},       {Kind::plain, 1000},  {Kind::scaled, 1000},
                              {Kind::rotated, 1000},  {Kind::plain, 10000}, {Kind::scaled, 10000},
                              {Kind::rotated, 10000}};
        for (const Case& c : cases) {
            Figures ours = measure(seconds, [&] { engine.frame(c.kind, c.n); });
            Figures theirs = measure(seconds, [&] { sdl.frame(c.kind, c.n); });
            std::printf("%-8s %6d | %10.1f %10.3f | %10.1f %10.3f | %7.2f %7.2f\n", kindNames[int(c.kind)], c.n,
                        ours.fps, ours.cpuMs, theirs.fps, theirs.cpuMs, ours.fps / theirs.fps,
                        ours.cpuMs / theirs.cpuMs);
            std::fflush(stdout);
        }
        std::printf("fps x: engine frames per second over SDL_Renderer's; cpu x: engine CPU per frame over "
                    "SDL_Renderer's\n");
        Figures theirs = measure(seconds, [&] { sdl.frame(Kind::plain, 0); });
        std::printf("\n%-52s | %10s %10s | cpu over SDL_Renderer's empty frame (%.3f ms)\n",
                    "engine empty frame, picture", "fps", "cpu ms/fr", theirs.cpuMs);
        for (auto showing : {EngineSide::Showing::hidden, EngineSide::Showing::copied, EngineSide::Showing::drawn}) {
            Figures ours = measure(seconds, [&] { engine.emptyFrame(showing); });
            std::printf("  %-50s | %10.1f %10.3f | %7.2f\n", EngineSide::showingNames[int(showing)], ours.fps,
                        ours.cpuMs, ours.cpuMs / theirs.cpuMs);
            std::fflush(stdout);
        }
        Figures unturned = measure(seconds, [&] { engine.emptyFrameCopiedInMemoryOrder(); });
        std::printf("  %-50s | %10.1f %10.3f | %7.2f\n", "copied in memory order (shows it upside down)",
                    unturned.fps, unturned.cpuMs, unturned.cpuMs / theirs.cpuMs);

        // A picture drawn in the window's memory order would need no turning,
        // but the software renderer does not give the same pixels that way.
        std::printf("\npixels that differ when the picture is drawn in the window's memory order:\n");
        for (const Case& c : cases) {
            auto upright = engine.picture(c.kind, c.n, false);
            auto topDown = engine.picture(c.kind, c.n, true);
            long differing = 0;
            for (std::size_t i = 0; i < upright.size(); i += 4)
                differing += !std::equal(&upright[i], &upright[i] + 3, &topDown[i]);
            std::printf("  %-8s %6d | %8ld of %d\n", kindNames[int(c.kind)], c.n, differing, width * height);
        }
    });
}
