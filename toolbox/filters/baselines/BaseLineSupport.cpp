#include "toolbox/filters/baselines/BaseLineSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <omp.h>

namespace KORU::QOR
{

TransformatorPtr RunTransformator(const CBaseFilterParameter& parameter, const std::vector<double>* x, size_t n,
                                  bool* own)
{
    TransformatorPtr transformator;
    const bool held = parameter.GetCalibrationTransformator(transformator) && transformator;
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

void CopyOnThreads(const double* from, size_t count, double* to)
{
    constexpr int64_t kValuesPerThread = 131072;
    const auto size = static_cast<int64_t>(count);
    const int threads = static_cast<int>(std::clamp<int64_t>(size / kValuesPerThread, 1, omp_get_max_threads()));
    if (threads <= 1)
    {
        std::copy(from, from + count, to);
        return;
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int t = 0; t < threads; ++t)
    {
        const int64_t lo = size * t / threads;
        const int64_t hi = size * (t + 1) / threads;
        std::copy(from + lo, from + hi, to + lo);
    }
}

} // namespace KORU::QOR
