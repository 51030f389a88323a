#pragma once

#include "vexa/rendering/globjects.h"
#include "vexa/rendering/irendertarget.h"
#include "vexa/rendering/texture.h"

namespace vexa::rendering {

// The picture all drawing of a frame goes into before the window shows it: a
// framebuffer with an RGB colour texture (nearest filtering) and an unsized
// depth renderbuffer. The window draws into one; the rendering tests draw
// into the same kind, so that what they read back is what the game draws.
class OffscreenPicture : public IRenderTarget {
public:
    OffscreenPicture() = default;
    // Raises as `create` does.
    OffscreenPicture(int width, int height) { create(width, height); }

    // Makes the framebuffer current with a viewport over the whole picture.
    void bind() override;
    // Builds the picture, leaves its framebuffer current and sets the top of
    // `projectionStack` to pixels: origin at the top left, y downwards.
    // Raises "Invalid Framebuffer" when it is incomplete, the texture's
    // failure when no texture was had, and the failure of gl::requireBound
    // before any window bound OpenGL.
    void create(int width, int height) override;
    // Releases the picture, then builds it again at the new size.
    void resize(int width, int height) override;
    Texture& texture() override { return _texture; }

    // Releases framebuffer, depth buffer and texture; a second call releases nothing.
    void dispose();
    bool valid() const { return _framebuffer.valid(); }
    unsigned framebuffer() const { return _framebuffer.get(); }
    int width() const { return int(_texture.width()); }
    int height() const { return int(_texture.height()); }

private:
    gl::FramebufferName _framebuffer;
    gl::RenderbufferName _depth;
    Texture _texture;
};

} // namespace vexa::rendering
