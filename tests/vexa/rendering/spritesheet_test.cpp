/*
 * Checks how a Spritesheet turns a crunch atlas into named sprites and GL textures. The lookup
 * tests build a page in memory with sheetWith and image, then call buildLookup with the name table
 * threeNames, which is sorted at compile time, to fill a Three in one forward walk over the page.
 * The loading tests write a compact atlas file and one PNG per page into a test folder, then call
 * load and inspect the textures and sprite data the sheet keeps. Failures are compared by their
 * whole messages, so any change of wording in the loader shows up here.
 */
#include "vexa/rendering/spritesheet.h"

#include "support/glcontext.h"
#include "support/raised.h"
#include "support/testfolder.h"

#include "platform/failure.h"
#include "tools/crunch/compactwriter.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>

using namespace vexa::rendering;
using crunch::Crunch;

namespace {

// A lookup over three names, listed out of byte order on purpose.
struct Three {
    Crunch::Image city_layer1_10;
    Crunch::Image city_layer1_2;
    Crunch::Image player;
};
// The order here differs from byte order, so sorted() has to reorder it, fields included; the
// static_assert below shows that it does so during compilation.
inline constexpr SpriteNames<Three, 3> threeNames{{{
    {"player", &Three::player},
    {"city_layer1_2", &Three::city_layer1_2},
    {"city_layer1_10", &Three::city_layer1_10},
}}};

// Makes a 4 × 4 image named `name`; `x` only tells apart images that share a name, as in the
// repeated-name test.
Crunch::Image image(std::string name, std::uint16_t x = 0) {
    Crunch::Image result;
    result.name = std::move(name);
    result.x = x;
    result.width = result.height = 4;
    return result;
}

// A sheet with one page named "page" and no textures, enough for buildLookup, so the lookup tests
// run without a GL context.
Spritesheet sheetWith(std::vector<Crunch::Image> images) {
    Spritesheet sheet;
    sheet.sprites.textures.push_back({"page", std::move(images)});
    return sheet;
}

// Runs the lookup on page 0 and returns the message of the platform::Exception it raises, or
// "(nothing raised)", so that each case's expectation is a single string.
std::string lookupFailure(const Spritesheet& sheet) {
    try {
        sheet.buildLookup(threeNames, 0);
    } catch (const platform::Exception& failure) {
        return failure.message();
    }
    return "(nothing raised)";
}

} // namespace

// Sorted while the program is built.
static_assert(threeNames.sorted()[0].name == "city_layer1_10" && threeNames.sorted()[2].name == "player");

// Bytes compare one by one, so '1' beats '2' and "city_layer1_10" comes first where a numeric
// order would put it last; each field pointer must move with its name.
TEST(SpriteNames, AreKeptInByteOrder) {
    const auto& sorted = threeNames.sorted();
    EXPECT_EQ(sorted[0].name, "city_layer1_10"); // '1' sorts before '2'
    EXPECT_EQ(sorted[1].name, "city_layer1_2");
    EXPECT_EQ(sorted[2].name, "player");
    EXPECT_EQ(sorted[0].field, &Three::city_layer1_10);
}

// The walk advances to the next wanted name only on an exact match and never looks back, so the
// count in a failure is how many sorted names matched before the page ran out. Tracing "missing
// first name": the walk waits for "city_layer1_10", passes "city_layer1_2" and "player" unmatched,
// and reports 0 although two wanted names are present.
TEST(SpritesheetLookup, OnePassOverThePageInByteOrder) {
    struct Case {
        const char* name;
        std::vector<Crunch::Image> images;
        const char* failure; // null: the lookup fills every field
    };
    // "city_layer1_11" sorts between the two layers and is passed over; "Player" fails because 'P'
    // and 'p' are different bytes.
    const Case cases[] = {
        {"exactly the names", {image("city_layer1_10"), image("city_layer1_2"), image("player")}, nullptr},
        {"extra images before, between and after",
         {image("a"), image("city_layer1_10"), image("city_layer1_11"), image("city_layer1_2"), image("enemy"),
          image("player"), image("zeppelin")},
         nullptr},
        // The walk matches "city_layer1_10" after passing "city_layer1_2" and never goes back.
        {"two wanted names out of byte order",
         {image("city_layer1_2"), image("city_layer1_10"), image("player")},
         "Not all images loaded! Got 1 out of 3"},
        {"missing first name", {image("city_layer1_2"), image("player")}, "Not all images loaded! Got 0 out of 3"},
        {"missing last name",
         {image("city_layer1_10"), image("city_layer1_2")},
         "Not all images loaded! Got 2 out of 3"},
        {"a name differing only in case",
         {image("city_layer1_10"), image("city_layer1_2"), image("Player")},
         "Not all images loaded! Got 2 out of 3"},
        {"a name with a trailing character",
         {image("city_layer1_10"), image("city_layer1_2"), image("player_")},
         "Not all images loaded! Got 2 out of 3"},
        {"an empty page", {}, "Not all images loaded! Got 0 out of 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spritesheet sheet = sheetWith(c.images);
        // A failing case checks only its message; the others check that every field got the image
        // of its own name.
        if (c.failure) {
            EXPECT_EQ(lookupFailure(sheet), c.failure);
            continue;
        }
        Three found = sheet.buildLookup(threeNames, 0);
        EXPECT_EQ(found.player.name, "player");
        EXPECT_EQ(found.city_layer1_2.name, "city_layer1_2");
        EXPECT_EQ(found.city_layer1_10.name, "city_layer1_10");
    }
}

// The x values 1 to 5 show which copy was taken: after matching the first "city_layer1_10" the
// walk wants the next name, so the second copy is passed like any extra image.
TEST(SpritesheetLookup, FirstOccurrenceOfARepeatedNameWinsAndFieldsAreCopies) {
    Spritesheet sheet = sheetWith({image("city_layer1_10", 1), image("city_layer1_10", 2), image("city_layer1_2", 3),
                                   image("player", 4), image("player", 5)});
    Three found = sheet.buildLookup(threeNames, 0);
    EXPECT_EQ(found.city_layer1_10.x, 1);
    EXPECT_EQ(found.city_layer1_2.x, 3);
    // The field equals the whole image, not only its name.
    EXPECT_EQ(found.player, image("player", 4));
    // The sheet has only page 0, so page 1 raises.
    EXPECT_THROW(sheet.buildLookup(threeNames, 1), platform::Exception);
}

namespace {

// Binary mode keeps every byte as given.
void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream(path.string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Only the size of this PNG matters: the loader takes the texture's size and the page bounds from
// it.
void writePage(const std::filesystem::path& path, int width, int height) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    IMG_SavePNG(picture, path.c_str());
    SDL_FreeSurface(picture);
}

// Serialises the atlas in the compact form that load reads, at the alignment
// atlas::minimumAlignment gives for it.
void writeAtlas(const std::filesystem::path& path, const Crunch& atlas) {
    writeFile(path, atlas::writeCompact(atlas, atlas::minimumAlignment(atlas)));
}

class SpritesheetLoad : public vexa::test::GLTest {
protected:
    // A folder holding an atlas whose pages are named `pages`, each a PNG of
    // (8 × (i + 1)) × 4 pixels.
    std::filesystem::path makeAtlas(const std::vector<std::string>& pages) {
        // Each page holds one 4 × 4 image at 0, 0, which fits every page: page i is 8 × (i + 1)
        // wide and 4 tall, so 8 × 4 and 16 × 4 for the next test.
        std::filesystem::path folder = vexa::test::testFolder();
        Crunch atlas;
        for (size_t i = 0; i < pages.size(); ++i) {
            atlas.textures.push_back({pages[i], {image("thing")}});
            writePage(folder / (pages[i] + ".png"), int(8 * (i + 1)), 4);
        }
        // The atlas goes beside its pictures, where load looks for the page files.
        writeAtlas(folder / "atlas.bin", atlas);
        return folder;
    }
};

} // namespace

// Pages keep their atlas order, each texture takes its width from its own PNG, and page textures
// use nearest filtering and clamp-to-edge wrapping on both axes.
TEST_F(SpritesheetLoad, EveryPageBecomesATextureFromThePictureBesideTheAtlas) {
    std::filesystem::path folder = makeAtlas({"first", "second"});
    Spritesheet sheet;
    sheet.load((folder / "atlas.bin").string());
    ASSERT_EQ(sheet.textures.size(), 2u);
    EXPECT_EQ(sheet.sprites.textures[1].name, "second");
    EXPECT_EQ(sheet.textures[0].width(), 8u);
    EXPECT_EQ(sheet.textures[1].width(), 16u);
    EXPECT_EQ(sheet.textures[0].minFilter, int(TextureFilterMode::Nearest));
    EXPECT_EQ(sheet.textures[0].wrapX, int(TextureClampMode::ClampToEdge));
    EXPECT_EQ(sheet.textures[1].wrapY, int(TextureClampMode::ClampToEdge));
}

// A bare file name has no directory part, so the pages must come from the working directory;
// EXPECT_NO_THROW catches any failure, so the old directory is always restored before the asserts.
TEST_F(SpritesheetLoad, AtlasPathWithoutDirectoryLoadsPagesFromTheCurrentOne) {
    std::filesystem::path folder = makeAtlas({"only"});
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    Spritesheet sheet;
    EXPECT_NO_THROW(sheet.load("atlas.bin"));
    std::filesystem::current_path(previous);
    ASSERT_EQ(sheet.textures.size(), 1u);
    EXPECT_TRUE(sheet.textures[0].valid());
}

// A missing atlas file, or bytes that are not an atlas, raise and leave the earlier page and
// texture in place; a missing page PNG, found only after the atlas parsed, still raises.
TEST_F(SpritesheetLoad, FailuresLeaveTheSheetAsItWasUntilThePages) {
    std::filesystem::path folder = makeAtlas({"kept"});
    Spritesheet sheet;
    sheet.load((folder / "atlas.bin").string());
    std::string missingFile = (folder / "absent.bin").string();
    EXPECT_THROW(sheet.load(missingFile), platform::Exception);
    const std::uint8_t garbage[] = {1, 2, 3};
    // This overload takes the atlas bytes and the folder of its pages.
    EXPECT_THROW(sheet.load(garbage, folder.string()), platform::Exception);
    EXPECT_EQ(sheet.sprites.textures[0].name, "kept");
    EXPECT_TRUE(sheet.textures[0].valid());
    std::filesystem::remove(folder / "kept.png");
    EXPECT_THROW(sheet.load((folder / "atlas.bin").string()), platform::Exception);
}

// An image fits when x + width and y + height do not pass the page's sides, so at(8, 4, 0, 0) on
// the far corner loads while at(5, 0, 4, 4), reaching 9 on an 8-pixel page, is refused.
TEST_F(SpritesheetLoad, ImagesOutsideTheirPageAndUnreadableAtlasesAreRefusedNamingTheFiles) {
    auto at = [](std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) {
        Crunch::Image placed = image("ship", x);
        placed.y = y;
        placed.width = width;
        placed.height = height;
        return placed;
    };
    struct Case {
        const char* name;
        std::vector<Crunch::Image> images; // on an 8 × 4 page
        int pageWidth, pageHeight;
        std::string failure; // after the atlas path and ": "; empty: loads
    };
    // The page named "page" is read from page.png beside atlas.bin, so both paths come from the
    // test folder.
    const std::string page = (vexa::test::testFolder() / "page.png").string();
    const Case cases[] = {
        {"images up to the edges", {at(0, 0, 8, 4), at(4, 2, 4, 2), at(8, 4, 0, 0)}, 8, 4, ""},
        {"past the right edge", {at(0, 0, 4, 4), at(5, 0, 4, 4)}, 8, 4,
         "Image 'ship' at 5, 0 of 4 x 4 pixels lies outside its page " + page + " of 8 x 4 pixels"},
        {"past the bottom edge", {at(0, 1, 4, 4)}, 8, 4,
         "Image 'ship' at 0, 1 of 4 x 4 pixels lies outside its page " + page + " of 8 x 4 pixels"},
        {"wholly beyond the page", {at(60000, 60000, 1, 1)}, 8, 4,
         "Image 'ship' at 60000, 60000 of 1 x 1 pixels lies outside its page " + page + " of 8 x 4 pixels"},
        {"a page of one pixel", {at(0, 0, 4, 4)}, 1, 1,
         "Image 'ship' at 0, 0 of 4 x 4 pixels lies outside its page " + page + " of 1 x 1 pixels"},
    };
    const std::filesystem::path atlasPath = vexa::test::testFolder() / "atlas.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crunch atlas;
        atlas.textures.push_back({"page", c.images});
        writeAtlas(atlasPath, atlas);
        writePage(page, c.pageWidth, c.pageHeight);
        Spritesheet sheet;
        std::string failure = vexa::test::raisedMessage([&] { sheet.load(atlasPath.string()); });
        EXPECT_EQ(failure, c.failure.empty() ? "(nothing raised)" : atlasPath.string() + ": " + c.failure);
        // A refused page leaves no texture behind.
        ASSERT_EQ(sheet.textures.size(), 1u);
        EXPECT_EQ(sheet.textures[0].valid(), c.failure.empty());
    }
    // Three stray bytes are refused with the atlas path in front of the parser's message.
    const std::uint8_t garbage[] = {1, 2, 3};
    writeFile(atlasPath, garbage);
    EXPECT_EQ(vexa::test::raisedMessage([&] { Spritesheet().load(atlasPath.string()); }),
              atlasPath.string() + ": Passed data is not a crunch file");
}
