// The comparison behind the equality of the calibration constants classes,
// with a relative tolerance of 1e-14: two values relative to the first,
// vectors of equal length element by element (IsNearlyEqualVector).
#pragma once

#include "toolbox/core/NearlyEqual.h"

#include <vector>

namespace KORU::QOR::ConstantsEquality
{

inline constexpr double kTolerance = 1e-14;

inline bool Same(double a, double b)
{
    return IsNearlyEqualToFirst(kTolerance, a, b);
}

inline bool SameVector(const std::vector<double>& a, const std::vector<double>& b)
{
    return IsNearlyEqualVector(kTolerance, a, b);
}

} // namespace KORU::QOR::ConstantsEquality
