#include "tools/art/sprites.h"

#include <algorithm>

#include "platform/failure.h"

namespace art {

std::vector<Sprite> allSprites() {
    std::vector<Sprite> sprites = shipSprites();
    for (auto* more : {&citySprites, &labelSprites})
        for (Sprite& sprite : more())
            sprites.push_back(std::move(sprite));
    // std::string compares its characters as unsigned bytes, the order the lookup walks.
    std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) { return a.name < b.name; });
    for (std::size_t i = 1; i < sprites.size(); ++i)
        platform::invariant(sprites[i - 1].name != sprites[i].name, "two sprites share a name");
    return sprites;
}

} // namespace art
