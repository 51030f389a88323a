#pragma once

// Draws one frame of play into the game's one sprite batch: the scrolling
// city backdrop, every live entity with its health bar, and the rewind meter.

#include "vexa/rendering/color.h"
#include "vexa/rendering/irendertarget.h"
#include "vexa/rendering/spritebatch.h"

#include "crunch/crunch.h"
#include "platform/linalg.h"

#include <cstdint>
#include <memory>
#include <span>

namespace game {

struct Controls;

class DrawSystem {
public:
    using Image = crunch::Crunch::Image;

    // Made by `load`; tests put a batch of their own here.
    std::unique_ptr<vexa::rendering::SpriteBatch> spriteBatch;
    // The backdrop colour, which the frame is cleared to.
    vexa::rendering::Color bg{34, 32, 52};

    // Needs the window's context.
    void load();

    // Backdrop, live entities in table order, rewind meter, then one draw
    // call with the batch program. The backdrop follows the world clock.
    void draw(vexa::rendering::IRenderTarget& window, Controls& controls);

    // The three backdrop layers, back to front, into the running batch.
    void drawBG();
    // The rewind meter; `window` is not used.
    void drawUI(vexa::rendering::IRenderTarget& window, Controls& controls);
    // One layer: the map repeats in both directions; the tile at loop
    // coordinates (0, 0) is map entry (0, 0), shifted by `scroll` (reduced
    // modulo the map's size) and `offset`.
    void drawBGLayer(std::span<const Image* const> tileset, std::span<const std::uint64_t> bitmap,
                     platform::vec2i dimensions, std::int32_t gridSize, platform::vec2 scroll, platform::vec2 offset);

private:
    void drawEntities();
};

} // namespace game
