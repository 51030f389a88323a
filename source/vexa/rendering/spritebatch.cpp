/*
 * Holds the sprite program of each OpenGL context the thread has made batches in, and the shader
 * sources that every sprite batch compiles. load builds a program and records it for the current
 * context, spriteShader looks it up, and the batch constructor calls load only when that lookup is
 * null. The 65536-vertex batch is instantiated here once.
 */
#include "vexa/rendering/spritebatch.h"

#include <vector>

namespace vexa::rendering {

namespace {

// The program is owned by ShaderProgram::keep, not by this entry, so dropping an entry would
// release nothing.
struct ContextProgram {
    OwningContext context;
    ShaderProgram* program;
};

// Contexts are never deleted, so an entry never stands for a later context.
thread_local std::vector<ContextProgram> spritePrograms;

ContextProgram* currentContextProgram() {
    // A linear search. At most one entry matches, because load updates the current context's entry
    // instead of appending another.
    for (ContextProgram& entry : spritePrograms)
        if (entry.context.isCurrent())
            return &entry;
    return nullptr;
}

} // namespace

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
    // Kept before use, so the program outlives any later load for this context, and pointers
    // handed out earlier stay valid.
    ShaderProgram* program = ShaderProgram::keep(std::make_unique<ShaderProgram>());
    // Recorded before its stages compile: a stage that fails leaves the context
    // with this program, and later batches do not build it again.
    if (ContextProgram* entry = currentContextProgram())
        entry->program = program;
    else
        spritePrograms.push_back({OwningContext::current(), program});
    // Compiles, links and leaves the program bound, with tex set to unit 0, the unit that the
    // batch's draw binds its texture to.
    program->buildTextured(vertexSource, fragmentSource);
}

ShaderProgram* SpriteBatchBase::spriteShader() {
    const ContextProgram* entry = currentContextProgram();
    return entry ? entry->program : nullptr;
}

// Raises; being noreturn, it lets requireRunning's callers continue with no return path after the
// check.
void SpriteBatchBase::notRunning() { platform::raise("Tried to draw when begin was not called"); }

// Explicit instantiation matching the extern template in the header, so other translation units
// using SpriteBatch link against this copy instead of instantiating their own.
template class SpriteBatchImpl<65536>;

} // namespace vexa::rendering
