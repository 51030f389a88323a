#pragma once

namespace vexa::core {

// Implemented by every wrapper of a native resource.
class IVerifiable {
public:
    virtual ~IVerifiable() = default;
    // True while the object holds its native resource.
    virtual bool valid() const = 0;
};

} // namespace vexa::core
