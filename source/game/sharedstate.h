#pragma once

// The game's process-wide state, put back as at program start for the tests
// and fuzz targets that run many games in one process.

#include "crunch/crunch.h"

namespace game {

// Puts back the world, the history record and entity id counters, the
// controls and the revival journal as at program start, makes `atlas` the
// game atlas's records and empties the sprite table. The atlas's page
// textures stay: OpenGL objects are released only with their context.
void resetSharedState(crunch::Crunch atlas = {});

} // namespace game
