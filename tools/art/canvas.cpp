/*
 * Implements Canvas as a row-major RGBA grid. Every write goes through set, which ignores
 * coordinates outside the picture, so each drawing routine clips without its own checks. Reads
 * through at must be in range, and clamped pulls its coordinates inside first. blendPixel lays one
 * colour over a pixel by its alpha; blend applies that to a whole canvas, while copy overwrites.
 * Shape fills test pixel centres at x + 0.5, y + 0.5.
 */
#include "tools/art/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/failure.h"

namespace art {

Canvas::Canvas(int width, int height, Rgba fill)
    : _width(width), _height(height), _pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {
    platform::invariant(width >= 0 && height >= 0, "a canvas has no negative size");
}

Rgba Canvas::at(int x, int y) const {
    platform::invariant(contains(x, y), "canvas read outside the picture");
    // Row-major index: y * width + x, computed in size_t.
    return _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)];
}

Rgba Canvas::clamped(int x, int y) const {
    return at(std::clamp(x, 0, _width - 1), std::clamp(y, 0, _height - 1));
}

void Canvas::set(int x, int y, Rgba colour) {
    if (contains(x, y))
        _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)] = colour;
}

void Canvas::blendPixel(int x, int y, Rgba colour) {
    // A fully transparent colour leaves the pixel as it was.
    if (!contains(x, y) || colour.a == 0)
        return;
    // An opaque colour replaces the pixel outright, skipping the integer blend and its rounding.
    if (colour.a == 255) {
        set(x, y, colour);
        return;
    }
    const Rgba under = at(x, y);
    const int a = colour.a;
    // The output alpha is a + under.a * (255 - a) / 255 in integer arithmetic. For a = 128 over
    // under.a = 100, that is 128 + 12700 / 255 = 128 + 49 = 177.
    const int outA = a + under.a * (255 - a) / 255;
    auto mix = [&](int top, int bottom) {
        // Each channel is the alpha-weighted sum divided by the output alpha. For red 200 at a =
        // 128 over opaque black, (25600 + 0) / 255 = 100.
        return static_cast<std::uint8_t>((top * a + bottom * under.a * (255 - a) / 255) / std::max(outA, 1));
    };
    set(x, y, {mix(colour.r, under.r), mix(colour.g, under.g), mix(colour.b, under.b), static_cast<std::uint8_t>(outA)});
}

void Canvas::fillRect(int x, int y, int width, int height, Rgba colour) {
    // The loop bounds are clamped to the picture, so pixels outside it are never visited; a zero
    // or negative size draws nothing.
    for (int row = std::max(y, 0); row < std::min(y + height, _height); ++row)
        for (int column = std::max(x, 0); column < std::min(x + width, _width); ++column)
            set(column, row, colour);
}

void Canvas::line(int x0, int y0, int x1, int y1, Rgba colour) {
    // This is Bresenham's algorithm with one integer error term; dy is kept negative so that error
    // starts at dx + dy. Both endpoints are drawn.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        set(x0, y0, colour);
        if (x0 == x1 && y0 == y1)
            return;
        const int twice = 2 * error;
        // When both tests pass in one iteration, x and y each step, which gives a diagonal move.
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void Canvas::fillEllipse(float centreX, float centreY, float radiusX, float radiusY, Rgba colour) {
    // Every pixel of the canvas is tested, whatever the ellipse's size.
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f - centreX) / radiusX;
            const float v = (static_cast<float>(y) + 0.5f - centreY) / radiusY;
            if (u * u + v * v <= 1.0f)
                set(x, y, colour);
        }
}

void Canvas::fillPolygon(std::span<const Point> corners, Rgba colour) {
    std::vector<float> crossings;
    for (int y = 0; y < _height; ++y) {
        const float centre = static_cast<float>(y) + 0.5f;
        crossings.clear();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Point a = corners[i];
            const Point b = corners[(i + 1) % corners.size()];
            // The half-open test counts a vertex lying on the scanline for only one of its two
            // edges. It also skips horizontal edges, so b.y - a.y is never zero in the division.
            if ((a.y <= centre) != (b.y <= centre))
                crossings.push_back(a.x + (centre - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(crossings.begin(), crossings.end());
        // The sorted crossings are taken in pairs (first to second, third to fourth), which is the
        // even-odd rule; an odd leftover crossing is ignored.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
            for (int x = 0; x < _width; ++x) {
                const float middle = static_cast<float>(x) + 0.5f;
                // The span includes its left end and excludes its right, so a pixel centre on a
                // shared edge is painted by one polygon only.
                if (middle >= crossings[i] && middle < crossings[i + 1])
                    set(x, y, colour);
            }
    }
}

void Canvas::copy(const Canvas& source, int x, int y) {
    for (int row = 0; row < source.height(); ++row)
        for (int column = 0; column < source.width(); ++column)
            set(x + column, y + row, source.at(column, row));
}

void Canvas::blend(const Canvas& source, int x, int y) {
    for (int row = 0; row < source.height(); ++row)
        for (int column = 0; column < source.width(); ++column)
            blendPixel(x + column, y + row, source.at(column, row));
}

void Canvas::outline(Rgba ink) {
    // Testing against a snapshot keeps pixels inked in this pass from counting as solid, so each
    // call grows the rim by exactly one pixel.
    const Canvas before = *this;
    auto solid = [&](int x, int y) { return before.contains(x, y) && !before.at(x, y).transparent(); };
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x)
            if (!solid(x, y) && (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)))
                set(x, y, ink);
}

void Canvas::recolour(Rgba from, Rgba to) {
    // A pixel matches only when all four channels, alpha included, are equal.
    std::replace(_pixels.begin(), _pixels.end(), from, to);
}

} // namespace art
