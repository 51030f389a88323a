#pragma once

#include "vexa/core/stopwatch.h"
#include "vexa/rendering/bitmap.h"
#include "vexa/window/window.h"
#include "vexa/window/windowevent.h"
#include "vexa/window/windowflags.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vexa::rendering {
class ShaderProgram;
}

namespace vexa::toolkit {

// The application base. A subclass sets its window through the settings in
// `start`, loads in `load`, and implements `update` and `draw`; `run` opens
// the window and runs the frame loop until the window is closed.
class Game {
public:
    Game() = default;
    virtual ~Game() = default;
    // The built-in icon's bitmap points into the object.
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    virtual int& windowWidth() { return _width; }
    virtual int& windowHeight() { return _height; }
    // Empty: the built-in icon.
    virtual std::optional<rendering::Bitmap>& windowIcon() { return _icon; }
    virtual std::string& windowTitle() { return _title; }
    // 0 or less: no limiter.
    virtual int& maxFPS() { return _fps; }
    virtual window::WindowFlags& flags() { return _flags; }
    // Null before `run` made it.
    virtual window::Window* window() const { return _window.get(); }
    // Null: `display` draws through the default program. Read every frame.
    virtual rendering::ShaderProgram*& postShader() { return _postShader; }

    virtual void start() = 0;
    virtual void load() = 0;
    // `delta`: the previous frame's duration in seconds (0 for the first frame).
    virtual void update(float delta) = 0;
    virtual void draw() = 0;
    // Feeds the calling thread's keyboard and mouse records; an override
    // calls it first to keep them.
    virtual void onEvent(window::WindowEvent event);

    // start, window, icon, limiter, load, then frames until the window is
    // closed. The settings are read once, before `load`.
    virtual void run();

private:
    int _width = 800;
    int _height = 480;
    std::optional<rendering::Bitmap> _icon;
    std::unique_ptr<window::Window> _window;
    std::string _title = "Game";
    int _fps = 60;
    core::Stopwatch _stopwatch;
    window::WindowFlags _flags = window::WindowFlags::Default;
    rendering::ShaderProgram* _postShader = nullptr;
    // The built-in icon's pixels, 0xAARRGGBB words, which its bitmap points into.
    std::array<std::uint32_t, 256> _iconPixels{};
};

} // namespace vexa::toolkit
