#pragma once

#include "vexa/core/idisposable.h"
#include "vexa/core/iverifiable.h"

#include "platform/linalg.h"

#include <memory>
#include <string>
#include <string_view>

namespace vexa::font {

class IText;

// A font that measures text and makes drawable texts from it.
class IFont : public core::IDisposable, public core::IVerifiable {
public:
    virtual void load(const std::string& file, int sizeInPt) = 0;
    virtual std::unique_ptr<IText> render(const std::string& text, float scale) = 0;
    virtual std::unique_ptr<IText> renderMultiline(const std::string& text, float scale) = 0;
    // Width and height of `text` (UTF-8) as one line, times `scale`.
    virtual platform::vec2 measureText(std::string_view text, float scale) const = 0;
    // Width and height of `text` split into lines at each line feed, times `scale`.
    virtual platform::vec2 measureTextMultiline(std::string_view text, float scale) const = 0;
};

} // namespace vexa::font
