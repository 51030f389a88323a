#include "numberconversion.h"

#include <string>

namespace platform {

void raiseNotANumber(std::string_view text, bool isSigned, int bits, SourcePlace where) {
    raise<ConversionException>("Cannot convert \"" + std::string(text) + "\" to " +
                                   (isSigned ? "a signed " : "an unsigned ") + std::to_string(bits) + "-bit integer",
                               where);
}

} // namespace platform
