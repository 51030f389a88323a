#include "game/systems/broadphase.h"

#include <algorithm>
#include <array>
#include <utility>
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

bool mayTouch(const ColliderBounds& a, const ColliderBounds& b) {
    return kindsMeet(a, b) && boundsOverlap(a, b);
}

} // namespace

// The pairs come out slot by slot: for each first slot, the later slots it
// may touch, found in the grid cells it covers and among the colliders too
// large for the grid, then sorted (a handful each).
std::span<const BroadPhase::Pair> BroadPhase::findPairs(std::span<const ColliderBounds> colliders) {
    _pairs.clear();
    _wide.assign(colliders.size(), 0);
    _unbounded.clear();
    sortIntoClasses(colliders);
    buildGrid(colliders);
    for (uint32_t a = 0; a < colliders.size(); ++a) {
        _partners.clear();
        if (_wide[a]) {
            for (uint32_t b = a + 1; b < colliders.size(); ++b)
                if (mayTouch(colliders[a], colliders[b]))
                    _partners.push_back(b);
        } else {
            gridPartners(colliders, a);
            // Wide ones with a lower slot took their pairs with `a` already.
            for (auto u = std::upper_bound(_unbounded.begin(), _unbounded.end(), a); u != _unbounded.end(); ++u)
                if (mayTouch(colliders[a], colliders[*u]))
                    _partners.push_back(*u);
            std::sort(_partners.begin(), _partners.end());
        }
        for (uint32_t b : _partners)
            _pairs.push_back({a, b});
    }
    return _pairs;
}

void BroadPhase::sortIntoClasses(std::span<const ColliderBounds> colliders) {
    std::array<std::pair<uint32_t, uint32_t>, maxClasses> kinds{};  // type, hits
    uint32_t known = 0;
    bool shared = false;
    _classOf.resize(colliders.size());
    for (uint32_t slot = 0; slot < colliders.size(); ++slot) {
        const std::pair kind{colliders[slot].type, colliders[slot].hits};
        uint32_t c = 0;
        while (c < known && kinds[c] != kind)
            ++c;
        if (c == known && known < maxClasses)
            kinds[known++] = kind;
        shared |= c == maxClasses;
        _classOf[slot] = c;
    }
    _classes = known + (shared ? 1 : 0);
    for (uint32_t a = 0; a < _classes; ++a)
        for (uint32_t b = 0; b < _classes; ++b)
            _meets[a][b] = a >= known || b >= known ||
                           ((kinds[a].second & kinds[b].first) | (kinds[b].second & kinds[a].first)) != 0;
}

// A uniform grid over the bounded colliders, filled by a counting sort; the
// slots in each cell and class stay in increasing order. The others are
// marked wide.
void BroadPhase::buildGrid(std::span<const ColliderBounds> colliders) {
    _cellStart.clear();
    bool first = true;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, extents = 0, n = 0;
    for (uint32_t slot = 0; slot < colliders.size(); ++slot) {
        const auto& c = colliders[slot];
        if (!c.bounded) {
            _wide[slot] = 1;
            continue;
        }
        x0 = first ? c.minX : std::min(x0, c.minX);
        y0 = first ? c.minY : std::min(y0, c.minY);
        x1 = first ? c.maxX : std::max(x1, c.maxX);
        y1 = first ? c.maxY : std::max(y1, c.maxY);
        first = false;
        extents += std::max(c.maxX - c.minX, c.maxY - c.minY);
        ++n;
    }
    if (n > 0) {
        const double width = x1 - x0, height = y1 - y0;
        // Cells about the size of a collider, but never more cells than a few
        // per collider, however thinly the colliders are spread.
        _cell = std::max({extents / n, std::sqrt(width * height / n), std::max(width, height) / (2 * n),
                          std::numeric_limits<double>::min()});
        _originX = x0;
        _originY = y0;
        _cellsX = static_cast<uint32_t>(std::min(width / _cell, 2 * n)) + 1;
        _cellsY = static_cast<uint32_t>(std::min(height / _cell, 2 * n)) + 1;
        _cellStart.assign(size_t{_cellsX} * _cellsY * _classes + 1, 0);
    }
    _ranges.resize(colliders.size());
    for (uint32_t slot = 0; slot < colliders.size(); ++slot) {
        if (_wide[slot])
            continue;
        const auto& c = colliders[slot];
        const CellRange r{cellX(c.minX), cellY(c.minY), cellX(c.maxX), cellY(c.maxY)};
        if (r.x1 - r.x0 >= maxCellSpan || r.y1 - r.y0 >= maxCellSpan) {
            _wide[slot] = 1;
            continue;
        }
        _ranges[slot] = r;
        for (uint32_t y = r.y0; y <= r.y1; ++y)
            for (uint32_t x = r.x0; x <= r.x1; ++x)
                ++_cellStart[entryList(x, y, _classOf[slot]) + 1];
    }
    for (uint32_t slot = 0; slot < colliders.size(); ++slot)
        if (_wide[slot])
            _unbounded.push_back(slot);
    for (size_t i = 1; i < _cellStart.size(); ++i)
        _cellStart[i] += _cellStart[i - 1];
    _cellEntries.resize(_cellStart.empty() ? 0 : _cellStart.back());
    _cellFill.assign(_cellStart.begin(), _cellStart.end());
    for (uint32_t slot = 0; slot < colliders.size(); ++slot) {
        if (_wide[slot])
            continue;
        const CellRange& r = _ranges[slot];
        for (uint32_t y = r.y0; y <= r.y1; ++y)
            for (uint32_t x = r.x0; x <= r.x1; ++x)
                _cellEntries[_cellFill[entryList(x, y, _classOf[slot])]++] = slot;
    }
}

uint32_t BroadPhase::cellX(double x) const {
    return std::min(static_cast<uint32_t>(std::max((x - _originX) / _cell, 0.0)), _cellsX - 1);
}

uint32_t BroadPhase::cellY(double y) const {
    return std::min(static_cast<uint32_t>(std::max((y - _originY) / _cell, 0.0)), _cellsY - 1);
}

// The later slots sharing a cell with `a`. A pair is taken only in the cell
// where both cell ranges begin to overlap, so a pair sharing several cells
// is found once.
void BroadPhase::gridPartners(std::span<const ColliderBounds> colliders, uint32_t a) {
    const CellRange& ra = _ranges[a];
    const bool* meets = _meets[std::min(_classOf[a], maxClasses)];
    for (uint32_t y = ra.y0; y <= ra.y1; ++y)
        for (uint32_t x = ra.x0; x <= ra.x1; ++x)
            for (uint32_t c = 0; c < _classes; ++c) {
                if (!meets[c])
                    continue;
                const size_t list = entryList(x, y, c);
                const auto begin = _cellEntries.begin() + _cellStart[list];
                const auto end = _cellEntries.begin() + _cellStart[list + 1];
                for (auto b = std::upper_bound(begin, end, a); b != end; ++b) {
                    const CellRange& rb = _ranges[*b];
                    if (std::max(ra.x0, rb.x0) == x && std::max(ra.y0, rb.y0) == y &&
                        mayTouch(colliders[a], colliders[*b]))
                        _partners.push_back(*b);
                }
            }
}

} // namespace game
