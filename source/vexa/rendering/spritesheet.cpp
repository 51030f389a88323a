/*
 * Loads a crunch atlas and one texture per page, and refuses any atlas image that does not fit
 * inside its page picture. The path overload reads the file and hands its bytes and directory to
 * the span overload. That overload replaces `sprites`, sizes `textures` to the page count and
 * fills each slot in page order. `page` checks the index that `buildLookup` uses.
 */
#include "vexa/rendering/spritesheet.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <utility>

namespace vexa::rendering {

void Spritesheet::load(const std::string& path) {
    const std::vector<std::uint8_t> data = platform::readFileBytes(path);
    // The lambda captures `data` by reference, which holds because the vector is a local of this
    // call.
    platform::naming(path, [&] { load(data, platform::directoryPart(path)); });
}

namespace {

// An image that reaches past its page would draw whatever the sampler clamps
// to, or nothing at all, without a word: refuse it while the file is known.
void refuseImagesOutside(const crunch::Crunch::Texture& page, const Texture& picture, const std::string& file) {
    for (const crunch::Crunch::Image& image : page.images) {
        // With image x 60 and width 8 on a 64-pixel-wide page, 60 + 8 = 68 > 64, so the image is
        // refused; a sum of exactly 64 passes.
        if (unsigned(image.x) + image.width <= picture.width() && unsigned(image.y) + image.height <= picture.height())
            continue;
        platform::raise("Image '" + image.name + "' at " + std::to_string(image.x) + ", " + std::to_string(image.y) +
                        " of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                        " pixels lies outside its page " + file + " of " + std::to_string(picture.width()) + " x " +
                        std::to_string(picture.height()) + " pixels");
    }
}

} // namespace

void Spritesheet::load(std::span<const std::uint8_t> data, const std::string& cwd) {
    sprites = crunch::crunchFromCompact(data, false);
    textures.resize(sprites.textures.size());
    for (size_t i = 0; i < sprites.textures.size(); ++i) {
        const std::string file = platform::joinPath(cwd, sprites.textures[i].name + ".png");
        Texture picture(file, TextureFilterMode::Nearest, TextureFilterMode::Nearest, TextureClampMode::ClampToEdge,
                        TextureClampMode::ClampToEdge);
        // The check runs on the loaded picture before it is moved into its slot.
        refuseImagesOutside(sprites.textures[i], picture, file);
        textures[i] = std::move(picture);
    }
}

const crunch::Crunch::Texture& Spritesheet::page(int texture) const {
    // Negative indices, and indices at or past the page count, raise.
    if (texture < 0 || size_t(texture) >= sprites.textures.size())
        platform::raise("Spritesheet has no page " + std::to_string(texture));
    return sprites.textures[size_t(texture)];
}

} // namespace vexa::rendering
