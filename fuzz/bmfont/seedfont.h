#pragma once

// The small font that the font readers' fuzz seeds are written from.

#include "bmfont/font.h"

namespace fuzzseeds {

inline bmfont::Font seedFont() {
    bmfont::Font font;
    font.info = {-12, 0xC0, 0, 100, 1, {0, 1, 0, 1}, {1, 1}, "Seed \"Mono\"", 1};
    font.common = {14, 11, 64, 64, 2, 0, 0, 4, 4, 4};
    font.pages = {"seed_0.png", "seed 1.png"};
    font.chars = {{32, 0, 0, 0, 0, 0, 11, 4, 0, 15}, {65, 1, 1, 6, 8, 0, 3, 7, 0, 15}, {0x263A, 8, 1, 8, 8, -1, 3, 9, 1, 15}};
    font.kernings = {{65, 65, -1}, {32, 65, 1}};
    return font;
}

// Inputs of the font fuzz targets: the parse flags in the first byte, then the data.
inline std::vector<std::uint8_t> withFlags(std::uint8_t flags, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> input{flags};
    input.insert(input.end(), data.begin(), data.end());
    return input;
}

} // namespace fuzzseeds
