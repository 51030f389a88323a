/*
 * Loads the atlas into the global `R`, checks that it has exactly one page, and fills `R.sprites`
 * from page 0 through `spriteNames`.
 */
#include "resources.h"

#include "platform/failure.h"

#include <string>

namespace game {

Resources R;

void Resources::load() {
    const std::string atlas = "res/spritesheet.bin";
    R.spritesheet.load(atlas);
    platform::naming(atlas, [] {
        if (R.spritesheet.textures.size() != 1)
            platform::raise("Multi-page spritesheets not supported");
        R.sprites = R.spritesheet.buildLookup(spriteNames, 0);
    });
}

} // namespace game
