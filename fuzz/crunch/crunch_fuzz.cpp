// Feeds arbitrary bytes to the atlas reader in both forms. A compact atlas that
// decodes must survive being written again and read back unchanged.

#include <cstdint>
#include <span>
#include <string>

#include "crunch/crunch.h"
#include "fuzz/seedfiles.h"
#include "platform/failure.h"
#include "platform/workerpool.h"
#include "tools/crunch/compactwriter.h"

namespace {

using crunch::Crunch;

Crunch seedAtlas(std::uint8_t flags) {
    Crunch atlas;
    atlas.textureSize = 128;
    atlas.flags = flags;
    atlas.textures.push_back({"sheet",
                              {{"a", 0, 0, 8, 8, 0, 0, 8, 8, false},
                               {"b", 8, 0, 4, 4, -1, -1, 6, 6, true},
                               {"bullet", 0, 8, 16, 16, 0, 0, 16, 16, false}}});
    atlas.textures.push_back({"", {}});
    atlas.textures.push_back({"p2", {{"z", 1, 1, 1, 1, 0, 0, 1, 1, false}}});
    return atlas;
}

// A page of more records than one work unit of the reader holds, so that it
// is decoded in parallel.
Crunch bigAtlas(std::uint8_t flags) {
    Crunch atlas;
    atlas.textureSize = 4096;
    atlas.flags = flags;
    atlas.textures.push_back({"big", {}});
    for (std::uint16_t i = 0; i < 2100; ++i)
        atlas.textures[0].images.push_back({"s" + std::to_string(i), std::uint16_t(i % 64 * 8), std::uint16_t(i / 64 * 8),
                                            8, 8, 0, 0, 8, 8, i % 3 == 0});
    return atlas;
}

void writeSeeds(const std::string& folder) {
    for (std::uint8_t flags : {0, 4}) {
        auto atlas = bigAtlas(flags);
        fuzzseeds::writeSeed(folder, "big" + std::to_string(flags),
                             atlas::writeCompact(atlas, atlas::minimumAlignment(atlas)));
    }
    for (std::uint8_t flags : {0, 2, 4, 6}) {
        auto atlas = seedAtlas(flags);
        fuzzseeds::writeSeed(folder, "compact" + std::to_string(flags), atlas::writeCompact(atlas, 32));
        fuzzseeds::writeSeed(folder, "compact_small" + std::to_string(flags),
                             atlas::writeCompact(atlas, atlas::minimumAlignment(atlas)));
    }
    fuzzseeds::writeSeed(folder, "headerless", atlas::writeHeaderless(seedAtlas(0)));
}

bool hasSignature(std::span<const std::uint8_t> data) {
    return data.size() >= 8 && std::equal(Crunch::magicNumber.begin(), Crunch::magicNumber.end(), data.begin());
}

// One worker besides the calling thread: a page of more than one work unit is
// decoded in parallel on any machine, without waking a thread per processor
// for every input.
platform::WorkerPool& pool() {
    static platform::WorkerPool workers(1);
    return workers;
}

void checkRoundTrip(const Crunch& atlas) {
    std::vector<std::uint8_t> written;
    try {
        written = atlas::writeCompact(atlas, atlas::minimumAlignment(atlas));
    } catch (const platform::Exception&) {
        return; // records too large to write with one 16-bit alignment
    }
    if (crunch::crunchFromCompact(written, false, pool()) != atlas)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (auto folder = fuzzseeds::seedFolder())
        writeSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    try {
        auto atlas = crunch::crunchFromCompact(bytes, true, pool());
        if (hasSignature(bytes))
            checkRoundTrip(atlas);
    } catch (const platform::Exception&) {
    }
    try {
        crunch::crunchFromCompact(bytes, false, pool());
        if (!hasSignature(bytes))
            __builtin_trap(); // only the compact form may be read without permission
    } catch (const platform::Exception&) {
    }
    return 0;
}
