/*
 * Looks up glyphs and kerning pairs by linear search over the Font's lists.
 */
#include "bmfont/font.h"

#include <algorithm>

namespace bmfont {

// The first char with the id wins; an unknown id yields a default-constructed Char.
Font::Char Font::getChar(std::uint32_t id) const {
    auto found = std::find_if(chars.begin(), chars.end(), [id](const Char& glyph) { return glyph.id == id; });
    return found != chars.end() ? *found : Char{};
}

// The first matching pair wins; an unknown pair gives 0.
std::int16_t Font::getKerning(std::uint32_t first, std::uint32_t second) const {
    auto found = std::find_if(kernings.begin(), kernings.end(), [&](const Kerning& pair) {
        return pair.first == first && pair.second == second;
    });
    return found != kernings.end() ? found->amount : std::int16_t(0);
}

} // namespace bmfont
