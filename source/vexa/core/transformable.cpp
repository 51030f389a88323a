/*
 * Every setter and relative change stores its value and marks the matrix stale; `transform`
 * composes the cached matrix only while it is marked, so any number of changes between two
 * `transform` calls costs one composition, and a call with no change in between returns the cache.
 */
#include "vexa/core/transformable.h"

#include "platform/failure.h"

namespace vexa::core {

void Transformable::rotate(float amount) {
    _rotation += amount;
    _needsChange = true;
}

void Transformable::scale(vec2 amount) {
    _scale += amount;
    _needsChange = true;
}

void Transformable::move(vec2 amount) {
    _position += amount;
    _needsChange = true;
}

mat4 Transformable::transform() const {
    if (_needsChange) {
        _transform = platform::scaling(_scale.x, _scale.y, 1) * platform::translation(_position.x, _position.y, 0) *
                     platform::rotationZ(_rotation) * platform::translation(-_origin.x, -_origin.y, 0);
        // Checked only when the matrix is rebuilt, so a non-finite value, such as an infinite
        // scale, stops the program at the next `transform` and not in the setter that stored it.
        platform::invariant(_transform.allFinite());
        _needsChange = false;
    }
    return _transform;
}

void Transformable::position(vec2 value) {
    _position = value;
    _needsChange = true;
}

void Transformable::origin(vec2 value) {
    _origin = value;
    _needsChange = true;
}

void Transformable::scaling(vec2 value) {
    _scale = value;
    _needsChange = true;
}

void Transformable::rotation(float value) {
    _rotation = value;
    _needsChange = true;
}

} // namespace vexa::core
