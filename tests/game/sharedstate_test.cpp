/*
 * Checks that resetSharedState puts back what a game changed in the shared globals and installs
 * the given atlas as the only texture page. The globals are the entities, clock, history counter,
 * revival journal, controls and torpedo sprite.
 */
#include "game/sharedstate.h"

#include "game/components.h"
#include "game/history.h"
#include "game/revivaljournal.h"
#include "game/systems/controls.h"
#include "resources.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(SharedState, ResetPutsBackWhatAGameChangedAndInstallsTheAtlas) {
    // Reviving a dead entity, running a trigger and setting controls give the reset something to
    // undo. The ASSERT below makes sure the journal was written first.
    const Entity revived = world.putEntity(true, PositionComponent{});
    editEntity(revived, [](WorldEntity& record) { record.entity.dead(false); });
    world.put(History::makeTrigger(1, [] {}, [] {}, History::none, 1));
    world.update(2);
    controls.cooldown = 1;
    controls.player = revived;
    R.sprites.torpedo.name = "torpedo";
    ASSERT_GT(RevivalJournal::written(), 0u);

    crunch::Crunch atlas;
    crunch::Crunch::Image image;
    image.name = "ufo";
    atlas.textures.push_back({"page", {image}});
    resetSharedState(atlas);

    EXPECT_TRUE(world.entities.empty());
    EXPECT_EQ(world.now(), 0);
    EXPECT_EQ(History::counter, 0u);
    EXPECT_EQ(RevivalJournal::written(), 0u);
    EXPECT_EQ(controls.cooldown, 0);
    EXPECT_EQ(controls.player.id, 0u);
    // The new atlas holds only ufo, so the torpedo sprite named above is left at its default.
    EXPECT_EQ(R.sprites.torpedo, crunch::Crunch::Image{});
    ASSERT_EQ(R.spritesheet.sprites.textures.size(), 1u);
    EXPECT_EQ(R.spritesheet.sprites.textures[0].images, std::vector{image});
    // The next game's player gets id 0 again.
    EXPECT_EQ(world.putEntity(PositionComponent{}).id, 0u);
}

} // namespace
} // namespace game
