#include "toolbox/annotation/wisp/WispPeakLookup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

int32_t FindNearestPeak(const std::vector<tagWispPeakPoint>& list, double mass)
{
    if (list.empty())
    {
        return -1;
    }
    if (list.size() == 1)
    {
        return 0;
    }
    // The index type of the lists' users: a longer list is searched over its
    // first 2^31 - 1 points.
    const auto size = static_cast<int32_t>(
        std::min<size_t>(list.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max())));
    int32_t lo = 0;
    int32_t hi = size - 1;
    int32_t mid = 0;
    while (hi > lo)
    {
        mid = lo + (hi - lo) / 2;
        const double m = list[static_cast<size_t>(mid)].mass;
        if (m == mass)
        {
            break;
        }
        if (m > mass)
        {
            hi = mid - 1;
        }
        else
        {
            lo = mid + 1;
        }
    }
    // Where the bisection stops, the nearest point lies at most two places
    // away.
    const int32_t first = std::max(mid - 2, 0);
    const int32_t last = std::min(mid + 2, size - 1);
    int32_t best = mid;
    double bestDistance = 1e100;
    for (int32_t i = first; i <= last; ++i)
    {
        const double distance = std::fabs(list[static_cast<size_t>(i)].mass - mass);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

} // namespace KORU::QOR
