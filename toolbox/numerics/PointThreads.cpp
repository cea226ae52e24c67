/*
 * Derives a thread count from the length of an array and copies arrays in that many contiguous
 * stretches.
 */
#include "toolbox/numerics/PointThreads.h"

#include <algorithm>

#include <omp.h>

namespace KORU::QOR
{

int ThreadsForPoints(int64_t points)
{
    constexpr int64_t kPointsPerThread = 131072;
    return static_cast<int>(std::clamp<int64_t>(points / kPointsPerThread, 1, omp_get_max_threads()));
}

void CopyOnThreads(const double* from, size_t count, double* to)
{
    const auto size = static_cast<int64_t>(count);
    const int threads = ThreadsForPoints(size);
    if (threads <= 1)
    {
        std::copy(from, from + count, to);
        return;
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int t = 0; t < threads; ++t)
    {
        // Multiplying before dividing spreads the remainder: 400000 values on 3 threads split at
        // 133333 and 266666, without gap or overlap.
        const int64_t lo = size * t / threads;
        const int64_t hi = size * (t + 1) / threads;
        std::copy(from + lo, from + hi, to + lo);
    }
}

} // namespace KORU::QOR
