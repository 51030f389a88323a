/*
 * Converts hue, saturation and lightness to bytes through chroma, the second component and the
 * lightness offset.
 */
#include "vexa/rendering/color.h"

#include <algorithm>
#include <cmath>

namespace vexa::rendering {

Color Color::fromHSL(double hue, double saturation, double lightness) {
    saturation = std::clamp(saturation, 0.0, 1.0);
    lightness = std::clamp(lightness, 0.0, 1.0);
    double h = std::fmod(hue, 360.0);
    if (h < 0)
        h += 360.0;
    double chroma = (1 - std::abs(2 * lightness - 1)) * saturation;
    double x = chroma * (1 - std::abs(std::fmod(h / 60.0, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    // h is in 0 to 360, so the sector is 0 to 5. Hue −30 becomes 330, sector 5: chroma 1, x 0.5, m
    // 0, which gives 255, 0, 128.
    switch (int(h / 60.0)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
    }
    double m = lightness - chroma / 2;
    auto byte = [m](double v) { return std::uint8_t(std::lround(std::clamp(v + m, 0.0, 1.0) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

} // namespace vexa::rendering
