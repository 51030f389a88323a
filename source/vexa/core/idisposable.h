#pragma once

namespace vexa::core {

// Implemented by the wrappers of native resources that release them.
class IDisposable {
public:
    virtual ~IDisposable() = default;
    // Releases the native resource; calling it again does nothing.
    virtual void dispose() = 0;
};

} // namespace vexa::core
