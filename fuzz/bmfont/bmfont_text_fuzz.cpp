// Feeds arbitrary text to the font reader: the first input byte holds the
// parse flags, the rest is the descriptor.

#include <cstdint>
#include <string>
#include <vector>

#include "bmfont/parsefnt.h"
#include "fuzz/bmfont/seedfont.h"
#include "fuzz/seedfiles.h"
#include "tools/bmfont/fontwriter.h"

namespace {

// Copies the text into the byte vector that withFlags and writeSeed take.
std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (auto folder = fuzzseeds::seedFolder()) {
        auto text = fontwriter::writeText(fuzzseeds::seedFont());
        for (std::uint8_t flags : {0, 1, 2, 4, 8, 15})
            fuzzseeds::writeSeed(folder, "text" + std::to_string(flags), fuzzseeds::withFlags(flags, bytes(text)));
        // A second form of the same descriptor with every newline written as "\r\n", seeded with
        // flags 0, so the corpus starts with both line endings.
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        fuzzseeds::writeSeed(folder, "text_crlf", fuzzseeds::withFlags(0, bytes(crlf)));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no flags byte, and without this return the span below would get a size
    // that wraps around.
    if (size == 0)
        return 0;
    // Unlike the binary target, nothing is put in front: the input after the flags byte is passed
    // through as it is, without a copy.
    std::span<const std::uint8_t> text(data + 1, size - 1);
    try {
        // The same mask as in the binary target, so both targets keep the same flag bits.
        auto font = bmfont::parseFnt(text, static_cast<bmfont::ParseFlags>(data[0] & bmfont::skipNonChar));
        if (!font.chars.empty())
            font.getChar(font.chars.front().id);
    } catch (const platform::Exception&) {
    }
    return 0;
}
