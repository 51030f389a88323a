/*
 * Packs sprites onto the smallest page of a fixed series. pack sorts sprite indices tallest first,
 * tries shelve at each page size in turn, and copies every sprite with its extruded border onto
 * the first page whose shelves hold them all. Placements stay indexed like the input sprites,
 * whatever order they were laid out in.
 */
#include "tools/art/packer.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "platform/failure.h"

namespace art {
namespace {

// Shelf packing, tallest sprites first: the sprites here are few and mostly of
// a handful of heights, which shelves hold with little waste.
std::optional<std::vector<Placement>> shelve(const std::vector<Sprite>& sprites, const std::vector<std::size_t>& order,
                                             int pageWidth, int pageHeight, int extrusion) {
    // Filled by index, so placements[i] belongs to sprites[i] despite the sorted order.
    std::vector<Placement> placements(sprites.size());
    int x = 0, y = 0, shelfHeight = 0;
    for (std::size_t index : order) {
        const Canvas& picture = sprites[index].picture;
        const int cellWidth = picture.width() + 2 * extrusion;
        const int cellHeight = picture.height() + 2 * extrusion;
        if (cellWidth > pageWidth)
            return std::nullopt;
        // Opens a new shelf below the tallest cell so far. On a 256-wide page with x at 240, a
        // 26-wide cell gives 266 > 256, so it moves down.
        if (x + cellWidth > pageWidth) {
            x = 0;
            y += shelfHeight;
            shelfHeight = 0;
        }
        if (y + cellHeight > pageHeight)
            return std::nullopt;
        // Records the sprite's own rectangle inside its cell. A 24 x 16 sprite with extrusion 1
        // takes a 26 x 18 cell and, at cell (0, 0), sits at (1, 1).
        placements[index] = {sprites[index].name, x + extrusion, y + extrusion, picture.width(), picture.height()};
        x += cellWidth;
        shelfHeight = std::max(shelfHeight, cellHeight);
    }
    return placements;
}

} // namespace

Page pack(const std::vector<Sprite>& sprites, int extrusion) {
    std::vector<std::size_t> order(sprites.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // stable_sort keeps the given order among sprites of equal size, so the same sprites always
    // pack alike.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Canvas& first = sprites[a].picture;
        const Canvas& second = sprites[b].picture;
        if (first.height() != second.height())
            return first.height() > second.height();
        return first.width() > second.width();
    });
    for (int side = 256; side <= 2048; side *= 2)
        for (int height : {side / 2, side}) {
            // Skips the 256 x 128 page that side 256 would otherwise try.
            if (height < 256)
                continue;
            auto placements = shelve(sprites, order, side, height, extrusion);
            if (!placements)
                continue;
            Page page{Canvas(side, height), std::move(*placements)};
            for (std::size_t i = 0; i < sprites.size(); ++i) {
                const Canvas& picture = sprites[i].picture;
                const Placement& place = page.placements[i];
                if (picture.width() == 0 || picture.height() == 0)
                    continue;
                for (int dy = -extrusion; dy < picture.height() + extrusion; ++dy)
                    for (int dx = -extrusion; dx < picture.width() + extrusion; ++dx)
                        page.picture.set(place.x + dx, place.y + dy, picture.clamped(dx, dy));
            }
            return page;
        }
    platform::raise("The sprites do not fit on one 2048 x 2048 atlas page");
}

} // namespace art
