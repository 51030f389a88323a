#pragma once

#include "platform/linalg.h"

namespace vexa::core {

using platform::mat4;
using platform::vec2;

// Position, origin, scale and rotation of an object, and the model matrix
// made from them, composed lazily at the first `transform` after a change.
class Transformable {
public:
    virtual ~Transformable() = default;

    void rotate(float amount);
    // Adds to the scale factors (componentwise addition, not multiplication).
    void scale(vec2 amount);
    void move(vec2 amount);

    // scaling(scale) × translation(position) × rotation × translation(−origin):
    // the scale applies after the translation, so it scales the position too.
    // A non-finite element is a programming error and stops the program.
    mat4 transform() const;

    void position(vec2 value);
    vec2 position() const { return _position; }
    void origin(vec2 value);
    vec2 origin() const { return _origin; }
    void scaling(vec2 value);
    vec2 scaling() const { return _scale; }
    void rotation(float value);
    float rotation() const { return _rotation; }

private:
    mutable mat4 _transform = mat4::identity();
    vec2 _origin{0, 0};
    vec2 _position{0, 0};
    vec2 _scale{1, 1};
    float _rotation = 0;
    mutable bool _needsChange = true;
};

} // namespace vexa::core
