#pragma once

// PNG files through SDL_image: 8-bit RGBA written as it stands, so the same
// picture always gives the same bytes.

#include <string>

#include "tools/art/canvas.h"

namespace art {

// Raises platform::Exception naming the path when the file cannot be written.
void savePng(const Canvas& picture, const std::string& path);

// Reads any picture SDL_image knows as RGBA; raises naming the path on failure.
Canvas loadPng(const std::string& path);

} // namespace art
