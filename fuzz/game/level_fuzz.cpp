// Level scripts of any bytes: parsing reports content errors or raises the
// general failure, and playing the result forwards and backwards for a few
// seconds of world time neither crashes nor stops on an assertion.

#include "game/components.h"
#include "game/level.h"
#include "game/sharedstate.h"
#include "platform/failure.h"
#include "resources.h"
#include "../seedfiles.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Statements name builder files by path; the target runs in a scratch folder
// holding the shipped builder files and refuses paths that could leave it
// (rooted ones, "..") or name a device that never ends.
bool staysInScratch(std::string_view text) {
    if (text.find("..") != std::string_view::npos || text.find("from/") != std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '/')
            continue;
        if (i == 0)
            return false;
        unsigned char before = static_cast<unsigned char>(text[i - 1]);
        if (!std::isalnum(before) && before != '_' && before != '-')
            return false;
    }
    return true;
}

// Each bullets statement can multiply the shots of the one before; a handful
// keeps the played seconds short.
bool fewBulletStatements(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find("bullets"); at != std::string_view::npos; at = text.find("bullets", at + 1))
        ++count;
    return count <= 12;
}

void writeSeeds(const std::string& folder) {
    const std::string seeds[] = {
        "generator a from res/entities/saucer.json\ngenerator b from res/entities/shot_aimed.json\n"
        "bullets a b\npush section\nspawn 1s a {\"position\": [420, 60]}\nwait 2s 1s\n",
        "push section\nwait 1s 2s\ntoast 500ms 3s boss_label\npush section\nwait 0s inf\n",
        "generator a from res/entities/laser.json\npatch a {\"interval\": 0.2, \"offset\": -1}\nunset generator a\n"
        "spawn 1 a\nbullets a a\n",
    };
    int index = 0;
    for (const auto& seed : seeds)
        fuzzseeds::writeSeed(folder, "seed" + std::to_string(index++), {seed.begin(), seed.end()});
    std::ifstream level(std::string(SORLITH_SOURCE_DIR) + "/res/level.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(level)), std::istreambuf_iterator<char>());
    fuzzseeds::writeSeed(folder, "shipped_level", {text.begin(), text.end()});
}

std::ostringstream discarded;
std::filesystem::path scratch;
std::filesystem::path home;

// The scratch folder is the working directory only while an input runs:
// libFuzzer's own paths are relative to the folder it was started in.
struct InScratch {
    InScratch() { std::filesystem::current_path(scratch); }
    ~InScratch() { std::filesystem::current_path(home); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = fuzzseeds::seedFolder())
        writeSeeds(folder);
    namespace fs = std::filesystem;
    home = fs::current_path();
    scratch = fs::temp_directory_path() / ("sorlith-level-fuzz-" + std::to_string(getpid()));
    fs::create_directories(scratch / "res");
    fs::copy(fs::path(SORLITH_SOURCE_DIR) / "res" / "entities", scratch / "res" / "entities",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    crunch::Crunch atlas;
    atlas.textures.push_back({"page", {}});
    for (const char* name : {"boss_label", "bullet", "bullet_big", "bullet_blue", "bullet_green", "bullet_needle",
                             "bullet_yellow", "laser_beam", "torpedo", "ufo", "ufo_green", "ufo_red"}) {
        crunch::Crunch::Image image;
        image.name = name;
        image.width = 16;
        image.height = 8;
        atlas.textures[0].images.push_back(image);
    }
    game::R.spritesheet.sprites = atlas;
    std::cerr.rdbuf(discarded.rdbuf());
    std::cout.rdbuf(discarded.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!staysInScratch(text) || !fewBulletStatements(text))
        return 0;
    game::resetSharedState(game::R.spritesheet.sprites);  // keeps the atlas set up above
    discarded.str({});

    InScratch inScratch;
    try {
        game::Level level = game::Level::parse(game::Level::linesOf(text));
        // Forwards, backwards past the start, and forwards again.
        const double steps[] = {0.25, 0.25, 0.5, 1, 1, -0.5, -2, -1, 0.5, 1, 2, 0, 1, 3};
        for (double step : steps) {
            game::world.speed = step < 0 ? -1 : 1;
            game::world.update(std::abs(step));
            level.update();
            if (game::world.entities.size() > 20000)
                break;
        }
    } catch (const platform::Exception&) {
    }
    return 0;
}
