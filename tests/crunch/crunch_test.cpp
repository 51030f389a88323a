#include "crunch/crunch.h"

#include <gtest/gtest.h>

#include "tools/atlas/compactwriter.h"

namespace {

TEST(CrunchRoundTrip, WrittenAtlasReadsBack) {
    crunch::Crunch atlas;
    atlas.textureSize = 512;
    atlas.padding = -2;
    atlas.flags = crunch::Crunch::trimEnabled | crunch::Crunch::rotationEnabled;
    atlas.textures.push_back({"page", {{"a", 1, 2, 3, 4, -5, 6, 7, 8, true}, {"b", 9, 10, 11, 12, 0, 0, 11, 12, false}}});
    auto bytes = atlas::writeCompact(atlas, 32);
    EXPECT_EQ(crunch::crunchFromCompact(bytes, false), atlas);
}

} // namespace
