#pragma once

// The game's application: window settings, loading in a fixed order, and
// each frame's music, world, level, collisions, controls and drawing.

#include "game/entity.h"
#include "game/level.h"
#include "game/systems/collision.h"
#include "game/systems/drawsystem.h"
#include "vexa/rendering/rectangleshape.h"
#include "vexa/rendering/texture.h"
#include "vexa/toolkit/game.h"

#include <optional>

namespace game {

// The player's ship, alive in the middle of the play field with 3 hit points,
// as the game starts it; needs the sprite table.
Entity putPlayer();

class Game1 : public vexa::toolkit::Game {
public:
    CollisionSystem collisions;
    DrawSystem drawSystem;
    Level level;
    // The whole play field; shown instead of play while the player has no hit points.
    std::optional<vexa::rendering::RectangleShape> gameOverScreen;

    void start() override;
    // The atlas and its sprite table, the batch, the music, the player, the
    // level script, the game-over picture. Every failure ends the program.
    void load() override;
    void update(float delta) override;
    void draw() override;
    void onEvent(vexa::window::WindowEvent event) override;

private:
    // The shape draws this texture but does not own it.
    std::optional<vexa::rendering::Texture> _gameOverPicture;
};

} // namespace game
