#pragma once

// Halving search over a sorted random-access range, driven by a comparison
// that tells, for one element, on which side of the key it lies.

#include <cstdint>

namespace platform {

// `comparison(element)` is negative when the element lies before the key,
// positive when after it and zero on a match (NaN counts as a match, so a NaN
// key or element stops the search where it is met). Returns the index of the
// first matching element the halving meets, or the one's complement of the
// position at which the key would be inserted. Reads only indices 0 to
// size - 1; an empty range gives -1.
template <class Range, class Comparison>
std::int64_t binarySearch(const Range& range, Comparison&& comparison) {
    std::int64_t lo = 0;
    std::int64_t hi = static_cast<std::int64_t>(range.size()) - 1;
    while (lo <= hi) {
        const std::int64_t mid = (lo + hi) / 2;
        const auto c = comparison(range[static_cast<std::size_t>(mid)]);
        if (c < 0)
            lo = mid + 1;
        else if (c > 0)
            hi = mid - 1;
        else
            return mid;
    }
    return ~lo;
}

} // namespace platform
