// CCentralService::AnalysePeak: centroid, height and the level crossings of
// one peak.
#include "toolbox/core/CentralService.h"
#include "toolbox/core/ToolboxCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace KORU::QOR
{

namespace
{

// Lets a caller pass null for any result it does not want.
void Put(double* out, double value)
{
    if (out)
    {
        *out = value;
    }
}

struct SCrossings
{
    size_t from; // first point of the run above the level around the top
    size_t to;   // last point of that run
    double left; // fractional index of the crossing on the left
    double right;
};

// Walks from the top outward while the points lie above `level`, inside
// [first, last]; the crossing lies between the last point above and the
// first point at or below the level.
SCrossings FindCrossings(const double* y, size_t first, size_t last, size_t top, double level)
{
    // The run starts as the top alone and the crossings at the range ends, which stay the answer
    // when the points remain above the level up to that end.
    SCrossings c{top, top, static_cast<double>(first), static_cast<double>(last)};
    while (c.from > first && y[c.from - 1] > level)
    {
        --c.from;
    }
    while (c.to < last && y[c.to + 1] > level)
    {
        ++c.to;
    }
    if (c.from > first)
    {
        const double below = y[c.from - 1];
        const double rise = y[c.from] - below;
        // Linear interpolation between the two points around the crossing. With 2 at index 1, 10
        // at index 2 and level 5, the crossing is 1 + 3 / 8 = 1.375. A NaN neighbour makes the
        // rise fail its test, and the factor 1.0 then puts the crossing on the run's own end
        // point.
        c.left = static_cast<double>(c.from - 1) + (rise > 0.0 ? (level - below) / rise : 1.0);
    }
    if (c.to < last)
    {
        const double below = y[c.to + 1];
        const double fall = y[c.to] - below;
        c.right = static_cast<double>(c.to + 1) - (fall > 0.0 ? (level - below) / fall : 1.0);
    }
    return c;
}

// Checks the input, climbs from the given top to a local maximum, then takes the centroid from the
// points above a cut level and the crossings at that level and at half height. The o1 to o4
// results are fractional indices into y. The results are written together at the end, after the
// last check, so o3 and o4 stay untouched on failure.
uint32_t Analyse(const double* y, size_t n, int32_t left, int32_t right, int32_t* top, double levelPercent,
                 double* centroid, double* height, double* o1, double* o2, double* o3, double* o4, double base)
{
    if (!top)
    {
        return CODES::kPeakNoTop;
    }
    const auto topIndex = static_cast<double>(*top);
    const bool topInData = *top >= 0 && static_cast<size_t>(*top) < n;
    // Failure results fall back to the top index as the caller gave it. The height is written only
    // if that index lies in the data, which also covers an empty y.
    auto fail = [&](uint32_t code)
    {
        Put(centroid, topIndex);
        Put(o1, topIndex);
        Put(o2, topIndex);
        if (topInData)
        {
            Put(height, y[static_cast<size_t>(*top)]);
        }
        return code;
    };
    if (n == 0)
    {
        return fail(CODES::kPeakNoValues);
    }
    const auto lastIndex = static_cast<int64_t>(n - 1);
    // Clamping in 64 bits handles negative limits and an n beyond the 32-bit range alike. With 10
    // points, limits -5 and 50 become 0 and 9.
    const auto first = static_cast<size_t>(std::clamp<int64_t>(left, 0, lastIndex));
    const auto last = static_cast<size_t>(std::clamp<int64_t>(right, 0, lastIndex));
    if (first > last)
    {
        return fail(CODES::kPeakEmptyRange);
    }
    // The sign is tested first because a negative top cast to size_t would become a huge index.
    if (*top < 0 || static_cast<size_t>(*top) < first || static_cast<size_t>(*top) > last)
    {
        return fail(CODES::kPeakTopOutsideRange);
    }
    // Written as a negated range test so that NaN is rejected too.
    if (!(levelPercent >= 0.0 && levelPercent <= 100.0))
    {
        return fail(CODES::kPeakBadLevel);
    }
    auto t = static_cast<size_t>(*top);
    // Each step goes to a strictly higher point, so the climb ends; it stops on a plateau, at a
    // range end or beside a NaN. When both neighbours are higher, the left one is taken.
    for (;;)
    {
        if (t > first && y[t - 1] > y[t])
        {
            --t;
        }
        else if (t < last && y[t + 1] > y[t])
        {
            ++t;
        }
        else
        {
            break;
        }
    }
    *top = static_cast<int32_t>(t);
    const double h = y[t];
    if (!std::isfinite(h) || !std::isfinite(base))
    {
        return fail(CODES::kPeakNotFinite);
    }
    // Needed for the levels below: with the height above the base, the cut and the half height lie
    // between the two.
    if (!(h > base))
    {
        return fail(CODES::kPeakNotAboveBase);
    }
    // For the values 0, 2, 10, 4, 0 with base 0 and 10 percent, the cut is 1 and the run covers
    // indices 1 to 3. The weights 1, 9 and 3 give the centroid 28 / 13 = 2.15, and the crossings
    // are 0.5 and 3.75.
    const double cut = base + (h - base) * levelPercent / 100.0;
    const SCrossings atCut = FindCrossings(y, first, last, t, cut);
    double w = 0.0, wi = 0.0;
    for (size_t i = atCut.from; i <= atCut.to; ++i)
    {
        const double weight = y[i] - cut;
        if (weight > 0.0)
        {
            w += weight;
            wi += weight * static_cast<double>(i);
        }
    }
    // Guards the division. At 100 percent the cut meets the height, up to rounding, so normally no
    // point has weight left.
    if (!(w > 0.0))
    {
        return fail(CODES::kPeakNoWeight);
    }
    const double c = wi / w;
    // Half height is measured from the base and does not depend on levelPercent: height 10 over
    // base 2 gives level 6.
    const SCrossings atHalf = FindCrossings(y, first, last, t, base + (h - base) / 2.0);
    // Finite height and base do not ensure finite results: an infinite neighbour below the level
    // turns the interpolation into infinity divided by infinity, which is NaN.
    if (!std::isfinite(c) || !std::isfinite(atCut.left) || !std::isfinite(atCut.right) ||
        !std::isfinite(atHalf.left) || !std::isfinite(atHalf.right))
    {
        return fail(CODES::kPeakResultNotFinite);
    }
    Put(centroid, c);
    Put(height, h);
    Put(o1, atCut.left);
    Put(o2, atCut.right);
    Put(o3, atHalf.left);
    Put(o4, atHalf.right);
    return CODES::kSuccess;
}

} // namespace

uint32_t CCentralService::AnalysePeak(const std::vector<double>& y, int32_t left, int32_t right, int32_t* top,
                                      double levelPercent, double* centroid, double* height, double* o1, double* o2,
                                      double* o3, double* o4, double base, bool flagA, bool flagB, double noise,
                                      const std::vector<uint32_t>* subPeakTops, bool flagC, bool flagD)
{
    return AnalysePeak(y, static_cast<uint32_t>(std::min<size_t>(y.size(), UINT32_MAX)), left, right, top,
                       levelPercent, centroid, height, o1, o2, o3, o4, base, flagA, flagB, noise, subPeakTops, flagC,
                       flagD);
}

uint32_t CCentralService::AnalysePeak(const std::vector<double>& y, uint32_t count, int32_t left, int32_t right,
                                      int32_t* top, double levelPercent, double* centroid, double* height,
                                      double* o1, double* o2, double* o3, double* o4, double base, bool, bool,
                                      double, const std::vector<uint32_t>*, bool, bool)
{
    // A count larger than the vector is cut to its size, so the analysis never reads past the end;
    // a smaller count analyses only the leading points.
    const size_t n = std::min<size_t>(count, y.size());
    return Analyse(y.data(), n, left, right, top, levelPercent, centroid, height, o1, o2, o3, o4, base);
}

} // namespace KORU::QOR
