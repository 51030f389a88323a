/*
 * Builds the test fixtures: resetGame hands resetSharedState a texture-less atlas page of the
 * given images and then picks the torpedo sprite out of it, image makes one atlas entry, and
 * writeScratchFile puts text into a per-process folder under the build tree.
 */
#include "support/scriptsupport.h"

#include "game/sharedstate.h"
#include "resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace game::testsupport {

void resetGame(std::vector<crunch::Crunch::Image> images) {
    crunch::Crunch atlas;
    atlas.textures.push_back({"test", std::move(images)});
    resetSharedState(std::move(atlas));
    // The images are read back from R because the local atlas was moved away. If several images
    // are named torpedo, the last one wins. With none, the torpedo sprite keeps what the reset
    // left.
    for (const auto& image : R.spritesheet.sprites.textures[0].images)
        if (image.name == "torpedo")
            R.sprites.torpedo = image;
}

crunch::Crunch::Image image(std::string name, std::uint16_t width, std::uint16_t height) {
    crunch::Crunch::Image result;
    result.name = std::move(name);
    result.width = width;
    result.height = height;
    // The frame size equals the image size, so each image is a single frame.
    result.frameWidth = width;
    result.frameHeight = height;
    return result;
}

std::string writeScratchFile(std::string_view name, std::string_view text) {
    // One folder per test process: CTest runs the tests of a program in parallel.
    std::filesystem::path folder =
        std::filesystem::path(SORLITH_BINARY_DIR) / "test-scratch" / ("game-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::path path = folder / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed write marks the test failed but still returns the path, so the test goes on.
    EXPECT_TRUE(out.good()) << path;
    return path.string();
}

} // namespace game::testsupport
