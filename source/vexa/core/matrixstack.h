#pragma once

// The per-thread model and projection matrix stacks whose tops every draw
// call uploads as "transform" and "projection".

#include "platform/linalg.h"

#include <vector>

namespace vexa {

using platform::mat4;

class MatrixStack {
public:
    explicit MatrixStack(const mat4& initial) : _top(initial) {}

    mat4& top() { return _top; }
    const mat4& top() const { return _top; }
    void set(const mat4& m) { _top = m; }

    // Saves a copy of the top; the top stays as it is.
    void push() { _saved.push_back(_top); }
    // Restores the most recently saved copy; popping with nothing saved stops
    // the program with "popped too often from matrix stack".
    void pop();

    // How many copies are saved.
    size_t depth() const { return _saved.size(); }

private:
    mat4 _top;
    std::vector<mat4> _saved;
};

// The unit square with y growing downwards: the projection top every thread starts with.
inline constexpr mat4 initialProjection = platform::orthographic(0, 1, 1, 0, -1, 1);

// Model transform: starts as the identity on every thread.
extern thread_local MatrixStack matrixStack;
// Projection: starts as `initialProjection` on every thread; the window replaces it with one in pixels.
extern thread_local MatrixStack projectionStack;

// Unused by the system; rotation, scaling and translation in the plane applied after `m`.
mat4 rotate2d(const mat4& m, float angle);
mat4 scale2d(const mat4& m, float x, float y);
mat4 translate2d(const mat4& m, float x, float y);

} // namespace vexa
