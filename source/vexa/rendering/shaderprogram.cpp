/*
 * Builds linked OpenGL programs from vertex and fragment sources, either the built-in textured
 * ones or files, and sets uniforms by name through a per-program cache of locations. Setters
 * resolve only names already passed to registerUniform and upload to whichever program is bound,
 * so the order is attach, link (which binds), register, then set. Each thread keeps its programs
 * alive in `keep`, and its default program is a pointer into that store.
 */
#include "vexa/rendering/shaderprogram.h"

#include "vexa/rendering/opengl.h"
#include "vexa/rendering/shader.h"

#include "platform/failure.h"
#include "platform/files.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace vexa::rendering {

using namespace gl;

// Per thread, like the store in keep, since each thread has its own current context.
thread_local ShaderProgram* ShaderProgram::_defaultShader = nullptr;

const char* const ShaderProgram::defaultVertexSource = "#version 330\n"
                                                       "layout(location = 0) in vec3 in_position;\n"
                                                       "layout(location = 1) in vec2 in_tex;\n"
                                                       "\n"
                                                       "uniform mat4 transform;\n"
                                                       "uniform mat4 projection;\n"
                                                       "\n"
                                                       "out vec2 texCoord;\n"
                                                       "\n"
                                                       "void main()\n"
                                                       "{\n"
                                                       "\tgl_Position = projection * transform * vec4(in_position, 1);\n"
                                                       "\n"
                                                       "\ttexCoord = in_tex;\n"
                                                       "}\n";

const char* const ShaderProgram::defaultFragmentSource = "#version 330\n"
                                                         "uniform sampler2D tex;\n"
                                                         "\n"
                                                         "in vec2 texCoord;\n"
                                                         "\n"
                                                         "layout(location = 0) out vec4 out_frag_color;\n"
                                                         "\n"
                                                         "void main()\n"
                                                         "{\n"
                                                         "\tout_frag_color = texture(tex, texCoord);\n"
                                                         "}\n";

ShaderProgram::ShaderProgram() {
    requireBound(glCreateProgram);
    _program = glCreateProgram();
}

void ShaderProgram::attach(Shader& shader) {
    // compile returns at once for a stage already compiled, so one Shader can be attached to
    // several programs.
    shader.compile();
    glAttachShader(_program, shader.id());
}

void ShaderProgram::link() {
    glLinkProgram(_program);
    GLint status = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (!status)
        platform::raise(infoLog(_program, glGetProgramiv, glGetProgramInfoLog));
    bind();
}

void ShaderProgram::bind() { glUseProgram(_program); }

int ShaderProgram::registerUniform(const std::string& uniform) {
    // A name seen before returns the cached location with no driver query. A name the program
    // lacks caches −1, which glUniform calls silently ignore, so setting it later does nothing
    // rather than raise.
    if (auto found = _properties.find(uniform); found != _properties.end())
        return found->second;
    int location = glGetUniformLocation(_program, uniform.c_str());
    _properties.emplace(uniform, location);
    return location;
}

int ShaderProgram::location(const std::string& uniform) const {
    auto found = _properties.find(uniform);
    if (found == _properties.end())
        platform::raise("Uniform '" + uniform + "' is not defined!");
    return found->second;
}

// Each overload looks the name up first, so an unregistered name raises before anything is
// uploaded.
void ShaderProgram::set(const std::string& uniform, int value) { glUniform1i(location(uniform), value); }

void ShaderProgram::set(const std::string& uniform, float value) { glUniform1f(location(uniform), value); }

void ShaderProgram::set(const std::string& uniform, const platform::vec2& value) {
    // Reads the components through &value.x, relying on x, y (and z, w) being contiguous floats.
    glUniform2fv(location(uniform), 1, &value.x);
}

void ShaderProgram::set(const std::string& uniform, const platform::vec3& value) {
    glUniform3fv(location(uniform), 1, &value.x);
}

void ShaderProgram::set(const std::string& uniform, const platform::vec4& value) {
    glUniform4fv(location(uniform), 1, &value.x);
}

void ShaderProgram::set(const std::string& uniform, const platform::mat2& value) {
    glUniformMatrix2fv(location(uniform), 1, GL_TRUE, value.data());
}

void ShaderProgram::set(const std::string& uniform, const platform::mat3& value) {
    glUniformMatrix3fv(location(uniform), 1, GL_TRUE, value.data());
}

void ShaderProgram::set(const std::string& uniform, const platform::mat4& value) {
    glUniformMatrix4fv(location(uniform), 1, GL_TRUE, value.data());
}

void ShaderProgram::buildTextured(const char* vertexSource, const char* fragmentSource) {
    Shader vertex, fragment;
    vertex.load(ShaderType::Vertex, vertexSource);
    fragment.load(ShaderType::Fragment, fragmentSource);
    attach(vertex);
    attach(fragment);
    link();
    bind();
    registerUniform("tex");
    registerUniform("transform");
    registerUniform("projection");
    set("tex", 0);
}

void ShaderProgram::load() {
    // Recorded before its stages compile: a failure leaves the thread with this program.
    _defaultShader = keep(std::make_unique<ShaderProgram>());
    _defaultShader->buildTextured(defaultVertexSource, defaultFragmentSource);
}

ShaderProgram* ShaderProgram::keep(std::unique_ptr<ShaderProgram> program) {
    // A static thread_local, so each thread's programs are destroyed only at thread exit. The
    // vector holds unique_ptrs, so growing it moves the pointers, never the programs, and raw
    // pointers returned earlier stay valid.
    static thread_local std::vector<std::unique_ptr<ShaderProgram>> kept;
    return kept.emplace_back(std::move(program)).get();
}

namespace {

std::string readSource(const std::string& file) {
    // A device or a FIFO would be read without end, or block.
    platform::refuseIrregularFile(file);
    // Binary mode keeps the bytes as they are on disk, with no newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        platform::raise("Could not open shader file " + file);
    std::ostringstream text;
    // Streams the whole file; an empty file yields an empty source string.
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::fromVertexFragmentFiles(const std::string& vertexFile,
                                                                      const std::string& fragmentFile) {
    Shader vertex, fragment;
    // Each file is read and loaded in turn, so a missing fragment file raises after the vertex
    // stage object exists; the program object is made only once both sources are in.
    vertex.load(ShaderType::Vertex, readSource(vertexFile));
    fragment.load(ShaderType::Fragment, readSource(fragmentFile));
    auto program = std::make_unique<ShaderProgram>();
    program->attach(vertex);
    program->attach(fragment);
    // Unlike buildTextured, this registers no uniform, so the caller must call registerUniform for
    // each name before set. The caller owns the returned program; it is not kept.
    program->link();
    return program;
}

} // namespace vexa::rendering
