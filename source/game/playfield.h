#pragma once

// The play field: what the player sees and moves in, in play-field units
// (origin top left, y downwards), drawn at `playFieldScale` pixels a unit.

#include "platform/linalg.h"

namespace game {

inline constexpr platform::vec2 playField{400, 304};
inline constexpr float playFieldScale = 2;

} // namespace game
