/*
 * Draws text in a fixed block font. Each glyph is seven strings of five characters, where '#'
 * marks an inked pixel, found by letter. drawText scales a glyph by painting one-pixel-high
 * strips, which lets it switch from colour to shade partway through a scaled font pixel.
 */
#include "tools/art/pixelfont.h"

#include <array>

#include "platform/failure.h"

namespace art {
namespace {

// Pairs a letter with its rows, top row first, each read column by column.
struct Glyph {
    char letter;
    std::array<const char*, glyphHeight> rows;
};

constexpr Glyph glyphs[] = {
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
};

// A linear search of the table; any letter missing from it, lowercase included, raises rather than
// drawing a blank.
const Glyph& glyphOf(char letter) {
    for (const Glyph& glyph : glyphs)
        if (glyph.letter == letter)
            return glyph;
    platform::raise(std::string("The pixel font has no letter '") + letter + "'");
}

} // namespace

int textWidth(std::string_view text, int scale) {
    if (text.empty())
        return 0;
    // Every letter takes glyphWidth + 1 columns and the trailing gap is dropped, so "GAME" at
    // scale 2 is 4 x 6 x 2 - 2 = 46 pixels.
    return static_cast<int>(text.size()) * (glyphWidth + 1) * scale - scale;
}

void drawText(Canvas& canvas, int x, int y, std::string_view text, int scale, Rgba colour, Rgba shade) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = glyphOf(text[i]);
        // Letters advance by the same step that textWidth counts.
        const int left = x + static_cast<int>(i) * (glyphWidth + 1) * scale;
        // Pixel rows with row * scale + dy at or past glyphHeight * scale / 2 take shade. At scale
        // 2 the split is 7, so font row 3, covering pixel rows 6 and 7, is half colour and half
        // shade. At scale 1, integer division puts font rows 3 to 6 in shade.
        for (int row = 0; row < glyphHeight; ++row)
            for (int column = 0; column < glyphWidth; ++column)
                if (glyph.rows[static_cast<std::size_t>(row)][column] == '#')
                    for (int dy = 0; dy < scale; ++dy)
                        canvas.fillRect(left + column * scale, y + row * scale + dy, scale, 1,
                                        row * scale + dy >= glyphHeight * scale / 2 ? shade : colour);
    }
}

} // namespace art
