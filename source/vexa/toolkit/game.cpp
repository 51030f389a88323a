/*
 * Runs a game's life. It calls `start`, creates the window with a built-in 16 × 16 icon unless one
 * is set, sets up an optional frame limiter and calls `load`. It then loops: polling events,
 * updating with the last frame's time, drawing, displaying through the post shader and waiting.
 * Events other than Quit go to the keyboard and mouse singletons.
 */
#include "vexa/toolkit/game.h"

#include "vexa/core/fpslimiter.h"
#include "vexa/toolkit/input/keyboard.h"
#include "vexa/toolkit/input/mouse.h"

#include <string_view>

namespace vexa::toolkit {

namespace {

// '.' transparent, 'W' white, 'K' black, 'G' grey.
constexpr std::string_view builtInIcon[16] = {
    "................", //
    "..WWWWWWWWWWWW..", //
    ".WKKKKKKKKKKKKW.", //
    ".WKGGKKKKKKGGKW.", //
    ".WKKGGKKKKGGKKW.", //
    ".WKKKGGKKGGKKKW.", //
    ".WKKKKGGGGKKKKW.", //
    ".WKKKKKGGKKKKKW.", //
    ".WKKKKGGGGKKKKW.", //
    ".WKKKGGKKGGKKKW.", //
    ".WKKGGKKKKGGKKW.", //
    ".WKGGKKKKKKGGKW.", //
    ".WKKKKKKKKKKKKW.", //
    "..WWWWWWWWWWWW..", //
    "................", //
    "................", //
};

// Words are ARGB, matching the masks passed when the icon is created: 'G' is opaque mid-grey and
// '.' fully transparent.
std::uint32_t iconWord(char c) {
    switch (c) {
    case 'W': return 0xFFFFFFFF;
    case 'K': return 0xFF000000;
    case 'G': return 0xFF808080;
    default: return 0x00000000;
    }
}

} // namespace

void Game::onEvent(window::WindowEvent event) {
    input::Keyboard::instance.handle(event);
    input::Mouse::instance.handle(event);
}

void Game::run() {
    start();
    _window = std::make_unique<window::Window>(_width, _height, _title, _flags);
    // The icon is built once, from pixels kept in the member `_iconPixels`.
    if (!_icon) {
        for (std::size_t row = 0; row < 16; ++row)
            for (std::size_t column = 0; column < 16; ++column)
                _iconPixels[row * 16 + column] = iconWord(builtInIcon[row][column]);
        _icon.emplace(_iconPixels.data(), 16, 16, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    }
    _window->setIcon(*_icon);
    std::optional<core::FPSLimiter> limiter;
    // A zero or negative rate leaves frames unlimited.
    if (_fps > 0)
        limiter.emplace(_fps);
    load();

    window::WindowEvent event;
    // The first update gets 0.
    std::int64_t previousFrame = 0;
    while (_window->open()) {
        _stopwatch.start();
        while (_window->pollEvent(event)) {
            if (event.eventType() == window::WindowEventType::Quit)
                _window->close();
            else
                onEvent(event);
        }
        // An elapsed count of 166,667 becomes about 0.0167.
        update(float(previousFrame) / 10'000'000.0f);
        draw();
        _window->display(_postShader);
        if (limiter)
            limiter->wait();
        // The measured time includes the limiter's wait, so update sees the whole frame.
        _stopwatch.stop();
        previousFrame = _stopwatch.elapsedHns();
        _stopwatch.reset();
    }
}

} // namespace vexa::toolkit
