/*
 * Maps a ShaderType to its name and its OpenGL stage, and takes one stage through load, which
 * hands the source to a fresh object, and compile, which runs once and raises the compiler's log
 * on failure. create only loads; compilation happens later, when ShaderProgram::attach calls
 * compile.
 */
#include "vexa/rendering/shader.h"

#include "vexa/rendering/opengl.h"

#include "platform/failure.h"


namespace vexa::rendering {

using namespace gl;

std::string toString(ShaderType type) {
    switch (type) {
    case ShaderType::Vertex: return "Vertex";
    case ShaderType::TessControl: return "TessControl";
    case ShaderType::TessEvaluation: return "TessEvaluation";
    case ShaderType::Geometry: return "Geometry";
    case ShaderType::Fragment: return "Fragment";
    }
    return "cast(ShaderType)" + std::to_string(unsigned(type));
}

namespace {

// Each call checks the extension again for the two tessellation stages; the other types map
// directly. A value outside the enum falls through to the raise, e.g. 7 gives "ShaderType
// cast(ShaderType)7 is not defined!".
GLenum stageOf(ShaderType type) {
    switch (type) {
    case ShaderType::Vertex: return GL_VERTEX_SHADER;
    case ShaderType::TessControl:
        if (!hasExtension("GL_ARB_tessellation_shader"))
            platform::raise("Tried to create a TESS_CONTROL_SHADER without GL_ARB_tessellation_shader extension "
                            "being available");
        return GL_TESS_CONTROL_SHADER;
    case ShaderType::TessEvaluation:
        if (!hasExtension("GL_ARB_tessellation_shader"))
            platform::raise("Tried to create a TESS_EVALUATION_SHADER without GL_ARB_tessellation_shader "
                            "extension being available");
        return GL_TESS_EVALUATION_SHADER;
    case ShaderType::Geometry: return GL_GEOMETRY_SHADER;
    case ShaderType::Fragment: return GL_FRAGMENT_SHADER;
    }
    platform::raise("ShaderType " + toString(type) + " is not defined!");
}

} // namespace

bool Shader::load(ShaderType type, std::string text) {
    content = std::move(text);
    // The stage is resolved before glCreateShader, so an unusable type raises with no object made,
    // though `content` already holds the new text.
    GLenum stage = stageOf(type);
    requireBound(glCreateShader);
    _id = glCreateShader(stage);
    const GLchar* source = content.data();
    // With an explicit length the text needs no terminator and is taken exactly as stored,
    // embedded bytes included.
    GLint length = GLint(content.size());
    glShaderSource(_id, 1, &source, &length);
    return true;
}

bool Shader::compile() {
    // Only a success sets `compiled`, so after a raised failure a later call compiles again.
    if (compiled)
        return true;
    glCompileShader(_id);
    GLint status = 0;
    glGetShaderiv(_id, GL_COMPILE_STATUS, &status);
    if (status) {
        compiled = true;
        return true;
    }
    platform::raise(infoLog(_id, glGetShaderiv, glGetShaderInfoLog));
}

Shader Shader::create(ShaderType type, std::string content) {
    Shader shader;
    shader.load(type, std::move(content));
    return shader;
}

} // namespace vexa::rendering
