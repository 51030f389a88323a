#pragma once

// Owners of OpenGL object names. Releasing a name does nothing while the
// binding has no entry point for it (no window was ever made), so a wrapper
// made without OpenGL can still be destroyed. Names are GLuint and counts
// GLsizei, spelled out so that wrappers need not include the binding.

#include "vexa/rendering/owningcontext.h"

#include "platform/uniquehandle.h"

#include <utility>

namespace vexa::gl {

void deleteTexture(unsigned name);
void deleteFramebuffer(unsigned name);
void deleteRenderbuffer(unsigned name);
void deleteVertexArray(unsigned name);
void deleteBuffer(unsigned name);

// Owns one name of the context that was current when it was taken, and
// releases it with `Release` in that context, whichever is current then: in
// another window's context the same number names that context's object.
template <void (*Release)(unsigned)>
class ContextName {
public:
    ContextName() = default;
    explicit ContextName(unsigned name) : _name(name), _context(rendering::OwningContext::current()) {}
    ~ContextName() { dispose(); }
    ContextName(ContextName&& other) noexcept = default;
    ContextName& operator=(ContextName&& other) noexcept {
        if (this != &other) {
            dispose();
            _name = std::move(other._name);
            _context = other._context;
        }
        return *this;
    }
    ContextName(const ContextName&) = delete;
    ContextName& operator=(const ContextName&) = delete;

    unsigned get() const noexcept { return _name.get(); }
    bool valid() const noexcept { return _name.valid(); }
    // A context gone with its window is not released into: the name is dropped.
    void dispose() {
        if (!valid())
            return;
        _context.whileCurrent([this] { _name.dispose(); });
        _name.release();
    }
    // Gives the name up unreleased.
    unsigned release() noexcept { return _name.release(); }

private:
    platform::UniqueHandle<unsigned, Release> _name;
    rendering::OwningContext _context;
};

using TextureName = ContextName<deleteTexture>;
using FramebufferName = ContextName<deleteFramebuffer>;
using RenderbufferName = ContextName<deleteRenderbuffer>;
using VertexArrayName = ContextName<deleteVertexArray>;
using BufferName = ContextName<deleteBuffer>;

// One new name from a generator of its kind: `generate<TextureName>(glGenTextures)`.
template <class Name>
Name generate(void (*generator)(int, unsigned*)) {
    unsigned name = 0;
    generator(1, &name);
    return Name(name);
}

} // namespace vexa::gl
