/*
 * Checks the game application's window settings, then plays the real game in a window frame by
 * frame while the player's hit points are changed between frames. PlayedGame wraps each draw: it
 * zeroes the sprite batch index before the base draw, so a nonzero index afterwards shows that
 * this frame drew play. It then hands the frame number to afterDraw and closes the window once the
 * hook returns false. The play fixture resets shared state before each test. The test compares
 * pixels read back from the window with pixels of the game-over image, which is loaded through
 * SDL_image.
 */
#include "app.h"

#include "game/components.h"
#include "game/sharedstate.h"
#include "game/systems/controls.h"
#include "vexa/rendering/opengl.h"

#include "support/nodisplay.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>

using game::Game1;
using game::HealthComponent;
using game::WorldEntity;

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Reads the settings right after start(), without running any frame.
TEST(Game1Settings, WindowIs800By608TitledSorlithAndCappedAt120) {
    Game1 app;
    app.start();
    EXPECT_EQ(app.windowWidth(), 800);
    EXPECT_EQ(app.windowHeight(), 608);
    EXPECT_EQ(app.windowTitle(), "Sorlith");
    EXPECT_EQ(app.maxFPS(), 120);
}

// The real game in a real window, with a hook after each frame's update and
// draw; the window closes once the hook says so.
class PlayedGame : public Game1 {
public:
    // Called after each frame's update and draw with the game and the zero-based frame number;
    // returning false closes the window, which lets run() return.
    std::function<bool(PlayedGame&, int frame)> afterDraw;
    int frame = 0;

    void draw() override {
        // Resetting the index here makes drewPlay count only the sprites of this frame, not a
        // total left from an earlier one.
        drawSystem.spriteBatch->index = 0;
        Game1::draw();
        // The counter is bumped after the hook has seen it, so a hook that stops at frame 21
        // leaves frame at 22.
        if (!afterDraw(*this, frame++))
            window()->close();
    }

    // The pixel of the frame's off-screen picture at window coordinates (x, y).
    Rgb pixel(int x, int y) {
        std::array<std::uint8_t, 4> rgba{};
        window()->bind();
        // OpenGL counts rows from the bottom, so window row y is read as 608 - 1 - y; y = 0 reads
        // row 607, the top line of the 608-high window.
        vexa::gl::glReadPixels(x, 608 - 1 - y, 1, 1, vexa::gl::GL_RGBA, vexa::gl::GL_UNSIGNED_BYTE, rgba.data());
        return {rgba[0], rgba[1], rgba[2]};
    }

    // Whether this frame's drawing went through the sprite batch (play) or not.
    bool drewPlay() const { return drawSystem.spriteBatch->index > 0; }
};

// Returns the RGB of pixel (x, y) of an image file, converted to 32-bit RGBA first so each pixel
// is four bytes at x * 4 within its row. A load failure fails the test and yields zeros.
Rgb picturePixel(const char* file, int x, int y) {
    SDL_Surface* loaded = IMG_Load(file);
    EXPECT_NE(loaded, nullptr) << file;
    if (!loaded)
        return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Rows are stepped by pitch rather than width * 4, since a surface row may carry padding.
    const auto* bytes = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    Rgb result{bytes[0], bytes[1], bytes[2]};
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    return result;
}

class Game1Play : public ::testing::Test {
protected:
    void SetUp() override {
        if (vexa::test::skipsWithoutDisplay())
            GTEST_SKIP() << "no display; run under xvfb-run";
        // The last argument 0 keeps any driver already set in the environment; otherwise SDL's
        // dummy driver lets audio start without a sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Clears the world and controls left by earlier tests; the play test expects the player to
        // be entity 0.
        game::resetSharedState();
    }

    void playerHp(int hp) {
        // Writes hp straight into the player's health component; the next frame's update and draw
        // react to the new value.
        game::editEntity(game::controls.player, [hp](WorldEntity& player) { player.force<HealthComponent>().hp = hp; });
    }
};

// Frames 0 to 2 walk hp from 3 to 1 to 0, frames 2 to 20 stay on the game-over picture, and
// raising hp to 2 brings play back at frame 21.
TEST_F(Game1Play, LoadsThePlayerAsTheFirstEntityAndDrawsPlayUntilItsHitPointsReachZero) {
    PlayedGame app;
    double clockAtDeath = 0;
    app.afterDraw = [&](PlayedGame& game, int frame) {
        if (frame == 0) {
            EXPECT_EQ(game::controls.player.id, 0u);
            const WorldEntity& player = game::world.entities[0];
            EXPECT_FALSE(player.entity.dead());
            EXPECT_EQ(player.read<game::PositionComponent>().position, (platform::vec2{200, 152}));
            const auto health = player.read<HealthComponent>();
            EXPECT_EQ(health.maxHp, 3);
            EXPECT_EQ(health.hp, 3);
            EXPECT_EQ(health.invulnerabilityTime, 0.1);
            const auto body = player.read<game::CollisionComponent>();
            EXPECT_EQ(body.circles[0].radius, 4);
            EXPECT_EQ(body.circles[0].mask, game::CollisionComponent::playerShot);
            EXPECT_EQ(body.circles[1].radius, 0);
            EXPECT_EQ(body.type, game::CollisionComponent::player);
            const auto ship = player.read<game::ComplexDisplayComponent>();
            EXPECT_EQ(ship.sprite.name, "player");
            EXPECT_EQ(ship.origin, 5);
            EXPECT_TRUE(game.drewPlay());
            // One hit point must still leave play running in the next frame.
            playerHp(1);
        } else if (frame == 1) {
            EXPECT_TRUE(game.drewPlay()) << "one hit point left still plays";
            playerHp(0);
        } else if (frame == 2) {
            EXPECT_FALSE(game.drewPlay());
            // The 800 by 608 window shows the picture at twice its size, so window (400, 304)
            // matches picture (200, 152) and window (3, 5) matches picture (1, 2).
            EXPECT_EQ(game.pixel(400, 304), picturePixel("res/screen/gameover.png", 200, 152));
            EXPECT_EQ(game.pixel(3, 5), picturePixel("res/screen/gameover.png", 1, 2));
            clockAtDeath = game::world.now();
        } else if (frame == 20) {
            EXPECT_FALSE(game.drewPlay());
            EXPECT_GT(game::world.now(), clockAtDeath) << "the world runs on under the picture";
            playerHp(2);
        } else if (frame == 21) {
            EXPECT_TRUE(game.drewPlay()) << "hit points that come back leave the picture";
            return false;
        }
        return true;
    };
    app.run();
    // Frames 0 through 21 ran, the hook ending the run at 21.
    EXPECT_EQ(app.frame, 22);
}

} // namespace
