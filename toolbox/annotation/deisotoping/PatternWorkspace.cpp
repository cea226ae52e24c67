#include "toolbox/annotation/deisotoping/PatternWorkspace.h"

#include <cmath>

namespace KORU::QOR
{

uint64_t CPatternWorkspace::MinimumSeriesLength(double mass)
{
    constexpr double kShortest = 30.0;
    double v = 8.0 * (2.2787 * std::log(mass) - 11.142 + 0.00063716 * mass - 2.52365e-9 * mass * mass);
    if (!(v > kShortest))
    {
        v = kShortest;
    }
    // Beyond the range of the count the series is as long as it can be.
    constexpr double kLongest = 18446744073709549568.0;
    return v >= kLongest ? UINT64_MAX : static_cast<uint64_t>(v);
}

} // namespace KORU::QOR
