#pragma once

// Packs sprites onto one atlas page. Each sprite gets a border of its own edge
// pixels repeated outwards (extruded), so that a texture coordinate that lands
// a hair outside a sprite's rectangle still samples that sprite and tiles laid
// side by side show no seam.

#include <string>
#include <vector>

#include "tools/art/canvas.h"
#include "tools/art/sprites.h"

namespace art {

struct Placement {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

struct Page {
    Canvas picture;
    // One per sprite, in the order the sprites were given.
    std::vector<Placement> placements;
};

// The smallest page among 256 x 256, 512 x 256, 512 x 512, ... up to
// 2048 x 2048 that holds every sprite with `extrusion` pixels around it; raises
// when none does.
Page pack(const std::vector<Sprite>& sprites, int extrusion);

} // namespace art
