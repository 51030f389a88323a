#pragma once

#include "source/vexa/font/ifont.h"
#include "source/vexa/rendering/texture.h"

#include "bmfont/font.h"

#include <string>
#include <vector>

namespace vexa::font {

// A bitmap font: a descriptor in the binary or the text form and one texture
// per page picture. Measurements read only the descriptor; the texts it
// renders hold on to it, so it neither moves nor copies.
class BMFont : public IFont {
public:
    // Page pictures are looked up in `textureFolder`; when it is empty, in the
    // folder of the descriptor that `load` reads.
    explicit BMFont(std::string textureFolder = {});
    BMFont(const BMFont&) = delete;
    BMFont& operator=(const BMFont&) = delete;

    virtual bmfont::Font& handle() { return _handle; }
    const bmfont::Font& handle() const { return _handle; }
    // One per page, in page order: a glyph's `page` is its index here.
    virtual std::vector<rendering::Texture>& textures() { return _textures; }

    // Reads and parses the descriptor, then loads its pages with linear
    // filtering and repeating wraps in place of the pages of an earlier load.
    // Needs the calling thread's current context. A page that cannot be loaded
    // raises and leaves the new descriptor with the pages made before it. The
    // size is not used.
    void load(const std::string& file, int sizeInPt) override;
    // Once a descriptor has been parsed.
    bool valid() const override { return _handle.type != bmfont::Font::nothingRead; }
    // Releases nothing: the page textures go with the font.
    void dispose() override {}

    // A new single-line text on this font (needs the current context).
    std::unique_ptr<IText> render(const std::string& text, float scale) override;
    // The same with line feeds starting new lines.
    std::unique_ptr<IText> renderMultiline(const std::string& text, float scale) override;
    virtual float lineHeight() const { return float(_handle.common.lineHeight); }

    // The pen's travel with kerning, except that the last glyph counts with its
    // extent (offset and width) in place of its advance; the height is the
    // lowest glyph bottom below the line's top. No code point breaks the line.
    platform::vec2 measureText(std::string_view text, float scale) const override;
    // The widest line, each cut to whole pixels, and the line height for every
    // line but the last, which adds its own height. A line feed at the end
    // makes an empty last line.
    platform::vec2 measureTextMultiline(std::string_view text, float scale) const override;

private:
    bmfont::Font _handle;
    std::vector<rendering::Texture> _textures;
    std::string _textureFolder;
};

} // namespace vexa::font
