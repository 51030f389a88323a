/*
 * Checks the sprite batch in a GL context. It covers which positions, texture coordinates and
 * colours each draw call writes, that rotated quads do not depend on earlier draws, the
 * begin/draw/end protocol and its refusals, and how the vertex store grows past its room. It also
 * checks what drawing onto an offscreen target actually shows. Each fixture test gets a fresh
 * SpriteBatch and a 256 × 128 page. written() reads the vertices up to index between begin and
 * end, and CountingTarget counts binds, one per draw call. A plain test at the end covers
 * Rectangle's corners, factories and scaling.
 */
#include "vexa/rendering/spritebatch.h"

#include "vexa/core/matrixstack.h"
#include "support/glcontext.h"
#include "support/raised.h"

#include "platform/failure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

using namespace vexa;
using namespace vexa::rendering;
using namespace vexa::gl;
using platform::mat3;
using platform::vec2;
using platform::vec4;
using test::Rgba;
using Vertex = SpriteBatchBase::Vertex;
using Image = crunch::Crunch::Image;

namespace {

// White, fully opaque colour, used wherever a test looks only at geometry.
const vec4 opaque{1, 1, 1, 1};

// Makes an atlas entry at pixel (x, y) of size width × height; uv comes from dividing by the page
// size, e.g. x 16 on a 256-wide page gives u 0.0625.
Image sprite(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) {
    Image image;
    image.name = "sprite";
    image.x = x;
    image.y = y;
    image.width = width;
    image.height = height;
    return image;
}

// A target that counts how often drawing binds it: once per draw call.
class CountingTarget : public test::OffscreenTarget {
public:
    using OffscreenTarget::OffscreenTarget;
    // Counts first, then still binds through the base target.
    void bind() override {
        ++binds;
        OffscreenTarget::bind();
    }
    int binds = 0;
};

class SpriteBatchTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // Without a context the fixture stops here, leaving batch null and page uncreated.
        if (!hasContext())
            return;
        batch = std::make_unique<SpriteBatch>();
        // A 256 × 128 page: the uv arithmetic divides by both sizes.
        page.create(256, 128, {});
    }

    // index counts vertices, not quads, so this is every vertex written since begin.
    std::vector<Vertex> written() const { return {batch->vertices.get(), batch->vertices.get() + batch->index}; }

    std::unique_ptr<SpriteBatch> batch;
    Texture page;
};

struct Corners {
    std::vector<vec2> positions;
    std::vector<vec2> texCoords;
};

Corners cornersOf(const std::vector<Vertex>& vertices) {
    Corners corners;
    for (const Vertex& v : vertices) {
        corners.positions.push_back(v.position);
        corners.texCoords.push_back(v.texCoord);
    }
    return corners;
}

// The tolerance absorbs rounding from sines and cosines, e.g. cos(π/2) comes out near but not
// exactly zero.
void expectNear(const std::vector<vec2>& got, const std::vector<vec2>& expected, const char* what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-4f) << what << " vertex " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-4f) << what << " vertex " << i;
    }
}

// The six corners of (x, y, w, h) in triangle order.
std::vector<vec2> quad(float x, float y, float w, float h) {
    // First triangle: top-left, top-right, bottom-left; second: bottom-left, top-right,
    // bottom-right.
    return {{x, y}, {x + w, y}, {x, y + h}, {x, y + h}, {x + w, y}, {x + w, y + h}};
}

} // namespace

TEST_F(SpriteBatchTest, EveryOperationWritesTheExpectedCorners) {
    const float quarter = std::numbers::pi_v<float> / 2;
    mat3 shift = platform::translation2d(5, 7);
    // Rotates first, then shifts: corner (8, 0) of an 8 × 8 sprite turns to (0, 8) and lands at
    // (1, 10), as the last case expects.
    mat3 turnAndShift = platform::translation2d(1, 2) * platform::rotation2d(quarter);
    const std::vector<vec2> wholeUV = quad(0, 0, 1, 1);
    // The uv of sprite(16, 32, 8, 8) on the 256 × 128 page: 16/256 = 0.0625, 32/128 = 0.25, 8/256
    // = 0.03125, 8/128 = 0.0625.
    const std::vector<vec2> spriteUV = quad(0.0625f, 0.25f, 0.03125f, 0.0625f);
    Image image = sprite(16, 32, 8, 8);
    struct Case {
        const char* name;
        std::function<void(SpriteBatch&)> draw;
        std::vector<vec2> positions, texCoords;
    };
    const Case cases[] = {
        {"plain rectangle",
         [](SpriteBatch& b) {
             b.drawRectangle(Rectangle{10, 20, 30, 40}, opaque);
         },
         quad(10, 20, 30, 40), wholeUV},
        {"position and size",
         [](SpriteBatch& b) {
             b.drawRectangle(vec2{10, 20}, vec2{30, 40}, opaque);
         },
         quad(10, 20, 30, 40), wholeUV},
        {"own uv",
         [](SpriteBatch& b) {
             b.drawRectangle(vec2{1, 2}, vec2{3, 4}, Rectangle{0.5f, 0, 0.25f, 1}, opaque);
         },
         quad(1, 2, 3, 4), quad(0.5f, 0, 0.25f, 1)},
        {"rotation 0 at topLeft is the plain quad",
         [](SpriteBatch& b) {
             b.drawRectangle(Rectangle{10, 20, 30, 40}, 0, DrawOrigin::topLeft, {0, 0}, opaque);
         },
         quad(10, 20, 30, 40), wholeUV},
        {"middleCenter centres the rectangle",
         [](SpriteBatch& b) {
             // With the pivot at the centre, the 30 × 40 rectangle moves back by half its size: 10
             // − 15 = −5, 20 − 20 = 0.
             b.drawRectangle(Rectangle{10, 20, 30, 40}, 0, DrawOrigin::middleCenter, {0, 0}, opaque);
         },
         quad(-5, 0, 30, 40), wholeUV},
        {"bottomRight",
         [](SpriteBatch& b) {
             // With the pivot at the bottom right, the rectangle moves back by its full size: 10 −
             // 30 = −20, 20 − 40 = −20.
             b.drawRectangle(vec2{10, 20}, vec2{30, 40}, 0, DrawOrigin::bottomRight, {0, 0}, opaque);
         },
         quad(-20, -20, 30, 40), wholeUV},
        {"horizontal bits 3 and vertical bits 12 anchor like left and top",
         [](SpriteBatch& b) {
             b.drawRectangle(Rectangle{10, 20, 30, 40}, 0, DrawOrigin(15), {0, 0}, opaque);
         },
         quad(10, 20, 30, 40), wholeUV},
        {"quarter turn about the top left corner",
         [=](SpriteBatch& b) {
             // A quarter turn maps offset (x, y) to (−y, x): corner (30, 0) becomes (0, 30),
             // landing at (10, 50).
             b.drawRectangle(Rectangle{10, 20, 30, 40}, quarter, DrawOrigin::topLeft, {0, 0}, opaque);
         },
         {{10, 20}, {10, 50}, {-30, 20}, {-30, 20}, {10, 50}, {-30, 50}},
         wholeUV},
        {"quarter turn about the centre",
         [=](SpriteBatch& b) {
             b.drawRectangle(Rectangle{0, 0, 4, 2}, quarter, DrawOrigin::middleCenter, {0, 0}, opaque);
         },
         {{1, -2}, {1, 2}, {-1, -2}, {-1, -2}, {1, 2}, {-1, 2}},
         wholeUV},
        {"origin offset moves the pivot, not the picture at rotation 0",
         [](SpriteBatch& b) {
             b.drawRectangle(Rectangle{10, 20, 30, 40}, 0, DrawOrigin::topLeft, {3, 4}, opaque);
         },
         quad(10, 20, 30, 40), wholeUV},
        {"half turn about an offset pivot",
         [](SpriteBatch& b) {
             // A half turn maps p to 2c − p for pivot c; (0, 0) going to (−2, 0) and (2, 0) to
             // (−4, 0) puts the pivot at (−1, 0).
             b.drawRectangle(Rectangle{0, 0, 2, 2}, std::numbers::pi_v<float>, DrawOrigin::topLeft, {1, 0}, opaque);
         },
         {{-2, 0}, {-4, 0}, {-2, -2}, {-2, -2}, {-4, 0}, {-4, -2}},
         wholeUV},
        {"identity matrix is the plain quad",
         [](SpriteBatch& b) {
             b.drawRectangle(Rectangle{10, 20, 30, 40}, Rectangle{0, 0, 1, 1}, mat3::identity(), opaque);
         },
         quad(10, 20, 30, 40), wholeUV},
        {"translation matrix",
         [=](SpriteBatch& b) {
             // translation2d(5, 7) shifts every corner, giving 10 + 5 = 15 and 20 + 7 = 27.
             b.drawRectangle(Rectangle{10, 20, 30, 40}, Rectangle{0, 0, 1, 1}, shift, opaque);
         },
         quad(15, 27, 30, 40), wholeUV},
        {"sprite in a non-square page",
         [=](SpriteBatch& b) {
             b.drawSprite(image, vec2{3, 4}, opaque);
         },
         quad(3, 4, 8, 8), spriteUV},
        {"sprite scaled by (2, 3)",
         [=](SpriteBatch& b) {
             // Scale multiplies the 8 × 8 size to 16 × 24 but leaves the uv untouched.
             b.drawSprite(image, vec2{3, 4}, vec2{2, 3}, opaque);
         },
         quad(3, 4, 16, 24), spriteUV},
        {"sprite scaled by 2",
         [=](SpriteBatch& b) {
             b.drawSprite(image, vec2{3, 4}, 2.0f, opaque);
         },
         quad(3, 4, 16, 16), spriteUV},
        {"sprite rotated about its centre",
         [=](SpriteBatch& b) {
             // Offset (−4, −4) from the centre turns to (4, −4), the first expected corner.
             b.drawSprite(image, vec2{0, 0}, quarter, DrawOrigin::middleCenter, vec2{0, 0}, opaque);
         },
         {{4, -4}, {4, 4}, {-4, -4}, {-4, -4}, {4, 4}, {-4, 4}},
         spriteUV},
        {"sprite scaled and rotated at topLeft",
         [=](SpriteBatch& b) {
             b.drawSprite(image, vec2{0, 0}, 2.0f, 0.0f, DrawOrigin::topLeft, vec2{0, 0}, opaque);
         },
         quad(0, 0, 16, 16), spriteUV},
        {"sprite through a matrix, unscaled",
         [=](SpriteBatch& b) { b.drawSprite(image, turnAndShift, opaque); },
         {{1, 2}, {1, 10}, {-7, 2}, {-7, 2}, {1, 10}, {-7, 10}},
         spriteUV},
    };
    // Every case is checked against exactly six vertices, so each begin must start from an empty
    // batch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        batch->begin(&page);
        c.draw(*batch);
        Corners got = cornersOf(written());
        expectNear(got.positions, c.positions, "position");
        expectNear(got.texCoords, c.texCoords, "texCoord");
        batch->end();
    }
}

// A batch remembers the sine and cosine of recent rotations: quads of
// rotations met again, or pushed out by others, are the very bits of a
// rotation drawn in a fresh batch.
TEST_F(SpriteBatchTest, RotatedQuadsDoNotDependOnWhatWasDrawnBefore) {
    const float inf = std::numeric_limits<float>::infinity();
    // Edge angles: 0 and −0 compare equal, NaN equals nothing, infinities and 1e30 are far outside
    // one turn, and −1e-40 is subnormal.
    std::vector<float> rotations = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f,
                                    std::numbers::pi_v<float>, -1e-40f};
    // A fixed seed keeps the angles and the draw order the same on every run.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> angle(-10, 10);
    // 150 angles drawn 1000 times in random order give both repeats and many other angles in
    // between.
    while (rotations.size() < 150)
        rotations.push_back(angle(random));
    const Image image = sprite(8, 16, 8, 8);
    auto draw = [&](SpriteBatch& b, float rotation) {
        b.drawSprite(image, vec2{3, 4}, vec2{1.5f, 2}, rotation, DrawOrigin::bottomCenter, vec2{1, -2}, opaque);
    };
    std::vector<std::vector<Vertex>> alone;
    // Reference quads, each from its own fresh batch, so no earlier rotation can affect it.
    for (float rotation : rotations) {
        SpriteBatch fresh;
        fresh.begin(&page);
        draw(fresh, rotation);
        fresh.end();
        alone.emplace_back(fresh.vertices.get(), fresh.vertices.get() + fresh.index);
    }
    batch->begin(&page);
    std::vector<std::size_t> order;
    for (int i = 0; i < 1000; ++i) {
        order.push_back(random() % rotations.size());
        draw(*batch, rotations[order.back()]);
    }
    batch->end();
    // memcmp compares bits, so −0 against 0 and NaN outputs must match exactly, which float
    // equality would not check.
    for (std::size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(std::memcmp(batch->vertices.get() + 6 * i, alone[order[i]].data(), 6 * sizeof(Vertex)), 0)
            << "rotation " << rotations[order[i]] << " at " << i;
}

TEST_F(SpriteBatchTest, TrianglesAndColoursAreWrittenAsGiven) {
    const std::array<Vertex, 3> triangle = {Vertex{{0, 0}, {0, 0}, {1, 0, 0, 1}},
                                            Vertex{{5, 0}, {1, 0}, {0, 1, 0, 0.5f}},
                                            Vertex{{0, 5}, {0, 1}, {0, 0, 1, 0}}};
    batch->begin(&page);
    batch->drawTriangle(triangle);
    batch->drawRectangle(vec2{0, 0}, vec2{1, 1}, vec4{0.1f, 0.2f, 0.3f, 0.4f});
    auto vertices = written();
    // The triangle's 3 vertices plus the rectangle's 6.
    ASSERT_EQ(vertices.size(), 9u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vertices[i].position, triangle[i].position);
        EXPECT_EQ(vertices[i].texCoord, triangle[i].texCoord);
        EXPECT_EQ(vertices[i].color, triangle[i].color);
    }
    // The rectangle's one colour goes into all six of its vertices.
    for (int i = 3; i < 9; ++i)
        EXPECT_EQ(vertices[i].color, (vec4{0.1f, 0.2f, 0.3f, 0.4f}));
    batch->end();
}

TEST_F(SpriteBatchTest, ProtocolErrorsChangeNothing) {
    Image image = sprite(0, 0, 4, 4);
    const std::string notBegun = "Tried to draw when begin was not called";
    EXPECT_EQ(test::raisedMessage([&] { batch->end(); }), "Tried to end when begin was not called");
    EXPECT_EQ(test::raisedMessage([&] { batch->drawRectangle(Rectangle{0, 0, 1, 1}, opaque); }), notBegun);
    EXPECT_EQ(test::raisedMessage([&] { batch->drawSprite(image, vec2{0, 0}, opaque); }), notBegun);
    EXPECT_EQ(test::raisedMessage([&] { batch->drawSprite(image, mat3::identity(), opaque); }), notBegun);
    EXPECT_EQ(
        test::raisedMessage([&] { batch->drawSprite(image, vec2{}, 1.0f, 0.0f, DrawOrigin::topLeft, vec2{}, opaque); }),
        notBegun);
    EXPECT_EQ(test::raisedMessage([&] { batch->drawTriangle({}); }), notBegun);
    // None of the refused draws wrote a vertex.
    EXPECT_EQ(batch->index, 0u);

    batch->begin(&page);
    batch->drawRectangle(Rectangle{0, 0, 1, 1}, opaque);
    Texture other;
    // A second begin is refused and keeps the first texture, the six vertices and the running
    // state.
    EXPECT_EQ(test::raisedMessage([&] { batch->begin(&other); }), "Tried to begin when begin was already called");
    EXPECT_EQ(batch->texture, &page);
    EXPECT_EQ(batch->index, 6u);
    EXPECT_TRUE(batch->running);
    batch->end();
    EXPECT_FALSE(batch->running);
    // end records how many vertices were handed over for drawing.
    EXPECT_EQ(batch->renderable->count, 6u);
}

TEST_F(SpriteBatchTest, FullBatchFitsAndBeyondItGrowsKeepingEveryVertex) {
    // 21845 triangles are 65535 vertices: they fit the room made up front.
    batch->begin(&page);
    std::array<Vertex, 3> triangle{};
    // 21845 × 3 = 65535 vertices, one short of the 65536 the batch holds.
    for (int i = 0; i < 21845; ++i)
        batch->drawTriangle(triangle);
    EXPECT_EQ(batch->capacity(), 65536u);
    triangle[0].position = {1, 2};
    batch->drawTriangle(triangle); // passes vertex 65536
    // The next triangle takes vertices 65535 to 65537, so index reaches 65538 and the store must
    // grow.
    EXPECT_EQ(batch->index, 65538u);
    EXPECT_GE(batch->capacity(), 65538u);
    // The triangle's first vertex, moved to (1, 2), sits at 65535, across the growth.
    EXPECT_EQ(batch->vertices[65535].position, (vec2{1, 2}));
    batch->end();
    EXPECT_EQ(batch->renderable->count, 65538u);
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, batch->vbo);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // The GL buffer grows with the array: its size is capacity × sizeof(Vertex).
    EXPECT_EQ(size_t(size), size_t(batch->capacity()) * sizeof(Vertex));
}

TEST_F(SpriteBatchTest, OverfullBatchStillDrawsEverythingInOneCall) {
    // Room for two quads; five are drawn.
    SpriteBatchImpl<12> small;
    Texture::white()->bind(0);
    CountingTarget target(16, 16);
    target.clear(0, 0, 0);
    small.begin(Texture::white());
    // Quads cover x 0–2, 3–5, 6–8, 9–11 and 12–14, so column 3i + 1 is inside each one and column
    // 2 is a gap.
    for (int i = 0; i < 5; ++i)
        small.drawRectangle(vec2{float(i * 3), 0}, vec2{2, 2}, opaque);
    small.end();
    // The store ends at 48 vertices, which holds all 30.
    EXPECT_EQ(small.capacity(), 48u);
    target.binds = 0;
    small.draw(target, SpriteBatchBase::spriteShader());
    // A single bind means the grown batch still went out in one draw call.
    EXPECT_EQ(target.binds, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(target.pixel(i * 3 + 1, 1), (Rgba{255, 255, 255, 255})) << i;
    EXPECT_EQ(target.pixel(2, 1), (Rgba{0, 0, 0, 255}));
    // The grown room stays for later batches.
    small.begin(Texture::white());
    small.drawRectangle(vec2{0, 0}, vec2{1, 1}, opaque);
    small.end();
    // A later one-quad batch keeps the 48-vertex room.
    EXPECT_EQ(small.capacity(), 48u);
}

TEST_F(SpriteBatchTest, TintBlendingAndOneDrawCallOnARealTarget) {
    // A 2 × 1 page: an opaque white texel and a half-transparent one.
    const std::uint8_t texels[] = {255, 255, 255, 255, 255, 255, 255, 128};
    Texture picture;
    picture.minFilter = picture.magFilter = int(TextureFilterMode::Nearest);
    picture.create(2, 1, std::as_bytes(std::span(texels)));
    Image left = sprite(0, 0, 1, 1), right = sprite(1, 0, 1, 1);

    CountingTarget target(16, 16);
    target.clear(0, 0, 1); // blue below
    batch->begin(&picture);
    // A 1 × 1 texel scaled by 4 covers 4 × 4 pixels; the orange tint times white gives (255, 128,
    // 0).
    batch->drawSprite(left, vec2{0, 0}, 4.0f, vec4{1, 0.5f, 0, 1}); // tinted orange
    batch->drawSprite(right, vec2{8, 0}, 4.0f, vec4{1, 1, 1, 1});   // half over blue
    batch->drawSprite(left, vec2{0, 8}, 4.0f, vec4{0, 1, 0, 0.5f}); // half-transparent tint
    batch->end();
    EXPECT_EQ(batch->renderable->count, 18u);
    // Three quads of six vertices each, drawn as plain triangles without indices.
    EXPECT_FALSE(batch->renderable->indexed);
    target.binds = 0;
    batch->draw(target, SpriteBatchBase::spriteShader());
    EXPECT_EQ(target.binds, 1);

    // Compares RGB only, allowing 2 per channel for rounding.
    auto near = [](Rgba got, Rgba expected) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(got[i]) - int(expected[i])) > 2)
                return false;
        return true;
    };
    EXPECT_TRUE(near(target.pixel(2, 2), {255, 128, 0, 255}));
    // Alpha 128/255 ≈ 0.5 over blue: red 0.5 × 255 ≈ 128, green 128, blue 255.
    EXPECT_TRUE(near(target.pixel(10, 2), {128, 128, 255, 255}));
    // Green at alpha 0.5 over blue: (0, 128, 128).
    EXPECT_TRUE(near(target.pixel(2, 10), {0, 128, 128, 255}));
    // Outside every quad the blue clear shows through.
    EXPECT_TRUE(near(target.pixel(12, 12), {0, 0, 255, 255}));

    // Drawn twice, the half-transparent quad covers the blue twice over.
    batch->draw(target, SpriteBatchBase::spriteShader());
    // A second pass blends over the first result: 0.5 × 255 + 0.5 × 128 ≈ 191.
    EXPECT_TRUE(near(target.pixel(10, 2), {191, 191, 255, 255}));
    // Green 0.5 × 255 + 0.5 × 128 ≈ 191, blue 0.5 × 128 = 64.
    EXPECT_TRUE(near(target.pixel(2, 10), {0, 191, 64, 255}));
}

TEST_F(SpriteBatchTest, DrawShowsTheLastUploadWithTheTextureOfTheLatestBegin) {
    CountingTarget target(8, 8);
    batch->begin(Texture::white());
    batch->drawRectangle(vec2{0, 0}, vec2{4, 4}, opaque);
    batch->end();

    const std::uint8_t red[] = {255, 0, 0, 255};
    Texture redPage;
    redPage.create(1, 1, std::as_bytes(std::span(red)));
    batch->begin(&redPage);
    batch->drawRectangle(vec2{4, 4}, vec2{4, 4}, opaque); // not uploaded yet
    target.clear(0, 0, 0);
    batch->draw(target, SpriteBatchBase::spriteShader());
    // The quad handed over by the first end is drawn, but with the red texture of the latest
    // begin.
    EXPECT_EQ(target.pixel(1, 1), (Rgba{255, 0, 0, 255}));
    // The second quad has not been handed over yet, so it does not appear.
    EXPECT_EQ(target.pixel(5, 5), (Rgba{0, 0, 0, 255}));
    batch->end();

    batch->begin(&redPage);
    batch->end();
    // An empty begin/end still replaces what is drawn, leaving zero vertices.
    EXPECT_EQ(batch->renderable->count, 0u);
    target.clear(0, 0, 0);
    batch->draw(target, SpriteBatchBase::spriteShader());
    EXPECT_EQ(target.pixel(1, 1), (Rgba{0, 0, 0, 255}));
}

TEST_F(SpriteBatchTest, SpriteProgramIsBuiltOnceWithItsUniforms) {
    ShaderProgram* program = SpriteBatchBase::spriteShader();
    ASSERT_NE(program, nullptr);
    SpriteBatch second;
    // A second batch reuses the program the first one built.
    EXPECT_EQ(SpriteBatchBase::spriteShader(), program);
    EXPECT_NO_THROW(program->set("transform", platform::mat4::identity()));
    EXPECT_NO_THROW(program->set("projection", platform::mat4::identity()));
    EXPECT_EQ(std::string(SpriteBatchBase::vertexSource).size(), 336u);
    EXPECT_EQ(std::string(SpriteBatchBase::fragmentSource).size(), 184u);
    second.dispose();
    EXPECT_FALSE(second.valid());
    // A second dispose is allowed on an already disposed batch.
    second.dispose();
}

TEST(Rectangle, CornersFactoriesAndScaling) {
    Rectangle r{1, 2, 3, 4};
    // The digits after pos give the corner, x part first: pos10 is (x + w, y).
    EXPECT_EQ(r.pos00(), (vec2{1, 2}));
    EXPECT_EQ(r.pos10(), (vec2{4, 2}));
    EXPECT_EQ(r.pos01(), (vec2{1, 6}));
    EXPECT_EQ(r.pos11(), (vec2{4, 6}));
    // scale multiplies all four fields: {1 × 2, 2 × 0.5, 3 × 2, 4 × 0.5} = {2, 1, 6, 2}.
    EXPECT_EQ(r.scale(2, 0.5f), (Rectangle{2, 1, 6, 2}));
    EXPECT_EQ(r.scale(vec2{2, 0.5f}), (Rectangle{2, 1, 6, 2}));
    // dim builds a rectangle from a size, placed at the origin unless a position is given.
    EXPECT_EQ(Rectangle::dim(vec2{3, 4}), (Rectangle{0, 0, 3, 4}));
    EXPECT_EQ(Rectangle::dim(1, 2, vec2{3, 4}), r);
    EXPECT_EQ(Rectangle::dim(vec2{1, 2}, vec2{3, 4}), r);
}
