/*
 * Copies an array in contiguous stretches, one per OpenMP thread, or directly when one thread is
 * enough.
 */
#include "toolbox/numerics/ParallelCopy.h"

#include <algorithm>
#include <cstdint>

#include <omp.h>

namespace KORU::QOR
{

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
        // Each stretch ends where the next begins: 300000 values take at most 2 threads, with
        // stretches [0, 150000) and [150000, 300000).
        const int64_t hi = size * (t + 1) / threads;
        std::copy(from + lo, from + hi, to + lo);
    }
}

} // namespace KORU::QOR
