/*
 * Searches peak-point lists by mass and by intensity. FindNearestPeak, FirstPeakPointFrom and
 * FirstPeakPointAbove bisect, so they need the ascending order that SortPeakPointsByMass sets up;
 * the two intensity scans read every point and work in any order. CollectPeakPointsInMassRange
 * joins the two bounds into a half-open index window. Results are positions in the list passed in
 * and go stale once it is re-sorted or shortened.
 */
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
        // Halving the difference keeps the sum within int32_t; lo + hi could overflow on a very
        // long list.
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
    // Stays the answer when no distance compares below the start value, as for a target mass that
    // is not a number.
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

int32_t FindHighestActivePeakPoint(const std::vector<tagWispPeakPoint>& list)
{
    if (list.empty())
    {
        return -1;
    }
    int32_t best = 0;
    // Taken without looking at point 0's usable flag: an unusable point 0 of intensity 50 still
    // beats a usable point of 40.
    double level = list[0].intensity;
    const size_t n = std::min<size_t>(list.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    for (size_t i = 0; i < n; ++i)
    {
        if (list[i].intensity > level && list[i].usable != 0)
        {
            best = static_cast<int32_t>(i);
            level = list[i].intensity;
        }
    }
    return best;
}

int32_t FindStrongestPeakInRange(const std::vector<tagWispPeakPoint>& list, double low, double high)
{
    int32_t best = -1;
    double level = -1e20;
    const size_t n = std::min<size_t>(list.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    for (size_t i = 0; i < n; ++i)
    {
        const tagWispPeakPoint& p = list[i];
        // A bound that is not a number fails both comparisons, so the scan then returns -1.
        if (p.usable != 0 && low <= p.mass && p.mass <= high && p.intensity > level)
        {
            best = static_cast<int32_t>(i);
            level = p.intensity;
        }
    }
    return best;
}

size_t FirstPeakPointFrom(const std::vector<tagWispPeakPoint>& list, double mass)
{
    // Masses that are not numbers sit at the end and fail the test, so the list stays partitioned
    // for the bisection.
    return static_cast<size_t>(std::partition_point(list.begin(), list.end(),
                                                    [mass](const tagWispPeakPoint& p)
                                                    { return p.mass < mass; }) -
                               list.begin());
}

size_t FirstPeakPointAbove(const std::vector<tagWispPeakPoint>& list, double mass)
{
    // For masses 10, 20, 20, 30 and a target of 20 this gives 3 and FirstPeakPointFrom gives 1:
    // the window 1 to 2 holds both equal masses.
    return static_cast<size_t>(std::partition_point(list.begin(), list.end(),
                                                    [mass](const tagWispPeakPoint& p)
                                                    { return p.mass <= mass; }) -
                               list.begin());
}

void CollectPeakPointsInMassRange(const std::vector<tagWispPeakPoint>& list, double low, double high,
                                  std::vector<uint32_t>& indexes)
{
    indexes.clear();
    // A bound that is not a number holds no mass.
    if (std::isnan(low) || std::isnan(high))
    {
        // Without this return a low that is not a number would give first = 0, and the window
        // would take every point up to high.
        return;
    }
    const size_t first = FirstPeakPointFrom(list, low);
    const size_t end =
        std::min<size_t>(FirstPeakPointAbove(list, high), std::numeric_limits<uint32_t>::max());
    // With low above high, first is not below end and nothing is added.
    for (size_t i = first; i < end; ++i)
    {
        indexes.push_back(static_cast<uint32_t>(i));
    }
}

bool ComparePeakPointMass(const tagWispPeakPoint& a, const tagWispPeakPoint& b)
{
    // Two masses that are not numbers compare false both ways and so count as equal, which
    // std::sort requires.
    if (std::isnan(a.mass))
    {
        return false;
    }
    return std::isnan(b.mass) || a.mass < b.mass;
}

void SortPeakPointsByMass(std::vector<tagWispPeakPoint>& list)
{
    std::sort(list.begin(), list.end(), ComparePeakPointMass);
}

} // namespace KORU::QOR
