/*
 * Gives the art tests shared, read-only access to the atlas and page the build wrote under res/.
 * readBytes loads a whole file as bytes and throws std::runtime_error when it cannot open it.
 * shipped() decodes the atlas and page on its first call, keeps them in a function-local static,
 * and returns the same object to every later caller.
 */
#pragma once

// The art the build wrote under res/ (the tests run in the build dir), read
// once per test program.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "crunch/crunch.h"
#include "tools/art/canvas.h"
#include "tools/art/pngfile.h"

namespace arttest {

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ShippedArt {
    crunch::Crunch atlas;
    art::Canvas page;
    std::map<std::string, crunch::Crunch::Image> images;
};

inline const ShippedArt& shipped() {
    static const ShippedArt files = [] {
        ShippedArt result;
        result.atlas = crunch::crunchFromCompact(readBytes("res/spritesheet.bin"), false);
        result.page = art::loadPng("res/spritesheet.png");
        if (!result.atlas.textures.empty())
            for (const crunch::Crunch::Image& image : result.atlas.textures[0].images)
                result.images.emplace(image.name, image);
        return result;
    }();
    return files;
}

} // namespace arttest
