#pragma once

#include "vexa/core/idisposable.h"
#include "vexa/core/iverifiable.h"
#include "vexa/rendering/globjects.h"
#include "platform/linalg.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vexa::rendering {

// One draw call: what the render target turns into glDrawElements or glDrawArrays.
struct RenderableMesh {
    std::uint32_t bufferID = 0;        // vertex array object
    std::uint32_t count = 0;           // indices (indexed) or vertices to draw
    std::uint32_t start = 0;           // first index or first vertex
    std::uint32_t primitiveType = 4;   // GL_TRIANGLES
    bool indexed = true;               // draw elements from the vertex array's index buffer
    std::uint32_t indexType = 5125;    // GL_UNSIGNED_INT
    std::vector<std::uint32_t> vbos;   // buffer names; the system leaves it empty

    RenderableMesh() = default;
    RenderableMesh(std::uint32_t bufferID, std::uint32_t count, bool indexed)
        : bufferID(bufferID), count(count), indexed(indexed) {}
    RenderableMesh(std::uint32_t bufferID, std::vector<std::uint32_t> vbos, std::uint32_t count)
        : bufferID(bufferID), count(count), vbos(std::move(vbos)) {}

    // Bytes per index: 1, 2 or 4 by `indexType`; 0 when not indexed or for another type.
    std::uint32_t indexStride() const;
};

// Positions (attribute 0), texture coordinates (attribute 1) and 32-bit
// indices uploaded into a vertex array with three buffers.
class Mesh : public core::IDisposable, public core::IVerifiable {
public:
    Mesh() = default;

    const std::vector<platform::vec3>& vertices() const { return _vertices; }
    const std::vector<std::uint32_t>& indices() const { return _indices; }
    const std::vector<platform::vec2>& texCoords() const { return _texCoords; }
    // Made by `create`, gone after `dispose` or once moved out.
    bool valid() const override { return vao.valid(); }

    void addVertex(platform::vec3 vertex) { _vertices.push_back(vertex); }
    void addVertices(const std::vector<platform::vec3>& vertices);
    void addIndex(std::uint32_t index) { _indices.push_back(index); }
    void addIndices(const std::vector<std::uint32_t>& indices);
    void addTexCoord(platform::vec2 texCoord) { _texCoords.push_back(texCoord); }
    void addTexCoords(const std::vector<platform::vec2>& texCoords);

    // Deletes the vertex array and its buffers once; the lists stay.
    void dispose() override;
    // Uploads the lists and makes `renderable` (triangles from index 0).
    void create();

    std::optional<RenderableMesh> renderable;
    gl::VertexArrayName vao;
    std::array<gl::BufferName, 3> vbo; // positions, texture coordinates, indices

private:
    std::vector<platform::vec3> _vertices;
    std::vector<platform::vec3> _normals; // nothing fills or uploads them
    std::vector<platform::vec2> _texCoords;
    std::vector<std::uint32_t> _indices;
};

} // namespace vexa::rendering
