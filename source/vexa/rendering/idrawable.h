#pragma once

namespace vexa::rendering {

class IRenderTarget;
class ShaderProgram;

// Everything that can draw itself on a render target.
class IDrawable {
public:
    virtual ~IDrawable() = default;
    // Draws on `target` with `shader`; null means the thread's default program.
    virtual void draw(IRenderTarget& target, ShaderProgram* shader) = 0;
};

} // namespace vexa::rendering
