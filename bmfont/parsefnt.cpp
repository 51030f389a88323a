/*
 * Chooses a reader from the data's first bytes, records the form code in the font, and hands that
 * font to the binary or text reader, which fills it in place.
 */
#include "bmfont/parsefnt.h"

#include <algorithm>
#include <string>

#include "bmfont/binaryform.h"
#include "bmfont/textform.h"

namespace bmfont {

namespace {

// Compared byte by byte, so data shorter than the prefix never matches, while "BMF" with nothing
// after it still does and is refused below.
bool startsWith(std::span<const std::uint8_t> data, std::string_view prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin(), [](char a, std::uint8_t b) {
               return static_cast<std::uint8_t>(a) == b;
           });
}

} // namespace

Font parseFnt(std::span<const std::uint8_t> data, ParseFlags flags) {
    Font font;
    if (startsWith(data, "BMF")) {
        font.type = Font::binaryForm;
        // "BMF" alone has no version byte to check.
        if (data.size() < 4)
            platform::raise<InvalidFormatException>("Font version is missing");
        font.fileVersion = data[3];
        // Only version 3 of the binary form is read. The version byte stays in the font.
        if (font.fileVersion != 3)
            platform::raise<InvalidFormatException>("Font version is not supported: " +
                                                    std::to_string(font.fileVersion));
        readBinaryForm(data, flags, font);
    } else if (startsWith(data, "<?xm")) {
        font.type = Font::xmlForm;
        platform::raise("xml parsing is not yet implemented");
    } else {
        font.type = Font::textForm;
        readTextForm(data, flags, font);
    }
    return font;
}

} // namespace bmfont
