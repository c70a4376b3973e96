#pragma once
// A reading garbled on the line into another one that the wire format accepts, judged the same way
// on both serial gauges: by the readings around it. A machine moves its bar through the readings on
// either side; a garble leaves them and comes back. A stream's first readings have none before
// them: they are judged by the ones that follow, as a still reading's last are by the ones before.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace sarvo::gauge {

// A reading that leaves both neighbours by more than this and comes back is no move of a machine:
// vibration at a gauge's rate moves a reading some ten micrometres beyond its neighbours, a slip or
// a reversal some twenty within a millisecond.
inline constexpr int64_t kExcursionLimit = 500; // 50 µm, 0.1 µm

inline int64_t Distance(int64_t a, int64_t b)
{
    return a > b ? a - b : b - a;
}

// How far value lies outside the range of a and b (0 within it).
inline int64_t Beyond(int64_t value, int64_t a, int64_t b)
{
    return std::max({int64_t{0}, value - std::max(a, b), std::min(a, b) - value});
}

// The plain judge: further than kExcursionLimit outside the range of the readings around.
inline bool FarBeyond(int64_t value, int64_t before, int64_t after, std::size_t /*count*/)
{
    return Beyond(value, before, after) > kExcursionLimit;
}

// Whether up to `most` readings from values[0] on leave the range of `before` and of the reading
// they come back to, each as away(value, before, after, count) judges it.
template <class Away>
bool LeavesAndComesBack(int64_t before, std::span<const int64_t> values, std::size_t most, Away away)
{
    for (std::size_t count = 1; count <= most && count < values.size(); ++count) {
        const int64_t after = values[count];
        if (std::all_of(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count),
                        [&](int64_t value) { return away(value, before, after, count); }))
            return true;
    }
    return false;
}

// The same for a stream's first readings, which have none before them: up to `most` from values[0]
// on that leave the range of the two readings after them, where the bar stands still (closer to
// each other than half the way the first ones lie outside them). A bar that moves has its
// readings follow each other at its pace, so a moving start is never taken for a garble.
template <class Away>
bool StartsAway(std::span<const int64_t> values, std::size_t most, Away away)
{
    for (std::size_t count = 1; count <= most && count + 1 < values.size(); ++count) {
        const int64_t settled = values[count];
        const int64_t next = values[count + 1];
        if (std::all_of(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count), [&](int64_t value) {
                return away(value, next, settled, count) && 2 * Distance(settled, next) <= Beyond(value, settled, next);
            }))
            return true;
    }
    return false;
}

} // namespace sarvo::gauge
