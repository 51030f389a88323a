#pragma once

// An RGBA picture in memory that the art is drawn on, with the few drawing
// operations pixel art needs. Drawing outside the picture is clipped; reading
// outside it is a programming error.

#include <cstdint>
#include <span>
#include <vector>

namespace art {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr bool operator==(const Rgba&) const = default;
    constexpr bool transparent() const { return a == 0; }
};

constexpr Rgba opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }

struct Point {
    float x = 0, y = 0;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Rgba fill = {});

    int width() const { return _width; }
    int height() const { return _height; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }

    Rgba at(int x, int y) const;
    // The pixel at (x, y) with coordinates clamped into the picture.
    Rgba clamped(int x, int y) const;
    void set(int x, int y, Rgba colour);
    // Draws `colour` over the pixel with its alpha (source-over).
    void blendPixel(int x, int y, Rgba colour);

    void fillRect(int x, int y, int width, int height, Rgba colour);
    void line(int x0, int y0, int x1, int y1, Rgba colour);
    // Fills the pixels whose centres lie inside the ellipse.
    void fillEllipse(float centreX, float centreY, float radiusX, float radiusY, Rgba colour);
    // Fills the pixels whose centres lie inside the polygon (even-odd rule).
    void fillPolygon(std::span<const Point> corners, Rgba colour);
    // Copies `source` with its top-left at (x, y), transparent pixels included.
    void copy(const Canvas& source, int x, int y);
    // Draws `source` over this picture with its top-left at (x, y).
    void blend(const Canvas& source, int x, int y);
    // Paints every transparent pixel that touches an opaque one (4-neighbours) in `ink`.
    void outline(Rgba ink);
    // Replaces every pixel of colour `from` with `to`.
    void recolour(Rgba from, Rgba to);

    const std::vector<Rgba>& pixels() const { return _pixels; }
    bool operator==(const Canvas&) const = default;

private:
    int _width = 0;
    int _height = 0;
    std::vector<Rgba> _pixels;
};

} // namespace art
