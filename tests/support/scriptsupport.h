#pragma once

// Fixtures of the level, builder and controls tests: a fresh world for each
// test, builder files in a scratch folder, and an atlas page without texture.

#include "crunch/crunch.h"

#include <string>
#include <string_view>
#include <vector>

namespace game::testsupport {

// The game's shared state as at program start, page 0 of the game's atlas
// holding `images` (no texture: nothing is drawn), and the torpedo sprite
// from among them.
void resetGame(std::vector<crunch::Crunch::Image> images = {});

// An atlas image of that name and size.
crunch::Crunch::Image image(std::string name, std::uint16_t width, std::uint16_t height);

// Writes `text` to `name` in this test program's scratch folder; returns the path.
std::string writeScratchFile(std::string_view name, std::string_view text);

} // namespace game::testsupport
