// A scan over doubles, from `from` in steps of `step` while below `to`, as
// `for (double x = from; x < to; x += step)` runs it, but with progress that
// cannot rest on the addition alone: where adding the step no longer moves
// x (a step below half the spacing of doubles at x, as stored or client
// bounds of large magnitude give) x moves to the next double instead, and
// an integer count ends the scan after `maxVisits` values whatever the
// step. Wherever the addition moves x the values visited are those of the
// plain loop.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace KORU::QOR
{

template <class Visit> void ScanDoubles(double from, double to, double step, int64_t maxVisits, Visit&& visit)
{
    double x = from;
    for (int64_t visits = 0; visits < maxVisits && x < to; ++visits)
    {
        visit(x);
        const double next = x + step;
        x = next > x ? next : std::nextafter(x, std::numeric_limits<double>::infinity());
    }
}

} // namespace KORU::QOR
