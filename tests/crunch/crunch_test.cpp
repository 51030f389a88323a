/*
 * Tests crunchFromCompact on both of its input forms. The compact form has a 14-byte header and
 * then fixed-stride records; the headerless form, accepted only when allowBinary is set, has no
 * header and uses zero-terminated names. The helpers build headers and counted names by hand,
 * while the writer under tools/crunch builds whole files for round trips. The tests cover error
 * messages, exact byte offsets, every prefix of a valid file and decoding on worker pools, which
 * must give the same result as one thread.
 */
#include "crunch/crunch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/littleendian.h"
#include "platform/workerpool.h"
#include "tools/crunch/compactwriter.h"

namespace {

using crunch::Crunch;
using crunch::crunchFromCompact;
using Bytes = std::vector<std::uint8_t>;

Bytes signature() { return Bytes(Crunch::magicNumber.begin(), Crunch::magicNumber.end()); }

// A compact header with `alignment` and `flags`, the page count still to come.
Bytes header(std::uint16_t alignment, std::uint8_t flags) {
    // The byte after the signature is the version, 0 here. The 14-byte header ends with alignment,
    // texture size, padding and flags; the page count goes at offset 14.
    auto bytes = signature();
    bytes.push_back(0);
    platform::appendLittleEndian(bytes, alignment);
    platform::appendLittleEndian<std::uint16_t>(bytes, 1024);
    // Read back as padding -2, a signed byte.
    bytes.push_back(0xFE);
    bytes.push_back(flags);
    return bytes;
}

void append16(Bytes& bytes, std::uint16_t value) { platform::appendLittleEndian(bytes, value); }

// Compact names have a 16-bit length and no terminating byte.
void appendName(Bytes& bytes, std::string_view name) {
    append16(bytes, static_cast<std::uint16_t>(name.size()));
    platform::appendBytes(bytes, name);
}

// Only the message is kept, since all the expected failures share one exception base.
std::string failureOf(const Bytes& bytes, bool allowBinary) {
    try {
        crunchFromCompact(bytes, allowBinary);
    } catch (const platform::Exception& failure) {
        return failure.message();
    }
    return "(no failure)";
}

// An untrimmed image: its frame is its own rectangle at offset 0, not rotated.
Crunch::Image image(std::string name, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) {
    return {std::move(name), x, y, width, height, 0, 0, width, height, false};
}

// Two pages, the second empty, and a third after it; out of name order, with a
// duplicate and an empty name.
Crunch sampleAtlas(std::uint8_t flags) {
    Crunch atlas;
    atlas.textureSize = 256;
    atlas.padding = -1;
    atlas.flags = flags;
    // The two "alpha" entries and the empty name let the headerless sort and the compact file
    // order be told apart.
    atlas.textures.push_back({"sheet", {image("zeta", 1, 2, 3, 4), image("alpha", 5, 6, 7, 8), image("", 0, 0, 1, 1),
                                        image("alpha", 9, 9, 2, 2)}});
    atlas.textures.push_back({"empty", {}});
    // x and width at 65535 check that the 16-bit maximum survives a round trip.
    atlas.textures.push_back({"", {image("x", 65535, 0, 65535, 1)}});
    // Frame and rotation values are set only under their flags, because compact records carry
    // those fields only when the flag is on, and otherwise they would not round-trip.
    if (flags & Crunch::trimEnabled) {
        atlas.textures[0].images[0].frameX = -3;
        atlas.textures[0].images[0].frameY = 2;
        atlas.textures[0].images[0].frameWidth = 40;
        atlas.textures[0].images[0].frameHeight = 50;
    }
    if (flags & Crunch::rotationEnabled)
        atlas.textures[0].images[1].rotated = true;
    return atlas;
}

// In hugePage, records lie at a stride equal to the alignment. With alignment 1 the last of 65535
// records starts at 21 + 65534 = 65555, and the message names the 10 bytes of its fields and name
// count. In the headerless form the first two bytes are read as a page count of 29283; at 3 bytes
// each at least, that asks for 87849.
TEST(CrunchFailures, MessagesNameTheFault) {
    auto noPageCount = header(32, 0);
    auto versioned = [](std::uint8_t version, std::size_t size) {
        auto bytes = signature();
        bytes.push_back(version);
        bytes.resize(size, 0);
        return bytes;
    };
    auto zeroAlignment = header(0, 0);
    append16(zeroAlignment, 1);
    appendName(zeroAlignment, "p");
    append16(zeroAlignment, 1);
    zeroAlignment.resize(64, 0);

    auto hugePage = header(1, 0);
    append16(hugePage, 1);
    appendName(hugePage, "p");
    append16(hugePage, 65535);

    Bytes longName{1, 0};
    longName.insert(longName.end(), 257, 'n');
    longName.push_back(0);

    struct Case {
        const char* what;
        Bytes bytes;
        bool allowBinary;
        std::string message;
    };
    const Case cases[] = {
        {"empty data", {}, false, "Passed data is not a crunch file"},
        {"signature alone", signature(), false, "Passed data is not a crunch file"},
        {"other data", Bytes(32, 'x'), false, "Passed data is not a crunch file"},
        {"version 1 in 8 bytes", versioned(1, 8), false, "Unsupported crunch version: 1"},
        {"version 255", versioned(255, 64), true, "Unsupported crunch version: 255"},
        {"no page count", noPageCount, false, "Unexpected end of data: 2 bytes needed at offset 14 of 14"},
        {"alignment 0", zeroAlignment, false, "Invalid file, record alignment is 0"},
        {"65535 records in 21 bytes", hugePage, false,
         "Unexpected end of data: 10 bytes needed at offset 65555 of 21"},
        {"signature alone, headerless: 29283 pages", signature(), true,
         "Unexpected end of data: 87849 bytes needed at offset 2 of 7"},
        {"headerless name without its 0 byte", {1, 0, 'a', 'b', 'c'}, true,
         "Invalid file, name without its terminating 0 byte at offset 2"},
        {"headerless name of 257 bytes", longName, true, "Invalid file, name longer than 256 bytes at offset 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.bytes, c.allowBinary), c.message) << c.what;
}

// A name of exactly 256 bytes is accepted; then come its 0 byte and a zero image count.
TEST(CrunchFailures, HeaderlessNameMayFillTheWholeBuffer) {
    Bytes bytes{1, 0};
    bytes.insert(bytes.end(), 256, 'n');
    bytes.insert(bytes.end(), {0, 0, 0});
    auto atlas = crunchFromCompact(bytes, true);
    ASSERT_EQ(atlas.textures.size(), 1u);
    EXPECT_EQ(atlas.textures[0].name, std::string(256, 'n'));
}

// 8 bytes hold the signature and version, which are checked first; anything shorter than the
// 14-byte header is refused as a whole.
TEST(CrunchFailures, EveryHeaderLengthFrom8To13IsTooShort) {
    for (std::size_t size = 8; size < 14; ++size) {
        auto bytes = header(32, 0);
        bytes.resize(size);
        EXPECT_EQ(failureOf(bytes, false), "Invalid file, not enough data") << size;
    }
}

// A record is x, y, width and height (8 bytes). Trimming adds four 16-bit frame values (0xFB 0xFF
// is -5) and rotation adds one byte (2 reads as rotated). Then comes the counted name.
// Premultiplied adds nothing. The record starts at 32: 21 header bytes rounded up to the
// alignment.
TEST(CrunchLayout, RecordFieldsFollowTheFlags) {
    struct Case {
        std::uint8_t flags;
        std::size_t nameOffset;
    };
    const Case cases[] = {{0, 8}, {Crunch::rotationEnabled, 9}, {Crunch::trimEnabled, 16},
                          {Crunch::trimEnabled | Crunch::rotationEnabled | Crunch::premultiplied, 17}};
    for (const auto& c : cases) {
        auto bytes = header(32, c.flags);
        append16(bytes, 1);
        appendName(bytes, "p");
        append16(bytes, 1);
        bytes.resize(32, 0xEE); // filler: never read
        Bytes record{1, 0, 2, 0, 3, 0, 4, 0};
        if (c.flags & Crunch::trimEnabled)
            record.insert(record.end(), {0xFB, 0xFF, 6, 0, 7, 0, 8, 0});
        if (c.flags & Crunch::rotationEnabled)
            record.push_back(2);
        ASSERT_EQ(record.size(), c.nameOffset);
        appendName(record, "ab");
        record.resize(32, 0xEE);
        bytes.insert(bytes.end(), record.begin(), record.end());

        auto atlas = crunchFromCompact(bytes, false);
        Crunch::Image expected = image("ab", 1, 2, 3, 4);
        if (c.flags & Crunch::trimEnabled)
            expected.frameX = -5, expected.frameY = 6, expected.frameWidth = 7, expected.frameHeight = 8;
        expected.rotated = (c.flags & Crunch::rotationEnabled) != 0;
        EXPECT_EQ(atlas.textureSize, 1024);
        EXPECT_EQ(atlas.padding, -2);
        EXPECT_EQ(atlas.flags, c.flags);
        ASSERT_EQ(atlas.textures.size(), 1u);
        EXPECT_EQ(atlas.textures[0].name, "p");
        ASSERT_EQ(atlas.textures[0].images.size(), 1u);
        EXPECT_EQ(atlas.textures[0].images[0], expected) << int(c.flags);
    }
}

// A page with no records still aligns the cursor, so the next page's name is read at 32 and the
// filler from 19 to 31 is skipped.
TEST(CrunchLayout, EmptyPageStillRoundsTheOffsetForTheNextPage) {
    auto bytes = header(16, 0);
    append16(bytes, 2);
    appendName(bytes, "a"); // 14..16
    append16(bytes, 0);     // 17..18, rounded up to 32
    bytes.resize(32, 0xEE);
    appendName(bytes, "b");
    append16(bytes, 0);

    auto atlas = crunchFromCompact(bytes, false);
    ASSERT_EQ(atlas.textures.size(), 2u);
    EXPECT_EQ(atlas.textures[0], (Crunch::Texture{"a", {}}));
    EXPECT_EQ(atlas.textures[1], (Crunch::Texture{"b", {}}));
}

// A zero page count returns only the header fields.
TEST(CrunchLayout, NoPagesKeepsTheHeaderFields) {
    auto bytes = header(8, Crunch::unique);
    append16(bytes, 0);
    auto atlas = crunchFromCompact(bytes, false);
    EXPECT_TRUE(atlas.textures.empty());
    EXPECT_EQ(atlas.textureSize, 1024);
    EXPECT_EQ(atlas.padding, -2);
    EXPECT_EQ(atlas.flags, Crunch::unique);
}

// Name length at 16, name from 18 to 22, image count at 23 and 24. Then 25 rounds up to 32 for
// record 0, and record 1 starts at 64.
TEST(CrunchLayout, WorkedExampleOffsets) {
    Crunch atlas;
    atlas.textures.push_back({"atlas", {image("a", 1, 1, 1, 1), image("b", 2, 2, 2, 2)}});
    auto bytes = atlas::writeCompact(atlas, 32);
    EXPECT_EQ(platform::littleEndianAt<std::uint16_t>(&bytes[16]), 5);
    EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 23), "atlas");
    EXPECT_EQ(platform::littleEndianAt<std::uint16_t>(&bytes[23]), 2);
    EXPECT_EQ(platform::littleEndianAt<std::uint16_t>(&bytes[32 + 32 + 2]), 2); // record 1's y
    EXPECT_EQ(crunchFromCompact(bytes, false), atlas);
}

// Bytes after the last page are ignored. The headerless form has no header, so texture size and
// flags come back 0, and each page's images are sorted by name.
TEST(CrunchForms, CompactKeepsFileOrderAndHeaderlessSortsByName) {
    auto atlas = sampleAtlas(0);
    auto trailing = atlas::writeCompact(atlas, 64);
    trailing.insert(trailing.end(), {1, 2, 3}); // bytes after the last page
    EXPECT_EQ(crunchFromCompact(trailing, false), atlas);

    auto headerless = crunchFromCompact(atlas::writeHeaderless(atlas), true);
    std::vector<std::string> names;
    for (const auto& image : headerless.textures[0].images)
        names.push_back(image.name);
    EXPECT_EQ(names, (std::vector<std::string>{"", "alpha", "alpha", "zeta"}));
    EXPECT_EQ(headerless.textureSize, 0);
    EXPECT_EQ(headerless.flags, 0);
    EXPECT_EQ(headerless.textures[2], atlas.textures[2]);
}

// Without allowBinary, data without the signature is refused outright.
TEST(CrunchForms, HeaderlessNeedsPermission) {
    auto bytes = atlas::writeHeaderless(sampleAtlas(0));
    EXPECT_EQ(failureOf(bytes, false), "Passed data is not a crunch file");
}

// A prefix sorts first and equal names are not "before", so the sort is strict. A byte above 0x7F
// sorts after 'a' only if bytes compare unsigned.
TEST(CrunchForms, ImageSorterComparesBytesUnsigned) {
    crunch::ImageSorter before;
    EXPECT_TRUE(before(image("ab", 0, 0, 0, 0), image("abc", 0, 0, 0, 0)));
    EXPECT_TRUE(before(image("a", 0, 0, 0, 0), image("\xC3", 0, 0, 0, 0)));
    EXPECT_FALSE(before(image("b", 0, 0, 0, 0), image("b", 0, 0, 0, 0)));
}

// Every cut of a valid file either still decodes to the whole atlas (only
// ignored filler was cut) or is refused; none reads past the data.
TEST(CrunchPrefixes, EveryPrefixDecodesWholeOrIsRefused) {
    struct Case {
        const char* what;
        Crunch atlas;
        Bytes bytes;
        bool allowBinary;
    };
    // Each case pairs the bytes with what a full decode gives. For headerless bytes that is the
    // sorted atlas, not the source.
    std::vector<Case> cases;
    // Four flag sets, so each optional record field's cut points are covered.
    for (std::uint8_t flags : {0, 2, 4, 6}) {
        auto atlas = sampleAtlas(flags);
        cases.push_back({"compact", atlas, atlas::writeCompact(atlas, 32), false});
    }
    auto headerlessSource = sampleAtlas(0);
    auto headerless = crunchFromCompact(atlas::writeHeaderless(headerlessSource), true);
    cases.push_back({"headerless", headerless, atlas::writeHeaderless(headerlessSource), true});

    for (const auto& c : cases) {
        for (std::size_t size = 0; size < c.bytes.size(); ++size) {
            // A copy of exactly `size` bytes, so that the sanitizer sees any read past it.
            Bytes prefix(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(size));
            try {
                auto decoded = crunchFromCompact(prefix, c.allowBinary);
                EXPECT_EQ(decoded, c.atlas) << c.what << " cut at " << size;
            } catch (const platform::Exception&) {
            }
        }
    }
}

// Every image differs in x, y and frame offset, and every third is rotated, so a record decoded
// into the wrong slot would be detected.
Crunch largeAtlas(std::size_t images) {
    Crunch atlas;
    atlas.flags = Crunch::trimEnabled | Crunch::rotationEnabled;
    atlas.textures.push_back({"large", {}});
    for (std::size_t n = 0; n < images; ++n) {
        auto value = static_cast<std::uint16_t>(n);
        atlas.textures[0].images.push_back({"sprite_" + std::to_string(n), value, static_cast<std::uint16_t>(n * 7),
                                            3, 4, static_cast<std::int16_t>(-value), 1, 5, 6, n % 3 == 0});
    }
    return atlas;
}

// A pool of 0 workers decodes on one thread and serves as the reference. The default call must
// match it too.
TEST(CrunchParallel, LargePageDecodesAsOnOneThread) {
    auto atlas = largeAtlas(10000);
    auto bytes = atlas::writeCompact(atlas, 32);
    platform::WorkerPool oneThread(0);
    platform::WorkerPool threeWorkers(3);
    auto sequential = crunchFromCompact(bytes, false, oneThread);
    EXPECT_EQ(sequential, atlas);
    EXPECT_EQ(crunchFromCompact(bytes, false, threeWorkers), sequential);
    EXPECT_EQ(crunchFromCompact(bytes, false), sequential);
}

TEST(CrunchParallel, BadLastRecordRaisesOnTheCaller) {
    auto bytes = atlas::writeCompact(largeAtlas(10000), 32);
    // The last record's name count now claims more bytes than the data holds.
    auto lastRecord = bytes.size() - 32;
    bytes[lastRecord + 17] = 0xFF;
    bytes[lastRecord + 18] = 0xFF;
    platform::WorkerPool threeWorkers(3);
    // The same failure must reach the caller from a private pool and from the shared one.
    for (auto* pool : {&threeWorkers, &platform::WorkerPool::shared()})
        EXPECT_THROW(crunchFromCompact(bytes, false, *pool), platform::Exception);

    // Cut inside the last record's fields.
    bytes.resize(lastRecord + 4);
    // Cutting after 4 bytes leaves the record's fixed fields incomplete.
    EXPECT_THROW(crunchFromCompact(bytes, false, threeWorkers), platform::Exception);
}

// Each case rounds n up to the next multiple of the alignment: 33 to 32 gives 64, and 0 stays 0.
TEST(CrunchPieces, AlignNumberRoundsUpToPowersOfTwo) {
    struct Case {
        std::uint64_t n, alignment, rounded;
    };
    const Case cases[] = {{0, 32, 0}, {25, 32, 32}, {32, 32, 32}, {33, 32, 64}, {7, 1, 7}, {5, 4, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(crunch::alignNumber(c.n, c.alignment), c.rounded) << c.n << " to " << c.alignment;
}

// A size argument of 0 reads a 16-bit count and leaves the cursor after the text. -1 reads up to
// the 0 byte and leaves the cursor past it. The result is a copy of the bytes, not a view into the
// buffer.
TEST(CrunchPieces, ReadStringMovesTheCursor) {
    Bytes counted{3, 0, 'a', 'b', 'c', 'd'};
    std::uint64_t cursor = 0;
    EXPECT_EQ(crunch::readString(counted, cursor, 0), "abc");
    EXPECT_EQ(cursor, 5u);

    Bytes terminated{'x', 'y', 0, 'z'};
    cursor = 0;
    auto name = crunch::readString(terminated, cursor, -1);
    EXPECT_EQ(name, "xy");
    EXPECT_EQ(cursor, 3u);
    EXPECT_NE(static_cast<const void*>(name.data()), static_cast<const void*>(terminated.data()));
}

// A record named "a long name" does not fit at 16 or 24, and 0 is refused. minimumAlignment picks
// 32, which round-trips.
TEST(CrunchWriter, RefusesRecordsThatDoNotFit) {
    Crunch atlas;
    atlas.textures.push_back({"p", {image("a long name", 0, 0, 1, 1)}});
    EXPECT_THROW(atlas::writeCompact(atlas, 16), platform::Exception);
    EXPECT_THROW(atlas::writeCompact(atlas, 24), platform::Exception);
    EXPECT_THROW(atlas::writeCompact(atlas, 0), platform::Exception);
    EXPECT_EQ(atlas::minimumAlignment(atlas), 32);
    EXPECT_EQ(crunchFromCompact(atlas::writeCompact(atlas, 32), false), atlas);
}

} // namespace
