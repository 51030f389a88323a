#pragma once

#include "vexa/core/iverifiable.h"

#include <cstdint>
#include <string>

namespace vexa::rendering {

enum class ShaderType : std::uint8_t {
    Vertex = 0,
    TessControl = 1,    // needs GL_ARB_tessellation_shader
    TessEvaluation = 2, // needs GL_ARB_tessellation_shader
    Geometry = 3,
    Fragment = 4,
};

// The member name, or "cast(ShaderType)" and the value for any other value.
std::string toString(ShaderType type);

// One program stage made from source text. Never releases its OpenGL object:
// stages live as long as the context.
class Shader : public core::IVerifiable {
public:
    Shader() = default;

    // Stores the text, creates the stage's object and hands it the source.
    // Raises for a tessellation stage without the extension and for an
    // unknown type. Always true when it returns.
    bool load(ShaderType type, std::string content);
    // Compiles once; a failed compilation raises exactly the compiler's log.
    bool compile();

    unsigned id() const { return _id; }
    bool valid() const override { return _id != 0; }

    // A loaded stage.
    static Shader create(ShaderType type, std::string content);

    std::string content;
    bool compiled = false;

private:
    unsigned _id = 0;
};

} // namespace vexa::rendering
