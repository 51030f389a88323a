#pragma once

// Owners of OpenGL object names. Releasing a name does nothing while the
// binding has no entry point for it (no window was ever made), so a wrapper
// made without OpenGL can still be destroyed. Names are GLuint and counts
// GLsizei, spelled out so that wrappers need not include the binding.

#include "platform/uniquehandle.h"

namespace vexa::gl {

void deleteTexture(unsigned name);
void deleteFramebuffer(unsigned name);
void deleteRenderbuffer(unsigned name);
void deleteVertexArray(unsigned name);
void deleteBuffer(unsigned name);

using TextureName = platform::UniqueHandle<unsigned, deleteTexture>;
using FramebufferName = platform::UniqueHandle<unsigned, deleteFramebuffer>;
using RenderbufferName = platform::UniqueHandle<unsigned, deleteRenderbuffer>;
using VertexArrayName = platform::UniqueHandle<unsigned, deleteVertexArray>;
using BufferName = platform::UniqueHandle<unsigned, deleteBuffer>;

// One new name from a generator of its kind: `generate<TextureName>(glGenTextures)`.
template <class Name>
Name generate(void (*generator)(int, unsigned*)) {
    unsigned name = 0;
    generator(1, &name);
    return Name(name);
}

} // namespace vexa::gl
