#pragma once

#include "platform/linalg.h"

namespace vexa::core {

// x to x + width, y to y + height, y growing downwards. The corner names give
// the x and the y index: 0 the smaller coordinate, 1 the larger.
template <class T>
struct BasicRectangle {
    using Point = platform::Vector<T, 2>;

    T x{}, y{}, width{}, height{};

    static constexpr BasicRectangle dim(Point size) { return {T{}, T{}, size.x, size.y}; }
    static constexpr BasicRectangle dim(T x, T y, Point size) { return {x, y, size.x, size.y}; }
    static constexpr BasicRectangle dim(Point position, Point size) { return {position.x, position.y, size.x, size.y}; }

    // Position and size both scaled.
    constexpr BasicRectangle scale(T factorX, T factorY) const {
        return {x * factorX, y * factorY, width * factorX, height * factorY};
    }
    constexpr BasicRectangle scale(Point factors) const { return scale(factors.x, factors.y); }

    constexpr Point pos00() const { return {x, y}; }
    constexpr Point pos10() const { return {x + width, y}; }
    constexpr Point pos11() const { return {x + width, y + height}; }
    constexpr Point pos01() const { return {x, y + height}; }

    friend constexpr bool operator==(const BasicRectangle&, const BasicRectangle&) = default;
};

using Rectangle = BasicRectangle<float>;

} // namespace vexa::core
