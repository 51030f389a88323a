#pragma once

// The one owner of a native handle: a window, a surface, a music stream or an
// OpenGL object name. Wrappers hold one instead of writing their own move,
// dispose and destructor, and a constructor that raises after it acquired a
// handle releases it as its members unwind.

#include <utility>

namespace platform {

// Owns one handle of type `T` and releases it with `Release` exactly once: in
// `dispose`, when another handle is moved in, or in the destructor. `Null` is
// the value that holds nothing; moving leaves the source holding it.
template <class T, auto Release, T Null = T{}>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T value) noexcept : _value(value) {}
    ~UniqueHandle() { dispose(); }
    UniqueHandle(UniqueHandle&& other) noexcept : _value(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            dispose();
            _value = other.release();
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    T get() const noexcept { return _value; }
    bool valid() const noexcept { return _value != Null; }
    void dispose() { if (valid()) Release(release()); }
    // Gives the handle up unreleased.
    T release() noexcept { return std::exchange(_value, Null); }

private:
    T _value = Null;
};

} // namespace platform
