#pragma once

// A 5 x 7 block font for the few words the pictures show (labels, the game-over
// screen), drawn at a whole-number scale.

#include <string_view>

#include "tools/art/canvas.h"

namespace art {

constexpr int glyphWidth = 5;
constexpr int glyphHeight = 7;

// Width in pixels of `text` at `scale`, one blank column between letters.
int textWidth(std::string_view text, int scale);

// Draws `text` with its top-left at (x, y); each font pixel is `scale` x `scale`.
// `shade` fills the lower half of each letter, for a little depth.
void drawText(Canvas& canvas, int x, int y, std::string_view text, int scale, Rgba colour, Rgba shade);

} // namespace art
