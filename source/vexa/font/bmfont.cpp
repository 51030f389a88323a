#include "vexa/font/bmfont.h"

#include "vexa/font/bmtext.h"
#include "vexa/font/codepoints.h"

#include "bmfont/parsefnt.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstdint>

namespace vexa::font {

using platform::vec2;
using rendering::TextureClampMode;
using rendering::TextureFilterMode;

BMFont::BMFont(std::string textureFolder) : _textureFolder(std::move(textureFolder)) {}

void BMFont::load(const std::string& file, int /*sizeInPt*/) {
    bmfont::Font& descriptor = _faces->descriptor;
    descriptor = bmfont::parseFnt(platform::readFileBytes(file), bmfont::none);
    // Appending to the pages of an earlier load would leave page 0 naming an old picture.
    std::vector<rendering::Texture>& pages = _faces->pages;
    pages.clear();
    std::string folder = _textureFolder.empty() ? platform::directoryPart(file) : _textureFolder;
    for (const std::string& page : descriptor.pages)
        pages.emplace_back(platform::joinPath(folder, page), TextureFilterMode::Linear, TextureFilterMode::Linear,
                               TextureClampMode::Repeat, TextureClampMode::Repeat);
}

std::unique_ptr<IText> BMFont::render(const std::string& text, float scale) {
    auto made = std::make_unique<BMText>(*this);
    made->text(text);
    made->scale(scale);
    return made;
}

std::unique_ptr<IText> BMFont::renderMultiline(const std::string& text, float scale) {
    auto made = std::make_unique<BMText>(*this);
    made->text(text);
    made->scale(scale);
    made->multiline(true);
    return made;
}

vec2 BMFont::measureText(std::string_view text, float scale) const {
    if (text.empty())
        return {0, 0};
    // Whole pixels; 64 bits so that no text is long enough to overflow the sum.
    std::int64_t width = 0, height = 0;
    char32_t previous = noCodePoint;
    bmfont::Font::Char last;
    forEachCodePoint(text, [&](char32_t c) {
        last = handle().getChar(c);
        width += last.xadvance;
        height = std::max<std::int64_t>(height, last.yoffset + last.height);
        // A glyphless code point still takes part in kerning here.
        if (previous != noCodePoint)
            width += handle().getKerning(previous, c);
        previous = c;
    });
    width += -last.xadvance + last.xoffset + last.width;
    return {float(width) * scale, float(height) * scale};
}

vec2 BMFont::measureTextMultiline(std::string_view text, float scale) const {
    if (text.empty())
        return {0, 0};
    std::int64_t width = 0;
    float lines = 0;
    // A line feed byte is never part of a longer UTF-8 sequence, so the bytes split as the code points do.
    for (std::size_t start = 0;; ++lines) {
        std::size_t end = text.find('\n', start);
        vec2 line = measureText(text.substr(start, end - start), 1);
        width = std::max(width, std::int64_t(line.x));
        if (end == std::string_view::npos)
            return {float(width) * scale, (lines * lineHeight() + line.y) * scale};
        start = end + 1;
    }
}

} // namespace vexa::font
