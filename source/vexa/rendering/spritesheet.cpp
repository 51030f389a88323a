#include "vexa/rendering/spritesheet.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace vexa::rendering {

void Spritesheet::load(const std::string& path) { load(platform::readFileBytes(path), platform::directoryPart(path)); }

void Spritesheet::load(std::span<const std::uint8_t> data, const std::string& cwd) {
    sprites = crunch::crunchFromCompact(data, false);
    textures.resize(sprites.textures.size());
    for (size_t i = 0; i < sprites.textures.size(); ++i)
        textures[i] = Texture(platform::joinPath(cwd, sprites.textures[i].name + ".png"), TextureFilterMode::Nearest,
                              TextureFilterMode::Nearest, TextureClampMode::ClampToEdge,
                              TextureClampMode::ClampToEdge);
}

const crunch::Crunch::Texture& Spritesheet::page(int texture) const {
    if (texture < 0 || size_t(texture) >= sprites.textures.size())
        platform::raise("Spritesheet has no page " + std::to_string(texture));
    return sprites.textures[size_t(texture)];
}

} // namespace vexa::rendering
