// A small application on the engine, run by the on-screen tests as a process
// of its own:
//   windowprobe start  opens the window the way the game does, draws a shape
//                      and a sprite batch, and closes it in its first update;
//                      the frame goes on after the close, and the shape and
//                      the batch are released after the loop. A start-up
//                      failure is reported and gives status 1.
//   windowprobe keys   prints one line per key event and the keyboard state
//                      of "x" after it, and closes the window on releasing "q".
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
    explicit Probe(bool keys) : _keys(keys) {}

    void start() override {
        windowWidth() = 800;
        windowHeight() = 608;
        windowTitle() = _keys ? "windowprobe keys" : "windowprobe";
        maxFPS() = 120;
    }
    void load() override {
        _shape = vexa::rendering::RectangleShape::create(vexa::rendering::Texture::white(), {10, 10}, {20, 20});
        _batch.emplace();
        if (_keys) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
    void update(float) override {
        if (!_keys)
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
    bool _keys;
    std::optional<vexa::rendering::RectangleShape> _shape;
    std::optional<vexa::rendering::SpriteBatch> _batch;
};

} // namespace

int main(int argc, char** argv) {
    std::string_view mode = argc > 1 ? argv[1] : "start";
    if (mode != "start" && mode != "keys") {
        std::fprintf(stderr, "usage: windowprobe start|keys\n");
        return 2;
    }
    return platform::runReported([&] { Probe(mode == "keys").run(); });
}
