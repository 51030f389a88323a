/*
 * Declares the engine's OpenGL vocabulary and the table of function pointers that bind in
 * opengl.cpp fills at run time. The aliases and constants replace the system GL headers. Each
 * entry point is listed once, in a version-group macro, and that one list both declares a null
 * pointer here and drives its resolution in bind. Callers bind once a context is current, then
 * read BindReport::level to learn which groups they may call. requireBound turns a call through a
 * still-null pointer into a raised failure.
 */
#pragma once

// The engine's own binding of OpenGL: the types, the constants and the entry
// points of the 3.2 core profile that the engine and its tests use, bound at
// run time through a loader (SDL's by default) once a context is current.
//
// The entry points are function pointers in `vexa::gl` named as in OpenGL, so
// code reads `gl::glClear(...)` or, after `using namespace vexa::gl`, plain
// OpenGL. Do not include the system's GL headers (or SDL_opengl.h) next to
// this one: they define the same names as macros.

#include "platform/failure.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::gl {

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLbyte = signed char;
using GLubyte = unsigned char;
using GLshort = short;
using GLushort = unsigned short;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLdouble = double;
using GLchar = char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

// clang-format off
inline constexpr GLenum GL_FALSE = 0;
// GL_TRUE and GL_FALSE are GLenum here but also serve GLboolean parameters, such as glDepthMask's
// flag or the transpose flag of the matrix uniforms, converting to 1 and 0.
inline constexpr GLenum GL_TRUE = 1;
inline constexpr GLenum GL_NONE = 0;
inline constexpr GLenum GL_ZERO = 0;
inline constexpr GLenum GL_ONE = 1;

// The values glGetError can return. GL_NO_ERROR is 0, so a loop reading glGetError until it
// returns 0 drains every pending error.
inline constexpr GLenum GL_NO_ERROR = 0;
inline constexpr GLenum GL_INVALID_ENUM = 0x0500;
inline constexpr GLenum GL_INVALID_VALUE = 0x0501;
inline constexpr GLenum GL_INVALID_OPERATION = 0x0502;
inline constexpr GLenum GL_OUT_OF_MEMORY = 0x0505;
inline constexpr GLenum GL_INVALID_FRAMEBUFFER_OPERATION = 0x0506;

// Primitive modes, the first argument of glDrawArrays, glDrawElements and their instanced and
// base-vertex forms.
inline constexpr GLenum GL_POINTS = 0x0000;
inline constexpr GLenum GL_LINES = 0x0001;
inline constexpr GLenum GL_LINE_LOOP = 0x0002;
inline constexpr GLenum GL_LINE_STRIP = 0x0003;
inline constexpr GLenum GL_TRIANGLES = 0x0004;
inline constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
inline constexpr GLenum GL_TRIANGLE_FAN = 0x0006;

// Component types for vertex attributes, index buffers and pixel transfers. Indices for
// glDrawElements use the three unsigned ones.
inline constexpr GLenum GL_BYTE = 0x1400;
inline constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
inline constexpr GLenum GL_SHORT = 0x1402;
inline constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
inline constexpr GLenum GL_INT = 0x1404;
inline constexpr GLenum GL_UNSIGNED_INT = 0x1405;
inline constexpr GLenum GL_FLOAT = 0x1406;

// Separate bits that glClear takes OR'd together, for example GL_COLOR_BUFFER_BIT |
// GL_DEPTH_BUFFER_BIT to clear both.
inline constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
inline constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x00000400;
inline constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;

// Capabilities switched with glEnable and glDisable and read with glIsEnabled.
inline constexpr GLenum GL_CULL_FACE = 0x0B44;
inline constexpr GLenum GL_DEPTH_TEST = 0x0B71;
inline constexpr GLenum GL_BLEND = 0x0BE2;
inline constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
// Blend factors for glBlendFunc and glBlendFuncSeparate.
inline constexpr GLenum GL_SRC_COLOR = 0x0300;
inline constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
inline constexpr GLenum GL_SRC_ALPHA = 0x0302;
inline constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
// Query names for the blend factors currently set, read with glGetIntegerv.
inline constexpr GLenum GL_BLEND_DST_RGB = 0x80C8;
inline constexpr GLenum GL_BLEND_SRC_RGB = 0x80C9;
inline constexpr GLenum GL_BLEND_DST_ALPHA = 0x80CA;
inline constexpr GLenum GL_BLEND_SRC_ALPHA = 0x80CB;

// State queries: the viewport reads as four integers and the clear colour as four floats. The two
// alignments govern row padding for glTexImage2D and glReadPixels.
inline constexpr GLenum GL_VIEWPORT = 0x0BA2;
inline constexpr GLenum GL_DEPTH_CLEAR_VALUE = 0x0B73;
inline constexpr GLenum GL_COLOR_CLEAR_VALUE = 0x0C22;
inline constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
inline constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;

// Names for glGetString. In a core context GL_EXTENSIONS is only valid through glGetStringi, which
// is how hasExtension uses it.
inline constexpr GLenum GL_VENDOR = 0x1F00;
inline constexpr GLenum GL_RENDERER = 0x1F01;
inline constexpr GLenum GL_VERSION = 0x1F02;
inline constexpr GLenum GL_EXTENSIONS = 0x1F03;
inline constexpr GLenum GL_SHADING_LANGUAGE_VERSION = 0x8B8C;
// Integer queries that need a 3.0 or later context. contextVersion parses the version string
// instead.
inline constexpr GLenum GL_MAJOR_VERSION = 0x821B;
inline constexpr GLenum GL_MINOR_VERSION = 0x821C;
inline constexpr GLenum GL_NUM_EXTENSIONS = 0x821D;
inline constexpr GLenum GL_CONTEXT_PROFILE_MASK = 0x9126;
inline constexpr GLbitfield GL_CONTEXT_CORE_PROFILE_BIT = 0x00000001;

// Texture targets, size and level queries, and sampling parameters for glTexParameteri and
// glGetTexLevelParameteriv.
inline constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
inline constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;
inline constexpr GLenum GL_TEXTURE_WIDTH = 0x1000;
inline constexpr GLenum GL_TEXTURE_HEIGHT = 0x1001;
inline constexpr GLenum GL_TEXTURE_INTERNAL_FORMAT = 0x1003;
inline constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
inline constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
inline constexpr GLenum GL_TEXTURE_BASE_LEVEL = 0x813C;
inline constexpr GLenum GL_TEXTURE_MAX_LEVEL = 0x813D;
// These two belong to the texture-filter-anisotropic extension rather than to core OpenGL, so
// hasExtension should report it before they are used.
inline constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY_EXT = 0x84FE;
inline constexpr GLenum GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT = 0x84FF;
inline constexpr GLenum GL_TEXTURE_BINDING_2D = 0x8069;
// Texture unit n is GL_TEXTURE0 + n when passed to glActiveTexture; GL_ACTIVE_TEXTURE reads back
// the same form.
inline constexpr GLenum GL_TEXTURE0 = 0x84C0;
inline constexpr GLenum GL_ACTIVE_TEXTURE = 0x84E0;

// Filters. The four mipmap variants are valid only as the minification filter and need mipmap
// levels, for example from glGenerateMipmap.
inline constexpr GLenum GL_NEAREST = 0x2600;
inline constexpr GLenum GL_LINEAR = 0x2601;
inline constexpr GLenum GL_NEAREST_MIPMAP_NEAREST = 0x2700;
inline constexpr GLenum GL_LINEAR_MIPMAP_NEAREST = 0x2701;
inline constexpr GLenum GL_NEAREST_MIPMAP_LINEAR = 0x2702;
inline constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
// Wrap modes for GL_TEXTURE_WRAP_S and GL_TEXTURE_WRAP_T.
inline constexpr GLenum GL_REPEAT = 0x2901;
inline constexpr GLenum GL_CLAMP_TO_BORDER = 0x812D;
inline constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;
inline constexpr GLenum GL_MIRRORED_REPEAT = 0x8370;

// Unsized formats describe client pixel data. The sized ones that follow (RGB8, RGBA8, R8,
// DEPTH_COMPONENT16) fix the storage OpenGL allocates.
inline constexpr GLenum GL_DEPTH_COMPONENT = 0x1902;
inline constexpr GLenum GL_RED = 0x1903;
inline constexpr GLenum GL_ALPHA = 0x1906;
inline constexpr GLenum GL_RGB = 0x1907;
inline constexpr GLenum GL_RGBA = 0x1908;
inline constexpr GLenum GL_BGR = 0x80E0;
inline constexpr GLenum GL_BGRA = 0x80E1;
inline constexpr GLenum GL_RGB8 = 0x8051;
inline constexpr GLenum GL_RGBA8 = 0x8058;
inline constexpr GLenum GL_DEPTH_COMPONENT16 = 0x81A5;
inline constexpr GLenum GL_R8 = 0x8229;

// Buffer targets and their binding queries. The element-array binding is part of the bound vertex
// array's state.
inline constexpr GLenum GL_ARRAY_BUFFER = 0x8892;
inline constexpr GLenum GL_ELEMENT_ARRAY_BUFFER = 0x8893;
inline constexpr GLenum GL_ARRAY_BUFFER_BINDING = 0x8894;
inline constexpr GLenum GL_ELEMENT_ARRAY_BUFFER_BINDING = 0x8895;
inline constexpr GLenum GL_VERTEX_ARRAY_BINDING = 0x85B5;
inline constexpr GLenum GL_BUFFER_SIZE = 0x8764;
// Usage hints for glBufferData.
inline constexpr GLenum GL_STREAM_DRAW = 0x88E0;
inline constexpr GLenum GL_STATIC_DRAW = 0x88E4;
inline constexpr GLenum GL_DYNAMIC_DRAW = 0x88E8;
// Access bits OR'd together for glMapBufferRange. A mapping must be ended with glUnmapBuffer
// before the buffer is drawn from.
inline constexpr GLbitfield GL_MAP_WRITE_BIT = 0x0002;
inline constexpr GLbitfield GL_MAP_INVALIDATE_RANGE_BIT = 0x0004;
inline constexpr GLbitfield GL_MAP_INVALIDATE_BUFFER_BIT = 0x0008;
inline constexpr GLbitfield GL_MAP_UNSYNCHRONIZED_BIT = 0x0020;

// Shader stages for glCreateShader. Tessellation stages need a context above the 3.2 that this
// binding asks for.
inline constexpr GLenum GL_FRAGMENT_SHADER = 0x8B30;
inline constexpr GLenum GL_VERTEX_SHADER = 0x8B31;
inline constexpr GLenum GL_GEOMETRY_SHADER = 0x8DD9;
inline constexpr GLenum GL_TESS_EVALUATION_SHADER = 0x8E87;
inline constexpr GLenum GL_TESS_CONTROL_SHADER = 0x8E88;
// Parameters for glGetShaderiv and glGetProgramiv. GL_INFO_LOG_LENGTH is the one infoLog reads to
// size its buffer.
inline constexpr GLenum GL_COMPILE_STATUS = 0x8B81;
inline constexpr GLenum GL_LINK_STATUS = 0x8B82;
inline constexpr GLenum GL_INFO_LOG_LENGTH = 0x8B84;
inline constexpr GLenum GL_ATTACHED_SHADERS = 0x8B85;
inline constexpr GLenum GL_CURRENT_PROGRAM = 0x8B8D;

// Framebuffer targets and attachments. GL_FRAMEBUFFER binds both the read and the draw target at
// once.
inline constexpr GLenum GL_FRAMEBUFFER = 0x8D40;
inline constexpr GLenum GL_READ_FRAMEBUFFER = 0x8CA8;
inline constexpr GLenum GL_DRAW_FRAMEBUFFER = 0x8CA9;
inline constexpr GLenum GL_FRAMEBUFFER_BINDING = 0x8CA6;
inline constexpr GLenum GL_READ_FRAMEBUFFER_BINDING = 0x8CAA;
inline constexpr GLenum GL_RENDERBUFFER = 0x8D41;
inline constexpr GLenum GL_RENDERBUFFER_BINDING = 0x8CA7;
inline constexpr GLenum GL_COLOR_ATTACHMENT0 = 0x8CE0;
inline constexpr GLenum GL_DEPTH_ATTACHMENT = 0x8D00;
// The only status glCheckFramebufferStatus returns for a framebuffer that can be drawn into.
inline constexpr GLenum GL_FRAMEBUFFER_COMPLETE = 0x8CD5;
// clang-format on

// The entry points by the OpenGL version that introduced them:
// X(return type, name, parameter list).
#define VEXA_GL_1_1(X)                                                                                             \
    X(void, glBindTexture, (GLenum target, GLuint texture))                                                        \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor))                                                         \
    X(void, glClear, (GLbitfield mask))                                                                            \
    X(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                               \
    X(void, glClearDepth, (GLdouble depth))                                                                        \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                                 \
    X(void, glDepthMask, (GLboolean flag))                                                                         \
    X(void, glDisable, (GLenum cap))                                                                               \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count))                                               \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))                        \
    X(void, glEnable, (GLenum cap))                                                                                \
    X(void, glFinish, ())                                                                                          \
    X(void, glFlush, ())                                                                                           \
    X(void, glGenTextures, (GLsizei n, GLuint * textures))                                                         \
    X(void, glGetBooleanv, (GLenum pname, GLboolean * data))                                                       \
    X(GLenum, glGetError, ())                                                                                      \
    X(void, glGetFloatv, (GLenum pname, GLfloat * data))                                                           \
    X(void, glGetIntegerv, (GLenum pname, GLint * data))                                                           \
    X(const GLubyte*, glGetString, (GLenum name))                                                                  \
    X(void, glGetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void* pixels))                 \
    X(void, glGetTexLevelParameteriv, (GLenum target, GLint level, GLenum pname, GLint * params))                  \
    X(void, glGetTexParameterfv, (GLenum target, GLenum pname, GLfloat * params))                                  \
    X(void, glGetTexParameteriv, (GLenum target, GLenum pname, GLint * params))                                    \
    X(GLboolean, glIsEnabled, (GLenum cap))                                                                        \
    X(GLboolean, glIsTexture, (GLuint texture))                                                                    \
    X(void, glPixelStorei, (GLenum pname, GLint param))                                                            \
    X(void, glReadPixels,                                                                                          \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels))                 \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height))                                          \
    X(void, glTexImage2D,                                                                                          \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,               \
       GLenum format, GLenum type, const void* pixels))                                                            \
    X(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param))                                         \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param))                                           \
    X(void, glTexSubImage2D,                                                                                       \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format,     \
       GLenum type, const void* pixels))                                                                           \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))

// Each group below has a matching row in bind's table in opengl.cpp. A new version group needs a
// row there, in ascending order, and a declaration line further down, or its entry points stay
// null.
#define VEXA_GL_1_3(X) X(void, glActiveTexture, (GLenum texture))

// Sets the colour and alpha blend factors separately, unlike glBlendFunc.
#define VEXA_GL_1_4(X)                                                                                             \
    X(void, glBlendFuncSeparate, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha))

// Buffer objects; glGetBufferSubData lets the tests read buffer contents back.
#define VEXA_GL_1_5(X)                                                                                             \
    X(void, glBindBuffer, (GLenum target, GLuint buffer))                                                          \
    X(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))                        \
    X(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data))                  \
    X(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers))                                                   \
    X(void, glGenBuffers, (GLsizei n, GLuint * buffers))                                                           \
    X(void, glGetBufferParameteriv, (GLenum target, GLenum pname, GLint * params))                                 \
    X(void, glGetBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, void* data))                     \
    X(GLboolean, glIsBuffer, (GLuint buffer))

// Shaders, programs, uniforms and vertex attributes. Most of the drawing path cannot run without
// this group.
#define VEXA_GL_2_0(X)                                                                                             \
    X(void, glAttachShader, (GLuint program, GLuint shader))                                                       \
    X(void, glCompileShader, (GLuint shader))                                                                      \
    X(GLuint, glCreateProgram, ())                                                                                 \
    X(GLuint, glCreateShader, (GLenum type))                                                                       \
    X(void, glDeleteProgram, (GLuint program))                                                                     \
    X(void, glDeleteShader, (GLuint shader))                                                                       \
    X(void, glDisableVertexAttribArray, (GLuint index))                                                            \
    X(void, glDrawBuffers, (GLsizei n, const GLenum* bufs))                                                        \
    X(void, glEnableVertexAttribArray, (GLuint index))                                                             \
    X(void, glGetAttachedShaders, (GLuint program, GLsizei maxCount, GLsizei * count, GLuint * shaders))           \
    X(void, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog))            \
    X(void, glGetProgramiv, (GLuint program, GLenum pname, GLint * params))                                        \
    X(void, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog))              \
    X(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint * params))                                          \
    X(GLint, glGetUniformLocation, (GLuint program, const GLchar* name))                                           \
    X(void, glGetUniformfv, (GLuint program, GLint location, GLfloat * params))                                    \
    X(void, glGetUniformiv, (GLuint program, GLint location, GLint * params))                                      \
    X(void, glLinkProgram, (GLuint program))                                                                       \
    X(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length))      \
    X(void, glUniform1f, (GLint location, GLfloat v0))                                                             \
    X(void, glUniform1i, (GLint location, GLint v0))                                                               \
    X(void, glUniform2fv, (GLint location, GLsizei count, const GLfloat* value))                                   \
    X(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat* value))                                   \
    X(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat* value))                                   \
    X(void, glUniformMatrix2fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))        \
    X(void, glUniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))        \
    X(void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))        \
    X(void, glUseProgram, (GLuint program))                                                                        \
    X(void, glVertexAttribPointer,                                                                                 \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer))

// Framebuffers, renderbuffers, vertex arrays, mipmap generation, indexed strings and buffer
// mapping. An offscreen picture needs this group bound.
#define VEXA_GL_3_0(X)                                                                                             \
    X(void, glBindFramebuffer, (GLenum target, GLuint framebuffer))                                                \
    X(void, glBindRenderbuffer, (GLenum target, GLuint renderbuffer))                                              \
    X(void, glBindVertexArray, (GLuint array))                                                                     \
    X(void, glBlitFramebuffer,                                                                                     \
      (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1,     \
       GLbitfield mask, GLenum filter))                                                                            \
    X(GLenum, glCheckFramebufferStatus, (GLenum target))                                                           \
    X(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers))                                         \
    X(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers))                                       \
    X(void, glDeleteVertexArrays, (GLsizei n, const GLuint* arrays))                                               \
    X(void, glFramebufferRenderbuffer,                                                                             \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer))                          \
    X(void, glFramebufferTexture2D,                                                                                \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))                           \
    X(void, glGenFramebuffers, (GLsizei n, GLuint * framebuffers))                                                 \
    X(void, glGenRenderbuffers, (GLsizei n, GLuint * renderbuffers))                                               \
    X(void, glGenVertexArrays, (GLsizei n, GLuint * arrays))                                                       \
    X(void, glGenerateMipmap, (GLenum target))                                                                     \
    X(const GLubyte*, glGetStringi, (GLenum name, GLuint index))                                                   \
    X(GLboolean, glIsVertexArray, (GLuint array))                                                                  \
    X(void*, glMapBufferRange, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access))             \
    X(void, glRenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height))          \
    X(GLboolean, glUnmapBuffer, (GLenum target))

// Draws `instancecount` copies of the same vertex range in one call.
#define VEXA_GL_3_1(X) X(void, glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instancecount))

// Adds `basevertex` to every fetched index, so one index buffer can serve vertices at different
// offsets.
#define VEXA_GL_3_2(X)                                                                                             \
    X(void, glDrawElementsBaseVertex,                                                                              \
      (GLenum mode, GLsizei count, GLenum type, const void* indices, GLint basevertex))

// Expands, for example, to `inline void (*glClear)(GLbitfield mask) = nullptr;`. Being inline,
// each pointer is one variable shared by every translation unit, null until bind resolves it.
#define VEXA_GL_DECLARE_ENTRY(result, name, parameters) inline result(*name) parameters = nullptr;
// Every group must be expanded here. An entry added to a group macro then gets both its pointer
// and its resolution in bind.
VEXA_GL_1_1(VEXA_GL_DECLARE_ENTRY)
VEXA_GL_1_3(VEXA_GL_DECLARE_ENTRY)
VEXA_GL_1_4(VEXA_GL_DECLARE_ENTRY)
VEXA_GL_1_5(VEXA_GL_DECLARE_ENTRY)
VEXA_GL_2_0(VEXA_GL_DECLARE_ENTRY)
VEXA_GL_3_0(VEXA_GL_DECLARE_ENTRY)
VEXA_GL_3_1(VEXA_GL_DECLARE_ENTRY)
VEXA_GL_3_2(VEXA_GL_DECLARE_ENTRY)
#undef VEXA_GL_DECLARE_ENTRY

// Raises "OpenGL ErrorCode 0: no OpenGL context (no window has been made)"
// when `entry` is not bound: before any window bound OpenGL there is no
// entry point to call, and no error to read either.
[[noreturn]] void raiseUnbound(platform::SourcePlace where);
// Templated so it takes any entry-point pointer type. The default argument records the caller's
// place, not this header's.
template <class Entry>
void requireBound(Entry entry, platform::SourcePlace where = platform::SourcePlace::current()) {
    if (!entry) [[unlikely]]
        raiseUnbound(where);
}

// An OpenGL version as major and minor number; ordered.
struct Version {
    // {0, 0} is also what contextVersion returns when it cannot read a version, and it compares
    // below every real version.
    int major = 0;
    int minor = 0;

    // The defaulted comparison orders by major, then minor: {2, 1} < {3, 0} and {3, 1} < {3, 2}.
    // This is what std::min and the `<` tests in bind rely on.
    friend constexpr auto operator<=>(const Version&, const Version&) = default;
};

// What a binding attempt found, in the order it is checked.
enum class BindStatus {
    // The values are in checking order: bind returns at the first stage that fails, so a later
    // status implies every earlier check passed.
    NoLibrary,          // not even glGetString could be resolved
    MissingEntryPoints, // some of the most basic (1.1) entry points are missing
    NoContext,          // the library is there, but no context is current on this thread
    Bound,              // see `BindReport::level`
};

struct BindReport {
    // The default is what an early return leaves when glGetString itself could not be resolved.
    BindStatus status = BindStatus::NoLibrary;
    // With `Bound`: the highest version, at most 3.2, that the context offers
    // and whose entry points all bound (lower than 3.2 for an older context).
    Version level;
    // The entry points that could not be resolved, in the order tried.
    std::vector<std::string> missing;
};

// The highest version the binding asks for.
inline constexpr Version requiredVersion{3, 2};

// Resolves one entry point by name; null when the library lacks it.
using Loader = void* (*)(const char* name);

// SDL's loader (SDL_GL_GetProcAddress): needs SDL's video subsystem started
// and a window made with the OpenGL flag, which loads the library.
void* sdlLoader(const char* name);

// Whether a context is current on the calling thread (SDL's view of it).
bool sdlHasCurrentContext();

// Binds every entry point above through `loader`, records each one missing
// in the shared list of load errors (core/loaderrors.h; subject: the entry
// point, message ": entry point not found") and reports the outcome. Entry
// points that did not resolve stay null. `hasContext` tells whether a
// context is current; the version is read from the current context.
BindReport bind(Loader loader = sdlLoader, bool (*hasContext)() = sdlHasCurrentContext);

// The version of the current context, read from its version string ("4.5
// (Core Profile) Mesa ..."); {0, 0} when glGetString is not bound or gives
// nothing.
Version contextVersion();

// Whether the current context lists `name` among its extensions, asked the
// core-profile way (GL_NUM_EXTENSIONS and glGetStringi; the single extension
// string of older contexts is empty in a core context).
bool hasExtension(std::string_view name);

// The info log of a shader or program object, without its terminating zero:
// `infoLog(shader, glGetShaderiv, glGetShaderInfoLog)`.
std::string infoLog(GLuint object, void (*getParameter)(GLuint, GLenum, GLint*),
                    void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*));

} // namespace vexa::gl
