/*
 * Drives Game::run through two subclasses whose overrides log each call, delta and event and run
 * per-frame callbacks, then checks the order of start, load, update, draw and events, the shared
 * input state and the window settings. Native SDL events are pushed between frames, so the next
 * frame polls them before its update. A run ends when a callback closes the window, or after the
 * update following the last callback, which posts one quit. Keyboard::instance and Mouse::instance
 * outlive a test, so tests that change them reset them at the end.
 */
#include "onscreen/onscreen.h"

#include "vexa/rendering/bitmap.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/toolkit/game.h"
#include "vexa/toolkit/input/keyboard.h"
#include "vexa/toolkit/input/mouse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vexa::toolkit {
namespace {

using window::WindowEvent;
using window::WindowEventType;

// Starts from a zeroed event, so every field that `fill` leaves alone reads as 0; an empty `fill`
// gives an event with only its type set.
SDL_Event native(std::uint32_t type, const std::function<void(SDL_Event&)>& fill = {}) {
    SDL_Event e{};
    e.type = type;
    if (fill)
        fill(e);
    return e;
}

SDL_Event keyDown(SDL_Keycode sym) {
    return native(SDL_KEYDOWN, [&](SDL_Event& e) { e.key.keysym.sym = sym; });
}

// Records every call as a line. `frames[n]` runs at the start of frame n's update.
class RecordingGame : public Game {
public:
    // One line per override call, in call order; onEvent adds the event's type number, and the key
    // for key events.
    std::vector<std::string> calls;
    // The delta of each update; its size is also the index of the frame being updated.
    std::vector<float> deltas;
    // Entry n runs inside update number n, before the rest of that update; an empty entry leaves
    // that frame idle.
    std::vector<std::function<void(RecordingGame&)>> frames;
    // Runs at the end of start, before the window exists, so it can still change the settings the
    // run reads.
    std::function<void(RecordingGame&)> configure;

    void start() override {
        calls.push_back("start " + std::string(window() ? "with" : "without") + " window");
        if (configure)
            configure(*this);
    }
    void load() override { calls.push_back(std::string("load ") + (window() && window()->open() ? "open" : "closed")); }
    void update(float delta) override {
        // Read before the push, so the first update is frame 0.
        std::size_t frame = deltas.size();
        deltas.push_back(delta);
        calls.push_back("update");
        // An empty entry inside the range does nothing; only past the last entry is the quit
        // posted.
        if (frame < frames.size() && frames[frame])
            frames[frame](*this);
        else if (frame >= frames.size() && !_quitSent) {
            // Once: a quit left in the queue would end the next test's first frame.
            window()->quit();
            _quitSent = true;
        }
    }
    void draw() override {
        calls.push_back("draw");
        window()->clear(0, 0, 0);
    }
    void onEvent(WindowEvent event) override {
        // The base handler runs first, so whatever Game does with each event still happens before
        // it is recorded.
        Game::onEvent(event);
        if (event.eventType() == WindowEventType::KeyPressed || event.eventType() == WindowEventType::KeyReleased)
            calls.push_back("event " + std::to_string(event.type) + " " + std::to_string(event.key()));
        else if (event.eventType() != WindowEventType::Unhandled)
            calls.push_back("event " + std::to_string(event.type));
    }

private:
    bool _quitSent = false;
};

// Drops what the display server sent at window creation, so that a test sees
// only its own events. Once the window is shown, the server has sent them.
void dropPendingEvents(RecordingGame& game) {
    // Waiting until the window is mapped first means the drain below also takes the events the
    // server sends up to then.
    test::awaitShown(game.window()->handle());
    WindowEvent ignored;
    while (game.window()->pollEvent(ignored)) {
    }
    // As frame 0's callback this also erases that frame's own update line.
    game.calls.clear();
}

TEST(GameTest, RunsStartWindowLoadThenFramesAndAQuitEndsAfterItsFrame) {
    SKIP_WITHOUT_DISPLAY();
    RecordingGame game;
    game.frames = {
        dropPendingEvents,
        [](RecordingGame&) {
            // Pushed during frame 1, all three are polled at the start of frame 2; B follows the
            // quit and still reaches onEvent.
            SDL_Event a = keyDown(SDLK_a), quit = native(SDL_QUIT), b = keyDown(SDLK_b);
            SDL_PushEvent(&a);
            SDL_PushEvent(&quit);
            SDL_PushEvent(&b);
        },
        // Frame 2 sees A, the quit and B; frame 3 never starts.
        [](RecordingGame&) {},
        [](RecordingGame& g) { g.calls.push_back("a frame after the quit"); },
    };
    std::vector<std::string> before;
    // Captures the record as it stands at the end of start, before the window, load or any frame.
    game.configure = [&](RecordingGame& g) { before = g.calls; };
    game.run();
    EXPECT_EQ(before, (std::vector<std::string>{"start without window"}));
    // Frame 0's update cleared the record before its draw.
    EXPECT_EQ(game.calls, (std::vector<std::string>{"draw", "update", "draw", "event 12 97", "event 12 98", "update",
                                                    "draw"}));
    EXPECT_FALSE(game.window()->open());
    // Frames 0, 1 and 2: the quit ends the run after frame 2's draw, so frame 3's callback never
    // adds its line.
    ASSERT_EQ(game.deltas.size(), 3u);
    EXPECT_EQ(game.deltas[0], 0.0f);
    EXPECT_GT(game.deltas[1], 0.0f);
    // Only key-down events were pushed, so both keys are still pressed after the run.
    EXPECT_TRUE(input::Keyboard::instance.isPressed(SDLK_a));
    EXPECT_TRUE(input::Keyboard::instance.isPressed(SDLK_b));
    // Resets the shared keyboard so these pressed keys do not carry into later tests.
    input::Keyboard::instance = input::Keyboard();
}

TEST(GameTest, StartLoadAndTheFirstFrameComeInOrder) {
    SKIP_WITHOUT_DISPLAY();
    RecordingGame game;
    game.frames = {[](RecordingGame& g) { g.window()->close(); }};
    game.run();
    // Without the display server's own events of the first frame.
    std::erase_if(game.calls, [](const std::string& call) { return call.starts_with("event"); });
    // Closing in frame 0 does not cut that frame short: its draw still runs, and no second update
    // follows.
    EXPECT_EQ(game.calls, (std::vector<std::string>{"start without window", "load open", "update", "draw"}));
    EXPECT_EQ(game.deltas, (std::vector<float>{0.0f}));
}

TEST(GameTest, EventsReachOnEventAndTheKeyboardAndMouse) {
    SKIP_WITHOUT_DISPLAY();
    RecordingGame game;
    std::vector<bool> seenInUpdate;
    game.frames = {
        dropPendingEvents,
        [](RecordingGame&) {
            SDL_Event events[] = {
                keyDown(SDLK_LSHIFT),
                native(SDL_MOUSEMOTION, [](SDL_Event& e) { e.motion.x = 100, e.motion.y = 50, e.motion.xrel = 3, e.motion.yrel = -2; }),
                native(SDL_MOUSEBUTTONDOWN, [](SDL_Event& e) { e.button.button = 1, e.button.x = 110, e.button.y = 50; }),
                native(SDL_MOUSEWHEEL, [](SDL_Event& e) { e.wheel.y = 1; }),
                native(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_CLOSE; }),
            };
            for (SDL_Event& e : events)
                SDL_PushEvent(&e);
        },
        [&](RecordingGame& g) {
            seenInUpdate.push_back(input::Keyboard::instance.isPressed(SDLK_LSHIFT));
            seenInUpdate.push_back(input::Mouse::instance.buttons[1]);
            // A close request is only an event: the window stays open.
            seenInUpdate.push_back(g.window()->open());
        },
    };
    game.run();
    EXPECT_EQ(seenInUpdate, (std::vector<bool>{true, true, true}));
    const input::Mouse& mouse = input::Mouse::instance;
    // The expected dx and dy, 10 and 0, are the move from the motion's position (100, 50) to the
    // button's (110, 50), not the motion's own 3 and −2.
    EXPECT_EQ((std::array{mouse.x, mouse.y, mouse.dx, mouse.dy, mouse.wheelY}), (std::array{110, 50, 10, 0, 1}));
    std::vector<std::string> events;
    for (const std::string& call : game.calls)
        if (call.starts_with("event"))
            events.push_back(call);
    // One line per pushed event, in push order; only the key event carries a key.
    EXPECT_EQ(events, (std::vector<std::string>{"event " + std::to_string(int(WindowEventType::KeyPressed)) + " " +
                                                    std::to_string(SDLK_LSHIFT),
                                                "event 17", "event 15", "event 14", "event 1"}));
    // Resets both shared devices so the pressed shift, button and mouse position do not carry into
    // later tests.
    input::Keyboard::instance = input::Keyboard();
    input::Mouse::instance = input::Mouse();
}

TEST(GameTest, DefaultsGiveAnOpen800By480GameWindowWithTheBuiltInIcon) {
    SKIP_WITHOUT_DISPLAY();
    RecordingGame game;
    // Before run the settings hold their defaults and no window exists.
    EXPECT_EQ(game.windowWidth(), 800);
    EXPECT_EQ(game.windowHeight(), 480);
    EXPECT_EQ(game.windowTitle(), "Game");
    EXPECT_EQ(game.maxFPS(), 60);
    EXPECT_EQ(int(game.flags()), 1540);
    // No icon before run; the run fills in the built-in one checked below.
    EXPECT_FALSE(game.windowIcon().has_value());
    EXPECT_EQ(game.postShader(), nullptr);
    EXPECT_EQ(game.window(), nullptr);
    std::array<int, 2> size{};
    std::string title;
    game.frames = {[&](RecordingGame& g) {
        size = {g.window()->width(), g.window()->height()};
        title = g.window()->title();
        g.window()->close();
    }};
    game.run();
    EXPECT_EQ(size, (std::array{800, 480}));
    EXPECT_EQ(title, "Game");
    ASSERT_TRUE(game.windowIcon().has_value());
    const rendering::Bitmap& icon = *game.windowIcon();
    ASSERT_TRUE(icon.valid());
    // A pitch of 64 bytes for 16 pixels is 4 bytes per pixel with no row padding.
    EXPECT_EQ((std::array{icon.width(), icon.height(), int(icon.surface()->pitch)}), (std::array{16, 16, 64}));
    using Rgba = std::array<std::uint8_t, 4>;
    // Rows 0, 14 and 15 and the frame's corners transparent; the frame white; the emblem opaque.
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(icon.getPixelRGBA(x, 0)[3], 0) << x;
        EXPECT_EQ(icon.getPixelRGBA(x, 14)[3], 0) << x;
        EXPECT_EQ(icon.getPixelRGBA(x, 15)[3], 0) << x;
    }
    EXPECT_EQ(icon.getPixelRGBA(0, 1)[3], 0);
    EXPECT_EQ(icon.getPixelRGBA(2, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(icon.getPixelRGBA(7, 7)[3], 255);
}

TEST(GameTest, SettingsAssignedInStartShapeTheWindowAndAnOwnIconIsKept) {
    SKIP_WITHOUT_DISPLAY();
    RecordingGame game;
    SDL_Surface* ownSurface = nullptr;
    game.configure = [&](RecordingGame& g) {
        // Assigned inside start through configure, so the run builds the window from these values.
        g.windowWidth() = 320;
        g.windowHeight() = 200;
        g.windowTitle() = "Configured";
        g.maxFPS() = 0;
        // An 8 × 8, 32-bit bitmap with one byte mask per channel; its surface pointer is kept to
        // compare after the run.
        g.windowIcon().emplace(8, 8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        ownSurface = g.windowIcon()->surface();
    };
    std::array<int, 2> size{};
    std::string title;
    game.frames = {[&](RecordingGame& g) {
        size = {g.window()->width(), g.window()->height()};
        title = g.window()->title();
        // Too late: the settings were read before load.
        g.windowWidth() = 999;
        g.window()->close();
    }};
    game.run();
    EXPECT_EQ(size, (std::array{320, 200}));
    EXPECT_EQ(title, "Configured");
    ASSERT_TRUE(game.windowIcon().has_value());
    // The same surface, so the run kept the icon given in start instead of putting in the built-in
    // one.
    EXPECT_EQ(game.windowIcon()->surface(), ownSurface);
}

// Clears its picture to blue and shows it through a post program of the run's
// own context; each run ends once the window shows the blue, or gives up.
class PostProgramGame : public Game {
public:
    // One entry per run: whether the centre pixel turned blue before the deadline.
    std::vector<bool> shownBlue;

    void start() override {
        // Set in start so the window is built at 64 × 64, making (32, 32) its centre.
        windowWidth() = 64;
        windowHeight() = 64;
    }
    void load() override {
        // Assigned in load, after this run's window and context exist.
        postShader() = rendering::ShaderProgram::defaultShader();
        test::awaitShown(window()->handle());
        // Set in each load, so a second run gets its own 20 seconds.
        _deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    }
    void update(float) override {
        // An unreadable pixel gives an empty optional, which compares unequal to blue, so the run
        // waits on.
        bool blue = test::readPixel(window()->handle(), 32, 32) == test::Rgb{0, 0, 255};
        // Either outcome is recorded once and the window closed, which ends the run.
        if (blue || std::chrono::steady_clock::now() > _deadline) {
            shownBlue.push_back(blue);
            window()->close();
        }
    }
    void draw() override { window()->clear(0, 0, 1); }

private:
    std::chrono::steady_clock::time_point _deadline;
};

TEST(GameTest, ASecondRunShowsItsPictureThroughItsPostProgram) {
    SKIP_WITHOUT_DISPLAY();
    // The second window is made before the first is destroyed; the first's
    // objects, released then, share their numbers with the second's.
    PostProgramGame game;
    game.run();
    // The same object runs twice; each run makes its own window and context.
    game.run();
    EXPECT_EQ(game.shownBlue, (std::vector<bool>{true, true}));
}

} // namespace
} // namespace vexa::toolkit
