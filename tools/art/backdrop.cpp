/*
 * Draws the city backdrop in software. backdropLayers builds the three fixed tile layers once, on
 * first call. renderBackdrop fills a night-coloured frame and runs drawLayer for each layer whose
 * bit is set, far to near, so nearer layers blend over farther ones. drawLayer resolves tile names
 * through the caller's lookup, scrolls by time and lays the map as a grid. drawQuad then samples
 * each tile at its nearest texel and blends it in.
 */
#include "tools/art/backdrop.h"

#include <algorithm>
#include <cmath>

#include "platform/failure.h"
#include "tools/art/palette.h"

namespace art {

const std::vector<TileLayer>& backdropLayers() {
    // A function-local static is built on the first call only, and the returned reference stays
    // valid for the rest of the program.
    static const std::vector<TileLayer> layers = [] {
        auto names = [](const char* prefix, int count) {
            std::vector<std::string> tiles;
            for (int i = 0; i < count; ++i)
                tiles.push_back(prefix + std::to_string(i));
            return tiles;
        };
        // Fields follow TileLayer's order: tiles, map, columns, rows, gridSize, speedX, speedY,
        // offsetX, offsetY; here a 2 x 2 map of 64-pixel tiles.
        TileLayer far{names("city_layer4_", 4), {0, 1, 2, 3}, 2, 2, 64, -4.0, -0.2, 0.0f, 0.0f};
        // The map is 10 columns by 4 rows, so it holds 40 entries; they are read row by row.
        TileLayer middle{names("city_layer2_", 8),
                         {2, 3, 0, 0, 2, 3, 0, 0, 0, 0, //
                          4, 5, 2, 3, 4, 5, 2, 3, 2, 3, //
                          4, 5, 4, 5, 4, 5, 4, 5, 4, 5, //
                          6, 7, 6, 7, 6, 5, 4, 5, 4, 7},
                         10, 4, 16, -12.0, 0.0, 0.0f, 304.0f};
        // The map is 18 columns by 6 rows, so it holds 108 entries. It scrolls fastest, at -32 per
        // second.
        TileLayer near{names("city_layer1_", 12),
                       {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                        4, 6, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                        4, 6, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, //
                        4, 6, 6, 7, 0, 0, 0, 1, 2, 3, 0, 1, 3, 0, 1, 8, 6, 7, //
                        4, 6, 6, 11, 2, 3, 4, 5, 5, 7, 4, 6, 7, 4, 5, 6, 6, 7, //
                        4, 6, 6, 9, 6, 7, 4, 6, 9, 7, 4, 9, 7, 4, 6, 6, 6, 7},
                       18, 6, 16, -32.0, 0.0, 0.0f, 304.0f};
        return std::vector<TileLayer>{far, middle, near};
    }();
    return layers;
}

namespace {

// One textured quad, covering the pixels whose centres lie inside it, with the
// texture coordinate interpolated across it in single precision.
void drawQuad(Canvas& frame, const TileSource& source, float left, float top, int scale) {
    const float textureWidth = static_cast<float>(source.texture->width());
    const float textureHeight = static_cast<float>(source.texture->height());
    const float u0 = static_cast<float>(source.x) / textureWidth;
    const float v0 = static_cast<float>(source.y) / textureHeight;
    const float uSpan = static_cast<float>(source.width) / textureWidth;
    const float vSpan = static_cast<float>(source.height) / textureHeight;
    const float s = static_cast<float>(scale);
    const float x0 = left * s, x1 = (left + static_cast<float>(source.width)) * s;
    const float y0 = top * s, y1 = (top + static_cast<float>(source.height)) * s;
    // ceil(edge - 0.5) gives the first pixel whose centre is at or past the edge. For x0 = 3.2,
    // ceil(2.7) = 3 (centre 3.5); for x0 = 3.6, ceil(3.1) = 4. The end bound is exclusive, so a
    // centre lying exactly on the right or bottom edge is left out.
    const int firstColumn = std::max(0, static_cast<int>(std::ceil(x0 - 0.5f)));
    const int endColumn = std::min(frame.width(), static_cast<int>(std::ceil(x1 - 0.5f)));
    const int firstRow = std::max(0, static_cast<int>(std::ceil(y0 - 0.5f)));
    const int endRow = std::min(frame.height(), static_cast<int>(std::ceil(y1 - 0.5f)));
    for (int row = firstRow; row < endRow; ++row) {
        // v is taken at the pixel centre. Multiplying by the texture height and flooring gives the
        // texel row, so every screen pixel maps to exactly one texel.
        const float v = v0 + (static_cast<float>(row) + 0.5f - y0) / (y1 - y0) * vSpan;
        const int texelY = static_cast<int>(std::floor(v * textureHeight));
        for (int column = firstColumn; column < endColumn; ++column) {
            const float u = u0 + (static_cast<float>(column) + 0.5f - x0) / (x1 - x0) * uSpan;
            const int texelX = static_cast<int>(std::floor(u * textureWidth));
            // Clamping keeps the read inside the whole texture, not inside the tile's rectangle,
            // matching the GPU sampling this picture imitates.
            frame.blendPixel(column, row, source.texture->clamped(texelX, texelY));
        }
    }
}

} // namespace

void drawLayer(Canvas& frame, const TileLayer& layer, const TileLookup& lookup, double time, int scale) {
    std::vector<TileSource> sources;
    for (const std::string& name : layer.tiles) {
        sources.push_back(lookup(name));
        // Every name must resolve to a texture; a null texture fails the invariant before anything
        // is drawn.
        platform::invariant(sources.back().texture != nullptr, "every backdrop tile has a texture");
    }
    // Integer division gives the number of whole tiles across the field: 400 / 16 = 25 for the
    // middle and near layers, 400 / 64 = 6 for the far one.
    const int drawWidth = playFieldWidth / layer.gridSize;
    const int drawHeight = playFieldHeight / layer.gridSize;
    const float chunkWidth = static_cast<float>(layer.columns * layer.gridSize);
    const float chunkHeight = static_cast<float>(layer.rows * layer.gridSize);
    // fmod keeps the offset within one map repeat, and its sign follows the dividend. For the far
    // layer at time 40, -4 * 40 = -160, and fmod(-160, 128) = -32.
    const float scrollX = std::fmod(static_cast<float>(layer.speedX * time), chunkWidth);
    const float scrollY = std::fmod(static_cast<float>(layer.speedY * time), chunkHeight);
    // One extra map repeat is drawn on each side, so a scroll of up to one chunk in either
    // direction still covers the field. For the middle layer, x runs from -10 to 35.
    for (int y = -layer.rows; y <= drawHeight + layer.rows; ++y)
        for (int x = -layer.columns; x <= drawWidth + layer.columns; ++x) {
            const float left = static_cast<float>(x * layer.gridSize) + scrollX + layer.offsetX;
            const float top = static_cast<float>(y * layer.gridSize) + scrollY + layer.offsetY;
            // Adding the column count first keeps the operand non-negative, because x is never
            // below -columns. For example, x = -3 with 10 columns gives column 7.
            const int column = (x + layer.columns) % layer.columns;
            const int row = (y + layer.rows) % layer.rows;
            // Map entries must be valid indices into `tiles`, since `sources` has one entry per
            // tile name.
            const int tile = layer.map[static_cast<std::size_t>(column + row * layer.columns)];
            drawQuad(frame, sources[static_cast<std::size_t>(tile)], left, top, scale);
        }
}

Canvas renderBackdrop(const TileLookup& lookup, double time, int scale, unsigned layers) {
    // The frame is the play field multiplied by the scale, for example 800 x 608 at scale 2.
    Canvas frame(playFieldWidth * scale, playFieldHeight * scale, palette::night);
    for (std::size_t i = 0; i < backdropLayers().size(); ++i)
        if ((layers >> i) & 1u)
            drawLayer(frame, backdropLayers()[i], lookup, time, scale);
    return frame;
}

} // namespace art
