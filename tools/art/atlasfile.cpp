/*
 * Packs every sprite onto one page, describes that page as a crunch::Crunch atlas record, and
 * writes the game's art files into a folder. writeGameArt packs allSprites with the extrusion as
 * padding, builds the record from the resulting page with atlasOf, then saves the page picture,
 * the compact atlas bytes and the game-over screen. The record's rectangles index the saved
 * picture, so both must come from the same page.
 */
#include "tools/art/atlasfile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/failure.h"
#include "tools/art/pngfile.h"
#include "tools/art/sprites.h"
#include "tools/crunch/compactwriter.h"

namespace art {

crunch::Crunch atlasOf(const Page& page) {
    crunch::Crunch atlas;
    // The texture size is the larger side of the page picture; for example, a 512 x 256 page
    // records 512.
    atlas.textureSize = static_cast<std::uint16_t>(std::max(page.picture.width(), page.picture.height()));
    atlas.padding = static_cast<std::int8_t>(extrusion);
    atlas.flags = crunch::Crunch::none;
    crunch::Crunch::Texture texture{pageName, {}};
    for (const Placement& place : page.placements) {
        crunch::Crunch::Image image;
        image.name = place.name;
        image.x = static_cast<std::uint16_t>(place.x);
        image.y = static_cast<std::uint16_t>(place.y);
        image.width = static_cast<std::uint16_t>(place.width);
        image.height = static_cast<std::uint16_t>(place.height);
        // The frame is set to the placed rectangle itself, so frame and image sizes always match.
        image.frameWidth = image.width;
        image.frameHeight = image.height;
        texture.images.push_back(std::move(image));
    }
    // A stable sort keeps placements that compare equal under ImageSorter in their packing order.
    std::stable_sort(texture.images.begin(), texture.images.end(), crunch::ImageSorter{});
    atlas.textures.push_back(std::move(texture));
    return atlas;
}

namespace {

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream state is checked only after close, so a failed open, write or close each ends in
    // the same raise.
    if (!out)
        platform::raise("Could not write " + path.string());
}

} // namespace

void writeGameArt(const std::string& folder) {
    const std::filesystem::path root(folder);
    std::filesystem::create_directories(root / "screen");
    const Page page = pack(allSprites(), extrusion);
    const crunch::Crunch atlas = atlasOf(page);
    savePng(page.picture, (root / (pageName + ".png")).string());
    // The alignment is computed from the same record that is written, so the two cannot disagree.
    writeBytes(root / "spritesheet.bin", atlas::writeCompact(atlas, atlas::minimumAlignment(atlas)));
    savePng(gameOverScreen(), (root / "screen" / "gameover.png").string());
}

} // namespace art
