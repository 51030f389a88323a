#pragma once

#include "vexa/core/idisposable.h"
#include "vexa/core/iverifiable.h"
#include "vexa/rendering/idrawable.h"

#include <string>

namespace vexa::font {

// A piece of text that draws itself with the font that made it.
class IText : public rendering::IDrawable, public core::IDisposable, public core::IVerifiable {
public:
    virtual float scale() const = 0;
    virtual void scale(float value) = 0;
    // UTF-8.
    virtual const std::string& text() const = 0;
    virtual void text(std::string value) = 0;
};

} // namespace vexa::font
