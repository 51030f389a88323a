/*
 * Puts the process-wide game state back between runs of many games in one process.
 */
#include "game/sharedstate.h"

#include "game/components.h"
#include "game/history.h"
#include "game/revivaljournal.h"
#include "game/systems/controls.h"
#include "resources.h"

#include <utility>

namespace game {

void resetSharedState(crunch::Crunch atlas) {
    world = World{};
    History::counter = 0;
    Entity::counter = 0;
    // A live set that read past zero now walks its whole table on its next refresh.
    RevivalJournal::reset();
    controls = Controls{};
    R.spritesheet.sprites = std::move(atlas);
    R.sprites = Sprites{};
}

} // namespace game
