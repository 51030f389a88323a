// Simulated minutes of the shipped level at 1/120 s a frame: the game's own
// update (music, world, level, collisions, controls) and its drawing system
// filling the sprite batch, without a visible window or any upload. Prints the
// CPU time per frame (p50, p99, max) and the sizes of the history and the
// entity table, minute by minute, then the whole run's figures, and those of
// the frames that ran the clock back.
//
//   headless_timed [--minutes N] [--spawns K] [--parked]
//
// --minutes: how long to play (10). --spawns: every spawn statement of the
// level repeated K times (1). --parked: the scripted player fires and rewinds
// as usual but does not steer, parked far below the field, where nothing
// reaches it and its torpedoes hit nothing: the boss lives on.
//
// Run from the build directory (it reads res/ there), under a display server
// (xvfb-run): the batch and the atlas texture need an OpenGL context, which a
// hidden window provides. The batch gives its OpenGL objects back before the
// first frame, so `end` uploads nothing and `draw` issues nothing.

#include "app.h"
#include "game/components.h"
#include "game/level.h"
#include "game/systems/controls.h"
#include "vexa/rendering/opengl.h"
#include "vexa/rendering/irendertarget.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/rendering/texture.h"
#include "vexa/window/windowevent.h"

#include "platform/failure.h"
#include "platform/files.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vexa::window::WindowEvent;
using vexa::window::WindowEventType;

constexpr float frameTime = 1.0f / 120;
constexpr int framesPerMinute = 120 * 60;
constexpr double budgetMicroseconds = 1e6 / 120;

struct Options {
    int minutes = 10;
    int spawns = 1;
    bool parked = false;
};

Options readOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        const bool valued = i + 1 < argc;
        if (word == "--minutes" && valued)
            options.minutes = std::atoi(argv[++i]);
        else if (word == "--spawns" && valued)
            options.spawns = std::atoi(argv[++i]);
        else if (word == "--parked")
            options.parked = true;
        else
            platform::raise("usage: headless_timed [--minutes N] [--spawns K] [--parked]");
    }
    if (options.minutes < 1 || options.spawns < 1)
        platform::raise("--minutes and --spawns take a whole number above 0");
    return options;
}

// The shipped level with every spawn statement repeated `times` times.
game::Level repeatedSpawns(int times) {
    std::vector<std::string> lines;
    for (const auto& line : game::Level::linesOfFile("res/level.txt"))
        for (int k = 0; k < (line.starts_with("spawn ") ? times : 1); ++k)
            lines.push_back(line);
    return game::Level::parse(lines);
}

void openHiddenContext() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0)
        platform::raise(std::string("SDL_Init: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("headless", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        platform::raise(std::string("SDL_CreateWindow: ") + SDL_GetError());
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context || SDL_GL_MakeCurrent(window, context) != 0)
        platform::raise(std::string("no OpenGL context: ") + SDL_GetError());
    auto report = vexa::gl::bind();
    if (report.status != vexa::gl::BindStatus::Bound)
        platform::raise("OpenGL could not be bound");
    vexa::rendering::ShaderProgram::load();
    vexa::rendering::Texture::load();
}

// A target nothing is drawn on: the disposed batch has no draw call to make.
class NoTarget : public vexa::rendering::IRenderTarget {
public:
    void bind() override {}
    void resize(int, int) override {}
    void create(int, int) override {}
    vexa::rendering::Texture& texture() override { return _texture; }

private:
    vexa::rendering::Texture _texture;
};

void key(game::Game1& app, int code, bool down) {
    WindowEvent event;
    event.type = int(down ? WindowEventType::KeyPressed : WindowEventType::KeyReleased);
    event.key() = code;
    app.onEvent(event);
}

// The scripted player at frame `frame`: steers in a slow square around the
// field (when `steering`), holds fire four seconds in five, and every 20 s
// rewinds for 3 s.
void script(game::Game1& app, int frame, bool steering) {
    const int second = frame / 120;
    const int within = frame % 120;
    if (within != 0)
        return;
    const int directions[] = {SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_UP};
    if (steering) {
        key(app, directions[(second + 3) % 4], false);
        key(app, directions[second % 4], true);
    }
    key(app, SDLK_x, second % 5 != 4);
    key(app, SDLK_LSHIFT, second % 20 >= 17);
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto at = std::size_t(share * double(values.size() - 1) + 0.5);
    return values[at];
}

std::size_t liveEntities() {
    std::size_t live = 0;
    for (const auto& record : game::world.entities)
        live += record.entity.dead() ? 0 : 1;
    return live;
}

} // namespace

int main(int argc, char** argv) {
    return platform::runReported([argc, argv] {
        const Options options = readOptions(argc, argv);
        const int minutes = options.minutes;
        openHiddenContext();
        game::Game1 app;
        app.start();
        app.load();
        app.drawSystem.spriteBatch->dispose();
        if (options.spawns > 1)
            app.level = repeatedSpawns(options.spawns);
        if (options.parked)
            game::editEntity(game::controls.player, [](game::WorldEntity& player) {
                player.force<game::PositionComponent>().position = {200, 1e5f};
            });
        NoTarget target;
        std::vector<double> medians;

        std::vector<double> all;
        all.reserve(std::size_t(framesPerMinute) * minutes);
        std::vector<double> minute, drawing, updates;
        updates.reserve(std::size_t(framesPerMinute) * minutes);
        minute.reserve(framesPerMinute);
        drawing.reserve(framesPerMinute);
        int deadFrames = 0;
        // Frames whose update ran the clock back: the rewind's own cost.
        int rewindFrames = 0, rewindOverBudget = 0;
        double rewindMax = 0;
        std::printf("%-6s %9s %9s %9s %9s %9s %8s %8s %6s %9s\n", "minute", "p50 us", "p99 us", "max us", "history",
                    "hist max", "entities", "live", "hp", "draw p50");
        std::size_t historyMax = 0;
        for (int frame = 0; frame < framesPerMinute * minutes; ++frame) {
            script(app, frame, !options.parked);
            const double clockBefore = game::world.now();
            const double before = cpuSeconds();
            app.update(frameTime);
            const double updated = cpuSeconds();
            // Drawn every frame, as while the player lives.
            app.drawSystem.draw(target, game::controls);
            const double spent = cpuSeconds() - before;
            if (game::world.now() < clockBefore) {
                ++rewindFrames;
                rewindOverBudget += spent * 1e6 > budgetMicroseconds ? 1 : 0;
                rewindMax = std::max(rewindMax, spent);
            }
            drawing.push_back(spent - (updated - before));
            updates.push_back(updated - before);
            all.push_back(spent);
            minute.push_back(spent);
            historyMax = std::max(historyMax, game::world.events().size());
            int hp = 0;
            game::editEntity(game::controls.player,
                             [&hp](game::WorldEntity& player) { hp = player.read<game::HealthComponent>().hp; });
            deadFrames += hp == 0 ? 1 : 0;
            if ((frame + 1) % framesPerMinute == 0) {
                medians.push_back(percentile(minute, 0.5));
                std::printf("%-6d %9.1f %9.1f %9.1f %9zu %9zu %8zu %8zu %6d %9.1f\n", (frame + 1) / framesPerMinute,
                            medians.back() * 1e6, percentile(minute, 0.99) * 1e6,
                            *std::max_element(minute.begin(), minute.end()) * 1e6, game::world.events().size(),
                            historyMax, game::world.entities.size(), liveEntities(), hp,
                            percentile(drawing, 0.5) * 1e6);
                minute.clear();
                drawing.clear();
                historyMax = 0;
            }
        }
        const double p99 = percentile(all, 0.99) * 1e6;
        std::printf("all    %9.1f %9.1f %9.1f   (budget %.0f us; p99 is %.3f of it)\n", percentile(all, 0.5) * 1e6,
                    p99, *std::max_element(all.begin(), all.end()) * 1e6, budgetMicroseconds,
                    p99 / budgetMicroseconds);
        std::printf("rewind frames %d: %d over the budget, slowest %.1f us\n", rewindFrames, rewindOverBudget,
                    rewindMax * 1e6);
        if (minutes >= 5)
            std::printf("median of minute %d / median of minute 5: %.2f\n", minutes, medians.back() / medians[4]);
        // The slowest frames, to tell a cost of the game from the machine's noise.
        std::vector<std::size_t> order(all.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::partial_sort(order.begin(), order.begin() + 5, order.end(),
                          [&all](std::size_t a, std::size_t b) { return all[a] > all[b]; });
        for (std::size_t k = 0; k < 5; ++k)
            std::printf("slow frame %zu: %.1f us, update %.1f us\n", order[k], all[order[k]] * 1e6,
                        updates[order[k]] * 1e6);
        std::printf("world clock %.1f s after %.0f s of frames; player at 0 hp in %d frames\n", game::world.now(),
                    double(all.size()) * frameTime, deadFrames);
    });
}
