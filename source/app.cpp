/*
 * Fills in the toolkit game's hooks. It sizes the window from the play field, loads resources and
 * puts the player before reading the level, and runs each frame's update and draw. An update
 * advances the music, the world clock and the level, then passes the world-scaled delta to
 * collisions and controls. Drawing shows either the game-over picture or the play field.
 */
#include "app.h"

#include "game/components.h"
#include "game/loopingmusic.h"
#include "game/playfield.h"
#include "game/systems/controls.h"
#include "resources.h"
#include "vexa/audio/music.h"
#include "vexa/core/matrixstack.h"

#include "platform/linalg.h"

namespace game {

using vexa::rendering::TextureClampMode;
using vexa::rendering::TextureFilterMode;

void Game1::start() {
    // The window is the play field times `playFieldScale`, truncated to whole pixels; drawing
    // applies the same scale.
    windowWidth() = static_cast<int>(playField.x * playFieldScale);
    windowHeight() = static_cast<int>(playField.y * playFieldScale);
    windowTitle() = "Sorlith";
    maxFPS() = 120;
}

Entity putPlayer() {
    ComplexDisplayComponent ship;
    ship.sprite = R.sprites.player;
    HealthComponent health;
    health.maxHp = 3;
    health.hp = 3;
    health.invulnerabilityTime = 0.1;
    CollisionComponent body;
    // A radius-4 circle at the ship's centre. Its `playerShot` mask sets every bit except
    // `player`'s, so it hits every kind but `player` and `enemyShot`, which share that bit.
    body.circles[0] = {{0, 0}, 4, CollisionComponent::playerShot};
    body.type = CollisionComponent::player;
    // The ship starts at the centre of the play field.
    return world.putEntity(PositionComponent{playField / 2.0f}, ship, health, body);
}

void Game1::load() {
    // The window has opened the device already; this second answer means nothing.
    vexa::audio::Music::load();
    Resources::load();
    drawSystem.load();

    bgMusic.intro.emplace("res/music/nebulawaltz.mp3");
    bgMusic.looping.emplace("res/music/nebulawaltz-main.mp3");
    bgMusic.queueLooping = false;
    bgMusic.start();

    // `draw` reads this id every frame to decide whether the game is over.
    controls.player = putPlayer();

    level = Level::parseFile("res/level.txt");

    // The shape keeps this texture's address, so `_gameOverPicture` must not be reset or
    // re-emplaced while `gameOverScreen` is in use.
    _gameOverPicture.emplace("res/screen/gameover.png", TextureFilterMode::Nearest, TextureFilterMode::Nearest,
                             TextureClampMode::Repeat, TextureClampMode::Repeat);
    gameOverScreen = vexa::rendering::RectangleShape::create(&*_gameOverPicture, {0, 0}, playField);
}

void Game1::update(float delta) {
    bgMusic.update();
    world.update(double(delta));
    level.update();
    // The speed the clock just ran at; the controls change it only below.
    const double deltaWorld = double(delta) * world.speed;
    collisions.update(deltaWorld);
    // Controls get both the real delta and the world's scaled delta.
    controls.update(double(delta), deltaWorld);
}

void Game1::draw() {
    vexa::rendering::IRenderTarget& target = *window();
    target.clear(drawSystem.bg.fR(), drawSystem.bg.fG(), drawSystem.bg.fB());
    vexa::matrixStack.set(platform::scaling(playFieldScale, playFieldScale, 1));
    // Decided anew every frame: hit points that come back leave the picture.
    bool dead = false;
    // When the world holds no player, the edit does nothing and `dead` stays false, so play is
    // drawn.
    editEntity(controls.player, [&dead](WorldEntity& player) { dead = player.read<HealthComponent>().hp == 0; });
    if (dead)
        target.draw(*gameOverScreen, nullptr);
    else
        drawSystem.draw(target, controls);
}

void Game1::onEvent(vexa::window::WindowEvent event) {
    // The toolkit's own handling runs before the controls see the event.
    Game::onEvent(event);
    controls.handleEvent(event);
}

} // namespace game
