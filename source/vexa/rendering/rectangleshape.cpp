/*
 * Builds a rectangle as a four-corner mesh from the shape's size and texture rectangle, and draws
 * it through a render target under the shape's transform. Each factory sets the fields and then
 * calls create(), which replaces any earlier mesh, so the mesh follows the latest fields.
 */
#include "vexa/rendering/rectangleshape.h"

#include "vexa/core/matrixstack.h"
#include "vexa/rendering/irendertarget.h"
#include "vexa/rendering/texture.h"

#include "platform/failure.h"
#include "platform/scopeguard.h"

namespace vexa::rendering {

RectangleShape::RectangleShape() : _mesh(std::in_place) { create(); }

RectangleShape RectangleShape::create(platform::vec2 position, platform::vec2 size) {
    return create(nullptr, position, size);
}

RectangleShape RectangleShape::create(Texture* texture, platform::vec2 position, platform::vec2 size) {
    // The default constructor has already built a mesh from the default fields; the create() call
    // below disposes it and builds one from these.
    RectangleShape shape;
    shape._texture = texture;
    shape.position(position);
    shape._size = size;
    shape.create();
    return shape;
}

RectangleShape RectangleShape::create(Texture* texture, platform::vec2 position, platform::vec2 size,
                                      platform::vec4 texCoords) {
    RectangleShape shape;
    shape._texture = texture;
    shape.position(position);
    shape._size = size;
    shape._texCoords = texCoords;
    shape.create();
    return shape;
}

void RectangleShape::create() {
    if (_mesh)
        _mesh->dispose();
    _mesh.emplace();
    auto [w, h] = _size;
    // For example, size (4, 2) gives corners (0,0), (4,0), (4,2) and (0,2), in the same order as
    // the texture corners below.
    _mesh->addVertices({{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}});
    auto [left, top, right, bottom] = _texCoords;
    _mesh->addTexCoords({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
    // These are two triangles, 0-1-2 and 0-2-3, which share the diagonal from corner 0 to corner
    // 2.
    _mesh->addIndices({0, 1, 2, 0, 2, 3});
    _mesh->create();
}

void RectangleShape::draw(IRenderTarget& target, ShaderProgram* shader) {
    platform::invariant(valid(), "Mesh not valid!");
    matrixStack.push();
    matrixStack.set(matrixStack.top() * transform());
    // The guard pops the pushed matrix even if binding or drawing throws.
    platform::ScopeGuard pop([] { matrixStack.pop(); });
    if (_texture)
        _texture->bind(0);
    target.draw(*_mesh, shader);
}

void RectangleShape::dispose() {
    if (!valid())
        return;
    _mesh->dispose();
    _mesh.reset();
}

} // namespace vexa::rendering
