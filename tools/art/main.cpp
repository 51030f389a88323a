// Draws the game's art into a res/ folder:
//   sorlith_art FOLDER                      the atlas, its page and the game-over screen
//   sorlith_art FOLDER --backdrop PNG TIME  also a picture of the backdrop at world time TIME,
//                                           drawn from the atlas as the game draws it, at scale 2

#include <charconv>
#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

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

double parseTime(const std::string& text) {
    double time = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), time);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(time))
        platform::raise("Not a time in seconds: " + text);
    return time;
}

} // namespace

int main(int argc, char** argv) {
    return platform::runReported([&] {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        const bool backdrop = arguments.size() == 4 && arguments[1] == "--backdrop";
        if (arguments.size() != 1 && !backdrop) {
            std::cerr << "usage: sorlith_art FOLDER [--backdrop PNG TIME]\n";
            platform::raise("Wrong arguments");
        }
        const double time = backdrop ? parseTime(arguments[3]) : 0.0;
        art::writeGameArt(arguments[0]);
        if (backdrop)
            writeBackdrop(arguments[2], time);
    });
}
