// Entity-builder files of any bytes: reading gives a builder or raises the
// general failure, and a builder read from them spawns its entity with a copy
// of itself as its shots, played forwards and backwards with collisions
// against the player, without a crash or an assertion stop; and where its
// times keep to what the rewind promise covers, every stop equals the
// straight forward run to it.

#include "game/components.h"
#include "game/entities/builder.h"
#include "game/level.h"
#include "platform/failure.h"
#include "platform/json.h"
#include "resources.h"
#include "fuzz/game/play.h"
#include "fuzz/seedfiles.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::ostringstream discarded;

void writeSeeds(const std::string& folder) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(fs::path(SORLITH_SOURCE_DIR) / "res" / "entities")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fuzzseeds::writeSeed(folder, entry.path().filename().string(), {text.begin(), text.end()});
    }
    std::string odd = R"({"hp": "NaN", "mask": -2, "circles": [5, {"radius": 4, "size": 1}], "interval": 0,
        "offset": "-Infinite", "rotation": "NaN", "velocity": [1e300, -1e300], "position": [1, 2, 3]})";
    fuzzseeds::writeSeed(folder, "odd.json", {odd.begin(), odd.end()});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = fuzzseeds::seedFolder())
        writeSeeds(folder);
    fuzzplay::useShippedAtlas();
    std::cerr.rdbuf(discarded.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    discarded.str({});
    try {
        const platform::Json json = platform::parseJson(text, {.specialFloats = true});
        // The promise covers finite times that are not negative.
        const auto probe = game::GenericEntityBuilder::fromJson(json);
        bool covered = true;
        for (double time : {probe->offset, probe->interval, probe->length})
            covered = covered && std::isfinite(time) && time >= 0;
        // A level of one section whose one event, due at once, spawns the
        // builder's entity; and one entity of it outside any event.
        const fuzzplay::Game game("builder file:\n" + std::string(text) + "\n", [&json] {
            auto builder = game::GenericEntityBuilder::fromJson(json);
            builder->bullets.push_back(game::GenericEntityBuilder::fromJson(json));
            game::Level level;
            level.sections.emplace_back();
            level.sections.back().events.push_back(std::make_shared<game::Section::Event>(0, builder->store(), false));
            builder->build();
            return level;
        });
        fuzzplay::checkRewinds(game, fuzzplay::seedOf(text), covered);
    } catch (const platform::Exception&) {
    }
    return 0;
}
