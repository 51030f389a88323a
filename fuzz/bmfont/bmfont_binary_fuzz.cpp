// Feeds arbitrary blocks to the binary font reader: the first input byte holds
// the parse flags, the rest follows the file header "BMF" 3.

#include <cstdint>
#include <vector>

#include "bmfont/parsefnt.h"
#include "fuzz/bmfont/seedfont.h"
#include "fuzz/seedfiles.h"
#include "tools/bmfont/fontwriter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (auto folder = fuzzseeds::seedFolder()) {
        auto file = fontwriter::writeBinary(fuzzseeds::seedFont());
        // Drops the first four bytes of the written file, the header that LLVMFuzzerTestOneInput
        // puts back, so each seed is a flags byte followed by the blocks alone.
        std::vector<std::uint8_t> blocks(file.begin() + 4, file.end());
        for (std::uint8_t flags : {0, 1, 2, 4, 8, 15})
            fuzzseeds::writeSeed(folder, "binary" + std::to_string(flags), fuzzseeds::withFlags(flags, blocks));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The header is rebuilt for every input, so mutations never spend bytes on it and every input
    // reaches the blocks after it.
    std::vector<std::uint8_t> file{'B', 'M', 'F', 3};
    file.insert(file.end(), data + 1, data + size);
    try {
        // Only the bits that bmfont::skipNonChar covers are kept from the first byte; any other
        // flag bits are dropped.
        auto font = bmfont::parseFnt(file, static_cast<bmfont::ParseFlags>(data[0] & bmfont::skipNonChar));
        // Looks up a char by an id the parse itself produced, so the lookup runs over whatever
        // table the parsed blocks built.
        if (!font.chars.empty())
            font.getChar(font.chars.back().id);
        if (!font.kernings.empty())
            font.getKerning(font.kernings.back().first, font.kernings.back().second);
    } catch (const platform::Exception&) {
    }
    return 0;
}
