// Atlas bytes loaded as the game loads its spritesheet, with OpenGL stubbed:
// the atlas file under res/ of a scratch folder whose only page picture is the
// one the shipped atlas names (a single pixel: what it shows does not matter),
// every page loaded from the picture its name gives, and the
// sprite table looked up by name on the one page. Either the table is made or
// the general failure is raised.

#include "crunch/crunch.h"
#include "fuzz/glstub.h"
#include "fuzz/scratch.h"
#include "fuzz/seedfiles.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "resources.h"
#include "tools/crunch/compactwriter.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace {

std::unique_ptr<fuzzscratch::Folder> scratch;

void writeSeeds(const std::string& folder, const std::vector<std::uint8_t>& shipped) {
    fuzzseeds::writeSeed(folder, "shipped", shipped);
    crunch::Crunch atlas = crunch::crunchFromCompact(shipped, false);
    crunch::Crunch twoPages = atlas;
    twoPages.textures.push_back(atlas.textures[0]);
    fuzzseeds::writeSeed(folder, "two_pages", atlas::writeCompact(twoPages, atlas::minimumAlignment(twoPages)));
    crunch::Crunch shuffled = atlas;
    auto& images = shuffled.textures[0].images;
    std::reverse(images.begin(), images.end());
    images.push_back(images.front());
    fuzzseeds::writeSeed(folder, "reversed", atlas::writeCompact(shuffled, atlas::minimumAlignment(shuffled)));
    crunch::Crunch missing = atlas;
    missing.textures[0].images.erase(missing.textures[0].images.begin());
    missing.textures.push_back({"nowhere", {}});
    fuzzseeds::writeSeed(folder, "missing", atlas::writeCompact(missing, 32));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string shippedRes = std::string(SORLITH_BINARY_DIR) + "/res";
    const auto shipped = platform::readFileBytes(shippedRes + "/spritesheet.bin");
    if (const char* folder = fuzzseeds::seedFolder())
        writeSeeds(folder, shipped);
    fuzzgl::stubAll();
    scratch = std::make_unique<fuzzscratch::Folder>("spritesheet-fuzz");
    std::filesystem::create_directories(scratch->path / "res");
    SDL_Surface* pixel = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    IMG_SavePNG(pixel, (scratch->path / "res" / (crunch::crunchFromCompact(shipped, false).textures[0].name + ".png")).c_str());
    SDL_FreeSurface(pixel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzscratch::InFolder inScratch(*scratch);
    {
        std::ofstream out("res/spritesheet.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        game::Resources::load();
    } catch (const platform::Exception&) {
    }
    game::R = game::Resources{};
    return 0;
}
