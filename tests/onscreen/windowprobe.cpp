// A small application on the engine, run by the on-screen tests as a process
// of its own:
//   windowprobe start  opens the window the way the game does, draws a shape
//                      and a sprite batch, and closes it in its first update;
//                      the frame goes on after the close, and the shape and
//                      the batch are released after the loop. A start-up
//                      failure is reported and gives status 1.
//   windowprobe keys   prints one line per key event and the keyboard state
//                      of "x" after it, and closes the window on releasing "q".
//   windowprobe held   prints "ready" in its first update and holds it until
//                      a line comes on standard input, then closes the window
//                      in the update after; a frame shown while the X server
//                      went away in the hold ends it.
#include "vexa/rendering/rectangleshape.h"
#include "vexa/rendering/spritebatch.h"
#include "vexa/rendering/texture.h"
#include "vexa/toolkit/game.h"
#include "vexa/toolkit/input/keyboard.h"

#include "platform/failure.h"

#include <SDL2/SDL_keycode.h>

#include <cstdio>
#include <optional>
#include <string_view>

namespace {

using vexa::window::WindowEvent;
using vexa::window::WindowEventType;

class Probe : public vexa::toolkit::Game {
public:
    enum class Mode { Start, Keys, Held };
    explicit Probe(Mode mode) : _mode(mode) {}

    void start() override {
        windowWidth() = 800;
        windowHeight() = 608;
        windowTitle() = _mode == Mode::Keys ? "windowprobe keys" : "windowprobe";
        maxFPS() = 120;
    }
    void load() override {
        _shape = vexa::rendering::RectangleShape::create(vexa::rendering::Texture::white(), {10, 10}, {20, 20});
        _batch.emplace();
        if (_mode == Mode::Keys)
            sayReady();
    }
    void update(float) override {
        if (_mode == Mode::Held && !_held) {
            // Said here, not once loaded: nothing goes to the X server
            // between this line and the frame's swap.
            sayReady();
            _held = true;
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                platform::raise("standard input ended before the line that ends the hold");
            return;
        }
        if (_mode != Mode::Keys)
            window()->close();
    }
    void draw() override {
        window()->clear(0.1f, 0.2f, 0.3f);
        window()->draw(*_shape, nullptr);
        _batch->begin(vexa::rendering::Texture::white());
        _batch->drawRectangle(platform::vec2{40, 40}, platform::vec2{20, 20}, platform::vec4{1, 0, 0, 1});
        _batch->end();
        window()->draw(*_batch, vexa::rendering::SpriteBatch::spriteShader());
    }
    void onEvent(WindowEvent event) override {
        Game::onEvent(event);
        auto type = event.eventType();
        if (type != WindowEventType::KeyPressed && type != WindowEventType::KeyReleased)
            return;
        std::printf("key %d %d repeat %d x %s\n", event.type, event.key(), event.repeat() ? 1 : 0,
                    vexa::toolkit::input::Keyboard::instance.isPressed(SDLK_x) ? "down" : "up");
        std::fflush(stdout);
        if (type == WindowEventType::KeyReleased && event.key() == SDLK_q)
            window()->close();
    }

private:
    static void sayReady() {
        std::printf("ready\n");
        std::fflush(stdout);
    }

    Mode _mode;
    bool _held = false;
    std::optional<vexa::rendering::RectangleShape> _shape;
    std::optional<vexa::rendering::SpriteBatch> _batch;
};

} // namespace

int main(int argc, char** argv) {
    std::string_view mode = argc > 1 ? argv[1] : "start";
    Probe::Mode probeMode = mode == "keys" ? Probe::Mode::Keys : mode == "held" ? Probe::Mode::Held : Probe::Mode::Start;
    if (mode != "start" && mode != "keys" && mode != "held") {
        std::fprintf(stderr, "usage: windowprobe start|keys|held\n");
        return 2;
    }
    return platform::runReported([&] { Probe(probeMode).run(); });
}
