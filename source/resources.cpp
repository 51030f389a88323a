#include "resources.h"

#include "platform/failure.h"

namespace game {

Resources R;

void Resources::load() {
    R.spritesheet.load("res/spritesheet.bin");
    if (R.spritesheet.textures.size() != 1)
        platform::raise("Multi-page spritesheets not supported");
    R.sprites = R.spritesheet.buildLookup(spriteNames, 0);
}

} // namespace game
