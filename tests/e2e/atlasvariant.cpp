// Writes broken variants of an atlas for the game's failure tests:
//   atlasvariant IN OUT twopages|noboss|truncated|outside
// or, for a page too small for any atlas, a picture of one red pixel:
//   atlasvariant - OUT onepixel
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>

#include "crunch/crunch.h"
#include "tools/art/pngfile.h"
#include "tools/crunch/compactwriter.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: atlasvariant IN OUT twopages|noboss|truncated|outside, atlasvariant - OUT onepixel\n";
        return 2;
    }
    // onepixel is checked before any input is opened, so IN may be "-".
    if (std::string_view(argv[3]) == "onepixel") {
        art::savePng(art::Canvas(1, 1, art::opaque(255, 0, 0)), argv[2]);
        return 0;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string_view kind = argv[3];
    std::vector<std::uint8_t> out;
    if (kind == "truncated") {
        // The raw bytes are cut in half without decoding, so the output ends partway through.
        out.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    } else {
        // Any other variant decodes, edits the first page and re-encodes. Data that cannot be
        // decoded raises and ends the program.
        crunch::Crunch atlas = crunch::crunchFromCompact(bytes, false);
        if (kind == "twopages") {
            // The copy gives a second page identical to the first.
            atlas.textures.push_back(atlas.textures.at(0));
        } else if (kind == "noboss") {
            auto& images = atlas.textures.at(0).images;
            std::erase_if(images, [](const crunch::Crunch::Image& image) { return image.name == "boss_label"; });
        } else if (kind == "outside") {
            for (auto& image : atlas.textures.at(0).images)
                if (image.name == "player")
                    image.x = 60000;
        } else {
            std::cerr << "unknown variant " << kind << '\n';
            return 2;
        }
        // minimumAlignment is used because the writer refuses alignments too small for the
        // records.
        out = atlas::writeCompact(atlas, atlas::minimumAlignment(atlas));
    }
    std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                   static_cast<std::streamsize>(out.size()));
    return 0;
}
