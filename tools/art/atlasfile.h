#pragma once

// The game's atlas: the packed page as a crunch::Crunch record and the files
// the game reads, written into one folder.

#include <string>

#include "crunch/crunch.h"
#include "tools/art/packer.h"

namespace art {

// The name of the one page; its picture is this name plus ".png", beside the atlas.
inline const std::string pageName = "spritesheet";
// Pixels of edge repeated around every sprite on the page.
constexpr int extrusion = 2;

// One page named `pageName` holding every placement, in the byte order of the
// names that the spritesheet lookup walks.
crunch::Crunch atlasOf(const Page& page);

// Draws every picture and writes, under `folder`: spritesheet.bin (compact
// form), spritesheet.png and screen/gameover.png.
void writeGameArt(const std::string& folder);

} // namespace art
