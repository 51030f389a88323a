#pragma once

// The shapes of progress along a path that entity-builder files choose by
// name. Every function takes the path's start and end and the progress
// (0 at the start, 1 at the end, never clamped) and gives the position.

#include <array>
#include <string_view>

#include "platform/linalg.h"

namespace game {

using platform::vec2;

using InterpolationFunction = vec2 (*)(vec2 start, vec2 end, double progress);

// Power curves: (end - start) times the progress k times, plus start, all in
// single precision, so that whole-number paths land exactly on their end.
vec2 interp_linear(vec2 start, vec2 end, double progress);
vec2 interp_quadratic(vec2 start, vec2 end, double progress);
vec2 interp_cubic(vec2 start, vec2 end, double progress);
vec2 interp_quartic(vec2 start, vec2 end, double progress);
vec2 interp_quintic(vec2 start, vec2 end, double progress);
vec2 interp_boss1(vec2 start, vec2 end, double progress);

// Eases out from start to end during the first 0.000002 of progress, then
// sways about end, 120 units either way along the path's components swapped
// (perpendicular to the path only when it runs along an axis).
vec2 boss1Interpolation(vec2 start, vec2 end, double progress);

// The names in the order the builder reader lists them in its messages.
inline constexpr std::array<std::string_view, 6> InterpolationFuncs{
    "linear", "quadratic", "cubic", "quartic", "quintic", "boss1"};

// The function registered under `name`, or null when no function has that name.
InterpolationFunction interpolationNamed(std::string_view name);

} // namespace game
