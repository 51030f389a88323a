#pragma once

#include "source/vexa/core/idisposable.h"
#include "source/vexa/core/iverifiable.h"
#include "source/vexa/core/rectangle.h"
#include "source/vexa/rendering/idrawable.h"
#include "source/vexa/rendering/irendertarget.h"
#include "source/vexa/rendering/mesh.h"
#include "source/vexa/rendering/opengl.h"
#include "source/vexa/rendering/shaderprogram.h"
#include "source/vexa/rendering/texture.h"

#include "crunch/crunch.h"
#include "platform/failure.h"
#include "platform/linalg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace vexa::rendering {

using core::Rectangle;

// The anchor of a rotated rectangle: bits 0-1 the horizontal one (0 left,
// 1 centre, 2 right), bits 2-3 the vertical one (0 top, 4 middle, 8 bottom).
enum class DrawOrigin : std::uint32_t {
    topLeft = 0,
    topCenter = 1,
    topRight = 2,
    middleLeft = 4,
    middleCenter = 5,
    middleRight = 6,
    bottomLeft = 8,
    bottomCenter = 9,
    bottomRight = 10,
};

// What every batch shares, whatever its capacity: the vertex layout and the
// calling thread's sprite program.
class SpriteBatchBase {
public:
    // 32 bytes with no gaps, as the buffer hands them to OpenGL.
    struct Vertex {
        platform::vec2 position;
        platform::vec2 texCoord; // (0, 0) the first pixel of the first stored row
        platform::vec4 color;    // multiplies the texture sample
    };

    // Builds the sprite program and makes it the thread's, unconditionally.
    static void load();
    // The calling thread's sprite program; null until a batch is made or `load` runs.
    static ShaderProgram* spriteShader() { return _spriteShader.get(); }

    static const char* const vertexSource;
    static const char* const fragmentSource;

protected:
    [[noreturn]] static void notRunning();

    static thread_local std::unique_ptr<ShaderProgram> _spriteShader;
};

static_assert(sizeof(SpriteBatchBase::Vertex) == 32);
static_assert(offsetof(SpriteBatchBase::Vertex, texCoord) == 8);
static_assert(offsetof(SpriteBatchBase::Vertex, color) == 16);

// Textured, coloured triangles of one texture, collected on the heap,
// uploaded in one step by `end` and drawn in one draw call by `draw`; a quad
// is six vertices, without indices. Room for N vertices is made up front;
// a batch that needs more grows its storage (and its OpenGL buffer at the
// next `end`) rather than dropping or overrunning anything, and keeps the
// larger room for later batches, so steady frames allocate nothing.
//
// Every drawing operation reduces, through the virtual table, to one of the
// four appending ones (the last three `drawRectangle` forms and `drawTriangle`).
template <std::uint32_t N>
class SpriteBatchImpl : public SpriteBatchBase, public core::IDisposable, public core::IVerifiable, public IDrawable {
public:
    using Image = crunch::Crunch::Image;
    using vec2 = platform::vec2;
    using vec4 = platform::vec4;
    using mat3 = platform::mat3;

    static constexpr std::uint32_t initialCapacity = N;

    // Needs the calling thread's current context.
    SpriteBatchImpl();
    ~SpriteBatchImpl() override { dispose(); }
    SpriteBatchImpl(const SpriteBatchImpl&) = delete;
    SpriteBatchImpl& operator=(const SpriteBatchImpl&) = delete;

    // Drops the draw record and releases the vertex array and buffer; a second call does nothing.
    void dispose() override;
    bool valid() const override { return renderable.has_value(); }
    // Shows what the last `end` uploaded, with the texture of the last `begin`, on unit 0.
    void draw(IRenderTarget& target, ShaderProgram* shader) override;

    virtual void begin(Texture* batchTexture);
    virtual void end();

    virtual void drawSprite(const Image& image, vec2 position, vec4 color) {
        drawSprite(image, position, vec2{1, 1}, color);
    }
    virtual void drawSprite(const Image& image, vec2 position, float rotation, DrawOrigin origin, vec2 originOffset,
                            vec4 color) {
        drawSprite(image, position, vec2{1, 1}, rotation, origin, originOffset, color);
    }
    virtual void drawSprite(const Image& image, vec2 position, float scale, vec4 color) {
        drawSprite(image, position, vec2{scale, scale}, color);
    }
    virtual void drawSprite(const Image& image, vec2 position, float scale, float rotation, DrawOrigin origin,
                            vec2 originOffset, vec4 color) {
        drawSprite(image, position, vec2{scale, scale}, rotation, origin, originOffset, color);
    }
    virtual void drawSprite(const Image& sprite, vec2 position, vec2 scale, vec4 color) {
        Rectangle uv = spriteUV(sprite);
        drawRectangle(position, spriteSize(sprite, scale), uv, color);
    }
    virtual void drawSprite(const Image& sprite, vec2 position, vec2 scale, float rotation, DrawOrigin origin,
                            vec2 originOffset, vec4 color) {
        Rectangle uv = spriteUV(sprite);
        drawRectangle(position, spriteSize(sprite, scale), uv, rotation, origin, originOffset, color);
    }
    virtual void drawSprite(const Image& sprite, const mat3& transformation, vec4 color) {
        Rectangle uv = spriteUV(sprite);
        drawRectangle(Rectangle{0, 0, float(sprite.width), float(sprite.height)}, uv, transformation, color);
    }

    virtual void drawRectangle(vec2 position, vec2 size, vec4 color) {
        drawRectangle(Rectangle::dim(position, size), color);
    }
    virtual void drawRectangle(vec2 position, vec2 size, float rotation, DrawOrigin origin, vec2 originOffset,
                               vec4 color) {
        drawRectangle(Rectangle::dim(position, size), rotation, origin, originOffset, color);
    }
    virtual void drawRectangle(Rectangle rectangle, vec4 color) { drawRectangle(rectangle, wholeTexture, color); }
    virtual void drawRectangle(Rectangle rectangle, float rotation, DrawOrigin origin, vec2 originOffset, vec4 color) {
        drawRectangle(rectangle, wholeTexture, rotation, origin, originOffset, color);
    }
    virtual void drawRectangle(vec2 position, vec2 size, Rectangle uv, vec4 color) {
        drawRectangle(Rectangle::dim(position, size), uv, color);
    }
    virtual void drawRectangle(vec2 position, vec2 size, Rectangle uv, float rotation, DrawOrigin origin,
                               vec2 originOffset, vec4 color) {
        drawRectangle(Rectangle::dim(position, size), uv, rotation, origin, originOffset, color);
    }

    // The appending operations.
    virtual void drawRectangle(Rectangle rectangle, Rectangle uv, vec4 color);
    virtual void drawRectangle(Rectangle rectangle, Rectangle uv, const mat3& transformation, vec4 color);
    virtual void drawRectangle(Rectangle rectangle, Rectangle uv, float rotation, DrawOrigin origin, vec2 originOffset,
                               vec4 color);
    virtual void drawTriangle(const std::array<Vertex, 3>& triangle);

    // Vertices the storage holds now: N, or more once a batch needed more.
    std::uint32_t capacity() const { return _capacity; }

    std::unique_ptr<Vertex[]> vertices;
    std::optional<RenderableMesh> renderable; // not indexed; `count` = vertices of the last `end`
    Texture* texture = nullptr;
    std::uint32_t index = 0;
    std::uint32_t vao = 0;
    std::uint32_t vbo = 0;
    bool running = false;

private:
    static constexpr Rectangle wholeTexture{0, 0, 1, 1};

    void requireRunning() const {
        if (!running) [[unlikely]]
            notRunning();
    }
    // Room for `count` more vertices at `index`; grows the storage when full.
    Vertex* append(std::uint32_t count) {
        if (_capacity - index < count) [[unlikely]]
            grow(count);
        Vertex* at = vertices.get() + index;
        index += count;
        return at;
    }
    void grow(std::uint32_t count);

    Rectangle spriteUV(const Image& sprite) const;
    static vec2 spriteSize(const Image& sprite, vec2 scale) {
        return {float(sprite.width) * scale.x, float(sprite.height) * scale.y};
    }

    std::uint32_t _capacity = N;
    std::uint32_t _bufferCapacity = N; // vertices the OpenGL buffer has room for
};

// Quad corners in the order of the two triangles: 00, 10, 01, 01, 10, 11.
template <class Corner>
inline constexpr std::array<Corner, 6> quadCorners(Corner c00, Corner c10, Corner c01, Corner c11) {
    return {c00, c10, c01, c01, c10, c11};
}

template <std::uint32_t N>
SpriteBatchImpl<N>::SpriteBatchImpl() : vertices(std::make_unique<Vertex[]>(N)) {
    using namespace gl;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(N) * GLsizeiptr(sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(16));
    glBindVertexArray(0);
    renderable = RenderableMesh(vao, 0, false);
    if (!spriteShader())
        load();
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::dispose() {
    if (!valid())
        return;
    renderable.reset();
    gl::glDeleteVertexArrays(1, &vao);
    gl::glDeleteBuffers(1, &vbo);
    vao = vbo = 0;
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::draw(IRenderTarget& target, ShaderProgram* shader) {
    if (!renderable)
        return;
    if (texture)
        texture->bind(0);
    target.draw(*renderable, shader);
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::begin(Texture* batchTexture) {
    if (running)
        platform::raise("Tried to begin when begin was already called");
    index = 0;
    running = true;
    texture = batchTexture;
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::end() {
    using namespace gl;
    if (!running)
        platform::raise("Tried to end when begin was not called");
    running = false;
    if (!renderable)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (_capacity > _bufferCapacity) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_capacity) * GLsizeiptr(sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
        _bufferCapacity = _capacity;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(index) * GLsizeiptr(sizeof(Vertex)), vertices.get());
    renderable->count = index;
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::grow(std::uint32_t count) {
    std::uint64_t wanted = std::max<std::uint64_t>(std::uint64_t(_capacity) * 2, std::uint64_t(index) + count);
    platform::invariant(wanted <= UINT32_MAX / sizeof(Vertex), "sprite batch beyond its addressable size");
    auto larger = std::make_unique<Vertex[]>(size_t(wanted));
    std::memcpy(larger.get(), vertices.get(), size_t(index) * sizeof(Vertex));
    vertices = std::move(larger);
    _capacity = std::uint32_t(wanted);
}

template <std::uint32_t N>
Rectangle SpriteBatchImpl<N>::spriteUV(const Image& sprite) const {
    requireRunning();
    platform::invariant(texture != nullptr, "sprite drawn in a batch begun without a texture");
    vec2 uvScale{1.0f / float(texture->width()), 1.0f / float(texture->height())};
    return Rectangle{float(sprite.x), float(sprite.y), float(sprite.width), float(sprite.height)}.scale(uvScale);
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::drawRectangle(Rectangle rectangle, Rectangle uv, vec4 color) {
    requireRunning();
    const auto positions = quadCorners(rectangle.pos00(), rectangle.pos10(), rectangle.pos01(), rectangle.pos11());
    const auto texCoords = quadCorners(uv.pos00(), uv.pos10(), uv.pos01(), uv.pos11());
    Vertex* out = append(6);
    for (int i = 0; i < 6; ++i)
        out[i] = {positions[i], texCoords[i], color};
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::drawRectangle(Rectangle rectangle, Rectangle uv, const mat3& m, vec4 color) {
    requireRunning();
    const auto positions = quadCorners(rectangle.pos00(), rectangle.pos10(), rectangle.pos01(), rectangle.pos11());
    const auto texCoords = quadCorners(uv.pos00(), uv.pos10(), uv.pos01(), uv.pos11());
    Vertex* out = append(6);
    for (int i = 0; i < 6; ++i) {
        vec2 p = positions[i];
        out[i] = {{m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]}, texCoords[i],
                  color};
    }
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::drawRectangle(Rectangle rectangle, Rectangle uv, float rotation, DrawOrigin origin,
                                       vec2 originOffset, vec4 color) {
    requireRunning();
    auto bits = std::uint32_t(origin);
    // The anchor inside the rectangle; the unused values 3 and 12 anchor like 0.
    vec2 anchor{(bits & 3) == 1 ? rectangle.width * 0.5f : (bits & 3) == 2 ? rectangle.width : 0.0f,
                (bits & 12) == 4 ? rectangle.height * 0.5f : (bits & 12) == 8 ? rectangle.height : 0.0f};
    vec2 pivot = rectangle.pos00() + anchor - originOffset;
    float s = std::sin(rotation), c = std::cos(rotation);
    const auto positions = quadCorners(rectangle.pos00(), rectangle.pos10(), rectangle.pos01(), rectangle.pos11());
    const auto texCoords = quadCorners(uv.pos00(), uv.pos10(), uv.pos01(), uv.pos11());
    Vertex* out = append(6);
    for (int i = 0; i < 6; ++i) {
        vec2 d = positions[i] - pivot;
        vec2 turned{d.x * c - d.y * s, d.x * s + d.y * c};
        out[i] = {pivot + turned - anchor, texCoords[i], color};
    }
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::drawTriangle(const std::array<Vertex, 3>& triangle) {
    requireRunning();
    Vertex* out = append(3);
    out[0] = triangle[0];
    out[1] = triangle[1];
    out[2] = triangle[2];
}

// The engine's batch.
using SpriteBatch = SpriteBatchImpl<65536>;
extern template class SpriteBatchImpl<65536>;

} // namespace vexa::rendering
