#pragma once

#include "vexa/font/ifont.h"
#include "vexa/rendering/texture.h"

#include "bmfont/font.h"

#include <memory>
#include <string>
#include <vector>

namespace vexa::font {

// What a font's texts draw with. The font and every text it made share it, so
// a text drawn after its font has gone still finds the descriptor and pages.
struct BMFontFaces {
    bmfont::Font descriptor;
    std::vector<rendering::Texture> pages;
};

// A bitmap font: a descriptor in the binary or the text form and one texture
// per page picture. Measurements read only the descriptor; the texts it
// renders share its descriptor and pages, which a later load changes for them too.
class BMFont : public IFont {
public:
    // Page pictures are looked up in `textureFolder`; when it is empty, in the
    // folder of the descriptor that `load` reads.
    explicit BMFont(std::string textureFolder = {});
    BMFont(const BMFont&) = delete;
    BMFont& operator=(const BMFont&) = delete;

    virtual bmfont::Font& handle() { return _faces->descriptor; }
    const bmfont::Font& handle() const { return _faces->descriptor; }
    // One per page, in page order: a glyph's `page` is its index here.
    virtual std::vector<rendering::Texture>& textures() { return _faces->pages; }

    // Reads and parses the descriptor, then loads its pages with linear
    // filtering and repeating wraps in place of the pages of an earlier load.
    // Needs the calling thread's current context. A page that cannot be loaded
    // raises and leaves the new descriptor with the pages made before it. The
    // size is not used.
    void load(const std::string& file, int sizeInPt) override;
    // Once a descriptor has been parsed.
    bool valid() const override { return handle().type != bmfont::Font::nothingRead; }
    // Releases nothing: the page textures go with the font and its last text.
    void dispose() override {}

    // A new single-line text on this font (needs the current context).
    std::unique_ptr<IText> render(const std::string& text, float scale) override;
    // The same with line feeds starting new lines.
    std::unique_ptr<IText> renderMultiline(const std::string& text, float scale) override;
    virtual float lineHeight() const { return float(handle().common.lineHeight); }

    // The pen's travel with kerning, except that the last glyph counts with its
    // extent (offset and width) in place of its advance; the height is the
    // lowest glyph bottom below the line's top. No code point breaks the line.
    platform::vec2 measureText(std::string_view text, float scale) const override;
    // The widest line, each cut to whole pixels, and the line height for every
    // line but the last, which adds its own height. A line feed at the end
    // makes an empty last line.
    platform::vec2 measureTextMultiline(std::string_view text, float scale) const override;

private:
    friend class BMText;

    std::shared_ptr<BMFontFaces> _faces = std::make_shared<BMFontFaces>();
    std::string _textureFolder;
};

} // namespace vexa::font
