/*
 * Test helpers that put the shared game globals back to defaults, build sprite images, write
 * scratch files and split text into lines. resetGame resets the world, controls and sprite table,
 * zeroes the history counter and installs the given images as the single texture page.
 */
#include "game/scriptsupport.h"

#include "game/components.h"
#include "game/systems/controls.h"
#include "resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace game::testsupport {

void resetGame(std::vector<crunch::Crunch::Image> images) {
    world = World{};
    History::counter = 0;
    controls = Controls{};
    R.spritesheet.sprites = crunch::Crunch{};
    R.spritesheet.sprites.textures.push_back({"test", std::move(images)});
    R.sprites = Sprites{};
    // The lookup runs over the new page. Without an image named torpedo the sprite stays default,
    // and with several the last one wins.
    for (const auto& image : R.spritesheet.sprites.textures[0].images)
        if (image.name == "torpedo")
            R.sprites.torpedo = image;
}

crunch::Crunch::Image image(std::string name, std::uint16_t width, std::uint16_t height) {
    crunch::Crunch::Image result;
    result.name = std::move(name);
    result.width = width;
    result.height = height;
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
    // Truncating makes a second write under the same name replace the text instead of appending to
    // it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed write is only recorded, and the path is still returned, so the calling test goes
    // on.
    EXPECT_TRUE(out.good()) << path;
    return path.string();
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    // Text after the last newline always becomes a line. For example "a\nb\n" gives "a", "b" and
    // "", and empty text gives one empty line.
    while (true) {
        std::size_t newline = text.find('\n');
        lines.emplace_back(text.substr(0, newline));
        if (newline == std::string_view::npos)
            break;
        text.remove_prefix(newline + 1);
    }
    return lines;
}

} // namespace game::testsupport
