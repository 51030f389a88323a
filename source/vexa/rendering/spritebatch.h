#pragma once

#include "vexa/core/idisposable.h"
#include "vexa/core/iverifiable.h"
#include "vexa/core/rectangle.h"
#include "vexa/rendering/idrawable.h"
#include "vexa/rendering/irendertarget.h"
#include "vexa/rendering/mesh.h"
#include "vexa/rendering/opengl.h"
#include "vexa/rendering/owningcontext.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/rendering/texture.h"

#include "crunch/crunch.h"
#include "platform/failure.h"
#include "platform/linalg.h"

#include <algorithm>
#include <array>
#include <bit>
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
// sprite program of each context.
class SpriteBatchBase {
public:
    // 32 bytes with no gaps, as the buffer hands them to OpenGL.
    struct Vertex {
        platform::vec2 position;
        platform::vec2 texCoord; // (0, 0) the first pixel of the first stored row
        platform::vec4 color;    // multiplies the texture sample
    };

    // Builds the sprite program and makes it the current context's,
    // unconditionally; the one it replaces lives on (ShaderProgram::keep).
    static void load();
    // The sprite program of the calling thread's current context; null until
    // a batch is made or `load` runs with that context current. Every window
    // makes a context of its own, and a program is a name in one of them.
    static ShaderProgram* spriteShader();

    static const char* const vertexSource;
    static const char* const fragmentSource;

protected:
    [[noreturn]] static void notRunning();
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

    // Needs the calling thread's current context; raises the failure of
    // gl::requireBound before any window bound OpenGL.
    SpriteBatchImpl();
    ~SpriteBatchImpl() override { dispose(); }
    SpriteBatchImpl(const SpriteBatchImpl&) = delete;
    SpriteBatchImpl& operator=(const SpriteBatchImpl&) = delete;

    // Drops the draw record and releases the vertex array and buffer in the
    // context they were made in; a second call does nothing.
    void dispose() override;
    bool valid() const override { return renderable.has_value(); }
    // Shows what the last `end` uploaded, with the texture of the last `begin`, on unit 0.
    void draw(IRenderTarget& target, ShaderProgram* shader) override;

    virtual void begin(Texture* batchTexture);
    virtual void end();

    virtual void drawSprite(const Image& image, vec2 position, const vec4& color) {
        drawSprite(image, position, vec2{1, 1}, color);
    }
    virtual void drawSprite(const Image& image, vec2 position, float rotation, DrawOrigin origin, vec2 originOffset,
                            const vec4& color) {
        drawSprite(image, position, vec2{1, 1}, rotation, origin, originOffset, color);
    }
    virtual void drawSprite(const Image& image, vec2 position, float scale, const vec4& color) {
        drawSprite(image, position, vec2{scale, scale}, color);
    }
    virtual void drawSprite(const Image& image, vec2 position, float scale, float rotation, DrawOrigin origin,
                            vec2 originOffset, const vec4& color) {
        drawSprite(image, position, vec2{scale, scale}, rotation, origin, originOffset, color);
    }
    virtual void drawSprite(const Image& sprite, vec2 position, vec2 scale, const vec4& color) {
        Rectangle uv = spriteUV(sprite);
        drawRectangle(position, spriteSize(sprite, scale), uv, color);
    }
    virtual void drawSprite(const Image& sprite, vec2 position, vec2 scale, float rotation, DrawOrigin origin,
                            vec2 originOffset, const vec4& color) {
        Rectangle uv = spriteUV(sprite);
        drawRectangle(position, spriteSize(sprite, scale), uv, rotation, origin, originOffset, color);
    }
    virtual void drawSprite(const Image& sprite, const mat3& transformation, const vec4& color) {
        Rectangle uv = spriteUV(sprite);
        drawRectangle(Rectangle{0, 0, float(sprite.width), float(sprite.height)}, uv, transformation, color);
    }

    virtual void drawRectangle(vec2 position, vec2 size, const vec4& color) {
        drawRectangle(Rectangle::dim(position, size), color);
    }
    virtual void drawRectangle(vec2 position, vec2 size, float rotation, DrawOrigin origin, vec2 originOffset,
                               const vec4& color) {
        drawRectangle(Rectangle::dim(position, size), rotation, origin, originOffset, color);
    }
    virtual void drawRectangle(const Rectangle& rectangle, const vec4& color) {
        drawRectangle(rectangle, wholeTexture, color);
    }
    virtual void drawRectangle(const Rectangle& rectangle, float rotation, DrawOrigin origin, vec2 originOffset,
                               const vec4& color) {
        drawRectangle(rectangle, wholeTexture, rotation, origin, originOffset, color);
    }
    virtual void drawRectangle(vec2 position, vec2 size, const Rectangle& uv, const vec4& color) {
        drawRectangle(Rectangle::dim(position, size), uv, color);
    }
    virtual void drawRectangle(vec2 position, vec2 size, const Rectangle& uv, float rotation, DrawOrigin origin,
                               vec2 originOffset, const vec4& color) {
        drawRectangle(Rectangle::dim(position, size), uv, rotation, origin, originOffset, color);
    }

    // The appending operations.
    virtual void drawRectangle(const Rectangle& rectangle, const Rectangle& uv, const vec4& color);
    virtual void drawRectangle(const Rectangle& rectangle, const Rectangle& uv, const mat3& transformation,
                               const vec4& color);
    virtual void drawRectangle(const Rectangle& rectangle, const Rectangle& uv, float rotation, DrawOrigin origin,
                               vec2 originOffset, const vec4& color);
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

    // Appends the two triangles of a quad: corners 00, 10, 01, then 01, 10, 11.
    // The corners are values, made before the storage may grow.
    void appendQuad(Vertex v00, Vertex v10, Vertex v01, Vertex v11) {
        Vertex* out = append(6);
        out[0] = v00;
        out[1] = v10;
        out[2] = v01;
        out[3] = v01;
        out[4] = v10;
        out[5] = v11;
    }

    // The sine and cosine of a rotation, remembered by the rotation's bits:
    // sprites of one kind share their rotation, and a remembered pair is the
    // very result of the call.
    struct Turn {
        std::uint32_t bits = 0; // of +0, whose sine and cosine are exactly 0 and 1
        float sin = 0;
        float cos = 1;
    };
    const Turn& turnOf(float rotation) {
        const auto bits = std::bit_cast<std::uint32_t>(rotation);
        Turn& turn = _turns[(bits * 0x9E3779B1u) >> (32 - turnBits)];
        if (turn.bits != bits) [[unlikely]]
            turn = {bits, std::sin(rotation), std::cos(rotation)};
        return turn;
    }
    static constexpr std::uint32_t turnBits = 6;
    std::array<Turn, std::size_t{1} << turnBits> _turns{};

    Rectangle spriteUV(const Image& sprite) const;
    static vec2 spriteSize(const Image& sprite, vec2 scale) {
        return {float(sprite.width) * scale.x, float(sprite.height) * scale.y};
    }

    std::uint32_t _capacity = N;
    std::uint32_t _bufferCapacity = N; // vertices the OpenGL buffer has room for
    OwningContext _context;            // where `vao` and `vbo` were made
    vec2 _uvScale{1, 1};               // 1 / the batch texture's size, taken at `begin`
};

template <std::uint32_t N>
SpriteBatchImpl<N>::SpriteBatchImpl() : vertices(std::make_unique<Vertex[]>(N)), _context(OwningContext::current()) {
    using namespace gl;
    requireBound(glGenVertexArrays);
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
    _context.whileCurrent([this] {
        gl::glDeleteVertexArrays(1, &vao);
        gl::glDeleteBuffers(1, &vbo);
    });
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
    if (texture)
        _uvScale = {1.0f / float(texture->width()), 1.0f / float(texture->height())};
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
    return Rectangle{float(sprite.x), float(sprite.y), float(sprite.width), float(sprite.height)}.scale(_uvScale);
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::drawRectangle(const Rectangle& rectangle, const Rectangle& uv, const vec4& color) {
    requireRunning();
    appendQuad({rectangle.pos00(), uv.pos00(), color}, {rectangle.pos10(), uv.pos10(), color},
               {rectangle.pos01(), uv.pos01(), color}, {rectangle.pos11(), uv.pos11(), color});
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::drawRectangle(const Rectangle& rectangle, const Rectangle& uv, const mat3& m,
                                       const vec4& color) {
    requireRunning();
    // Row by row: x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12; the last row is not used.
    auto apply = [&m](vec2 p) {
        return vec2{m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]};
    };
    appendQuad({apply(rectangle.pos00()), uv.pos00(), color}, {apply(rectangle.pos10()), uv.pos10(), color},
               {apply(rectangle.pos01()), uv.pos01(), color}, {apply(rectangle.pos11()), uv.pos11(), color});
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::drawRectangle(const Rectangle& rectangle, const Rectangle& uv, float rotation,
                                       DrawOrigin origin, vec2 originOffset, const vec4& color) {
    requireRunning();
    auto bits = std::uint32_t(origin);
    // The anchor inside the rectangle; the unused values 3 and 12 anchor like 0.
    vec2 anchor{(bits & 3) == 1   ? rectangle.width * 0.5f
                : (bits & 3) == 2 ? rectangle.width
                                  : 0.0f,
                (bits & 12) == 4   ? rectangle.height * 0.5f
                : (bits & 12) == 8 ? rectangle.height
                                   : 0.0f};
    vec2 pivot = rectangle.pos00() + anchor - originOffset;
    const Turn& turn = turnOf(rotation);
    const float s = turn.sin, c = turn.cos;
    auto place = [&](vec2 corner) {
        vec2 d = corner - pivot;
        return pivot + vec2{d.x * c - d.y * s, d.x * s + d.y * c} - anchor;
    };
    appendQuad({place(rectangle.pos00()), uv.pos00(), color}, {place(rectangle.pos10()), uv.pos10(), color},
               {place(rectangle.pos01()), uv.pos01(), color}, {place(rectangle.pos11()), uv.pos11(), color});
}

template <std::uint32_t N>
void SpriteBatchImpl<N>::drawTriangle(const std::array<Vertex, 3>& triangle) {
    requireRunning();
    const std::array<Vertex, 3> copy = triangle; // taken before the storage may grow
    std::copy(copy.begin(), copy.end(), append(3));
}

// The engine's batch.
using SpriteBatch = SpriteBatchImpl<65536>;
extern template class SpriteBatchImpl<65536>;

} // namespace vexa::rendering
