#pragma once

// Every picture the atlas holds, drawn from code so that the build makes the
// same art on every machine.

#include <string>
#include <vector>

#include "tools/art/canvas.h"

namespace art {

struct Sprite {
    std::string name;
    Canvas picture;
};

// The ships, shots and plain white blocks.
std::vector<Sprite> shipSprites();
// The tiles of the three backdrop layers.
std::vector<Sprite> citySprites();
// The toast banners.
std::vector<Sprite> labelSprites();

// Every sprite of the atlas, in ascending byte order of the names.
std::vector<Sprite> allSprites();

// The 400 x 304 opaque picture shown once the player has no hit points left.
Canvas gameOverScreen();

} // namespace art
