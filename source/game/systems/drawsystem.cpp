/*
 * Builds each frame in one sprite batch bound to the sheet's first texture: three tiled backdrop
 * layers, then every live entity with an optional health bar, then the rewind meter, and only then
 * sends the batch to the window. The backdrop layers are constexpr tables of sprite-member
 * pointers and tile maps, resolved against the loaded sprites each frame. Their scroll comes from
 * the absolute world clock, so running the clock back scrolls the city back as well. Entities are
 * read straight from their component slots, and a slot that still equals its default counts as
 * absent.
 */
#include "game/systems/drawsystem.h"

#include "game/components.h"
#include "game/playfield.h"
#include "game/systems/controls.h"
#include "resources.h"

#include <array>
#include <bit>
#include <cmath>

namespace game {

namespace {

using vexa::rendering::DrawOrigin;
using platform::vec2i;
using Image = crunch::Crunch::Image;

constexpr float fieldWidth = playField.x;
constexpr float fieldHeight = playField.y;
constexpr vec4 white{1, 1, 1, 1};

// One backdrop layer: its tiles (fields of the sprite table, index 0 first),
// its map row by row, and how it moves with the world clock.
template <std::size_t Tiles, std::size_t Cells>
struct Layer {
    // Pointers to members keep the tables constexpr; they resolve against `R.sprites` only when
    // drawn.
    std::array<Image Sprites::*, Tiles> tileset;
    // Row-major indices into `tileset`, with dimensions.x entries per row; every value must be
    // below Tiles.
    std::array<std::uint64_t, Cells> bitmap;
    vec2i dimensions;
    std::int32_t gridSize;
    // Scroll per world second, against the direction of travel; doubles, as
    // the products with the clock are (0.2 as a float would shift the far
    // layer by 0.2000000029 a second).
    platform::Vector<double, 2> speed;
    vec2 offset;
};

// 2 by 2 tiles of 64 make a 128 by 128 chunk that repeats.
constexpr Layer<4, 2 * 2> far{
    {&Sprites::city_layer4_0, &Sprites::city_layer4_1, &Sprites::city_layer4_2, &Sprites::city_layer4_3},
    {0, 1,
     2, 3},
    {2, 2}, 64, {4, 0.2}, {0, 0}};

// The offset moves every tile of this layer down by a whole field height.
constexpr Layer<8, 10 * 4> middle{
    {&Sprites::city_layer2_0, &Sprites::city_layer2_1, &Sprites::city_layer2_2, &Sprites::city_layer2_3,
     &Sprites::city_layer2_4, &Sprites::city_layer2_5, &Sprites::city_layer2_6, &Sprites::city_layer2_7},
    {2, 3, 0, 0, 2, 3, 0, 0, 0, 0,
     4, 5, 2, 3, 4, 5, 2, 3, 2, 3,
     4, 5, 4, 5, 4, 5, 4, 5, 4, 5,
     6, 7, 6, 7, 6, 5, 4, 5, 4, 7},
    {10, 4}, 16, {12, 0}, {0, fieldHeight}};

constexpr Layer<12, 18 * 6> near{
    {&Sprites::city_layer1_0, &Sprites::city_layer1_1, &Sprites::city_layer1_2, &Sprites::city_layer1_3,
     &Sprites::city_layer1_4, &Sprites::city_layer1_5, &Sprites::city_layer1_6, &Sprites::city_layer1_7,
     &Sprites::city_layer1_8, &Sprites::city_layer1_9, &Sprites::city_layer1_10, &Sprites::city_layer1_11},
    {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     4, 6, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     4, 6, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3,
     4, 6, 6, 7, 0, 0, 0, 1, 2, 3, 0, 1, 3, 0, 1, 8, 6, 7,
     4, 6, 6, 11, 2, 3, 4, 5, 5, 7, 4, 6, 7, 4, 5, 6, 6, 7,
     4, 6, 6, 9, 6, 7, 4, 6, 9, 7, 4, 9, 7, 4, 6, 6, 6, 7},
    {18, 6}, 16, {32, 0}, {0, fieldHeight}};

// Whether two component values hold the same bits, field by field (the
// padding of the records is not compared).
bool sameBits(vec2 a, vec2 b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
// Bitwise comparison treats two NaNs with equal bits as equal and tells 0 from -0, which `==` on
// floats does not.
bool sameBits(vec4 a, vec4 b) {
    return std::bit_cast<std::array<std::uint32_t, 4>>(a) == std::bit_cast<std::array<std::uint32_t, 4>>(b);
}
bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// An entity that never got the component holds exactly the default value.
bool isDefault(const DisplayComponent& d) {
    // Built once and reused for every entity in every frame.
    static const DisplayComponent none{};
    return d.sprite == none.sprite && sameBits(d.color, none.color) && sameBits(d.scale, none.scale);
}

bool isDefault(const ComplexDisplayComponent& d) {
    static const ComplexDisplayComponent none{};
    return d.sprite == none.sprite && sameBits(d.scale, none.scale) && sameBits(d.rotation, none.rotation) &&
           d.origin == none.origin && sameBits(d.originOffset, none.originOffset) && sameBits(d.color, none.color);
}

} // namespace

void DrawSystem::load() { spriteBatch = std::make_unique<vexa::rendering::SpriteBatch>(); }

void DrawSystem::draw(vexa::rendering::IRenderTarget& window, Controls& controls) {
    // Every sprite drawn before `end` must come from this texture.
    spriteBatch->begin(&R.spritesheet.textures.at(0));
    drawBG();
    drawEntities();
    drawUI(window, controls);
    spriteBatch->end();
    // Nothing reaches the window before this call, so the call order above is the back-to-front
    // order.
    spriteBatch->draw(window, vexa::rendering::SpriteBatch::spriteShader());
}

void DrawSystem::drawBG() {
    const double now = world.now();
    auto drawLayer = [&](const auto& layer) {
        std::array<const Image*, std::tuple_size_v<decltype(layer.tileset)>> tiles{};
        for (std::size_t i = 0; i < tiles.size(); ++i)
            tiles[i] = &(R.sprites.*layer.tileset[i]);
        // The products in double precision from the negated clock.
        const vec2 scroll{float(-now * layer.speed.x), float(-now * layer.speed.y)};
        drawBGLayer(tiles, layer.bitmap, layer.dimensions, layer.gridSize, scroll, layer.offset);
    };
    drawLayer(far);
    drawLayer(middle);
    drawLayer(near);
}

void DrawSystem::drawBGLayer(std::span<const Image* const> tileset, std::span<const std::uint64_t> bitmap,
                             vec2i dimensions, std::int32_t gridSize, vec2 scroll, vec2 offset) {
    // Integer division gives the whole tiles across the field; the loops add one whole map on each
    // side.
    const std::int32_t drawWidth = std::int32_t(fieldWidth) / gridSize;
    const std::int32_t drawHeight = std::int32_t(fieldHeight) / gridSize;
    const auto chunkWidth = float(dimensions.x * gridSize);
    const auto chunkHeight = float(dimensions.y * gridSize);
    // Single-precision remainders with the sign of the dividend: a clock
    // before 0 shifts the layer the other way.
    scroll.x = std::fmod(scroll.x, chunkWidth);
    scroll.y = std::fmod(scroll.y, chunkHeight);
    // The scroll stays within one chunk either way, so running from one map before the field to
    // one map past it keeps the field covered.
    for (std::int32_t y = -dimensions.y; y <= drawHeight + dimensions.y; ++y)
        for (std::int32_t x = -dimensions.x; x <= drawWidth + dimensions.x; ++x) {
            const vec2 position = vec2{float(x * gridSize), float(y * gridSize)} + scroll + offset;
            // x is never below -dimensions.x, so the sum is non-negative and the result lies in 0
            // to dimensions.x - 1. For the far layer, x = -2 gives 0, -1 gives 1 and 2 gives 0.
            const std::int32_t xMod = (x + dimensions.x) % dimensions.x;
            const std::int32_t yMod = (y + dimensions.y) % dimensions.y;
            // Middle layer example: xMod 3 and yMod 1 give 13, the fourth entry of row 1, which is
            // tile 3.
            const auto index = std::size_t(xMod + yMod * dimensions.x);
            spriteBatch->drawSprite(*tileset[std::size_t(bitmap[index])], position, white);
        }
}

void DrawSystem::drawEntities() {
    constexpr vec4 red{1, 0, 0, 1};
    constexpr vec4 green{0, 1, 0, 1};
    for (const std::uint32_t index : world.liveIndices()) {
        const WorldEntity& record = world.entities[index];
        const vec2 position = std::get<PositionComponent>(record.slots).position;
        // Used only to place the health bar when neither display slot is set.
        float height = 16;
        const auto& display = std::get<DisplayComponent>(record.slots);
        if (!isDefault(display)) {
            spriteBatch->drawSprite(display.sprite, position, display.scale, display.color);
            height = float(display.sprite.height);
        }
        const auto& complex = std::get<ComplexDisplayComponent>(record.slots);
        // When both slots are set, the complex sprite is drawn over the simple one and its height
        // places the bar.
        if (!isDefault(complex)) {
            spriteBatch->drawSprite(complex.sprite, position, complex.scale, complex.rotation,
                                    DrawOrigin(complex.origin), complex.originOffset, complex.color);
            height = float(complex.sprite.height);
        }
        // Entities with maxHp 1, such as torpedoes, get no bar.
        if (const auto* health = record.get<HealthComponent>(); health && health->maxHp > 1) {
            const float percent = float(health->hp) / float(health->maxHp);
            // The bar is 16 wide, centred on x, and 0.75 of the sprite's height below the
            // position.
            const vec2 bar = position + vec2{-8, 0.75f * height};
            spriteBatch->drawSprite(R.sprites.white, bar, vec2{16, 2}, red);
            // Green over red: hp 3 of 4 shows 12 units of green and 4 of red.
            spriteBatch->drawSprite(R.sprites.white, bar, vec2{16 * percent, 2}, green);
        }
    }
}

void DrawSystem::drawUI(vexa::rendering::IRenderTarget& /*window*/, Controls& controls) {
    // A full meter is 100 units wide; 4 of 8 seconds left gives 50.
    const auto width = float(100 * controls.warpSecondsLeft / controls.maxWarpSeconds);
    spriteBatch->drawSprite(R.sprites.white4x, vec2{0, 0}, vec2{width, 2}, white);
}

} // namespace game
