/*
 * Defines the per-thread stacks and their pop, plus plane transforms built by premultiplying.
 */
#include "vexa/core/matrixstack.h"

#include "platform/failure.h"

namespace vexa {

thread_local MatrixStack matrixStack{mat4::identity()};
thread_local MatrixStack projectionStack{initialProjection};

void MatrixStack::pop() {
    platform::invariant(!_saved.empty(), "popped too often from matrix stack");
    // Copies the saved matrix before pop_back, because back() refers to the element being removed.
    _top = _saved.back();
    _saved.pop_back();
}

// Putting the rotation on the left makes it act on points after `m` does.
mat4 rotate2d(const mat4& m, float angle) { return platform::rotationZ(angle) * m; }

mat4 scale2d(const mat4& m, float x, float y) { return platform::scaling(x, y, 1) * m; }

mat4 translate2d(const mat4& m, float x, float y) { return platform::translation(x, y, 0) * m; }

} // namespace vexa
