// The atlas the build ships: it decodes, holds every sprite the game and the
// level name at the sizes they are drawn at, keeps its records in the order
// the sprite lookup walks, and comes out the same on every run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "crunch/crunch.h"
#include "platform/failure.h"
#include "tools/art/atlasfile.h"
#include "tools/art/packer.h"
#include "tools/art/pngfile.h"
#include "tools/art/sprites.h"
#include "art/shippedart.h"

namespace {

using arttest::readBytes;
using arttest::shipped;

// Looks a sprite up by name in the map that shipped() builds from the first texture. It returns
// nullptr when the name is absent, so each test can ASSERT_NE before reading the size or position.
const crunch::Crunch::Image* find(const std::string& name) {
    const auto found = shipped().images.find(name);
    return found == shipped().images.end() ? nullptr : &found->second;
}

// One expected sprite: its atlas name and the width and height in pixels that its record must
// carry.
struct Size {
    const char* name;
    int width, height;
};

// What the drawing code and the level rely on (see tools/art/SPRITES.md).
const Size expectedSizes[] = {
    {"player", 24, 16},        {"white", 1, 1},           {"white2x", 2, 2},         {"white4x", 4, 4},
    {"bullet", 8, 8},          {"lazer", 16, 4},          {"torpedo", 32, 8},        {"ufo", 32, 16},
    {"boss_label", 192, 48},   {"city_layer1_0", 16, 16}, {"city_layer1_1", 16, 16}, {"city_layer1_2", 16, 16},
    {"city_layer1_3", 16, 16}, {"city_layer1_4", 16, 16}, {"city_layer1_5", 16, 16}, {"city_layer1_6", 16, 16},
    {"city_layer1_7", 16, 16}, {"city_layer1_8", 16, 16}, {"city_layer1_9", 16, 16}, {"city_layer1_10", 16, 16},
    {"city_layer1_11", 16, 16}, {"city_layer2_0", 16, 16}, {"city_layer2_1", 16, 16}, {"city_layer2_2", 16, 16},
    {"city_layer2_3", 16, 16}, {"city_layer2_4", 16, 16}, {"city_layer2_5", 16, 16}, {"city_layer2_6", 16, 16},
    {"city_layer2_7", 16, 16}, {"city_layer4_0", 64, 64}, {"city_layer4_1", 64, 64}, {"city_layer4_2", 64, 64},
    {"city_layer4_3", 64, 64},
    // Extras the entity-builder files and toasts name.
    {"bullet_small", 4, 4},    {"bullet_big", 16, 16},    {"bullet_blue", 8, 8},     {"bullet_green", 8, 8},
    {"bullet_yellow", 8, 8},   {"bullet_needle", 12, 4},  {"laser_beam", 16, 8},     {"ufo_red", 32, 16},
    {"ufo_green", 32, 16},     {"fighter", 24, 16},       {"boss", 96, 64},          {"warning_label", 192, 48},
    {"stage_label", 192, 48},  {"clear_label", 192, 48},
};

// Requires exactly one texture, then checks that every record has a positive size and lies wholly
// on the page; a record whose x plus width exceeds page.width() fails the right-edge check.
TEST(ShippedAtlas, IsOnePageNamedForItsPictureWithRectanglesInsideIt) {
    const crunch::Crunch& atlas = shipped().atlas;
    ASSERT_EQ(atlas.textures.size(), 1u);
    EXPECT_EQ(atlas.textures[0].name, "spritesheet");
    EXPECT_EQ(atlas.flags, crunch::Crunch::none);
    const art::Canvas& page = shipped().page;
    for (const crunch::Crunch::Image& image : atlas.textures[0].images) {
        SCOPED_TRACE(image.name);
        EXPECT_GT(image.width, 0);
        EXPECT_GT(image.height, 0);
        EXPECT_LE(image.x + image.width, page.width());
        EXPECT_LE(image.y + image.height, page.height());
        EXPECT_FALSE(image.rotated);
    }
}

// Each neighbouring pair must compare strictly less under ImageSorter, so a repeated name fails
// just as a misplaced one does.
TEST(ShippedAtlas, KeepsItsRecordsInAscendingByteOrderOfDistinctNames) {
    const auto& images = shipped().atlas.textures.at(0).images;
    for (std::size_t i = 1; i < images.size(); ++i)
        EXPECT_TRUE(crunch::ImageSorter{}(images[i - 1], images[i]))
            << images[i - 1].name << " is not before " << images[i].name;
    // The byte order puts "10" before "2"; the lookup relies on exactly this.
    const auto position = [&](const std::string& name) {
        // Returns an iterator to the record with that name, or end() when it is missing, so a
        // missing name compares after every present one.
        return std::find_if(images.begin(), images.end(), [&](const auto& image) { return image.name == name; });
    };
    // The two names first differ at the character after city_layer1_, where '1' is byte 0x31 and
    // '2' is byte 0x32, so the tenth tile comes first.
    EXPECT_LT(position("city_layer1_10"), position("city_layer1_2"));
}

// Each listed name must be present at its exact size, and the record count must equal the list
// length. Since the names are distinct, the atlas also holds nothing beyond the list.
TEST(ShippedAtlas, HoldsEverySpriteAtTheSizeItIsDrawnAt) {
    for (const Size& size : expectedSizes) {
        SCOPED_TRACE(size.name);
        const crunch::Crunch::Image* image = find(size.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, size.width);
        EXPECT_EQ(image->height, size.height);
    }
    EXPECT_EQ(shipped().atlas.textures.at(0).images.size(), std::size(expectedSizes));
}

TEST(ShippedAtlas, WhiteBlocksAreOpaqueWhiteUpToTheirExtrudedBorder) {
    for (const char* name : {"white", "white2x", "white4x"}) {
        SCOPED_TRACE(name);
        const crunch::Crunch::Image* image = find(name);
        ASSERT_NE(image, nullptr);
        // The scan covers the rectangle widened by art::extrusion on every side. For the 1-by-1
        // white sprite that is a square 1 + 2 × extrusion pixels wide, and every pixel in it must
        // be opaque white.
        for (int y = image->y - art::extrusion; y < image->y + image->height + art::extrusion; ++y)
            for (int x = image->x - art::extrusion; x < image->x + image->width + art::extrusion; ++x)
                ASSERT_EQ(shipped().page.at(x, y), (art::Rgba{255, 255, 255, 255})) << x << ", " << y;
    }
}

// Each sprite stands on the page as drawn, ringed by copies of its own edge,
// and no two sprites' rings overlap: a sample just outside a rectangle never
// reaches a neighbour.
TEST(ShippedAtlas, ShowsEachSpriteAsDrawnWithItsEdgesExtruded) {
    const art::Canvas& page = shipped().page;
    // One cell per page pixel: -1 means unclaimed, otherwise the cell holds the index of the
    // sprite whose body or ring covered it.
    std::vector<int> owner(static_cast<std::size_t>(page.width() * page.height()), -1);
    int index = 0;
    for (const art::Sprite& sprite : art::allSprites()) {
        SCOPED_TRACE(sprite.name);
        const crunch::Crunch::Image* image = find(sprite.name);
        ASSERT_NE(image, nullptr);
        // dx and dy run from -extrusion up to the picture size plus extrusion, exclusive, so
        // offsets outside the picture are compared against the picture's clamped edge pixel.
        for (int dy = -art::extrusion; dy < sprite.picture.height() + art::extrusion; ++dy)
            for (int dx = -art::extrusion; dx < sprite.picture.width() + art::extrusion; ++dx) {
                const int x = image->x + dx, y = image->y + dy;
                // This is checked before the owner lookup, because a point off the page would
                // index outside the owner vector.
                ASSERT_TRUE(page.contains(x, y));
                ASSERT_EQ(page.at(x, y), sprite.picture.clamped(dx, dy)) << dx << ", " << dy;
                int& cell = owner[static_cast<std::size_t>(y * page.width() + x)];
                ASSERT_EQ(cell, -1) << "overlaps another sprite at " << x << ", " << y;
                cell = index;
            }
        ++index;
    }
}

// The game-over screen loaded from res must be 400 by 304, fully opaque, and equal to the picture
// that art::gameOverScreen produces.
TEST(ShippedArt, GameOverScreenIsAnOpaque400By304Picture) {
    const art::Canvas screen = art::loadPng("res/screen/gameover.png");
    ASSERT_EQ(screen.width(), 400);
    ASSERT_EQ(screen.height(), 304);
    for (const art::Rgba& pixel : screen.pixels())
        ASSERT_EQ(pixel.a, 255);
    EXPECT_EQ(screen, art::gameOverScreen());
}

TEST(ShippedArt, IsByteForByteWhatEveryRunOfTheToolWrites) {
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "sorlith_art_test";
    // Clears whatever an earlier run left behind, so the two runs write into empty folders.
    std::filesystem::remove_all(scratch);
    for (const char* run : {"first", "second"})
        art::writeGameArt((scratch / run).string());
    // Each file must be non-empty, identical between the two runs, and identical to the copy the
    // build put under res.
    for (const char* file : {"spritesheet.bin", "spritesheet.png", "screen/gameover.png"}) {
        SCOPED_TRACE(file);
        const auto first = readBytes(scratch / "first" / file);
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, readBytes(scratch / "second" / file));
        EXPECT_EQ(first, readBytes(std::filesystem::path("res") / file));
    }
    std::filesystem::remove_all(scratch);
}

TEST(PngFile, FailuresNameTheFile) {
    const std::string missing = "/nonexistent-folder/picture.png";
    // Runs the action and returns the platform::Exception message, or "no failure" when nothing is
    // thrown, which the substring match then rejects.
    const auto message = [](auto&& action) {
        try {
            action();
        } catch (const platform::Exception& failure) {
            return failure.message();
        }
        return std::string("no failure");
    };
    EXPECT_THAT(message([&] { art::savePng(art::Canvas(2, 2), missing); }), ::testing::HasSubstr(missing));
    EXPECT_THAT(message([&] { art::loadPng(missing); }), ::testing::HasSubstr(missing));
}

TEST(Packer, RefusesSpritesThatFitOnNoPage) {
    // Only the 2100-pixel width matters here; the test expects pack to throw rather than return a
    // layout.
    std::vector<art::Sprite> sprites{{"huge", art::Canvas(2100, 4)}};
    EXPECT_THROW(art::pack(sprites, art::extrusion), platform::Exception);
}

} // namespace
