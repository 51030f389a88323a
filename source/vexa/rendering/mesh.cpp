/*
 * Builds a mesh from lists that can be appended to, then uploads them into a vertex array whose
 * three buffers hold positions, texture coordinates and indices. `create` records a
 * `RenderableMesh` for the render target to draw, and `dispose` releases the GL names while
 * keeping the lists.
 */
#include "vexa/rendering/mesh.h"

#include "vexa/rendering/opengl.h"


namespace vexa::rendering {

using namespace gl;

std::uint32_t RenderableMesh::indexStride() const {
    if (!indexed)
        return 0;
    switch (indexType) {
    case GL_UNSIGNED_BYTE: return 1;
    case GL_UNSIGNED_SHORT: return 2;
    case GL_UNSIGNED_INT: return 4;
    // An index type not listed here also gives 0, as a non-indexed mesh does.
    default: return 0;
    }
}

void Mesh::addVertices(const std::vector<platform::vec3>& vertices) {
    _vertices.insert(_vertices.end(), vertices.begin(), vertices.end());
}

void Mesh::addIndices(const std::vector<std::uint32_t>& indices) {
    _indices.insert(_indices.end(), indices.begin(), indices.end());
}

void Mesh::addTexCoords(const std::vector<platform::vec2>& texCoords) {
    _texCoords.insert(_texCoords.end(), texCoords.begin(), texCoords.end());
}

void Mesh::dispose() {
    vao.dispose();
    for (BufferName& buffer : vbo)
        buffer.dispose();
    // Without `renderable`, drawing the mesh trips the validity invariant in the render target.
    renderable.reset();
}

void Mesh::create() {
    // Stride 0 in the attribute pointers below means tightly packed floats, which these sizes
    // guarantee.
    static_assert(sizeof(platform::vec3) == 12 && sizeof(platform::vec2) == 8);
    requireBound(glGenVertexArrays);
    // Assigning over names left by an earlier `create` releases them first, because move
    // assignment disposes.
    vao = generate<VertexArrayName>(glGenVertexArrays);
    glBindVertexArray(vao.get());
    for (BufferName& buffer : vbo)
        buffer = generate<BufferName>(glGenBuffers);

    glBindBuffer(GL_ARRAY_BUFFER, vbo[0].get());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_vertices.size() * sizeof(platform::vec3)), _vertices.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);

    glBindBuffer(GL_ARRAY_BUFFER, vbo[1].get());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_texCoords.size() * sizeof(platform::vec2)), _texCoords.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);

    // The element buffer binding is stored in the bound vertex array, so it must be made before
    // the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo[2].get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_indices.size() * sizeof(std::uint32_t)), _indices.data(),
                 GL_STATIC_DRAW);

    // Unbinding keeps later buffer binds from changing this vertex array.
    glBindVertexArray(0);
    // `count` is the number of indices; start 0 and the triangle type come from the struct's
    // defaults.
    renderable = RenderableMesh(vao.get(), std::uint32_t(_indices.size()), true);
}

} // namespace vexa::rendering
