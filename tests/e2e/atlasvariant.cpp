// Writes broken variants of an atlas for the game's failure tests:
//   atlasvariant IN OUT twopages|noboss|truncated
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>

#include "crunch/crunch.h"
#include "tools/crunch/compactwriter.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: atlasvariant IN OUT twopages|noboss|truncated\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string_view kind = argv[3];
    std::vector<std::uint8_t> out;
    if (kind == "truncated") {
        out.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    } else {
        crunch::Crunch atlas = crunch::crunchFromCompact(bytes, false);
        if (kind == "twopages") {
            atlas.textures.push_back(atlas.textures.at(0));
        } else if (kind == "noboss") {
            auto& images = atlas.textures.at(0).images;
            std::erase_if(images, [](const crunch::Crunch::Image& image) { return image.name == "boss_label"; });
        } else {
            std::cerr << "unknown variant " << kind << '\n';
            return 2;
        }
        out = atlas::writeCompact(atlas, atlas::minimumAlignment(atlas));
    }
    std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                   static_cast<std::streamsize>(out.size()));
    return 0;
}
