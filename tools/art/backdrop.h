#pragma once

// A software picture of the game's city backdrop, laid out exactly as the
// drawing system lays its three tile layers (same maps, scrolls and loops) and
// sampled the way the GPU samples the atlas (nearest texel, clamped to the
// texture). It shows how the tiles meet, seams and all, without a window.

#include <functional>
#include <string>
#include <vector>

#include "tools/art/canvas.h"

namespace art {

struct TileLayer {
    std::vector<std::string> tiles; // index 0 first
    std::vector<int> map;           // row by row, indices into `tiles`
    int columns = 0;
    int rows = 0;
    int gridSize = 0;
    double speedX = 0, speedY = 0;  // scroll per second of world time
    float offsetX = 0, offsetY = 0;
};

// Far, middle and near, in drawing order.
const std::vector<TileLayer>& backdropLayers();

// Where a tile's texels come from: a texture and the tile's rectangle in it.
struct TileSource {
    const Canvas* texture = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};
using TileLookup = std::function<TileSource(const std::string& name)>;

constexpr int playFieldWidth = 400;
constexpr int playFieldHeight = 304;

// Draws `layer` at world time `time` onto `frame`, whose pixels are play-field
// units times `scale`.
void drawLayer(Canvas& frame, const TileLayer& layer, const TileLookup& lookup, double time, int scale);

// The backdrop colour with the chosen layers (bit i = layer i) drawn over it.
Canvas renderBackdrop(const TileLookup& lookup, double time, int scale, unsigned layers = 0b111);

} // namespace art
