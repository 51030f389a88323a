#pragma once

#include "vexa/core/transformable.h"
#include "vexa/rendering/idrawable.h"

namespace vexa::rendering {

class Texture;

// A transformable drawable with a texture (not owned; null = none).
class Shape : public core::Transformable, public IDrawable {
public:
    Texture*& texture() { return _texture; }
    Texture* texture() const { return _texture; }

protected:
    Texture* _texture = nullptr;
};

} // namespace vexa::rendering
