#pragma once

#include "vexa/core/idisposable.h"
#include "vexa/core/iverifiable.h"
#include "vexa/rendering/mesh.h"
#include "vexa/rendering/shape.h"

#include <optional>

namespace vexa::rendering {

// A textured rectangle of `size` with the texture rectangle `texCoords`
// (left, top, right, bottom), drawn with its model matrix applied first.
class RectangleShape : public Shape, public core::IDisposable, public core::IVerifiable {
public:
    // A unit rectangle with its mesh built; needs a current context, and
    // raises the failure of gl::requireBound before any window bound OpenGL.
    RectangleShape();
    RectangleShape(RectangleShape&&) noexcept = default;
    RectangleShape& operator=(RectangleShape&&) noexcept = default;

    static RectangleShape create(platform::vec2 position, platform::vec2 size);
    static RectangleShape create(Texture* texture, platform::vec2 position, platform::vec2 size);
    static RectangleShape create(Texture* texture, platform::vec2 position, platform::vec2 size,
                                 platform::vec4 texCoords);

    // Stops the program with "Mesh not valid!" when the mesh is disposed or missing.
    void draw(IRenderTarget& target, ShaderProgram* shader) override;

    bool valid() const override { return _mesh && _mesh->valid(); }
    // Changes take effect at the next `create()`.
    platform::vec2& size() { return _size; }
    platform::vec4& texCoords() { return _texCoords; }
    const std::optional<Mesh>& mesh() const { return _mesh; }

    // Disposes the mesh and drops it; a second call does nothing.
    void dispose() override;
    // Rebuilds the mesh from `size` and `texCoords`.
    void create();

private:
    std::optional<Mesh> _mesh;
    platform::vec4 _texCoords{0, 0, 1, 1};
    platform::vec2 _size{1, 1};
};

} // namespace vexa::rendering
