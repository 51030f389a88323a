/*
 * Checks declaredSize, which reads a picture's width and height from its header before any
 * decoding, against pictures built for each format, and checks that Bitmap::load agrees with it.
 * The refusals that rest on the declared size are tested next: too large for the largest texture,
 * too large to hold, and a format whose size cannot be read. Truncated headers must be refused,
 * still report the whole picture's size, or be left to a reader that fails. XCF files that would
 * send the reader past the file or into unset memory must be refused. For GIF, the measured image
 * must be the one the reader decodes.
 */
#include "vexa/rendering/picturesize.h"

#include "vexa/rendering/bitmap.h"
#include "support/pictures.h"
#include "support/raised.h"
#include "support/testfolder.h"

#include <SDL2/SDL_rwops.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vexa;
using namespace vexa::rendering;
using namespace vexa::test::pictures;

namespace {

// Wraps the bytes in a read-only SDL stream that the unique_ptr closes, and passes no extension
// unless one is given.
DeclaredSize declared(const Bytes& bytes, std::string_view extension = "") {
    std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)> source(SDL_RWFromConstMem(bytes.data(), int(bytes.size())),
                                                              &SDL_RWclose);
    return declaredSize(source.get(), extension);
}

Bytes text(std::string_view characters) { return Bytes(characters.begin(), characters.end()); }

// One builder per format, called with the sides and whether to include pixels, and the format name
// declaredSize must report.
struct FormatCase {
    const char* name;
    Bytes (*picture)(std::uint32_t width, std::uint32_t height, bool pixels);
    const char* format;
};

// TIFF variants in both byte orders, with the size fields of TIFF type 3 (short) or 4 (long).
Bytes tiffLittleShort(std::uint32_t w, std::uint32_t h, bool p) { return tiff(w, h, p, false, 3); }
Bytes tiffBigLong(std::uint32_t w, std::uint32_t h, bool p) { return tiff(w, h, p, true, 4); }
Bytes tiffBigShort(std::uint32_t w, std::uint32_t h, bool p) { return tiff(w, h, p, true, 3); }
Bytes tiffLittleLong(std::uint32_t w, std::uint32_t h, bool p) { return tiff(w, h, p, false, 4); }

// `name` is the file name written to the test folder, whose extension the loader sees.
const FormatCase formats[] = {
    {"little-short.tif", tiffLittleShort, "TIF"}, {"big-long.tif", tiffBigLong, "TIF"},
    {"big-short.tif", tiffBigShort, "TIF"},       {"little-long.tif", tiffLittleLong, "TIF"},
    {"lossless.webp", webpLossless, "WEBP"},      {"extended.webp", webpExtended, "WEBP"},
    {"picture.ico", ico, "ICO"},                  {"picture.cur", cur, "CUR"},
    {"picture.pcx", pcx, "PCX"},                  {"interleaved.lbm", ilbm, "LBM"},
    {"packed.lbm", pbm, "LBM"},                   {"picture.xcf", xcf, "XCF"},
    {"picture.xv", xv, "XV"},                     {"picture.svg", svg, "SVG"},
};

} // namespace

TEST(PictureSize, EveryFormatTheLibraryReadsLoadsAtTheSizeItsHeaderDeclares) {
    for (const FormatCase& format : formats) {
        SCOPED_TRACE(format.name);
        // Bitmaps of eight planes are read in words of 16 pixels.
        const std::uint32_t width = format.picture == ilbm || format.picture == pbm ? 16 : 5, height = 3;
        const Bytes bytes = format.picture(width, height, true);
        const DeclaredSize size = declared(bytes);
        EXPECT_EQ(size.kind, DeclaredSize::Kind::Measured);
        EXPECT_EQ(size.format, format.format);
        EXPECT_EQ(size.size.width, width);
        EXPECT_EQ(size.size.height, height);
        // The largest-texture limit equals the width, so a picture exactly at the limit must still
        // load.
        Bitmap bitmap = Bitmap::load(test::writtenInTestFolder(format.name, bytes), int(width));
        EXPECT_EQ(bitmap.width(), int(width));
        EXPECT_EQ(bitmap.height(), int(height));
    }
}

TEST(PictureSize, EveryFormatIsRefusedByTheSizeItsHeaderDeclaresBeforeDecoding) {
    // Each reader would first make room for every pixel the header declares.
    constexpr int largest = 1000;
    for (const FormatCase& format : formats) {
        SCOPED_TRACE(format.name);
        // 3000 × 2 against a limit of 1000.
        const std::string path = test::writtenInTestFolder(format.name, format.picture(3000, 2, false));
        // The bitplane formats round the width up to whole words of 16, so 3000 becomes 188 × 16 =
        // 3008.
        EXPECT_EQ(test::raisedMessage([&] { Bitmap::load(path, largest); }),
                  "Picture " + path + " is " + (format.picture == ilbm || format.picture == pbm ? "3008" : "3000") +
                      " x 2 pixels, larger than the largest texture of 1000 pixels a side");
        // Only the lossless bitstream's sides stop at 16384.
        if (format.picture == webpLossless)
            continue;
        // Overwrites the same path with a 60000 × 60000 header and loads it with no limit, so only
        // the pixel count can refuse it.
        test::writtenInTestFolder(format.name, format.picture(60000, 60000, false));
        EXPECT_EQ(test::raisedMessage([&] { Bitmap::load(path); }),
                  "Picture " + path + " is 60000 x 60000 pixels, more than a picture can hold");
    }
    // The lossy bitstream keeps its sides under 16384, so only the texture limit is tested for it.
    const std::string lossy = test::writtenInTestFolder("lossy.webp", webpLossy(16383, 2, false));
    EXPECT_EQ(test::raisedMessage([&] { Bitmap::load(lossy, largest); }),
              "Picture " + lossy + " is 16383 x 2 pixels, larger than the largest texture of 1000 pixels a side");
}

TEST(PictureSize, SizesAsTheReadersTakeThem) {
    struct Case {
        const char* what;
        Bytes bytes;
        PictureSize size;
    };
    // ILBM 17 rounds to 32 and PBM 5 to 16. 1 in is 96 pixels, and 10 mm is 37.8, rounded up to
    // 38. The inner <svg> sets only the width, so the height stays 3. 4294967301 is 2^32 + 5,
    // which cuts to 5.
    const Case cases[] = {
        {"an ILBM's width in whole words", ilbm(17, 3, true), {32, 3}},
        {"a PBM's width in whole words", pbm(5, 3, true), {16, 3}},
        {"an SVG's size in inches and millimetres",
         text("<svg width=\"1in\" height=\"10mm\"><rect width=\"5\" height=\"3\"/></svg>"), {96, 38}},
        {"an SVG's fractions rounded up",
         text("<svg width='5.5' height=\"3.2\"><rect width=\"5\" height=\"3\"/></svg>"), {6, 4}},
        {"an SVG's view box for the side its size leaves out",
         text("<svg height=\"3\" viewBox=\"0,0,7.5,9\"><rect width=\"5\" height=\"3\"/></svg>"), {8, 3}},
        {"the last <svg> element's size",
         text("<svg width=\"5\" height=\"3\"><svg width=\"70\"><rect width=\"5\" height=\"3\"/></svg></svg>"),
         {70, 3}},
        {"no <svg> element in a comment",
         text("<svg width=\"5\" height=\"3\"><!-- <svg width=\"70\"> --><rect width=\"5\" height=\"3\"/></svg>"),
         {5, 3}},
        {"an XV thumbnail's sides cut to 32 bits",
         text("P7 332\n#END_OF_COMMENTS\n4294967301 3 255\n" + std::string(15, '\x1C')), {5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeclaredSize size = declared(c.bytes);
        EXPECT_EQ(size.kind, DeclaredSize::Kind::Measured);
        EXPECT_EQ(size.size.width, c.size.width);
        EXPECT_EQ(size.size.height, c.size.height);
        // The reader agrees.
        Bitmap bitmap = Bitmap::load(test::writtenInTestFolder("size", c.bytes));
        EXPECT_EQ(bitmap.width(), int(c.size.width));
        EXPECT_EQ(bitmap.height(), int(c.size.height));
    }
}

TEST(PictureSize, HeadersCutShortAreRefusedOrLeftToAReaderThatFails) {
    for (const FormatCase& format : formats) {
        SCOPED_TRACE(format.name);
        const Bytes whole = format.picture(5, 3, true);
        const DeclaredSize full = declared(whole);
        // Cuts each picture at every length below 160 bytes, or below its whole length if shorter.
        for (std::size_t length = 1; length < std::min<std::size_t>(whole.size(), 160); ++length) {
            SCOPED_TRACE(length);
            const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
            const DeclaredSize size = declared(cut);
            const std::string path = test::writtenInTestFolder(format.name, cut);
            const std::string message = test::raisedMessage([&] { Bitmap::load(path); });
            // Unmeasured must be refused by name; Measured must still declare the whole picture's
            // size; any other kind must make load raise something.
            if (size.kind == DeclaredSize::Kind::Unmeasured) {
                EXPECT_EQ(message, "Picture " + path + " is in the " + std::string(format.format) +
                                       " format, whose size cannot be read before decoding");
            } else if (size.kind == DeclaredSize::Kind::Measured) {
                // What is left of the header still declares the whole picture's size.
                EXPECT_EQ(size.size.width, full.size.width);
                EXPECT_EQ(size.size.height, full.size.height);
            } else {
                EXPECT_NE(message, "(nothing raised)");
            }
        }
    }
    // Headers cut inside the fields of the size.
    auto head = [](const Bytes& bytes, std::size_t length) {
        return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
    };
    // Each is cut within its size fields, or holds no size at all, and must be Unmeasured.
    const Bytes cuts[] = {head(tiffLittleShort(5, 3, true), 30), head(webpExtended(5, 3, true), 26),
                          head(ico(5, 3, true), 30), head(xcf(5, 3, true), 20),
                          text("<svg><rect width=\"5\" height=\"3\"/></svg>")};
    for (const Bytes& cut : cuts)
        EXPECT_EQ(declared(cut).kind, DeclaredSize::Kind::Unmeasured);
    // Nor is an interleaved bitmap of 24 planes with a palette read: its reader crashes on one.
    Bytes deep = ilbm(16, 3, true);
    // Raises the plane count of a picture that has a palette to 24, the case the comment above
    // describes.
    deep[40] = 24;
    const std::string path = test::writtenInTestFolder("deep.lbm", deep);
    EXPECT_EQ(test::raisedMessage([&] { Bitmap::load(path); }),
              "Picture " + path + " is in the LBM format, whose size cannot be read before decoding");
}

TEST(PictureSize, AGimpPictureIsRefusedWhereTheReaderWouldGoPastTheFileOrItsOwnData) {
    // Suffixes of the two refusal messages, appended to "Picture " and the path.
    const std::string pastTheEnd = " holds an XCF offset, colour map or name that reaches past the end of the file";
    const std::string unset = " holds an XCF layer or channel without a property that the image library reads, which "
                              "it would take from memory it never set";
    struct Case {
        const char* what;
        XcfParts parts;
        std::string refusal;
    };
    // 3 × 2 × 4 is the data of the whole 3 × 2 picture at four bytes a pixel; other entries change
    // one part of it as each case's name says.
    const Case cases[] = {
        {"a whole picture", {3 * 2 * 4}, ""},
        // 2.4 GB for a file of 200 bytes.
        {"a tile that runs past the end of the file", {0x90000000}, pastTheEnd},
        {"a colour map longer than the file", {3 * 2 * 4, 1, true, {0x10000000, XcfParts::noMap}}, pastTheEnd},
        {"two colour maps", {3 * 2 * 4, 1, true, {2, 1}}, ""},
        // The second map replaces the first, and one of no colours frees it.
        {"a colour map of no colours after another", {3 * 2 * 4, 1, true, {2, 0}},
         " holds an XCF colour map of no colours after another, on which the image library frees memory twice"},
        {"a name longer than the file, which the reader leaves unread", {3 * 2 * 4, 1000}, ""},
        // The reader takes it for a small one, and makes room for all of it.
        {"a name length from 2^31 on", {3 * 2 * 4, 0x80000000}, pastTheEnd},
        // The reader would draw the layer anywhere.
        {"a layer without its offsets", {3 * 2 * 4, 1, false}, unset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = test::writtenInTestFolder("picture.xcf", xcf(3, 2, c.parts));
        // The size checks run only when load raises nothing, so refused cases compare only the
        // message.
        const std::string message = test::raisedMessage([&] {
            Bitmap bitmap = Bitmap::load(path);
            EXPECT_EQ(bitmap.width(), 3);
            EXPECT_EQ(bitmap.height(), 2);
        });
        // An empty refusal means load must raise nothing.
        EXPECT_EQ(message, c.refusal.empty() ? "(nothing raised)" : "Picture " + path + c.refusal);
    }
}

TEST(PictureSize, GifIsMeasuredByTheImageTheReaderDecodes) {
    // The reader passes over an image with a side of no pixels or an LZW code
    // size past 12, and looks for the next one right after the code size,
    // within that image's data too.
    struct Case {
        const char* what;
        std::string bytes;
        PictureSize size;
    };
    // A 13-byte header: GIF89a, a 1 × 1 screen and flags of 0, so no global colour table follows.
    const std::string screen("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);
    // An image's place, sides and flags, then its LZW code size.
    auto image = [](std::uint16_t width, std::uint16_t height, char flags, char codeSize) {
        // The ',' separator, left and top of 0, then each side as two little-endian bytes.
        return std::string(",\x00\x00\x00\x00", 5) + char(width & 0xFF) + char(width >> 8) + char(height & 0xFF) +
               char(height >> 8) + flags + codeSize;
    };
    // One data block of two bytes, then the zero-length block that ends the image.
    const std::string pixels("\x02\x44\x01\x00", 4);
    // The 65535 × 65535 image exists only to be refused; the 3 × 5 one is the decodable
    // alternative.
    const std::string huge = image(65535, 65535, 0, 2) + pixels, small = image(3, 5, 0, 2) + pixels;
    // In the table case, flags 0x81 mark a local table of 2^(1+1) = 4 colours, 12 bytes, filled
    // with the huge image's first 12 bytes. Because the table is skipped rather than searched,
    // only the 3 × 5 image after the code size is found.
    const Case cases[] = {
        {"no rows first", screen + image(1, 0, 0, 2) + pixels + huge + ";", {65535, 65535}},
        {"no columns first", screen + image(0, 1, 0, 2) + pixels + small + ";", {3, 5}},
        {"a code size of 13 first", screen + image(1, 1, 0, 13) + pixels + small + ";", {3, 5}},
        {"an image in the data of one passed over",
         screen + image(1, 0, 0, 2) + char(small.size()) + small + std::string(1, '\0') + huge + ";", {3, 5}},
        // Four colours of 3 bytes that would read as an image.
        {"a local colour table of one passed over",
         screen + image(1, 0, char(0x81), 2).substr(0, 10) + huge.substr(0, 12) + "\x02" + small + ";", {3, 5}},
        {"an image decoded before a larger one", screen + image(1, 1, 0, 2) + pixels + huge + ";", {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes(c.bytes.begin(), c.bytes.end());
        const DeclaredSize size = declared(bytes);
        EXPECT_EQ(size.kind, DeclaredSize::Kind::Measured);
        EXPECT_EQ(size.size.width, c.size.width);
        EXPECT_EQ(size.size.height, c.size.height);
        const std::string path = test::writtenInTestFolder("frames.gif", bytes);
        // The huge image must be refused as too large to hold; every other case must load at the
        // measured size.
        if (c.size.width == 65535) {
            EXPECT_EQ(test::raisedMessage([&] { Bitmap::load(path); }),
                      "Picture " + path + " is 65535 x 65535 pixels, more than a picture can hold");
        } else {
            Bitmap bitmap = Bitmap::load(path);
            EXPECT_EQ(bitmap.width(), int(c.size.width));
            EXPECT_EQ(bitmap.height(), int(c.size.height));
        }
    }
}
