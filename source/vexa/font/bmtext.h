#pragma once

#include "vexa/core/transformable.h"
#include "vexa/font/itext.h"
#include "vexa/rendering/rectangleshape.h"

#include <memory>
#include <string>

namespace vexa::font {

class BMFont;
struct BMFontFaces;

// Text drawn glyph by glyph through a program the caller gives: each glyph is
// one unit rectangle, whose placement the program receives as "sizeRect" (x,
// y, width, height in text pixels, y downwards) and whose window in its page
// as "texRect" (in texture coordinates), with the page's texture unit in
// "tex". The program must also take "transform" and "projection".
class BMText : public core::Transformable, public IText {
public:
    // Takes the font's page size now (infinite for a font not loaded yet) and
    // makes the unit rectangle, which needs the current context. The text
    // shares the font's descriptor and pages, so it may outlive the font.
    explicit BMText(BMFont& font);

    using core::Transformable::scale;
    float scale() const override { return _scale; }
    void scale(float value) override { _scale = value; }
    const std::string& text() const override { return _text; }
    void text(std::string value) override { _text = std::move(value); }
    virtual bool multiline() const { return _multiline; }
    virtual void multiline(bool value) { _multiline = value; }

    // The text's own placement applies first, then its scale, then the model
    // top the caller set. Binds page i to texture unit i. A null program
    // raises, and so does a program without one of the five uniforms, at the
    // first glyph drawn; the model stack is left as it was either way.
    void draw(rendering::IRenderTarget& target, rendering::ShaderProgram* shader) override;
    bool valid() const override { return true; }
    void dispose() override {}

private:
    float _scale = 1;
    std::string _text;
    std::shared_ptr<const BMFontFaces> _font;
    bool _multiline = false;
    rendering::RectangleShape unitRect;
    float iWidth;
    float iHeight;
};

} // namespace vexa::font
