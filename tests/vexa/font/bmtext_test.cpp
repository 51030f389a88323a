/*
 * Draws bitmap text with BMText into an offscreen target whose bind, called once per glyph draw,
 * records the current program's glyph uniforms and the matrix stack's top. Tests compare the
 * recorded rectangles with BMFont's measurements, check texture windows and units, draw after the
 * font is gone, and compose placement with the caller's matrix. Every failing draw, from a missing
 * program or uniform or a target that raises on a chosen bind, must leave the stack at depth 0
 * with the caller's top. The last test reads the pixels back.
 */
#include "vexa/font/bmtext.h"

#include "vexa/core/matrixstack.h"
#include "vexa/font/bmfont.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/font/fixturefont.h"
#include "support/glcontext.h"

#include "platform/failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vexa;
using namespace vexa::font;
using namespace vexa::gl;
using platform::mat4;
using platform::vec4;
using rendering::ShaderProgram;

namespace {

// Places the unit rectangle at "sizeRect" and takes its texture coordinates
// from "texRect"; the default fragment stage samples the unit in "tex".
const char* const textVertexSource = R"(#version 330
layout(location = 0) in vec3 in_position;
layout(location = 1) in vec2 in_tex;

uniform mat4 transform;
uniform mat4 projection;
uniform vec4 texRect;
uniform vec4 sizeRect;

out vec2 texCoord;

void main()
{
    gl_Position = projection * transform * vec4(sizeRect.xy + in_position.xy * sizeRect.zw, 0, 1);
    texCoord = texRect.xy + in_tex * texRect.zw;
}
)";

// Every uniform the text program registers; the missing-uniform test drops each one in turn.
const std::vector<std::string> textUniforms = {"tex", "texRect", "sizeRect", "transform", "projection"};

// Registers only the names passed in, so a test can build a linked program that lacks one uniform
// or, with an empty list, all of them.
ShaderProgram textProgram(const std::vector<std::string>& registered = textUniforms) {
    ShaderProgram program = test::linkedProgram(textVertexSource);
    for (const std::string& name : registered)
        program.registerUniform(name);
    return program;
}

// What the program held when a glyph's rectangle was drawn.
struct GlyphDraw {
    // Stays -1 when the current program has no "tex" location, so no sampler unit was read.
    int tex = -1;
    vec4 texRect{};
    vec4 sizeRect{};
    // Filled from matrixStack.top() rather than from the program, so it is the model matrix the
    // text had pushed when that glyph was drawn.
    mat4 transform{};
};

// Records the glyph uniforms of the current program at every draw call (each
// binds the target first) and can fail one of them.
class RecordingTarget : public test::OffscreenTarget {
public:
    RecordingTarget() : OffscreenTarget(32, 32) {}

    // The bind count rises before anything is recorded, so the draw that raises never reaches
    // draws: with failAt 2 only the first glyph is kept.
    void bind() override {
        OffscreenTarget::bind();
        if (++_binds == failAt)
            platform::raise("the target fails this draw");
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        GlyphDraw draw;
        if (GLint tex = glGetUniformLocation(GLuint(program), "tex"); tex >= 0)
            glGetUniformiv(GLuint(program), tex, &draw.tex);
        if (GLint texRect = glGetUniformLocation(GLuint(program), "texRect"); texRect >= 0)
            glGetUniformfv(GLuint(program), texRect, &draw.texRect.x);
        if (GLint sizeRect = glGetUniformLocation(GLuint(program), "sizeRect"); sizeRect >= 0)
            glGetUniformfv(GLuint(program), sizeRect, &draw.sizeRect.x);
        draw.transform = matrixStack.top();
        draws.push_back(draw);
    }

    void restart(int failingDraw = 0) {
        draws.clear();
        _binds = 0;
        failAt = failingDraw;
    }

    std::vector<GlyphDraw> draws;
    int failAt = 0; // 1 fails the first draw; 0 none

private:
    int _binds = 0;
};

class TextDrawing : public test::GLTest {
protected:
    // Without a context nothing is made and the optionals stay empty; otherwise the font is loaded
    // from a binary descriptor with both page pictures beside it.
    void SetUp() override {
        test::GLTest::SetUp();
        if (!hasContext())
            return;
        std::filesystem::path folder = test::freshFolder("text_drawing");
        font.emplace();
        font->load(test::writeFont(folder, test::fixtureFont(), test::DescriptorForm::Binary), 8);
        program.emplace(textProgram());
        target.emplace();
    }
    // The target goes first, and the active texture unit returns to 0 because some tests leave
    // unit 1 active.
    void TearDown() override {
        target.reset();
        if (hasContext())
            glActiveTexture(GL_TEXTURE0);
    }

    // The "sizeRect" of every glyph drawn for `text`.
    std::vector<vec4> glyphRectangles(const std::string& text, bool multiline) {
        BMText drawn(*font);
        drawn.text(text);
        drawn.multiline(multiline);
        target->restart();
        drawn.draw(*target, &*program);
        EXPECT_EQ(matrixStack.depth(), 0u);
        std::vector<vec4> rectangles;
        for (const GlyphDraw& draw : target->draws)
            rectangles.push_back(draw.sizeRect);
        return rectangles;
    }

    std::optional<BMFont> font;
    std::optional<ShaderProgram> program;
    std::optional<RecordingTarget> target;
};

// Returns the message of a raised platform::Exception, or the marker string when nothing was
// raised; other exceptions pass through.
std::string failureOf(const std::function<void()>& act) {
    try {
        act();
    } catch (const platform::Exception& failure) {
        return failure.message();
    }
    return "(nothing raised)";
}

} // namespace

// For "AV": A sits at pen 0 plus offset (1, 2), 3 × 5; the pen moves 5, less 1 for the pair, to 4,
// and V's offset (0, 3) gives (4, 3, 4, 4); the union reaches (8, 7), the measured size.
TEST_F(TextDrawing, GlyphRectanglesEndWhereTheMeasurementSays) {
    struct Case {
        const char* text;
        bool multiline;
        std::vector<vec4> rectangles;
    };
    // In "A\n\nV" the third line starts at y 16, so V's offset 3 puts it at 19; in "AV\nj" j's
    // offset -1 puts it at x -1.
    const Case cases[] = {
        {"A", false, {{1, 2, 3, 5}}},
        {"AV", false, {{1, 2, 3, 5}, {4, 3, 4, 4}}},                 // V kerned −1 against A
        {"VAj", false, {{0, 3, 4, 4}, {5, 2, 3, 5}, {8, 2, 2, 7}}}, // j's offset −1 and its depth below the line
        {"\xC3\xA9\xFF", false, {{0, 1, 3, 6}, {4, 0, 2, 2}}},       // the bad byte draws the replacement glyph
        {"AV\nj", true, {{1, 2, 3, 5}, {4, 3, 4, 4}, {-1, 10, 2, 7}}},
        {"A\n\nV", true, {{1, 2, 3, 5}, {0, 19, 4, 4}}},
        // Each line is kerned on its own: A on the second line is not pulled back by V's pair.
        {"V\nA", true, {{0, 3, 4, 4}, {1, 10, 3, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        std::vector<vec4> drawn = glyphRectangles(c.text, c.multiline);
        EXPECT_EQ(drawn, c.rectangles);
        float right = 0, bottom = 0;
        for (const vec4& r : drawn)
            right = std::max(right, r.x + r.z), bottom = std::max(bottom, r.y + r.w);
        platform::vec2 measured = c.multiline ? font->measureTextMultiline(c.text, 1) : font->measureText(c.text, 1);
        EXPECT_EQ(right, measured.x);
        EXPECT_EQ(bottom, measured.y);
    }
    EXPECT_TRUE(glyphRectangles("", false).empty());
}

TEST_F(TextDrawing, LineFeedsBreakOnlyInMultilineMode) {
    // Without multiline the line feed is a glyphless code point: skipped, and A is kerned −2 against V.
    EXPECT_EQ(glyphRectangles("V\nA", false), (std::vector<vec4>{{0, 3, 4, 4}, {5, 2, 3, 5}}));
    EXPECT_EQ(glyphRectangles("V\nA", true), (std::vector<vec4>{{0, 3, 4, 4}, {1, 10, 3, 5}}));
    EXPECT_EQ(glyphRectangles("A\n", true), (std::vector<vec4>{{1, 2, 3, 5}}));

    // A font with a glyph for the line feed draws it at the pen, unkerned, before breaking.
    bmfont::Font::Char lineFeed;
    lineFeed.id = '\n', lineFeed.x = 14, lineFeed.width = 1, lineFeed.height = 1, lineFeed.xadvance = 2;
    font->handle().chars.push_back(lineFeed);
    font->handle().kernings.push_back({'V', '\n', -5});
    // In multiline mode the line feed glyph sits at pen 6, not 6 − 5, and A starts the next line
    // at y 8.
    EXPECT_EQ(glyphRectangles("V\nA", true), (std::vector<vec4>{{0, 3, 4, 4}, {6, 0, 1, 1}, {1, 10, 3, 5}}));
    // Without multiline the line feed is kerned like any glyph: 6 − 5 puts it at 1, the pen moves
    // 2 to 3, and A's offset 1 places A at 4, with no pair for the line feed and A.
    EXPECT_EQ(glyphRectangles("V\nA", false), (std::vector<vec4>{{0, 3, 4, 4}, {1, 0, 1, 1}, {4, 2, 3, 5}}));
}

TEST_F(TextDrawing, GlyphlessCodePointIsSkippedAndKeepsThePreviousGlyphForKerning) {
    // V is kerned against A (−1) in the drawing, while the measurement kerns it against Z (−3).
    EXPECT_EQ(glyphRectangles("AZV", false), (std::vector<vec4>{{1, 2, 3, 5}, {4, 3, 4, 4}}));
    // The measurement gives 5 − 3 + 0 + 4 = 6, whereas the drawn V ends at 8.
    EXPECT_EQ(font->measureText("AZV", 1).x, 6);
}

TEST_F(TextDrawing, EachGlyphNamesItsPageAndItsWindowInTextureCoordinates) {
    BMText drawn(*font);
    drawn.text("Vj");
    drawn.draw(*target, &*program);
    ASSERT_EQ(target->draws.size(), 2u);
    EXPECT_EQ(target->draws[0].tex, 0);
    // Each window is the glyph's rectangle in its page divided by the page size 16 × 8: V's (4, 0,
    // 4, 4) becomes (0.25, 0, 0.25, 0.5).
    EXPECT_EQ(target->draws[0].texRect, (vec4{4 / 16.0f, 0, 4 / 16.0f, 4 / 8.0f}));
    EXPECT_EQ(target->draws[1].tex, 1);
    EXPECT_EQ(target->draws[1].texRect, (vec4{2 / 16.0f, 0, 2 / 16.0f, 7 / 8.0f}));
    // Unit n must hold page n's texture; this leaves unit 1 active until TearDown.
    for (unsigned unit : {0u, 1u}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), font->textures()[unit].id()) << "unit " << unit;
    }
}

TEST_F(TextDrawing, TextDrawnAfterItsFontHasGoneKeepsItsGlyphsAndPages) {
    const std::vector<vec4> whileTheFontLives = glyphRectangles("VAj", false);
    std::unique_ptr<IText> drawn = font->render("VAj", 1);
    const GLuint secondPage = font->textures()[1].id();
    font.reset();
    target->restart();
    drawn->draw(*target, &*program);
    std::vector<vec4> rectangles;
    for (const GlyphDraw& draw : target->draws)
        rectangles.push_back(draw.sizeRect);
    // Same rectangles, and page 1's texture still exists and is bound to unit 1, so the rendered
    // text keeps both without the font.
    EXPECT_EQ(rectangles, whileTheFontLives);
    EXPECT_TRUE(glIsTexture(secondPage));
    glActiveTexture(GL_TEXTURE0 + 1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), secondPage);
}

TEST_F(TextDrawing, PlacementAppliesFirstThenScaleThenTheCallersTop) {
    BMText drawn(*font);
    drawn.text("AV");
    drawn.scale(2);
    drawn.position({10, 0});
    const mat4 callers = platform::translation(1, 0, 0);
    matrixStack.set(callers);
    drawn.draw(*target, &*program);
    ASSERT_EQ(target->draws.size(), 2u);
    auto corner = [](const GlyphDraw& draw, float dx, float dy) {
        vec4 p = draw.transform * vec4{draw.sizeRect.x + dx, draw.sizeRect.y + dy, 0, 1};
        return platform::vec2{p.x, p.y};
    };
    // A's offset (1, 2) and V's right edge at 8, each doubled with the position, then moved by 1.
    EXPECT_EQ(corner(target->draws[0], 0, 0), (platform::vec2{23, 4}));
    // V's far corner (8, 7) becomes ((8 + 10) × 2 + 1, 7 × 2) = (37, 14), so the position is
    // scaled too and the caller's translation is not.
    EXPECT_EQ(corner(target->draws[1], 4, 4), (platform::vec2{37, 14}));
    EXPECT_EQ(matrixStack.top(), callers);
    EXPECT_EQ(matrixStack.depth(), 0u);
}

TEST_F(TextDrawing, MissingProgramOrUniformFailsAndLeavesTheModelStackAsItWas) {
    const mat4 callers = platform::scaling(2, 2, 1);
    matrixStack.set(callers);
    BMText drawn(*font);
    drawn.text("AV");
    EXPECT_EQ(failureOf([&] { drawn.draw(*target, nullptr); }),
              "Bitmap text needs a shader program with \"tex\", \"texRect\" and \"sizeRect\"; none was given");
    EXPECT_EQ(matrixStack.depth(), 0u);
    // Each uniform left out in turn must name itself in the failure and leave the caller's matrix
    // on top.
    for (const std::string& missing : textUniforms) {
        SCOPED_TRACE(missing);
        std::vector<std::string> others;
        for (const std::string& name : textUniforms)
            if (name != missing)
                others.push_back(name);
        ShaderProgram incomplete = textProgram(others);
        EXPECT_EQ(failureOf([&] { drawn.draw(*target, &incomplete); }), "Uniform '" + missing + "' is not defined!");
        EXPECT_EQ(matrixStack.depth(), 0u);
        EXPECT_EQ(matrixStack.top(), callers);
    }
    // The uniforms are first needed by the first glyph drawn.
    ShaderProgram bare = textProgram({});
    // Z and the line feed have no glyphs in this font, so nothing is drawn and the bare program is
    // never asked for a uniform.
    drawn.text("Z\n");
    EXPECT_EQ(failureOf([&] { drawn.draw(*target, &bare); }), "(nothing raised)");
}

TEST_F(TextDrawing, FailureInTheMiddleOfDrawingLeavesTheModelStackAsItWas) {
    const mat4 callers = platform::translation(3, 4, 0);
    matrixStack.set(callers);
    BMText drawn(*font);
    drawn.text("VAj");
    // The second bind, A's, raises after V has been recorded; a fresh draw afterwards draws all
    // three glyphs.
    target->restart(2);
    EXPECT_EQ(failureOf([&] { drawn.draw(*target, &*program); }), "the target fails this draw");
    EXPECT_EQ(target->draws.size(), 1u);
    EXPECT_EQ(matrixStack.depth(), 0u);
    EXPECT_EQ(matrixStack.top(), callers);
    target->restart();
    drawn.draw(*target, &*program);
    EXPECT_EQ(target->draws.size(), 3u);
    EXPECT_EQ(matrixStack.top(), callers);
}

TEST_F(TextDrawing, RenderedWordShowsItsGlyphsWhereTheMeasurementPutsThem) {
    test::OffscreenTarget screen(16, 16);
    screen.clear(0, 0, 0);
    BMText word(*font);
    word.text("VAj");
    word.position({3, 2});
    screen.draw(word, &*program);
    EXPECT_EQ(matrixStack.depth(), 0u);

    auto colour = [](std::uint32_t id) {
        test::GlyphColour c = test::glyphColour(id);
        return test::Rgba{c[0], c[1], c[2], c[3]};
    };
    // Half-open pixel boxes, with position (3, 2): V at (3, 5); A at pen 6 − 2 = 4 plus offset (1,
    // 2), so (8, 4); j at pen 9 plus (-1, 2), so (11, 4), 7 tall to 11.
    struct Block {
        std::uint32_t glyph;
        int x0, y0, x1, y1;
    };
    // The pen's rectangles moved by the position: V, then A kerned −2, then j from page 1.
    const Block blocks[] = {{'V', 3, 5, 7, 9}, {'A', 8, 4, 11, 9}, {'j', 11, 4, 13, 11}};
    std::vector<test::Rgba> pixels = screen.pixels();
    // Bounds of every pixel that is not the cleared opaque black, to compare with the measurement.
    int left = 16, right = 0, top = 16, bottom = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            test::Rgba expected{0, 0, 0, 255};
            for (const Block& b : blocks)
                if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1)
                    expected = colour(b.glyph);
            test::Rgba seen = pixels[size_t(y * 16 + x)];
            EXPECT_EQ(seen, expected) << "at " << x << ", " << y;
            if (seen != test::Rgba{0, 0, 0, 255})
                left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y),
                bottom = std::max(bottom, y + 1);
        }
    platform::vec2 measured = font->measureText("VAj", 1);
    EXPECT_EQ(left, 3);                       // V has no offset
    // measureText gives 6 − 2 + 5 − 1 + 2 = 10, so j's right edge is at 13; its bottom is 2 + 2 +
    // 7 = 11.
    EXPECT_EQ(right, 3 + int(measured.x));    // the last glyph's extent
    EXPECT_EQ(bottom, 2 + int(measured.y));   // j's bottom
    EXPECT_EQ(top, 2 + 2);                    // the smallest y offset
}
