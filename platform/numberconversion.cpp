#include "numberconversion.h"

#include <string>

namespace platform {

void raiseNotANumber(std::string_view text, bool isSigned, int bits, SourcePlace where) {
    raise<ConversionException>("Not a " + std::string(isSigned ? "signed " : "unsigned ") + std::to_string(bits) +
                                   "-bit decimal number: \"" + std::string(text) + "\"",
                               where);
}

} // namespace platform
