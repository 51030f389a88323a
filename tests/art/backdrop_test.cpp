// The backdrop as the game lays it out, drawn from the shipped atlas: tiles
// sample only their own pixels at any scroll, and neighbouring tiles meet
// without a seam.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "crunch/crunch.h"
#include "tools/art/backdrop.h"
#include "tools/art/pngfile.h"
#include "tools/art/sprites.h"
#include "art/shippedart.h"

namespace {

using arttest::shipped;

const std::map<std::string, art::Canvas>& drawnSprites() {
    static const std::map<std::string, art::Canvas> sprites = [] {
        std::map<std::string, art::Canvas> byName;
        for (art::Sprite& sprite : art::allSprites())
            byName.emplace(sprite.name, std::move(sprite.picture));
        return byName;
    }();
    return sprites;
}

art::TileLookup fromAtlas(int shiftX = 0) {
    return [shiftX](const std::string& name) {
        const crunch::Crunch::Image& image = shipped().images.at(name);
        return art::TileSource{&shipped().page, image.x + shiftX, image.y, image.width, image.height};
    };
}

art::TileLookup fromDrawnTiles() {
    return [](const std::string& name) {
        const art::Canvas& picture = drawnSprites().at(name);
        return art::TileSource{&picture, 0, 0, picture.width(), picture.height()};
    };
}

// At fractional scrolls and the game's scale 2 the sampled texels lie right at
// tile edges; any texel taken from outside a tile's rectangle would differ from
// the tile clamped to itself.
TEST(Backdrop, DrawnFromTheAtlasShowsOnlyEachTilesOwnPixels) {
    for (double time : {0.0, 0.37, 1.9, 10.0, -3.21, 123.456}) {
        SCOPED_TRACE(time);
        EXPECT_TRUE(art::renderBackdrop(fromAtlas(), time, 2) == art::renderBackdrop(fromDrawnTiles(), time, 2));
    }
}

TEST(Backdrop, ComparisonNoticesAnAtlasReadOnePixelOff) {
    EXPECT_FALSE(art::renderBackdrop(fromAtlas(1), 0.37, 2) == art::renderBackdrop(fromDrawnTiles(), 0.37, 2));
}

int difference(art::Rgba a, art::Rgba b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Mean colour difference between the pixel row starting at `a` and the one
// at `b`, `length` pixels along `step`.
double lineDifference(const art::Canvas& frame, int ax, int ay, int bx, int by, int stepX, int stepY, int length) {
    double sum = 0;
    for (int i = 0; i < length; ++i)
        sum += difference(frame.at(ax + i * stepX, ay + i * stepY), frame.at(bx + i * stepX, by + i * stepY));
    return sum / length;
}

struct Joint {
    double edge;     // across the tile edge
    double interior; // mean over the lines inside the two tiles
};

// The line pair across the edge between tile (x, y) and its neighbour below
// (vertical) or to the right, against the line pairs inside the two tiles.
Joint joint(const art::Canvas& frame, int x, int y, int size, bool below) {
    const int along = below ? 1 : 0, across = below ? 0 : 1;
    auto pair = [&](int offset) {
        // Lines `offset - 1` and `offset` counted from the first tile's first line.
        return lineDifference(frame, x + across * (offset - 1), y + along * (offset - 1), x + across * offset,
                              y + along * offset, along, across, size);
    };
    double interior = 0;
    int count = 0;
    for (int offset = 1; offset < 2 * size; ++offset)
        if (offset != size) {
            interior += pair(offset);
            ++count;
        }
    return {pair(size), interior / count};
}

// Where two tiles of a layer's map meet, outside the building outlines that
// tile edges carry by design, the pixel lines across the edge must change no
// more than the lines inside the two tiles do on average.
struct Roles {
    std::set<int> empty;      // nothing to meet
    std::set<int> endsFace;   // its right side is a building's edge or corner
    std::set<int> startsFace; // its left side is a building's edge
};

const Roles layerRoles[] = {
    {{}, {}, {}},                                // far: one field, every edge must run on
    {{0, 1}, {3, 5, 7}, {2, 4, 6}},              // middle: two-tile blocks
    {{0}, {3, 4, 7, 8, 11}, {1, 4}},             // near: fire escape sides, taller walls
};

std::vector<std::string> seams(const art::TileLookup& lookup) {
    std::vector<std::string> found;
    const auto& layers = art::backdropLayers();
    for (std::size_t index = 0; index < layers.size(); ++index) {
        const art::TileLayer& layer = layers[index];
        const Roles& roles = layerRoles[index];
        // At time 0 and scale 1 map entry (column, row) stands at a whole-pixel
        // place: the far field from the top, the others in the bottom band.
        const art::Canvas frame = art::renderBackdrop(lookup, 0.0, 1, 1u << index);
        const int size = layer.gridSize;
        const bool wraps = layer.offsetY == 0;
        const int top = wraps ? 0 : static_cast<int>(layer.offsetY) - layer.rows * size;
        auto tileAt = [&](int column, int row) {
            return layer.map[static_cast<std::size_t>((row % layer.rows) * layer.columns + column % layer.columns)];
        };
        auto check = [&](int column, int row, bool below) {
            const int a = tileAt(column, row);
            const int b = below ? tileAt(column, row + 1) : tileAt(column + 1, row);
            if (roles.empty.count(a) || roles.empty.count(b))
                return;
            if (!below && (roles.endsFace.count(a) || roles.startsFace.count(b)))
                return;
            const Joint j = joint(frame, column * size, top + row * size, size, below);
            if (j.edge > j.interior)
                found.push_back(layer.tiles[static_cast<std::size_t>(a)] + (below ? " over " : " beside ") +
                                layer.tiles[static_cast<std::size_t>(b)] + " at column " + std::to_string(column) +
                                ", row " + std::to_string(row) + ": " + std::to_string(j.edge) + " across, " +
                                std::to_string(j.interior) + " inside");
        };
        for (int row = 0; row < layer.rows; ++row)
            for (int column = 0; column < layer.columns; ++column) {
                check(column, row, false);
                if (wraps || row + 1 < layer.rows)
                    check(column, row, true);
            }
    }
    return found;
}

TEST(Backdrop, TilesMeetWithoutSeams) {
    EXPECT_EQ(seams(fromAtlas()), std::vector<std::string>{});
}

TEST(Backdrop, SeamCheckNoticesTilesThatDoNotMeet) {
    struct Case {
        const char* fault;
        std::map<std::string, std::string> swapped; // tile drawn in place of another
    };
    const Case cases[] = {
        {"far pieces in the wrong corners", {{"city_layer4_0", "city_layer4_3"}, {"city_layer4_3", "city_layer4_0"}}},
        {"a plain wall where a lit one belongs", {{"city_layer1_5", "city_layer2_4"}}},
        {"a roof drawn in the middle of a wall", {{"city_layer1_6", "city_layer1_2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const art::TileLookup broken = [&](const std::string& name) {
            const auto swap = c.swapped.find(name);
            return fromAtlas()(swap == c.swapped.end() ? name : swap->second);
        };
        EXPECT_FALSE(seams(broken).empty());
    }
}

} // namespace
