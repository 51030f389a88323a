#include "vexa/rendering/spritebatch.h"

namespace vexa::rendering {

thread_local ShaderProgram* SpriteBatchBase::_spriteShader = nullptr;

const char* const SpriteBatchBase::vertexSource = "#version 330\n"
                                                  "layout(location = 0) in vec3 in_position;\n"
                                                  "layout(location = 1) in vec2 in_tex;\n"
                                                  "layout(location = 2) in vec4 in_color;\n"
                                                  "\n"
                                                  "uniform mat4 transform;\n"
                                                  "uniform mat4 projection;\n"
                                                  "\n"
                                                  "out vec2 texCoord;\n"
                                                  "out vec4 color;\n"
                                                  "\n"
                                                  "void main()\n"
                                                  "{\n"
                                                  "\tgl_Position = projection * transform * vec4(in_position, 1);\n"
                                                  "\n"
                                                  "\ttexCoord = in_tex;\n"
                                                  "\tcolor = in_color;\n"
                                                  "}\n";

const char* const SpriteBatchBase::fragmentSource = "#version 330\n"
                                                    "uniform sampler2D tex;\n"
                                                    "\n"
                                                    "in vec2 texCoord;\n"
                                                    "in vec4 color;\n"
                                                    "\n"
                                                    "layout(location = 0) out vec4 out_frag_color;\n"
                                                    "\n"
                                                    "void main()\n"
                                                    "{\n"
                                                    "\tout_frag_color = texture(tex, texCoord) * color;\n"
                                                    "}\n";

void SpriteBatchBase::load() {
    // Recorded before its stages compile: a stage that fails leaves the thread
    // with this program, and later batches do not build it again.
    _spriteShader = ShaderProgram::keep(std::make_unique<ShaderProgram>());
    _spriteShader->buildTextured(vertexSource, fragmentSource);
}

void SpriteBatchBase::notRunning() { platform::raise("Tried to draw when begin was not called"); }

template class SpriteBatchImpl<65536>;

} // namespace vexa::rendering
