// The backdrop tiles. The drawing system lays them out on fixed tile maps, so
// each tile is drawn for its role there: the far layer is one 128 x 128 field
// of distant towers that wraps in both directions; the middle layer builds
// two-tile-wide blocks (left and right halves of roofs, walls and shop
// fronts); the near layer builds wider blocks with a fire escape down their
// left side, roofs meeting taller walls, doors at street level. Every wall
// keeps a plain band at its top and bottom rows and plain columns at its sides
// so that stacked and neighbouring tiles run on without a seam.

#include <cstdint>
#include <string>

#include "tools/art/palette.h"
#include "tools/art/sprites.h"

namespace art {
namespace {

using namespace palette;

constexpr int tileSize = 16;

// A fixed hash, so that "random" lights land in the same places on every run.
std::uint32_t hash(std::uint32_t x, std::uint32_t y) {
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0xC2B2AE3Du;
    h ^= h >> 13;
    return h;
}

// ---- far layer --------------------------------------------------------------

void setWrapped(Canvas& canvas, int x, int y, Rgba colour) {
    canvas.set(((x % canvas.width()) + canvas.width()) % canvas.width(),
               ((y % canvas.height()) + canvas.height()) % canvas.height(), colour);
}

void fillWrapped(Canvas& canvas, int x, int y, int width, int height, Rgba colour) {
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            setWrapped(canvas, column, row, colour);
}

struct Tower {
    int x, width;
    bool stripes; // continuous light strips instead of a grid of windows
};

// Towers run the full height, so the field wraps vertically by construction;
// window rows repeat every 8 pixels, which divides 128. No tower side and no
// window stands on a piece's edge, so the pieces meet on plain ground.
Canvas farSkyline() {
    constexpr int size = 128;
    Canvas field(size, size);
    // A second rank of towers further back fills most of the gaps.
    for (const Tower& tower : {Tower{1, 20, false}, Tower{42, 19, false}, Tower{76, 14, false}, Tower{104, 20, false}}) {
        fillWrapped(field, tower.x, 0, tower.width, size, farDeep);
        for (int y = 0; y < size; y += 8)
            for (int x = tower.x + 2; x < tower.x + tower.width - 1; x += 4)
                if (hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) % 5 == 0)
                    setWrapped(field, x, y + 3, farBody);
    }
    const Tower towers[] = {{4, 14, false}, {22, 9, true}, {36, 18, false}, {56, 7, true},
                            {70, 16, false}, {90, 11, true}, {106, 18, false}};
    for (const Tower& tower : towers) {
        fillWrapped(field, tower.x, 0, tower.width, size, farBody);
        fillWrapped(field, tower.x, 0, 1, size, farEdge);
        if (tower.stripes) {
            for (int x = tower.x + 2; x < tower.x + tower.width - 1; x += 3)
                fillWrapped(field, x, 0, 1, size, farWindow);
            for (int y = 0; y < size; y += 16)
                fillWrapped(field, tower.x + 1, y + 6, tower.width - 1, 1, farEdge);
            continue;
        }
        for (int y = 0; y < size; y += 8)
            for (int x = tower.x + 2; x + 2 <= tower.x + tower.width - 1; x += 4) {
                const bool lit = hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) % 9 == 0;
                fillWrapped(field, x, y + 2, 2, 3, lit ? farLit : farWindow);
            }
    }
    // Sky bridges between neighbouring towers.
    fillWrapped(field, 18, 40, 4, 3, farEdge);
    fillWrapped(field, 54, 92, 2, 3, farEdge);
    fillWrapped(field, 86, 20, 4, 3, farEdge);
    fillWrapped(field, 124, 70, 8, 3, farEdge);
    return field;
}

Canvas quarter(const Canvas& field, int column, int row) {
    Canvas piece(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            piece.set(x, y, field.at(column * 64 + x, row * 64 + y));
    return piece;
}

// ---- middle layer -----------------------------------------------------------

enum class Side { left, right };

// One half of a two-tile block. `top` is the first row of the building (0 for
// a wall, a roof starts lower); `lit` chooses which of the four windows glow
// (bits: top-left, top-right, bottom-left, bottom-right).
Canvas middleTile(Side side, int top, unsigned lit, bool shopFront) {
    Canvas tile(tileSize, tileSize);
    tile.fillRect(0, top, tileSize, tileSize - top, midBody);
    if (top > 0) {
        tile.fillRect(0, top, tileSize, 1, midOutline);
        tile.fillRect(0, top + 1, tileSize, 1, midLight);
    }
    const int windowX[] = {3, 10};
    const int windowY[] = {2, 10};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            if ((top > 0 && windowY[row] < top + 3) || (shopFront && row == 1))
                continue;
            const bool glowing = (lit >> (row * 2 + column)) & 1u;
            tile.fillRect(windowX[column], windowY[row], 3, 3, glowing ? midLit : midWindow);
        }
    if (shopFront) {
        for (int x = 2; x < tileSize - 2; x += 2)
            tile.fillRect(x, 8, 2, 1, (x / 2) % 2 == 0 ? neonPink : midLight);
        // The display window stops short of both sides: a shop front may
        // stand beside a plain wall.
        tile.fillRect(2, 9, tileSize - 4, 6, midOutline);
        tile.fillRect(3, 10, tileSize - 6, 4, midLit);
        tile.fillRect(tileSize / 2, 10, 1, 4, midOutline);
    }
    if (side == Side::left) {
        tile.fillRect(0, top, 1, tileSize - top, midOutline);
        tile.fillRect(1, top + 1, 1, tileSize - top - 1, midLight);
    } else {
        tile.fillRect(tileSize - 1, top, 1, tileSize - top, midOutline);
        tile.fillRect(tileSize - 2, top + 1, 1, tileSize - top - 1, midWindow);
    }
    return tile;
}

// A water tank to stand on a roof.
Canvas middleWaterTank() {
    Canvas tile(tileSize, tileSize);
    tile.fillRect(4, 11, 1, 5, midOutline);
    tile.fillRect(11, 11, 1, 5, midOutline);
    tile.line(4, 15, 11, 12, midOutline);
    tile.fillRect(3, 4, 10, 7, midBody);
    tile.fillRect(3, 4, 10, 1, midLight);
    tile.fillRect(5, 6, 6, 1, midWindow);
    tile.fillRect(5, 8, 6, 1, midWindow);
    tile.fillRect(4, 2, 8, 2, midOutline);
    tile.fillRect(7, 1, 2, 1, midOutline);
    return tile;
}

// ---- near layer -------------------------------------------------------------

constexpr int parapetTop = 4;   // first row of a roof's parapet
constexpr int wallTop = 8;      // first row of wall under a roof

void darkWindow(Canvas& tile, int x, int y, int width, int height) {
    tile.fillRect(x, y - 1, width, 1, nearShade);
    tile.fillRect(x, y, width, height, nearWindow);
    for (int i = 0; i < height && i < width; ++i)
        tile.set(x + width - 2 - i, y + i, nearGlass);
    tile.fillRect(x - 1, y + height, width + 2, 1, nearLight);
}

void litWindow(Canvas& tile, int x, int y, int width, int height) {
    tile.fillRect(x, y - 1, width, 1, nearShade);
    tile.fillRect(x, y, width, height, nearLit);
    tile.fillRect(x, y + height - 2, width, 2, nearLitDeep);
    tile.fillRect(x - 1, y + height, width + 2, 1, nearLight);
}

enum class Glass { dark, lit, mixed };

// A plain storey of wall, two windows, a floor band at row 14.
Canvas nearWall(Glass glass) {
    Canvas tile(tileSize, tileSize, nearBody);
    tile.fillRect(0, 14, tileSize, 1, nearShade);
    const bool leftLit = glass != Glass::dark;
    const bool rightLit = glass == Glass::lit;
    (leftLit ? litWindow : darkWindow)(tile, 2, 5, 5, 6);
    (rightLit ? litWindow : darkWindow)(tile, 9, 5, 5, 6);
    return tile;
}

void rightEdge(Canvas& tile, int fromRow) {
    tile.fillRect(tileSize - 3, fromRow, 2, tileSize - fromRow, nearShade);
    tile.fillRect(tileSize - 1, fromRow, 1, tileSize - fromRow, nearOutline);
}

// The top storey: rooftop clutter over the sky, the parapet, short windows.
Canvas nearRoof(int clutter) {
    Canvas tile(tileSize, tileSize);
    tile.fillRect(0, parapetTop, tileSize, 1, nearOutline);
    tile.fillRect(0, parapetTop + 1, tileSize, 1, nearLight);
    tile.fillRect(0, parapetTop + 2, tileSize, 1, nearBody);
    tile.fillRect(0, parapetTop + 3, tileSize, 1, nearShade);
    tile.fillRect(0, wallTop, tileSize, tileSize - wallTop, nearBody);
    tile.fillRect(0, 14, tileSize, 1, nearShade);
    darkWindow(tile, 2, 10, 5, 3);
    litWindow(tile, 9, 10, 5, 3);
    switch (clutter) {
    case 1: // antenna with a warning light
        tile.fillRect(4, 1, 1, 3, iron);
        tile.set(4, 0, red);
        break;
    case 2: // air conditioner
        tile.fillRect(5, 1, 7, 3, iron);
        tile.fillRect(6, 2, 2, 1, nearShade);
        break;
    case 3: // vent
        tile.fillRect(9, 2, 3, 2, iron);
        break;
    default:
        break;
    }
    return tile;
}

// The shaded left side of a block, one storey lower than its roof, with a
// fire escape that repeats every storey.
Canvas nearFireEscape() {
    Canvas tile(tileSize, tileSize, nearShade);
    tile.fillRect(0, 0, 1, tileSize, nearOutline);
    tile.fillRect(6, 1, 5, 4, nearWindow);
    tile.fillRect(6, 5, 5, 1, nearBody);
    tile.fillRect(1, 7, tileSize - 1, 1, rail);
    for (int x : {2, 8, 14})
        tile.fillRect(x, 8, 1, 4, rail);
    tile.line(4, 11, 11, 8, iron);
    tile.fillRect(1, 12, tileSize - 1, 1, rail);
    tile.fillRect(1, 13, tileSize - 1, 1, nearOutline);
    return tile;
}

Canvas nearDoor() {
    Canvas tile(tileSize, tileSize, nearBody);
    for (int x = 2; x < 14; x += 2)
        tile.fillRect(x, 2, 2, 2, (x / 2) % 2 == 0 ? neonCyan : nearLight);
    tile.fillRect(2, 4, 12, 1, nearOutline);
    tile.fillRect(4, 6, 8, 10, nearOutline);
    tile.fillRect(5, 7, 6, 4, nearLitDeep);
    tile.fillRect(5, 7, 6, 1, nearLit);
    tile.fillRect(5, 11, 6, 5, nearShade);
    tile.fillRect(7, 7, 1, 9, nearOutline);
    tile.fillRect(3, 15, 10, 1, nearLight);
    return tile;
}

Canvas nearNeonSign() {
    Canvas tile = nearWall(Glass::dark);
    tile.fillRect(6, 1, 4, 13, neonPink);
    tile.fillRect(7, 2, 2, 11, nearOutline);
    for (int y = 3; y < 12; y += 3)
        tile.fillRect(7, y, 2, 1, neonCyan);
    return tile;
}

} // namespace

std::vector<Sprite> citySprites() {
    std::vector<Sprite> sprites;
    auto add = [&](const std::string& name, Canvas picture) { sprites.push_back({name, std::move(picture)}); };

    const Canvas field = farSkyline();
    for (int i = 0; i < 4; ++i)
        add("city_layer4_" + std::to_string(i), quarter(field, i % 2, i / 2));

    add("city_layer2_0", Canvas(tileSize, tileSize));
    add("city_layer2_1", middleWaterTank());
    add("city_layer2_2", middleTile(Side::left, 6, 0b10, false));
    add("city_layer2_3", middleTile(Side::right, 6, 0b00, false));
    add("city_layer2_4", middleTile(Side::left, 0, 0b0110, false));
    add("city_layer2_5", middleTile(Side::right, 0, 0b1000, false));
    add("city_layer2_6", middleTile(Side::left, 0, 0b01, true));
    add("city_layer2_7", middleTile(Side::right, 0, 0b10, true));

    Canvas roofLeft = nearRoof(1);
    roofLeft.fillRect(0, parapetTop, 1, tileSize - parapetTop, nearOutline);
    Canvas roofRight = nearRoof(3);
    rightEdge(roofRight, wallTop);
    roofRight.fillRect(tileSize - 1, parapetTop, 1, tileSize - parapetTop, nearOutline);
    // A roof that runs into a taller wall on its right: that wall's edge
    // stands over the parapet.
    Canvas roofUnderWall = nearRoof(0);
    roofUnderWall.fillRect(tileSize - 1, 0, 1, wallTop, nearOutline);
    roofUnderWall.fillRect(tileSize - 3, wallTop, 2, tileSize - wallTop, nearShade);
    Canvas wallEdge = nearWall(Glass::dark);
    rightEdge(wallEdge, 0);
    // The edge of a taller wall above a lower roof on its right; below the
    // parapet the two blocks are one wall.
    Canvas wallOverRoof = nearWall(Glass::mixed);
    rightEdge(wallOverRoof, 0);
    wallOverRoof.fillRect(tileSize - 3, wallTop, 3, tileSize - wallTop - 2, nearBody);
    wallOverRoof.fillRect(tileSize - 3, 14, 3, 1, nearShade);
    wallOverRoof.fillRect(tileSize - 3, 15, 3, 1, nearBody);

    add("city_layer1_0", Canvas(tileSize, tileSize));
    add("city_layer1_1", roofLeft);
    add("city_layer1_2", nearRoof(2));
    add("city_layer1_3", roofRight);
    add("city_layer1_4", nearFireEscape());
    add("city_layer1_5", nearWall(Glass::lit));
    add("city_layer1_6", nearWall(Glass::dark));
    add("city_layer1_7", wallEdge);
    add("city_layer1_8", roofUnderWall);
    add("city_layer1_9", nearDoor());
    add("city_layer1_10", nearNeonSign());
    add("city_layer1_11", wallOverRoof);
    return sprites;
}

} // namespace art
