// Draws the game's art into a res/ folder:
//   sorlith_art FOLDER                      the atlas, its page and the game-over screen
//   sorlith_art FOLDER --backdrop PNG TIME  also a picture of the backdrop at world time TIME,
//                                           drawn from the atlas as the game draws it, at scale 2

#include <iostream>
#include <map>
#include <string>

#include "platform/failure.h"
#include "tools/art/atlasfile.h"
#include "tools/art/backdrop.h"
#include "tools/art/pngfile.h"
#include "tools/art/sprites.h"

namespace {

void writeBackdrop(const std::string& path, double time) {
    const art::Page page = art::pack(art::allSprites(), art::extrusion);
    std::map<std::string, art::Placement> places;
    for (const art::Placement& place : page.placements)
        places[place.name] = place;
    const art::Canvas frame = art::renderBackdrop(
        [&](const std::string& name) {
            const art::Placement& place = places.at(name);
            return art::TileSource{&page.picture, place.x, place.y, place.width, place.height};
        },
        time, 2);
    art::savePng(frame, path);
}

} // namespace

int main(int argc, char** argv) {
    return platform::runReported([&] {
        if (argc != 2 && argc != 5) {
            std::cerr << "usage: sorlith_art FOLDER [--backdrop PNG TIME]\n";
            platform::raise("Wrong arguments");
        }
        art::writeGameArt(argv[1]);
        if (argc == 5) {
            if (std::string(argv[2]) != "--backdrop")
                platform::raise(std::string("Unknown option ") + argv[2]);
            writeBackdrop(argv[3], std::stod(argv[4]));
        }
    });
}
