#pragma once

namespace vexa::rendering {

class IDrawable;
class Mesh;
class ShaderProgram;
class Texture;
struct RenderableMesh;

// What all drawing goes through (the window is the system's one target).
// The draw calls upload the tops of `matrixStack` and `projectionStack` as
// the uniforms "transform" and "projection".
class IRenderTarget {
public:
    virtual ~IRenderTarget() = default;

    // Makes the target the destination of drawing (framebuffer and viewport).
    virtual void bind() = 0;
    virtual void resize(int width, int height) = 0;
    virtual void create(int width, int height) = 0;
    // The texture that holds the target's picture.
    virtual Texture& texture() = 0;
    // False once there is nothing left to draw into (a closed window): the
    // clear and draw calls below then do nothing at all.
    virtual bool canDraw() const { return true; }

    // Binds, then clears the colour buffer only to (r, g, b, 1).
    void clear(float r, float g, float b);
    // Binds, then lets the drawable draw itself; `shader` is passed on as it is.
    void draw(IDrawable& drawable, ShaderProgram* shader);
    void draw(const Mesh& mesh, ShaderProgram* shader);
    // The draw call: binds, uses `shader` (null: the default program), sets
    // "transform" and "projection", binds the mesh's vertex array and draws.
    // Binds no texture; leaves target, program and vertex array bound.
    void draw(const RenderableMesh& mesh, ShaderProgram* shader);
};

} // namespace vexa::rendering
