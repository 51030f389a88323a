#include "vexa/font/bmtext.h"

#include "vexa/core/matrixstack.h"
#include "vexa/font/bmfont.h"
#include "vexa/font/codepoints.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/rendering/texture.h"

#include "platform/failure.h"
#include "platform/scopeguard.h"

#include <cstdint>

namespace vexa::font {

namespace {

// The id of the glyph that `getChar` gives for a code point the font lacks.
constexpr std::uint32_t noGlyph = bmfont::Font::Char{}.id;

} // namespace

BMText::BMText(BMFont& font)
    : _font(font._faces), unitRect(rendering::RectangleShape::create({0, 0}, {1, 1})),
      iWidth(1.0f / float(font.handle().common.scaleW)), iHeight(1.0f / float(font.handle().common.scaleH)) {}

void BMText::draw(rendering::IRenderTarget& target, rendering::ShaderProgram* shader) {
    // The default program has none of the glyph uniforms: it would fail, or draw every glyph as the whole page.
    if (!shader)
        platform::raise(
            "Bitmap text needs a shader program with \"tex\", \"texRect\" and \"sizeRect\"; none was given");
    // Popped also when the draw fails.
    matrixStack.push();
    platform::ScopeGuard pop([] { matrixStack.pop(); });
    matrixStack.set(matrixStack.top() * platform::scaling(_scale, _scale, 1) * transform());
    const std::vector<rendering::Texture>& pages = _font->pages;
    for (unsigned unit = 0; unit < pages.size(); ++unit)
        pages[unit].bind(unit);
    shader->bind();

    const bmfont::Font& font = _font->descriptor;
    std::int64_t x = 0, y = 0;
    char32_t previous = noCodePoint;
    // Each line is kerned on its own, as the multiline measurement measures it.
    auto newLine = [&] {
        x = 0;
        y += font.common.lineHeight;
        previous = noCodePoint;
    };
    forEachCodePoint(_text, [&](char32_t c) {
        bool lineFeed = _multiline && c == U'\n';
        bmfont::Font::Char glyph = font.getChar(c);
        if (glyph.id == noGlyph) {
            // Not drawn, and not kerned against by the next glyph.
            if (lineFeed)
                newLine();
            return;
        }
        if (!lineFeed && previous != noCodePoint)
            x += font.getKerning(previous, c);
        shader->set("tex", int(glyph.page));
        shader->set("texRect", platform::vec4{float(glyph.x) * iWidth, float(glyph.y) * iHeight,
                                              float(glyph.width) * iWidth, float(glyph.height) * iHeight});
        shader->set("sizeRect", platform::vec4{float(x + glyph.xoffset), float(y + glyph.yoffset),
                                               float(glyph.width), float(glyph.height)});
        unitRect.draw(target, shader);
        if (lineFeed) {
            newLine();
        } else {
            x += glyph.xadvance;
            previous = c;
        }
    });
}

} // namespace vexa::font
