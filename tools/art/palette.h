#pragma once

// The one limited palette every picture of the game is drawn from: a night
// city in cool purples and blues, warm window lights, and bright shot colours
// that stand out against both.

#include "tools/art/canvas.h"

namespace art::palette {

constexpr Rgba none{};
constexpr Rgba ink = opaque(18, 14, 30);
constexpr Rgba night = opaque(34, 32, 52);
constexpr Rgba white = opaque(255, 255, 255);

// Metal of the ships.
constexpr Rgba steelLight = opaque(214, 220, 236);
constexpr Rgba steel = opaque(150, 158, 190);
constexpr Rgba steelDark = opaque(86, 90, 128);
constexpr Rgba steelDeep = opaque(52, 52, 84);

// Shot and light colours.
constexpr Rgba cyan = opaque(110, 236, 255);
constexpr Rgba cyanDark = opaque(36, 150, 214);
constexpr Rgba yellow = opaque(255, 234, 120);
constexpr Rgba orange = opaque(255, 150, 56);
constexpr Rgba red = opaque(236, 58, 72);
constexpr Rgba redDark = opaque(138, 28, 60);
constexpr Rgba pink = opaque(255, 118, 178);
constexpr Rgba magenta = opaque(212, 60, 206);
constexpr Rgba green = opaque(110, 236, 128);
constexpr Rgba greenDark = opaque(36, 138, 84);
constexpr Rgba blue = opaque(92, 146, 255);
constexpr Rgba blueDark = opaque(44, 70, 184);

// Used by one sprite each and nowhere else, so that a screenshot of play shows
// where the player's ship and its torpedoes are.
constexpr Rgba playerGlow = opaque(255, 246, 170);
constexpr Rgba torpedoBand = opaque(120, 255, 214);

// The far skyline: barely lighter than the night.
constexpr Rgba farDeep = opaque(39, 37, 62);
constexpr Rgba farBody = opaque(46, 44, 74);
constexpr Rgba farEdge = opaque(55, 53, 88);
constexpr Rgba farWindow = opaque(61, 59, 97);
constexpr Rgba farLit = opaque(120, 102, 110);

// The middle row of buildings.
constexpr Rgba midOutline = opaque(30, 28, 50);
constexpr Rgba midBody = opaque(58, 54, 94);
constexpr Rgba midLight = opaque(72, 68, 114);
constexpr Rgba midWindow = opaque(36, 38, 68);
constexpr Rgba midLit = opaque(222, 176, 96);

// The near buildings: darkest outline, warm brick, bright lights.
constexpr Rgba nearOutline = opaque(22, 16, 32);
constexpr Rgba nearBody = opaque(80, 60, 96);
constexpr Rgba nearLight = opaque(100, 78, 114);
constexpr Rgba nearShade = opaque(62, 46, 78);
constexpr Rgba nearWindow = opaque(34, 38, 68);
constexpr Rgba nearGlass = opaque(62, 74, 118);
constexpr Rgba nearLit = opaque(255, 212, 118);
constexpr Rgba nearLitDeep = opaque(222, 150, 78);
constexpr Rgba neonPink = opaque(255, 84, 164);
constexpr Rgba neonCyan = opaque(84, 232, 255);
constexpr Rgba iron = opaque(40, 34, 54);
constexpr Rgba rail = opaque(120, 102, 138);

} // namespace art::palette
