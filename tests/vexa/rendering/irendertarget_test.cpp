/*
 * Draws through IRenderTarget into a 16 × 16 off-screen target and checks which pixels came out
 * white or which colour was read back. The fixture clears the target to black and binds the white
 * texture in unit 0 before each test, so pixels that geometry covers come out white. TwoRectangles
 * builds raw vertex and index buffers so RenderableMesh draws can be checked by start, count and
 * index type. Other tests follow the model and projection tops into the shader, the order of
 * RectangleShape's own transform, texture flipping, draw failures, clear, and Mesh and
 * RectangleShape building and disposal.
 */
#include "vexa/rendering/irendertarget.h"

#include "vexa/core/matrixstack.h"
#include "vexa/rendering/mesh.h"
#include "vexa/rendering/rectangleshape.h"
#include "vexa/rendering/shader.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/rendering/texture.h"
#include "support/glcontext.h"

#include "platform/failure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vexa;
using namespace vexa::rendering;
using namespace vexa::gl;
using test::Rgba;

namespace {

const Rgba black{0, 0, 0, 255};
const Rgba white{255, 255, 255, 255};

// Every test using this fixture draws into `target` and inspects it through whitePixels or pixel.
class RenderTargetTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // GTEST_SKIP in the base SetUp returns only from that function, so this one must check
        // again before it touches OpenGL.
        if (!hasContext())
            return;
        target.emplace(16, 16);
        // Starting from black lets whitePixels report only what the test itself drew.
        target->clear(0, 0, 0);
        Texture::white()->bind(0);
    }
    // Releases the framebuffer, renderbuffer and texture at the end of each test rather than when
    // the fixture object goes away.
    void TearDown() override { target.reset(); }

    // The pixels that are white, as (x, y) from the top left.
    std::vector<std::pair<int, int>> whitePixels() {
        std::vector<std::pair<int, int>> found;
        // pixels() already returns rows from the top, so index y × width + x is the (x, y) that
        // the projection uses.
        auto pixels = target->pixels();
        for (int y = 0; y < target->height(); ++y)
            for (int x = 0; x < target->width(); ++x)
                if (pixels[size_t(y * target->width() + x)] == white)
                    found.emplace_back(x, y);
        return found;
    }

    // Optional, so a skipped test never builds a framebuffer.
    std::optional<test::OffscreenTarget> target;
};

// The pixels of the rectangle [x0, x1) × [y0, y1).
std::vector<std::pair<int, int>> block(int x0, int y0, int x1, int y1) {
    // Row by row with x varying fastest, the same order whitePixels gathers in, so the two vectors
    // compare directly with EXPECT_EQ.
    std::vector<std::pair<int, int>> pixels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            pixels.emplace_back(x, y);
    return pixels;
}

// A vertex array with positions and texture coordinates for two pixel
// rectangles, and an index buffer of `indexType` holding the left rectangle's
// triangles, then the right one's.
struct TwoRectangles {
    GLuint vao = 0;
    // Buffer 0 holds positions, 1 texture coordinates and 2 the indices.
    GLuint buffers[3] = {};

    explicit TwoRectangles(GLenum indexType) {
        // Four corners per rectangle at three floats each: vertices 0–3 belong to the left
        // rectangle and 4–7 to the right.
        const float positions[] = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0,    // left: [0, 4) × [0, 4)
                                   8, 8, 0, 12, 8, 0, 12, 12, 0, 8, 12, 0}; // right: [8, 12) × [8, 12)
        // Every vertex samples the same texel, so the white texture bound by the fixture colours
        // both rectangles evenly.
        const float texCoords[16] = {};
        // Indices 0–5 are the left rectangle's two triangles and 6–11 the right's, so a start of 6
        // reaches only the right rectangle.
        const unsigned order[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(3, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof positions, positions, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, sizeof texCoords, texCoords, GL_STATIC_DRAW);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(1);
        // The element buffer is bound while `vao` is bound, so the vertex array records it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        std::vector<std::uint8_t> bytes;
        for (unsigned index : order) {
            size_t size = indexType == GL_UNSIGNED_BYTE ? 1 : indexType == GL_UNSIGNED_SHORT ? 2 : 4;
            std::uint8_t little[4];
            // On a little-endian machine the first `size` bytes are the low ones, so index 7 as a
            // short is stored as 07 00.
            std::memcpy(little, &index, 4);
            bytes.insert(bytes.end(), little, little + size);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes.size()), bytes.data(), GL_STATIC_DRAW);
        // Unbinding here keeps later buffer binds from changing this vertex array.
        glBindVertexArray(0);
    }
    ~TwoRectangles() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(3, buffers);
    }
};

} // namespace

// Stride is the byte size of the index type for the three unsigned integer types, 0 for any other
// type, and 0 for any type when the mesh is not indexed. A plain TEST, so none of this needs a
// context.
TEST(RenderableMesh, IndexStrideFollowsTheIndexTypeOnlyWhenIndexed) {
    struct Case {
        bool indexed;
        std::uint32_t indexType, stride;
    };
    const Case cases[] = {
        {true, GL_UNSIGNED_BYTE, 1}, {true, GL_UNSIGNED_SHORT, 2}, {true, GL_UNSIGNED_INT, 4},
        {true, GL_FLOAT, 0},         {false, GL_UNSIGNED_INT, 0},  {false, GL_UNSIGNED_SHORT, 0},
    };
    for (const Case& c : cases) {
        RenderableMesh mesh(1, 6, c.indexed);
        mesh.indexType = c.indexType;
        EXPECT_EQ(mesh.indexStride(), c.stride) << c.indexType << (c.indexed ? " indexed" : "");
    }
    // A default mesh draws indexed triangles with 32-bit indices.
    RenderableMesh fresh;
    EXPECT_EQ(fresh.primitiveType, GL_TRIANGLES);
    EXPECT_TRUE(fresh.indexed);
    EXPECT_EQ(fresh.indexType, GL_UNSIGNED_INT);
}

TEST_F(RenderTargetTest, IndexedDrawsStartAtTheByteOffsetOfTheirIndexType) {
    // Sixteen units onto the 16 pixels, so vertex positions are pixel coordinates.
    projectionStack.set(platform::orthographic(0, 16, 16, 0, -1, 1));
    for (GLenum type : {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT}) {
        SCOPED_TRACE(type);
        TwoRectangles rectangles(type);
        RenderableMesh mesh(rectangles.vao, 6, true);
        mesh.indexType = type;
        // `start` counts indices, not bytes: 6 must become a byte offset of 6, 12 or 24 by type
        // before the draw lands on the right rectangle, [8, 12) × [8, 12).
        mesh.start = 6;
        target->clear(0, 0, 0);
        Texture::white()->bind(0);
        target->draw(mesh, nullptr);
        EXPECT_EQ(whitePixels(), block(8, 8, 12, 12));
        // Indices 3–5 are 0, 2, 3, the corners (0, 0), (4, 4) and (0, 4), so every white pixel
        // lies in the left square on or below the diagonal, where y ≥ x.
        mesh.start = 3; // the left rectangle's second triangle and nothing after it
        mesh.count = 3;
        target->clear(0, 0, 0);
        target->draw(mesh, nullptr);
        auto lower = whitePixels();
        EXPECT_FALSE(lower.empty());
        for (auto [x, y] : lower)
            EXPECT_TRUE(x < 4 && y < 4 && y >= x) << x << ", " << y;
    }
}

TEST_F(RenderTargetTest, ArraysDrawFromTheirFirstVertex) {
    projectionStack.set(platform::orthographic(0, 16, 16, 0, -1, 1));
    TwoRectangles rectangles(GL_UNSIGNED_INT);
    // Constructed not indexed, so `start` is a first vertex: vertices 4–7 as a fan of 4 cover the
    // right rectangle, and the count of 4 replaces the 3 given here.
    RenderableMesh mesh(rectangles.vao, 3, false);
    mesh.primitiveType = GL_TRIANGLE_FAN;
    mesh.count = 4;
    mesh.start = 4;
    mesh.indexType = GL_FLOAT; // plays no part
    target->draw(mesh, nullptr);
    EXPECT_EQ(whitePixels(), block(8, 8, 12, 12));
}

TEST_F(RenderTargetTest, ModelAndProjectionTopsReachTheShader) {
    // A unit rectangle scaled to 3 × 2 and moved to (5, 9) in a projection that
    // maps 0..32 onto the 16 pixels, so both tops must arrive as they are.
    RectangleShape shape;
    shape.texture() = Texture::white();
    projectionStack.set(platform::orthographic(0, 32, 32, 0, -1, 1));
    // 10, 18 and 6 × 4 in the 0..32 space halve to pixel (5, 9) and 3 × 2, which is block(5, 9, 8,
    // 11).
    matrixStack.set(platform::translation(10, 18, 0) * platform::scaling(6, 4, 1));
    target->draw(shape, nullptr);
    EXPECT_EQ(whitePixels(), block(5, 9, 8, 11));
    // The draw leaves nothing pushed on the model stack.
    EXPECT_EQ(matrixStack.depth(), 0u);
}

TEST_F(RenderTargetTest, RectangleShapeAppliesItsTransformBeforeTheCallersTop) {
    projectionStack.set(platform::orthographic(0, 16, 16, 0, -1, 1));
    // The position {1, 2} becomes the shape's transform and the size {3, 2} its mesh, as the
    // create checks further down show for size.
    RectangleShape shape = RectangleShape::create(Texture::white(), {1, 2}, {3, 2});
    shape.scaling({2, 1});
    matrixStack.set(platform::translation(1, 0, 0));
    target->draw(shape, nullptr);
    // (S × T) places x at 2 × (x + 1); the caller's translation then adds 1.
    EXPECT_EQ(whitePixels(), block(3, 2, 9, 4));
    // The caller's top is left exactly as it was set.
    EXPECT_EQ(matrixStack.top(), platform::translation(1, 0, 0));
}

TEST_F(RenderTargetTest, TextureRectangleFlipsThePicture) {
    // A 1 × 2 RGBA picture of eight bytes: red in the first row, blue in the second.
    const std::uint8_t rows[] = {255, 0, 0, 255, 0, 0, 255, 255}; // red above blue
    Texture picture;
    picture.minFilter = picture.magFilter = int(TextureFilterMode::Nearest);
    picture.create(1, 2, std::as_bytes(std::span(rows)));
    projectionStack.set(platform::orthographic(0, 16, 16, 0, -1, 1));
    RectangleShape upright = RectangleShape::create(&picture, {0, 0}, {2, 4});
    // The rectangle {0, 1, 1, 0} gives the top-left corner texture coordinate (0, 1) and the
    // bottom-right (1, 0), as the mesh test below confirms, so this copy shows blue above red.
    RectangleShape flipped = RectangleShape::create(&picture, {4, 0}, {2, 4}, {0, 1, 1, 0});
    target->draw(upright, nullptr);
    target->draw(flipped, nullptr);
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // In the upright copy the first uploaded row appears at the top.
    EXPECT_EQ(target->pixel(0, 0), red);
    EXPECT_EQ(target->pixel(0, 3), blue);
    EXPECT_EQ(target->pixel(4, 0), blue);
    EXPECT_EQ(target->pixel(4, 3), red);
}

TEST_F(RenderTargetTest, ProgramWithoutTheMatrixUniformsFailsBeforeDrawing) {
    // Linked from the default sources with nothing registered. The draw must raise on the missing
    // 'transform' uniform before it issues any drawing call.
    ShaderProgram bare = test::linkedProgram();
    RectangleShape shape;
    // Unbound first, so the check below shows that the failing draw left no vertex array bound.
    glBindVertexArray(0);
    std::string failure;
    try {
        target->draw(*shape.mesh(), &bare);
    } catch (const platform::Exception& e) {
        failure = e.message();
    }
    EXPECT_EQ(failure, "Uniform 'transform' is not defined!");
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // Nothing reached the target.
    EXPECT_TRUE(whitePixels().empty());
    // A shape that fails to draw leaves the model stack as it was.
    shape.texture() = Texture::white();
    // Drawing the whole shape through the same program raises too, and must undo the model push it
    // made.
    EXPECT_THROW(target->draw(shape, &bare), platform::Exception);
    EXPECT_EQ(matrixStack.depth(), 0u);
}

TEST_F(RenderTargetTest, ClearSetsOpaqueColourAndLeavesDepth) {
    // Depth is cleared to 0.25 first, so a clear that also reset depth to 1 would show up in the
    // read below.
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    target->clear(0.5f, 0.5f, 0.5f);
    Rgba grey = target->pixel(3, 3);
    // 0.5 × 255 = 127.5, so the allowed range of 127 to 129 takes either rounding.
    EXPECT_NEAR(grey[0], 128, 1);
    EXPECT_EQ(grey[3], 255);
    float depth = 0;
    // pixel() left the target bound, so this read comes from its depth buffer.
    glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 1e-3f);
    GLfloat clearColour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    // clear takes only red, green and blue; it must set alpha to 1 itself.
    EXPECT_EQ(clearColour[3], 1.0f);
    // Restores the default clear depth for later tests.
    glClearDepth(1);
}

TEST_F(RenderTargetTest, MeshUploadsItsListsAndDisposesOnce) {
    Mesh mesh;
    EXPECT_FALSE(mesh.valid());
    mesh.addVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    mesh.addTexCoords({{0, 0}, {1, 0}, {1, 1}});
    mesh.addIndices({0, 1, 2});
    mesh.create();
    ASSERT_TRUE(mesh.valid());
    // The renderable draws from the mesh's own vertex array.
    EXPECT_EQ(mesh.renderable->bufferID, mesh.vao.get());
    EXPECT_EQ(mesh.renderable->count, 3u);
    glBindVertexArray(mesh.vao.get());
    GLint elements = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    // vbo[2] holds the indices, recorded in the vertex array as its element buffer.
    EXPECT_EQ(GLuint(elements), mesh.vbo[2].get());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo[0].get());
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // Three vertices of three floats at four bytes each: 3 × 3 × 4 = 36.
    EXPECT_EQ(size, 36);
    glBindVertexArray(0);

    // Ids kept before disposal so their deletion can be checked afterwards.
    GLuint vao = mesh.vao.get(), buffer = mesh.vbo[0].get();
    mesh.dispose();
    EXPECT_FALSE(mesh.valid());
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(buffer));
    // A second dispose must neither fail nor leave an OpenGL error, which the last check reads.
    mesh.dispose();
    EXPECT_EQ(mesh.vertices().size(), 3u); // the lists stay
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(RenderTargetTest, RectangleShapeBuildsItsMeshFromSizeAndTextureRectangle) {
    RectangleShape shape;
    ASSERT_TRUE(shape.valid());
    // A default shape is the unit square, two triangles over four corners.
    const Mesh& unit = *shape.mesh();
    EXPECT_EQ(unit.vertices(), (std::vector<platform::vec3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(unit.texCoords(), (std::vector<platform::vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(unit.indices(), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(unit.renderable->count, 6u);
    EXPECT_TRUE(unit.renderable->indexed);
    EXPECT_EQ(unit.renderable->indexType, GL_UNSIGNED_INT);
    EXPECT_EQ(unit.renderable->primitiveType, GL_TRIANGLES);

    // Position {0, 0} leaves the transform the identity, while the size goes into the mesh's
    // vertices.
    RectangleShape screen = RectangleShape::create({0, 0}, {400, 304});
    EXPECT_EQ(screen.mesh()->vertices()[2], (platform::vec3{400, 304, 0}));
    EXPECT_EQ(screen.transform(), platform::mat4::identity());

    // Size and texture rectangle take effect only at the next create.
    screen.size() = {8, 8};
    screen.texCoords() = {0, 1, 1, 0};
    EXPECT_EQ(screen.mesh()->vertices()[2], (platform::vec3{400, 304, 0}));
    // create rebuilds the mesh from the current size and texture rectangle.
    screen.create();
    EXPECT_EQ(screen.mesh()->vertices()[2], (platform::vec3{8, 8, 0}));
    EXPECT_EQ(screen.mesh()->texCoords()[0], (platform::vec2{0, 1}));
    EXPECT_EQ(screen.mesh()->texCoords()[2], (platform::vec2{1, 0}));
}

TEST_F(RenderTargetTest, DisposedRectangleShapeCannotBeDrawn) {
    RectangleShape shape;
    shape.dispose();
    EXPECT_FALSE(shape.valid());
    shape.dispose();
    EXPECT_FALSE(shape.valid());
    // The drawing library runs threads of its own: the child starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process must exit with code 1 and print "Mesh not valid!".
    EXPECT_EXIT(shape.draw(*target, nullptr), ::testing::ExitedWithCode(1), "Mesh not valid!");
    // A disposed shape can be created again.
    shape.create();
    EXPECT_TRUE(shape.valid());
}
