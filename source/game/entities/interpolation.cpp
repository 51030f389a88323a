#include "game/entities/interpolation.h"

#include <cmath>

namespace game {

namespace {

// Each product is rounded to single precision before the next one, left to
// right, which is what keeps the end of a whole-number path exact.
template <int Power>
vec2 powerCurve(vec2 start, vec2 end, double progress) {
    vec2 result = end - start;
    const float t = static_cast<float>(progress);
    for (int i = 0; i < Power; ++i)
        result = result * t;
    return result + start;
}

constexpr double boss1Approach = 0.000002;
constexpr double boss1SwayFrequency = 2000000.0;
constexpr float boss1SwayAmplitude = 120.0f;

} // namespace

vec2 interp_linear(vec2 start, vec2 end, double progress) { return powerCurve<1>(start, end, progress); }
vec2 interp_quadratic(vec2 start, vec2 end, double progress) { return powerCurve<2>(start, end, progress); }
vec2 interp_cubic(vec2 start, vec2 end, double progress) { return powerCurve<3>(start, end, progress); }
vec2 interp_quartic(vec2 start, vec2 end, double progress) { return powerCurve<4>(start, end, progress); }
vec2 interp_quintic(vec2 start, vec2 end, double progress) { return powerCurve<5>(start, end, progress); }
vec2 interp_boss1(vec2 start, vec2 end, double progress) { return boss1Interpolation(start, end, progress); }

vec2 boss1Interpolation(vec2 start, vec2 end, double progress) {
    const vec2 d = end - start;
    // A NaN progress fails this test and sways, as the comparison order gives.
    if (progress < boss1Approach) {
        const double u = 1.0 - progress / boss1Approach;
        const double f = 1.0 - u * u;
        return d * static_cast<float>(f) + start;
    }
    const vec2 w = platform::normalized(vec2{d.y, d.x});
    const float s = static_cast<float>(std::sin((progress - boss1Approach) * boss1SwayFrequency));
    return end + (w * s) * boss1SwayAmplitude;
}

InterpolationFunction interpolationNamed(std::string_view name) {
    static constexpr std::array<InterpolationFunction, InterpolationFuncs.size()> functions{
        interp_linear, interp_quadratic, interp_cubic, interp_quartic, interp_quintic, interp_boss1};
    for (size_t i = 0; i < InterpolationFuncs.size(); ++i)
        if (InterpolationFuncs[i] == name)
            return functions[i];
    return nullptr;
}

} // namespace game
