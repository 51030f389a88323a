// The ships and shots. Each is drawn in flat shapes, lit from above, and then
// ringed with a dark outline so it reads against both the night sky and the
// bright windows of the city.

#include <initializer_list>

#include "tools/art/palette.h"
#include "tools/art/sprites.h"

namespace art {
namespace {

using namespace palette;

// The initializer list lives until the end of the full call, so the span over it stays valid while
// fillPolygon runs.
void polygon(Canvas& canvas, std::initializer_list<Point> corners, Rgba colour) {
    canvas.fillPolygon(std::span<const Point>(corners.begin(), corners.size()), colour);
}

// A square of white with the given side, used for the white, white2x and white4x blocks.
Canvas solid(int size) { return Canvas(size, size, white); }

// Later shapes paint over earlier ones, so the fins go first and the hull covers their roots.
// outline comes last so the ink ring surrounds the finished ship rather than one part.
Canvas player() {
    Canvas ship(24, 16);
    polygon(ship, {{6, 6}, {10, 1}, {14, 1}, {14, 6}}, steelDark);   // upper fin
    polygon(ship, {{6, 10}, {10, 15}, {14, 15}, {14, 10}}, steelDark); // lower fin
    polygon(ship, {{10, 2}, {13, 2}, {13, 4}, {9, 4}}, steel);
    polygon(ship, {{3, 6}, {12, 4}, {19, 6}, {23, 8}, {19, 10}, {12, 12}, {3, 10}}, steel);
    polygon(ship, {{4, 6}, {12, 4}, {19, 6}, {12, 6}}, steelLight);
    polygon(ship, {{3, 10}, {12, 12}, {19, 10}, {12, 10}}, steelDark);
    ship.fillRect(6, 8, 10, 1, cyanDark);
    ship.fillEllipse(15.5f, 7.5f, 3.0f, 1.6f, cyanDark);
    ship.fillEllipse(15.5f, 7.0f, 2.4f, 1.0f, cyan);
    ship.set(14, 6, white);
    ship.fillRect(1, 7, 3, 2, orange);
    // Overlaps the orange from x = 2, leaving orange only in column 1 as the outer flame.
    ship.fillRect(2, 7, 2, 2, playerGlow);
    ship.set(0, 7, redDark);
    ship.set(0, 8, redDark);
    ship.outline(ink);
    return ship;
}

Canvas torpedo() {
    Canvas shot(32, 8);
    polygon(shot, {{7, 1}, {11, 1}, {13, 3}, {9, 3}}, steelDark);
    polygon(shot, {{7, 7}, {11, 7}, {13, 5}, {9, 5}}, steelDark);
    polygon(shot, {{9, 2}, {25, 2}, {31, 4}, {25, 6}, {9, 6}}, steel);
    shot.fillRect(9, 2, 16, 1, steelLight);
    shot.fillRect(9, 5, 16, 1, steelDark);
    shot.fillRect(20, 2, 2, 4, torpedoBand);
    shot.fillRect(26, 3, 3, 1, white);
    // The exhaust layers inward: orange spans x 1 to 8, yellow repaints 4 to 8 and white 7 to 8,
    // so the hottest colour sits against the hull.
    shot.fillRect(1, 3, 8, 2, orange);
    shot.fillRect(4, 3, 5, 2, yellow);
    shot.fillRect(7, 3, 2, 2, white);
    shot.outline(ink);
    return shot;
}

// A round shot: dark rim, coloured body, bright ring and a white-hot core.
Canvas roundShot(Rgba rim, Rgba body, Rgba glow) {
    // Each letter picks a colour: o the rim, b the body, g the glow and w white. A '.' hits the
    // default case and sets nothing, so the corners stay as the new canvas had them.
    static constexpr const char* rows[] = {
        "..oooo..", ".obbbbo.", "obggggbo", "obgwwgbo", "obgwwgbo", "obggggbo", ".obbbbo.", "..oooo..",
    };
    Canvas shot(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            switch (rows[y][x]) {
            case 'o': shot.set(x, y, rim); break;
            case 'b': shot.set(x, y, body); break;
            case 'g': shot.set(x, y, glow); break;
            case 'w': shot.set(x, y, white); break;
            default: break;
            }
    return shot;
}

Canvas bigShot() {
    Canvas shot(16, 16);
    // Concentric discs drawn largest first, each painting over the middle of the last, leave rings
    // of magenta, pink, pale pink and white.
    shot.fillEllipse(8.0f, 8.0f, 7.0f, 7.0f, magenta);
    shot.fillEllipse(8.0f, 8.0f, 5.0f, 5.0f, pink);
    shot.fillEllipse(8.0f, 8.0f, 3.0f, 3.0f, opaque(255, 200, 230));
    shot.fillEllipse(8.0f, 8.0f, 2.0f, 2.0f, white);
    shot.outline(redDark);
    return shot;
}

Canvas smallShot() {
    // Two crossing bars make a 4 x 4 plus with its corners left unset; the white 2 x 2 then
    // overwrites the middle.
    Canvas shot(4, 4);
    shot.fillRect(1, 0, 2, 4, pink);
    shot.fillRect(0, 1, 4, 2, pink);
    shot.fillRect(1, 1, 2, 2, white);
    return shot;
}

Canvas needle() {
    Canvas shot(12, 4);
    polygon(shot, {{1, 1}, {8, 1}, {11, 2}, {8, 3}, {1, 3}}, orange);
    shot.fillRect(3, 1, 6, 1, yellow);
    shot.fillRect(8, 1, 2, 2, white);
    shot.outline(redDark);
    return shot;
}

Canvas lazer() {
    Canvas bolt(16, 4);
    bolt.fillRect(1, 0, 14, 4, cyanDark);
    bolt.fillRect(0, 1, 16, 2, cyan);
    bolt.fillRect(4, 1, 12, 1, white);
    bolt.fillRect(12, 2, 3, 1, white);
    // Repaints the two tail pixels so the bright cyan band ends in the darker colour.
    bolt.set(0, 1, cyanDark);
    bolt.set(0, 2, cyanDark);
    return bolt;
}

// Every column is the same, so the beam stretches along x without a seam.
Canvas laserBeam() {
    // The top two rows share red's colour but have alpha 90 and 200, so the beam's upper edge
    // fades; the rows run top to bottom.
    const Rgba rows[8] = {{236, 58, 72, 90}, {236, 58, 72, 200}, red, pink, white, white, pink, red};
    Canvas beam(16, 8);
    for (int y = 0; y < 8; ++y)
        beam.fillRect(0, y, 16, 1, rows[y]);
    return beam;
}

// The brace lists in shipSprites fill these fields in order: three hull shades, two dome shades,
// then the lights.
struct SaucerColours {
    Rgba hullLight, hull, hullDark, dome, domeDark, lights;
};

Canvas saucer(const SaucerColours& colours) {
    Canvas ufo(32, 16);
    // The dome is drawn before the hull, so the hull ellipse covers its lower part.
    ufo.fillEllipse(16.0f, 7.0f, 6.5f, 5.0f, colours.domeDark);
    ufo.fillEllipse(15.5f, 6.5f, 5.0f, 4.0f, colours.dome);
    ufo.fillRect(13, 4, 2, 1, white);
    ufo.set(12, 5, white);
    ufo.fillEllipse(16.0f, 10.0f, 14.0f, 3.5f, colours.hull);
    ufo.fillEllipse(16.0f, 9.0f, 12.0f, 1.5f, colours.hullLight);
    ufo.fillEllipse(16.0f, 12.0f, 10.0f, 1.6f, colours.hullDark);
    // Puts lights at x = 5, 10, 15, 20 and 25 along row 10.
    for (int x = 5; x <= 27; x += 5)
        ufo.set(x, 10, colours.lights);
    ufo.outline(ink);
    return ufo;
}

Canvas fighter() {
    Canvas ship(24, 16);
    // The whole silhouette goes down in red first; the pink upper face and redDark lower face are
    // laid over it.
    polygon(ship, {{1, 1}, {9, 5}, {22, 8}, {9, 11}, {1, 15}, {5, 8}}, red);
    polygon(ship, {{1, 1}, {9, 5}, {22, 8}, {9, 7}, {4, 4}}, pink);
    polygon(ship, {{5, 8}, {9, 9}, {22, 8}, {9, 11}, {1, 15}}, redDark);
    ship.fillEllipse(14.0f, 8.0f, 3.0f, 1.2f, yellow);
    ship.set(13, 7, white);
    ship.fillRect(3, 7, 3, 2, orange);
    ship.fillRect(4, 7, 2, 2, yellow);
    ship.outline(ink);
    return ship;
}

// The boss: a heavy gunship, twin cannons forward, a red core amidships.
Canvas boss() {
    Canvas ship(96, 64);
    // Wings behind the hull.
    polygon(ship, {{18, 20}, {30, 2}, {54, 2}, {50, 18}}, redDark);
    polygon(ship, {{18, 44}, {30, 62}, {54, 62}, {50, 46}}, redDark);
    polygon(ship, {{30, 3}, {53, 3}, {52, 6}, {28, 6}}, red);
    polygon(ship, {{28, 58}, {52, 58}, {53, 61}, {30, 61}}, steelDeep);
    ship.fillRect(34, 9, 14, 2, yellow);
    ship.fillRect(34, 53, 14, 2, yellow);
    // Cannons.
    for (int y : {12, 48}) {
        // Each cannon runs 36 pixels from x = 54 to 89, with a steelDeep muzzle from 88 and a cyan
        // bore at 91 to 93.
        ship.fillRect(54, y, 36, 5, steelDark);
        ship.fillRect(54, y, 36, 1, steel);
        ship.fillRect(88, y, 6, 5, steelDeep);
        ship.fillRect(91, y + 1, 3, 3, cyan);
    }
    // Hull.
    polygon(ship, {{10, 20}, {40, 12}, {70, 16}, {86, 27}, {92, 32}, {86, 37}, {70, 48}, {40, 52}, {10, 44}}, steel);
    // The lit and shaded faces go over the steel hull. The hull was drawn after the wings and
    // cannons, so it covers their inner ends.
    polygon(ship, {{12, 21}, {40, 13}, {70, 17}, {84, 27}, {40, 22}}, steelLight);
    polygon(ship, {{12, 43}, {40, 51}, {70, 47}, {84, 37}, {40, 42}}, steelDark);
    ship.fillRect(26, 31, 58, 2, steelDark);
    // Two panel seams, each a dark line with a light line beside it at x + 1.
    for (int x : {28, 44}) {
        ship.line(x, 19, x, 45, steelDark);
        ship.line(x + 1, 19, x + 1, 45, steelLight);
    }
    // Core and bridge.
    ship.fillEllipse(62.0f, 32.0f, 8.0f, 8.0f, redDark);
    ship.fillEllipse(61.5f, 31.5f, 6.0f, 6.0f, red);
    ship.fillEllipse(60.5f, 30.5f, 3.0f, 3.0f, pink);
    ship.fillRect(59, 29, 2, 2, white);
    ship.fillEllipse(78.0f, 28.5f, 4.0f, 1.8f, cyanDark);
    ship.fillEllipse(78.0f, 28.0f, 3.0f, 1.0f, cyan);
    // Engines.
    for (int y : {23, 30, 37}) {
        ship.fillRect(4, y, 8, 4, steelDeep);
        ship.fillRect(1, y + 1, 4, 2, orange);
        ship.fillRect(3, y + 1, 2, 2, yellow);
    }
    // Running lights at x = 16, 26 and 36, one above and one below the hull.
    for (int x = 16; x <= 36; x += 10) {
        ship.set(x, 24, yellow);
        ship.set(x, 40, yellow);
    }
    ship.outline(ink);
    return ship;
}

} // namespace

// The names become the keys of the atlas placements; allSprites sorts them with the other sprites
// and raises if any name repeats. add takes each picture by value and moves it into the list.
std::vector<Sprite> shipSprites() {
    std::vector<Sprite> sprites;
    auto add = [&](const char* name, Canvas picture) { sprites.push_back({name, std::move(picture)}); };
    add("player", player());
    add("torpedo", torpedo());
    add("white", solid(1));
    add("white2x", solid(2));
    add("white4x", solid(4));
    add("bullet", roundShot(redDark, pink, opaque(255, 190, 220)));
    add("bullet_blue", roundShot(blueDark, blue, opaque(180, 210, 255)));
    add("bullet_green", roundShot(greenDark, green, opaque(200, 255, 200)));
    add("bullet_yellow", roundShot(redDark, orange, yellow));
    add("bullet_big", bigShot());
    add("bullet_small", smallShot());
    add("bullet_needle", needle());
    add("lazer", lazer());
    add("laser_beam", laserBeam());
    add("ufo", saucer({steelLight, steel, steelDark, cyan, cyanDark, yellow}));
    add("ufo_red", saucer({pink, red, redDark, yellow, orange, white}));
    add("ufo_green", saucer({opaque(190, 255, 190), green, greenDark, pink, magenta, yellow}));
    add("fighter", fighter());
    add("boss", boss());
    return sprites;
}

} // namespace art
