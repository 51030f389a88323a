#pragma once

// The id and component mask of one entity of the world's table.

#include <cstdint>

#include "game/revivaljournal.h"

namespace game {

struct Entity {
    // Id of the next entity made. Process-wide; the game never resets it, so
    // ids grow strictly in creation order over the whole run (tests reset it
    // together with the world, whose table must then be empty).
    static inline std::uint32_t counter = 0;

    static constexpr std::uint32_t deadBit = 1u << 31;

    std::uint32_t id = 0;
    // Bit i: component i present (0 position, 1 display, 2 complex display,
    // 3 collision, 4 health); bit 31: dead.
    std::uint32_t components = 0;

    Entity() = default;
    explicit Entity(std::uint32_t id) : id(id) {}

    // A new entity with the next id and no bits set. Only the world's table
    // calls it.
    static Entity create() { return Entity(counter++); }

    bool dead() const { return (components & deadBit) != 0; }
    bool dead(bool value) {
        if (!value && dead())
            RevivalJournal::note(id);
        components = value ? components | deadBit : components & ~deadBit;
        return value;
    }

    bool hasComponentIndex(std::uint32_t index) const { return index < 32 && ((components >> index) & 1u) != 0; }
};

} // namespace game
