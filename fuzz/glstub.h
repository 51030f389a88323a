#pragma once

// OpenGL without a context, for fuzz targets that reach texture uploads: every
// entry point of the engine's binding does nothing and answers zero, but
// texture objects get ids and an upload reads every byte that OpenGL would
// unpack from its pixels, so that a short buffer shows as an overflow.

#include "vexa/rendering/opengl.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace fuzzgl {

namespace gl = vexa::gl;

template <class Result>
Result nothing() {
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

inline std::size_t bytesPerPixel(gl::GLenum format, gl::GLenum type) {
    std::size_t channels = format == gl::GL_RGBA ? 4 : format == gl::GL_RGB ? 3 : 1;
    return type == gl::GL_UNSIGNED_BYTE ? channels : channels * 4;
}

inline volatile std::uint8_t unpacked;

inline void stubAll() {
    using namespace vexa::gl;
#define FUZZGL_STUB(result, name, parameters) name = [](auto...) -> result { return nothing<result>(); };
    VEXA_GL_1_1(FUZZGL_STUB)
    VEXA_GL_1_3(FUZZGL_STUB)
    VEXA_GL_1_4(FUZZGL_STUB)
    VEXA_GL_1_5(FUZZGL_STUB)
    VEXA_GL_2_0(FUZZGL_STUB)
    VEXA_GL_3_0(FUZZGL_STUB)
    VEXA_GL_3_1(FUZZGL_STUB)
    VEXA_GL_3_2(FUZZGL_STUB)
#undef FUZZGL_STUB
    glGenTextures = [](GLsizei n, GLuint* textures) {
        static GLuint next = 0;
        for (GLsizei i = 0; i < n; ++i)
            textures[i] = ++next == 0 ? ++next : next;
    };
    glGetIntegerv = [](GLenum name, GLint* data) { *data = name == GL_MAX_TEXTURE_SIZE ? 16384 : 0; };
    glTexImage2D = [](GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum format, GLenum type,
                      const void* pixels) {
        if (!pixels || width <= 0 || height <= 0)
            return;
        const std::size_t row = std::size_t(width) * bytesPerPixel(format, type);
        const std::size_t pitch = (row + 3) & ~std::size_t(3);
        const auto* bytes = static_cast<const std::uint8_t*>(pixels);
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i < pitch * std::size_t(height - 1) + row; ++i)
            sum = std::uint8_t(sum + bytes[i]);
        unpacked = sum;
    };
}

} // namespace fuzzgl
