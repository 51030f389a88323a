#include "vexa/rendering/gifcodes.h"

#include "vexa/rendering/bitmap.h"
#include "support/pictures.h"
#include "support/raised.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vexa;
using namespace vexa::rendering;
using namespace vexa::test::pictures;

namespace {

// Codes of the given widths, packed from the lowest bit up.
Bytes packed(const std::vector<std::pair<int, int>>& codes) {
    Bytes bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (auto [code, width] : codes) {
        bits |= std::uint32_t(code) << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8)
            bytes.push_back(std::uint8_t(bits));
    }
    if (count > 0)
        bytes.push_back(std::uint8_t(bits));
    return bytes;
}

// A GIF of one `width` × `height` image with no colour table, whose data is
// `codes` in one block at the minimum code size 2: clear code 4, end code 5,
// the first entry 6, codes of 3 bits up to entry 7 and of 4 bits after.
Bytes gif(const std::vector<std::pair<int, int>>& codes, std::uint16_t width, std::uint16_t height) {
    Bytes bytes = {'G', 'I', 'F', '8', '9', 'a'};
    appendLittle(bytes, width, 2);
    appendLittle(bytes, height, 2);
    bytes.insert(bytes.end(), {0, 0, 0, ','});
    appendLittle(bytes, 0, 4);
    appendLittle(bytes, width, 2);
    appendLittle(bytes, height, 2);
    bytes.insert(bytes.end(), {0, 2});
    const Bytes data = packed(codes);
    bytes.push_back(std::uint8_t(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.insert(bytes.end(), {0, ';'});
    return bytes;
}

} // namespace

TEST(GifCodes, DataWhoseCodesTheDecoderWouldFollowRoundALoopIsRefused) {
    // 7 is no entry yet when it comes first; 6 then becomes 7's string and
    // one more pixel, pointing to 7; 0 makes entry 7, pointing to 6. The
    // decoder stops only at an entry that points to itself, and pushes 6, 7,
    // 6, ... past the end of its stack.
    const std::vector<std::pair<int, int>> loop = {{4, 3}, {7, 3}, {6, 3}, {0, 3}};
    struct Case {
        const char* what;
        Bytes bytes;
        bool refused;
    };
    const Case cases[] = {
        {"codes as an encoder writes them", gif({{4, 3}, {1, 3}, {1, 3}, {6, 3}, {0, 3}, {5, 4}}, 4, 4), false},
        {"a loop followed", gif({{4, 3}, {7, 3}, {6, 3}, {0, 3}, {6, 4}, {5, 4}}, 4, 4), true},
        // The decoder reads no code once it has every pixel of the image.
        {"a loop that the image ends before", gif({{4, 3}, {7, 3}, {6, 3}, {0, 3}, {6, 4}, {5, 4}}, 5, 1), false},
        {"a loop that the data ends before", gif(loop, 4, 4), false},
        {"a loop cleared before it is followed", gif({{4, 3}, {7, 3}, {6, 3}, {0, 3}, {4, 4}, {0, 3}, {6, 3}}, 4, 4),
         false},
        // Entry 6 points to itself: the decoder stops there with an error.
        {"an entry that points to itself", gif({{4, 3}, {6, 3}, {6, 3}, {6, 3}, {5, 3}}, 4, 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = test::writtenInTestFolder("picture.gif", c.bytes);
        const std::string message = test::raisedMessage([&] { Bitmap::load(path); });
        if (c.refused)
            EXPECT_EQ(message,
                      "Picture " + path + " holds GIF data whose codes loop, which the image library cannot decode");
        else
            EXPECT_EQ(message, "(nothing raised)");
    }
}

TEST(GifCodes, CodesFromBitsTheFileDoesNotHoldAreNotFollowed) {
    auto loops = [](const Bytes& data) {
        std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)> source(SDL_RWFromConstMem(data.data(), int(data.size())),
                                                                  &SDL_RWclose);
        return gifCodesLoop(source.get(), 8, 100);
    };
    // Blocks of one byte: the decoder refills its buffer with one byte and
    // reads a code of 9 bits, its last bit from whatever its memory held,
    // and goes on decoding.
    EXPECT_TRUE(loops(Bytes{1, 0x00, 1, 0x01, 0}));
    // No block: the one code read comes from its memory, and no other
    // follows.
    EXPECT_FALSE(loops(Bytes{0}));
}
