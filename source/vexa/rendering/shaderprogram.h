#pragma once

#include "vexa/core/iverifiable.h"
#include "platform/linalg.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace vexa::rendering {

class Shader;

// A linked program with a registry from uniform names to locations; values
// are set by name, only for registered names. Never releases its OpenGL
// object: programs live as long as the context.
class ShaderProgram : public core::IVerifiable {
public:
    // Creates the program object (needs a current context); before any
    // window bound OpenGL it raises the failure of gl::requireBound.
    ShaderProgram();

    // Compiles the stage (may raise) and attaches it.
    void attach(Shader& shader);
    // Links and binds. A failed link raises the linker's log, so a broken
    // program never passes as a working one.
    void link();
    void bind();

    // The location of `uniform`, asked once and cached, −1 included.
    int registerUniform(const std::string& uniform);

    // Each raises "Uniform '" name "' is not defined!" for a name never
    // registered. Uploads to the current program: bind first. Matrices go
    // row by row with transposition.
    void set(const std::string& uniform, int value);
    void set(const std::string& uniform, float value);
    void set(const std::string& uniform, const platform::vec2& value);
    void set(const std::string& uniform, const platform::vec3& value);
    void set(const std::string& uniform, const platform::vec4& value);
    void set(const std::string& uniform, const platform::mat2& value);
    void set(const std::string& uniform, const platform::mat3& value);
    void set(const std::string& uniform, const platform::mat4& value);

    unsigned id() const { return _program; }
    bool valid() const override { return _program != 0; }

    // Compiles and attaches a vertex and a fragment stage, links, binds and
    // registers what every engine program offers: "tex" (set to texture unit
    // 0), "transform" and "projection".
    void buildTextured(const char* vertexSource, const char* fragmentSource);

    // Builds the calling thread's default program: texture unit 0 untinted,
    // with "tex", "transform" and "projection" registered; leaves it bound.
    // A program it replaces lives on: pointers taken from `defaultShader`
    // stay good.
    static void load();
    // The calling thread's default program; null until `load` ran on it.
    static ShaderProgram* defaultShader() { return _defaultShader; }

    // Keeps `program` for the rest of the thread's life, as every per-thread
    // program is: none is ever released, so a pointer to one never dangles.
    static ShaderProgram* keep(std::unique_ptr<ShaderProgram> program);

    // A program from a vertex and a fragment source file.
    static std::unique_ptr<ShaderProgram> fromVertexFragmentFiles(const std::string& vertex,
                                                                  const std::string& fragment);

    static const char* const defaultVertexSource;
    static const char* const defaultFragmentSource;

private:
    int location(const std::string& uniform) const;

    unsigned _program = 0;
    std::unordered_map<std::string, int> _properties;

    static thread_local ShaderProgram* _defaultShader;
};

} // namespace vexa::rendering
