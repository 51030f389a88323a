/*
 * Tests game::Resources::load against the atlas built with the game and against small atlases
 * written into a test folder. makeGameAtlas writes a compact atlas of 1x1 images plus a blank 4x4
 * PNG for each page. loadFailureIn switches the working directory to that folder, loads, restores
 * the directory and returns the platform::Exception message, which is empty on success. The cases
 * pin down that load accepts only a single page holding every sprite name, while further names are
 * allowed.
 */
#include "resources.h"

#include "support/glcontext.h"
#include "support/testfolder.h"

#include "platform/failure.h"
#include "tools/crunch/compactwriter.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using crunch::Crunch;
using game::R;

namespace {

// GLTest provides the GL context that turning the atlas page into a texture needs.
class ResourcesTest : public vexa::test::GLTest {};

struct Size {
    int width, height;
    friend bool operator==(const Size&, const Size&) = default;
};
// Only width and height are compared; an image's place on the page is ignored.
Size sizeOf(const Crunch::Image& image) { return {image.width, image.height}; }

// The atlas of the game's 33 names plus `extra`, without `dropped`, on `pageCount` pages.
std::filesystem::path makeGameAtlas(int pageCount, const std::string& dropped, std::vector<std::string> extra = {}) {
    // Everything goes under res/, because load reads res/spritesheet.bin relative to the working
    // directory.
    std::filesystem::path folder = vexa::test::testFolder();
    std::filesystem::create_directories(folder / "res");
    // Extra names come first, but each page is sorted below, so their order here does not matter.
    std::vector<std::string> names = extra;
    for (const auto& field : game::spriteNames.sorted())
        if (field.name != dropped)
            names.emplace_back(field.name);
    Crunch atlas;
    for (int p = 0; p < pageCount; ++p) {
        Crunch::Texture page{"page" + std::to_string(p), {}};
        for (const std::string& name : names) {
            Crunch::Image image;
            image.name = name;
            image.width = image.height = 1;
            page.images.push_back(image);
        }
        std::sort(page.images.begin(), page.images.end(), crunch::ImageSorter{});
        atlas.textures.push_back(page);
        // Each page gets a blank picture named after it; with zero pages, none is written.
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        IMG_SavePNG(picture, (folder / "res" / (page.name + ".png")).c_str());
        SDL_FreeSurface(picture);
    }
    // The atlas is written with the smallest alignment it allows.
    auto bytes = atlas::writeCompact(atlas, atlas::minimumAlignment(atlas));
    std::ofstream((folder / "res" / "spritesheet.bin").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return folder;
}

std::string loadFailureIn(const std::filesystem::path& folder) {
    std::filesystem::path previous = std::filesystem::current_path();
    // The exception is caught before the directory is restored, so the working directory comes
    // back even when load fails.
    std::filesystem::current_path(folder);
    std::string failure;
    try {
        game::Resources::load();
    } catch (const platform::Exception& e) {
        failure = e.message();
    }
    std::filesystem::current_path(previous);
    return failure;
}

} // namespace

TEST_F(ResourcesTest, ShippedAtlasLoadsWithTheSizesTheDrawingCodeRelies) {
    // The shipped atlas must already sit in the binary directory, which the message names.
    ASSERT_TRUE(std::filesystem::exists("res/spritesheet.bin")) << "the build writes res/ into " SORLITH_BINARY_DIR;
    game::Resources::load();
    ASSERT_EQ(R.spritesheet.textures.size(), 1u);
    const vexa::rendering::Texture& page = R.spritesheet.textures[0];
    EXPECT_TRUE(page.valid());
    EXPECT_EQ(page.inMode, 6408); // GL_RGBA

    const game::Sprites& s = R.sprites;
    // The white sprites at 1, 2 and 4 pixels and the city tiles at 64 and 16 pixels must keep
    // exactly these sizes; the named sprites need only be non-empty.
    EXPECT_EQ(sizeOf(s.white), (Size{1, 1}));
    EXPECT_EQ(sizeOf(s.white2x), (Size{2, 2}));
    EXPECT_EQ(sizeOf(s.white4x), (Size{4, 4}));
    for (const auto* far : {&s.city_layer4_0, &s.city_layer4_1, &s.city_layer4_2, &s.city_layer4_3})
        EXPECT_EQ(sizeOf(*far), (Size{64, 64})) << far->name;
    for (const auto* tile : {&s.city_layer2_0, &s.city_layer2_1, &s.city_layer2_2, &s.city_layer2_3, &s.city_layer2_4,
                             &s.city_layer2_5, &s.city_layer2_6, &s.city_layer2_7, &s.city_layer1_0, &s.city_layer1_1,
                             &s.city_layer1_2, &s.city_layer1_3, &s.city_layer1_4, &s.city_layer1_5, &s.city_layer1_6,
                             &s.city_layer1_7, &s.city_layer1_8, &s.city_layer1_9, &s.city_layer1_10,
                             &s.city_layer1_11})
        EXPECT_EQ(sizeOf(*tile), (Size{16, 16})) << tile->name;
    for (const auto* named : {&s.player, &s.torpedo, &s.bullet, &s.lazer, &s.ufo, &s.boss_label}) {
        EXPECT_GT(named->width, 0) << named->name;
        EXPECT_GT(named->height, 0) << named->name;
    }
    // Every image lies on the page.
    for (const Crunch::Image& image : R.spritesheet.sprites.textures[0].images) {
        // The bounds come from the GL texture's size, so an image reaching outside the page fails
        // here.
        EXPECT_LE(image.x + image.width, int(page.width())) << image.name;
        EXPECT_LE(image.y + image.height, int(page.height())) << image.name;
    }
    // Builder files and toasts find the level's further sprites on the same page.
    EXPECT_GT(R.spritesheet.sprites.textures[0].images.size(), game::spriteNames.size());
}

TEST_F(ResourcesTest, RefusesAtlasesThatAreNotOnePageWithEveryName) {
    struct Case {
        const char* name;
        int pages;
        std::string dropped;
        std::vector<std::string> extra;
        std::string failure; // empty: loads
    };
    // The counts show load matching names in byte order and stopping at the first one missing:
    // dropping boss_label, the first, gives 0 of 33, and dropping white4x, the last, gives 32.
    // Zero pages fail with the same message as two.
    const Case cases[] = {
        {"two pages", 2, "", {}, "res/spritesheet.bin: Multi-page spritesheets not supported"},
        {"no page", 0, "", {}, "res/spritesheet.bin: Multi-page spritesheets not supported"},
        {"no boss label, the first name in byte order", 1, "boss_label", {}, "res/spritesheet.bin: Not all images loaded! Got 0 out of 33"},
        {"no white4x, the last one", 1, "white4x", {}, "res/spritesheet.bin: Not all images loaded! Got 32 out of 33"},
        {"further images", 1, "", {"aaa", "enemy_saucer", "zzz"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its atlas anew and compares load's message; an empty message means the
        // load succeeded.
        EXPECT_EQ(loadFailureIn(makeGameAtlas(c.pages, c.dropped, c.extra)), c.failure);
    }
}
