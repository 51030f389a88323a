/*
 * Implements the render target's shared drawing calls. Every call first asks `canDraw`, so a
 * closed window skips all GL work, then binds the target. The `Mesh` overload checks the mesh and
 * forwards to the `RenderableMesh` overload, which picks the program, uploads the stack tops,
 * binds the vertex array and draws either indexed or from plain arrays.
 */
#include "vexa/rendering/irendertarget.h"

#include "vexa/core/matrixstack.h"
#include "vexa/rendering/idrawable.h"
#include "vexa/rendering/mesh.h"
#include "vexa/rendering/opengl.h"
#include "vexa/rendering/shaderprogram.h"

#include "platform/failure.h"

#include <cstdint>

namespace vexa::rendering {

using namespace gl;

void IRenderTarget::clear(float r, float g, float b) {
    if (!canDraw())
        return;
    bind();
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void IRenderTarget::draw(IDrawable& drawable, ShaderProgram* shader) {
    if (!canDraw())
        return;
    bind();
    drawable.draw(*this, shader);
}

void IRenderTarget::draw(const Mesh& mesh, ShaderProgram* shader) {
    // `valid` looks only at the vertex array, but `create` sets `renderable` with it and `dispose`
    // resets both, so this guards the dereference below.
    platform::invariant(mesh.valid(), "Mesh not valid!");
    draw(*mesh.renderable, shader);
}

void IRenderTarget::draw(const RenderableMesh& mesh, ShaderProgram* shader) {
    if (!canDraw())
        return;
    bind();
    if (!shader)
        shader = ShaderProgram::defaultShader();
    platform::invariant(shader != nullptr, "no default shader program on this thread");
    shader->bind();
    shader->set("transform", matrixStack.top());
    shader->set("projection", projectionStack.top());
    glBindVertexArray(mesh.bufferID);
    if (mesh.indexed) {
        // The byte offset is a 32-bit product, as the index buffer is addressed.
        std::uint32_t offset = mesh.start * mesh.indexStride();
        glDrawElements(mesh.primitiveType, GLsizei(mesh.count), mesh.indexType,
                       reinterpret_cast<const void*>(std::uintptr_t(offset)));
    } else {
        glDrawArrays(mesh.primitiveType, GLint(mesh.start), GLsizei(mesh.count));
    }
}

} // namespace vexa::rendering
