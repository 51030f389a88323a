#pragma once

// The game's atlas and its sprite table, loaded once and read from then on.

#include "vexa/rendering/spritesheet.h"

#include "crunch/crunch.h"

namespace game {

// One image per name the game's code relies on, the fields in byte order of
// the names. Builder files and toasts find further images on the page itself.
struct Sprites {
    using Image = crunch::Crunch::Image;

    Image boss_label;
    Image bullet;
    Image city_layer1_0;
    Image city_layer1_1;
    Image city_layer1_10;
    Image city_layer1_11;
    Image city_layer1_2;
    Image city_layer1_3;
    Image city_layer1_4;
    Image city_layer1_5;
    Image city_layer1_6;
    Image city_layer1_7;
    Image city_layer1_8;
    Image city_layer1_9;
    Image city_layer2_0;
    Image city_layer2_1;
    Image city_layer2_2;
    Image city_layer2_3;
    Image city_layer2_4;
    Image city_layer2_5;
    Image city_layer2_6;
    Image city_layer2_7;
    Image city_layer4_0;
    Image city_layer4_1;
    Image city_layer4_2;
    Image city_layer4_3;
    Image lazer;
    Image player;
    Image torpedo;
    Image ufo;
    Image white;
    Image white2x;
    Image white4x;
};

// The names in the order the table lists them; kept sorted at compile time.
inline constexpr vexa::rendering::SpriteNames<Sprites, 33> spriteNames{{{
    {"player", &Sprites::player},
    {"white", &Sprites::white},
    {"white2x", &Sprites::white2x},
    {"white4x", &Sprites::white4x},
    {"bullet", &Sprites::bullet},
    {"lazer", &Sprites::lazer},  // the atlas's own spelling, which builder files may name: keep it
    {"torpedo", &Sprites::torpedo},
    {"city_layer1_0", &Sprites::city_layer1_0},
    {"city_layer1_1", &Sprites::city_layer1_1},
    {"city_layer1_2", &Sprites::city_layer1_2},
    {"city_layer1_3", &Sprites::city_layer1_3},
    {"city_layer1_4", &Sprites::city_layer1_4},
    {"city_layer1_5", &Sprites::city_layer1_5},
    {"city_layer1_6", &Sprites::city_layer1_6},
    {"city_layer1_7", &Sprites::city_layer1_7},
    {"city_layer1_8", &Sprites::city_layer1_8},
    {"city_layer1_9", &Sprites::city_layer1_9},
    {"city_layer1_10", &Sprites::city_layer1_10},
    {"city_layer1_11", &Sprites::city_layer1_11},
    {"city_layer2_0", &Sprites::city_layer2_0},
    {"city_layer2_1", &Sprites::city_layer2_1},
    {"city_layer2_2", &Sprites::city_layer2_2},
    {"city_layer2_3", &Sprites::city_layer2_3},
    {"city_layer2_4", &Sprites::city_layer2_4},
    {"city_layer2_5", &Sprites::city_layer2_5},
    {"city_layer2_6", &Sprites::city_layer2_6},
    {"city_layer2_7", &Sprites::city_layer2_7},
    {"city_layer4_0", &Sprites::city_layer4_0},
    {"city_layer4_1", &Sprites::city_layer4_1},
    {"city_layer4_2", &Sprites::city_layer4_2},
    {"city_layer4_3", &Sprites::city_layer4_3},
    {"ufo", &Sprites::ufo},
    {"boss_label", &Sprites::boss_label},
}}};

struct Resources {
    vexa::rendering::Spritesheet spritesheet;
    Sprites sprites;

    // Loads "res/spritesheet.bin" and its one page into `R` and fills the
    // table; raises "Multi-page spritesheets not supported" for any other
    // page count. Needs the window's context.
    static void load();
};

extern Resources R;

} // namespace game
