/*
 * Chooses the calibration for a run and turns doubles into 32-bit integers with defined results
 * for every input.
 */
#include "toolbox/filters/baselines/BaseLineSupport.h"

#include <cmath>
#include <limits>

namespace KORU::QOR
{

TransformatorPtr RunTransformator(const CBaseFilterParameter& parameter, const std::vector<double>* x, size_t n,
                                  bool* own)
{
    TransformatorPtr transformator;
    // The second test matters because a parameter can report a calibration whose pointer is empty;
    // that counts as not held.
    const bool held = parameter.GetCalibrationTransformator(transformator) && transformator;
    // This is true even if the linear calibration then comes back empty, so the result needs its
    // own test.
    if (own != nullptr)
    {
        *own = !held;
    }
    return held ? transformator : CreateLinearCalibrationFromAxis(x, n);
}

int32_t TruncToInt32(double value, int32_t nan)
{
    if (std::isnan(value))
    {
        return nan;
    }
    // Both range tests must precede the cast, which is undefined for values out of range: 3e9
    // gives 2147483647, while -2.7 reaches the cast and gives -2.
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

} // namespace KORU::QOR
