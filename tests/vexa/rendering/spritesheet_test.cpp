#include "vexa/rendering/spritesheet.h"

#include "support/glcontext.h"
#include "support/testfolder.h"

#include "platform/failure.h"
#include "tools/crunch/compactwriter.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace vexa::rendering;
using crunch::Crunch;

namespace {

// A lookup over three names, listed out of byte order on purpose.
struct Three {
    Crunch::Image city_layer1_10;
    Crunch::Image city_layer1_2;
    Crunch::Image player;
};
inline constexpr SpriteNames<Three, 3> threeNames{{{
    {"player", &Three::player},
    {"city_layer1_2", &Three::city_layer1_2},
    {"city_layer1_10", &Three::city_layer1_10},
}}};

Crunch::Image image(std::string name, std::uint16_t x = 0) {
    Crunch::Image result;
    result.name = std::move(name);
    result.x = x;
    result.width = result.height = 4;
    return result;
}

Spritesheet sheetWith(std::vector<Crunch::Image> images) {
    Spritesheet sheet;
    sheet.sprites.textures.push_back({"page", std::move(images)});
    return sheet;
}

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

TEST(SpriteNames, AreKeptInByteOrder) {
    const auto& sorted = threeNames.sorted();
    EXPECT_EQ(sorted[0].name, "city_layer1_10"); // '1' sorts before '2'
    EXPECT_EQ(sorted[1].name, "city_layer1_2");
    EXPECT_EQ(sorted[2].name, "player");
    EXPECT_EQ(sorted[0].field, &Three::city_layer1_10);
}

TEST(SpritesheetLookup, OnePassOverThePageInByteOrder) {
    struct Case {
        const char* name;
        std::vector<Crunch::Image> images;
        const char* failure; // null: the lookup fills every field
    };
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

TEST(SpritesheetLookup, FirstOccurrenceOfARepeatedNameWinsAndFieldsAreCopies) {
    Spritesheet sheet = sheetWith({image("city_layer1_10", 1), image("city_layer1_10", 2), image("city_layer1_2", 3),
                                   image("player", 4), image("player", 5)});
    Three found = sheet.buildLookup(threeNames, 0);
    EXPECT_EQ(found.city_layer1_10.x, 1);
    EXPECT_EQ(found.city_layer1_2.x, 3);
    EXPECT_EQ(found.player, image("player", 4));
    EXPECT_THROW(sheet.buildLookup(threeNames, 1), platform::Exception);
}

namespace {

class SpritesheetLoad : public vexa::test::GLTest {
protected:
    // A folder holding an atlas whose pages are named `pages`, each a PNG of
    // (8 × (i + 1)) × 4 pixels.
    std::filesystem::path makeAtlas(const std::vector<std::string>& pages) {
        std::filesystem::path folder = vexa::test::testFolder();
        Crunch atlas;
        for (size_t i = 0; i < pages.size(); ++i) {
            atlas.textures.push_back({pages[i], {image("thing")}});
            SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, int(8 * (i + 1)), 4, 32, SDL_PIXELFORMAT_RGBA32);
            IMG_SavePNG(picture, (folder / (pages[i] + ".png")).c_str());
            SDL_FreeSurface(picture);
        }
        auto bytes = atlas::writeCompact(atlas, atlas::minimumAlignment(atlas));
        std::ofstream((folder / "atlas.bin").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return folder;
    }
};

} // namespace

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

TEST_F(SpritesheetLoad, FailuresLeaveTheSheetAsItWasUntilThePages) {
    std::filesystem::path folder = makeAtlas({"kept"});
    Spritesheet sheet;
    sheet.load((folder / "atlas.bin").string());
    std::string missingFile = (folder / "absent.bin").string();
    EXPECT_THROW(sheet.load(missingFile), platform::Exception);
    const std::uint8_t garbage[] = {1, 2, 3};
    EXPECT_THROW(sheet.load(garbage, folder.string()), platform::Exception);
    EXPECT_EQ(sheet.sprites.textures[0].name, "kept");
    EXPECT_TRUE(sheet.textures[0].valid());
    std::filesystem::remove(folder / "kept.png");
    EXPECT_THROW(sheet.load((folder / "atlas.bin").string()), platform::Exception);
}
