#pragma once

// The broad phase of the collision pass: from the bounds of the live
// colliders, the pairs that may touch, in the order the pairwise pass meets
// them. It only ever drops pairs that cannot touch; the circle test decides.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace game {

struct ColliderBounds {
    // Conservative: every point a circle of the collider can touch lies inside.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // False when a circle is too far out or too large for bounds (or not
    // finite): such a collider is paired with every other one.
    bool bounded = true;
    uint32_t type = 0;  // the kinds the collider is
    uint32_t hits = 0;  // the kinds any of its circles hits
};

class BroadPhase {
public:
    // A pair of collider slots, first < second.
    struct Pair {
        uint32_t first, second;
    };

    // Every pair of `colliders` whose bounds overlap and whose kinds meet
    // (one side's circles hit the other's kind), sorted by first, then
    // second. The result stays valid until the next call; the scratch space
    // is kept, so a steady scene allocates nothing.
    std::span<const Pair> findPairs(std::span<const ColliderBounds> colliders);

private:
    // Colliders of one kind (the same type and hits) form a class; a cell
    // keeps its entries class by class, so that a collider walks only the
    // classes its kind can meet. Kinds beyond the first few share one class
    // that meets every other.
    static constexpr uint32_t maxClasses = 8;

    void sortIntoClasses(std::span<const ColliderBounds> colliders);
    void buildGrid(std::span<const ColliderBounds> colliders);
    void gridPartners(std::span<const ColliderBounds> colliders, uint32_t a);
    // The entry list of class `c` in cell (x, y).
    size_t entryList(uint32_t x, uint32_t y, uint32_t c) const { return (size_t{y} * _cellsX + x) * _classes + c; }
    uint32_t cellX(double x) const;
    uint32_t cellY(double y) const;

    struct CellRange {
        uint32_t x0, y0, x1, y1;
    };
    double _originX = 0, _originY = 0, _cell = 1;
    uint32_t _cellsX = 1, _cellsY = 1;
    std::vector<uint32_t> _classOf;      // per slot
    uint32_t _classes = 0;               // classes in use, the shared one included
    bool _meets[maxClasses + 1][maxClasses + 1] = {};
    std::vector<char> _wide;             // per slot: paired with every later slot
    std::vector<uint32_t> _unbounded;    // the wide slots, increasing
    std::vector<CellRange> _ranges;      // per slot, the covered cells
    std::vector<uint32_t> _cellStart;    // per cell and class, its first entry; one more at the end
    std::vector<uint32_t> _cellFill;
    std::vector<uint32_t> _cellEntries;  // slots, cell by cell
    std::vector<uint32_t> _partners;     // of the slot being paired
    std::vector<Pair> _pairs;
};

} // namespace game
