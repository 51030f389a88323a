/*
 * Gives an offscreen render target that draws into a texture. `create` makes a framebuffer with
 * the texture as its colour attachment and a depth renderbuffer of the same size, and sets a
 * projection in pixel units. `bind` sends drawing there with a viewport as large as the texture.
 * `resize` releases everything and creates it again.
 */
#include "vexa/rendering/offscreenpicture.h"

#include "vexa/core/matrixstack.h"
#include "vexa/rendering/opengl.h"

#include "platform/failure.h"

namespace vexa::rendering {

using namespace gl;

void OffscreenPicture::bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer.get());
    // The viewport takes the texture's size, so it follows the size given to the last `create`.
    glViewport(0, 0, GLsizei(_texture.width()), GLsizei(_texture.height()));
}

void OffscreenPicture::create(int width, int height) {
    requireBound(glGenFramebuffers);
    _framebuffer = generate<FramebufferName>(glGenFramebuffers);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer.get());
    _texture = Texture();
    // The filters are set before the texture is created, and nearest filtering keeps pixels sharp
    // when the picture is sampled.
    _texture.minFilter = _texture.magFilter = int(TextureFilterMode::Nearest);
    _texture.create(unsigned(width), unsigned(height), int(GL_RGB), {});
    _depth = generate<RenderbufferName>(glGenRenderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, _depth.get());
    // The depth storage matches the texture's size, as a complete framebuffer needs.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture.id(), 0);
    const GLenum buffers[] = {GL_COLOR_ATTACHMENT0};
    glDrawBuffers(1, buffers);
    // Sets the global projection stack to span 0 to width and 0 to height of this picture.
    projectionStack.set(platform::orthographic(0, float(width), float(height), 0, -1, 1));
    // The status is checked only after both attachments and the draw buffer are set.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        platform::raise("Invalid Framebuffer");
}

void OffscreenPicture::resize(int width, int height) {
    // Releasing first means the old framebuffer, depth buffer and texture do not stay alive beside
    // the new ones.
    dispose();
    create(width, height);
}

void OffscreenPicture::dispose() {
    _framebuffer.dispose();
    _depth.dispose();
    _texture.dispose();
}

} // namespace vexa::rendering
