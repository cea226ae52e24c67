// The peak that FindPeakAtMass answers with: the nearest one to a mass within
// a mass window around it, compared on the index axis of the calibration.
#pragma once

#include "toolbox/core/parameters/CalibrationSetting.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace KORU::QOR
{

// The row, among `rows` peaks whose index positions `indexOf(k)` gives, that
// lies nearest the index of `mass` within `half` mass units on either side
// (the earlier row on ties); -1 when none lies in the window. The window's
// ends are ordered, so a falling axis gives the same window.
template <class IndexOf>
int64_t NearestPeakInWindow(const TransformatorPtr& t, double mass, double half, size_t rows, IndexOf indexOf)
{
    const double p = t->MassToDIndex(mass);
    const double a = t->MassToDIndex(mass - half);
    const double b = t->MassToDIndex(mass + half);
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    int64_t chosen = -1;
    double best = 0.0;
    for (size_t k = 0; k < rows; ++k)
    {
        const double index = indexOf(k);
        if (!(lo <= index && index <= hi))
        {
            continue;
        }
        const double distance = std::fabs(index - p);
        if (chosen < 0 || distance < best)
        {
            chosen = static_cast<int64_t>(k);
            best = distance;
        }
    }
    return chosen;
}

} // namespace KORU::QOR
