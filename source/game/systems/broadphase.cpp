#include "game/systems/broadphase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

// A collider spanning more cells than this along either axis is paired with
// everything instead of being entered into that many cells.
constexpr uint32_t maxCellSpan = 8;

bool kindsMeet(const ColliderBounds& a, const ColliderBounds& b) {
    return ((a.hits & b.type) | (b.hits & a.type)) != 0;
}

bool boundsOverlap(const ColliderBounds& a, const ColliderBounds& b) {
    if (!a.bounded || !b.bounded)
        return true;
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

uint64_t pairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a);
}

} // namespace

std::span<const BroadPhase::Pair> BroadPhase::findPairs(std::span<const ColliderBounds> colliders) {
    _keys.clear();
    _gridded.clear();
    _unbounded.clear();
    for (uint32_t slot = 0; slot < colliders.size(); ++slot)
        (colliders[slot].bounded ? _gridded : _unbounded).push_back(slot);
    gridPairs(colliders);
    unboundedPairs(colliders);
    std::sort(_keys.begin(), _keys.end());
    _pairs.clear();
    for (uint64_t key : _keys)
        _pairs.push_back({static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)});
    return _pairs;
}

// A uniform grid over the bounded colliders, filled by a counting sort. A pair
// is reported only from the cell where both covered cell ranges begin to
// overlap, so a pair sharing several cells is found once.
void BroadPhase::gridPairs(std::span<const ColliderBounds> colliders) {
    if (_gridded.empty())
        return;
    double x0 = colliders[_gridded[0]].minX, y0 = colliders[_gridded[0]].minY;
    double x1 = colliders[_gridded[0]].maxX, y1 = colliders[_gridded[0]].maxY;
    double extents = 0;
    for (uint32_t slot : _gridded) {
        const auto& c = colliders[slot];
        x0 = std::min(x0, c.minX);
        y0 = std::min(y0, c.minY);
        x1 = std::max(x1, c.maxX);
        y1 = std::max(y1, c.maxY);
        extents += std::max(c.maxX - c.minX, c.maxY - c.minY);
    }
    const double n = static_cast<double>(_gridded.size());
    const double width = x1 - x0, height = y1 - y0;
    // Cells about the size of a collider, but never more cells than a few per
    // collider, however thinly the colliders are spread.
    const double cell = std::max({extents / n, std::sqrt(width * height / n), std::max(width, height) / (2 * n),
                                  std::numeric_limits<double>::min()});
    const auto cellsX = static_cast<uint32_t>(std::min(width / cell, 2 * n)) + 1;
    const auto cellsY = static_cast<uint32_t>(std::min(height / cell, 2 * n)) + 1;
    auto cellX = [&](double x) { return std::min(static_cast<uint32_t>(std::max((x - x0) / cell, 0.0)), cellsX - 1); };
    auto cellY = [&](double y) { return std::min(static_cast<uint32_t>(std::max((y - y0) / cell, 0.0)), cellsY - 1); };

    _ranges.resize(colliders.size());
    _cellStart.assign(size_t{cellsX} * cellsY + 1, 0);
    size_t kept = 0;
    for (uint32_t slot : _gridded) {
        const auto& c = colliders[slot];
        CellRange r{cellX(c.minX), cellY(c.minY), cellX(c.maxX), cellY(c.maxY)};
        if (r.x1 - r.x0 >= maxCellSpan || r.y1 - r.y0 >= maxCellSpan) {
            _unbounded.push_back(slot);
            continue;
        }
        _ranges[slot] = r;
        _gridded[kept++] = slot;
        for (uint32_t y = r.y0; y <= r.y1; ++y)
            for (uint32_t x = r.x0; x <= r.x1; ++x)
                ++_cellStart[size_t{y} * cellsX + x + 1];
    }
    _gridded.resize(kept);
    for (size_t i = 1; i < _cellStart.size(); ++i)
        _cellStart[i] += _cellStart[i - 1];
    _cellEntries.resize(_cellStart.back());
    // Filling advances each cell's start to its end; the slots in a cell stay
    // in increasing order.
    for (uint32_t slot : _gridded) {
        const CellRange& r = _ranges[slot];
        for (uint32_t y = r.y0; y <= r.y1; ++y)
            for (uint32_t x = r.x0; x <= r.x1; ++x)
                _cellEntries[_cellStart[size_t{y} * cellsX + x]++] = slot;
    }
    uint32_t begin = 0;
    for (uint32_t y = 0; y < cellsY; ++y)
        for (uint32_t x = 0; x < cellsX; ++x) {
            const uint32_t end = _cellStart[size_t{y} * cellsX + x];
            for (uint32_t i = begin; i < end; ++i) {
                const uint32_t a = _cellEntries[i];
                const CellRange& ra = _ranges[a];
                for (uint32_t j = i + 1; j < end; ++j) {
                    const uint32_t b = _cellEntries[j];
                    const CellRange& rb = _ranges[b];
                    if (std::max(ra.x0, rb.x0) != x || std::max(ra.y0, rb.y0) != y)
                        continue;
                    if (kindsMeet(colliders[a], colliders[b]) && boundsOverlap(colliders[a], colliders[b]))
                        _keys.push_back(pairKey(a, b));
                }
            }
            begin = end;
        }
}

void BroadPhase::unboundedPairs(std::span<const ColliderBounds> colliders) {
    if (_unbounded.empty())
        return;
    std::sort(_unbounded.begin(), _unbounded.end());
    for (uint32_t u : _unbounded)
        for (uint32_t other = 0; other < colliders.size(); ++other) {
            if (other == u)
                continue;
            // A pair of two such colliders is taken from the one with the lower slot.
            if (other < u && std::binary_search(_unbounded.begin(), _unbounded.end(), other))
                continue;
            if (kindsMeet(colliders[u], colliders[other]) && boundsOverlap(colliders[u], colliders[other]))
                _keys.push_back(pairKey(u, other));
        }
}

} // namespace game
