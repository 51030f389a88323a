// Level scripts of any bytes: parsing reports content errors or raises the
// general failure, and playing the result forwards and backwards for a few
// seconds of world time, with collisions against the player, neither crashes
// nor stops on an assertion; and where the script keeps to what the rewind
// promise covers, every stop equals the straight forward run to it.

#include "game/level.h"
#include "platform/failure.h"
#include "platform/json.h"
#include "resources.h"
#include "fuzz/game/play.h"
#include "fuzz/scratch.h"
#include "fuzz/seedfiles.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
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

// Each bullets statement can multiply the shots of the one before; the shots
// of one update are held to a bound, and the played seconds stay short with
// chains a few dozen deep.
bool fewBulletStatements(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find("bullets"); at != std::string_view::npos; at = text.find("bullets", at + 1))
        ++count;
    return count <= 48;
}

// The promise covers builders whose offsets, intervals and lengths are finite
// and not negative; the shipped files keep to that, so only the script's own
// JSON can leave it.
bool withinThePromise(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || (line.compare(start, 5, "patch") != 0 && line.compare(start, 5, "spawn") != 0))
            continue;
        const std::size_t brace = line.find('{', start);
        if (brace == std::string::npos)
            continue;
        try {
            const platform::Json json = platform::parseJson(std::string_view(line).substr(brace));
            if (!json.is_object())
                continue;
            for (const char* key : {"offset", "interval", "length"}) {
                if (!json.contains(key))
                    continue;
                const platform::Json& value = json.at(key);
                if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
                    return false;
            }
        } catch (const std::exception&) {
        }
    }
    return true;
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
std::unique_ptr<fuzzscratch::Folder> scratch;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = fuzzseeds::seedFolder())
        writeSeeds(folder);
    namespace fs = std::filesystem;
    scratch = std::make_unique<fuzzscratch::Folder>("level-fuzz");
    fs::create_directories(scratch->path / "res");
    fs::copy(fs::path(SORLITH_SOURCE_DIR) / "res" / "entities", scratch->path / "res" / "entities",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    fuzzplay::useShippedAtlas();
    // Reports of a broken promise go to the C stream, which stays.
    std::cerr.rdbuf(discarded.rdbuf());
    std::cout.rdbuf(discarded.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!staysInScratch(text) || !fewBulletStatements(text))
        return 0;
    discarded.str({});

    const std::vector<std::string> lines = game::Level::linesOf(text);
    fuzzscratch::InFolder inScratch(*scratch);
    try {
        fuzzplay::checkRewinds(fuzzplay::Game(std::string(text)), fuzzplay::seedOf(text), withinThePromise(lines));
    } catch (const platform::Exception&) {
    }
    return 0;
}
