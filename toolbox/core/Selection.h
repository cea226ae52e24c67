// Order statistics of a sample: the one selection routine of the toolbox.
// The central service, the numerical primitives and the statistics all take
// their k-th smallest values and percentiles from here.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// The k-th smallest of values[0 .. n) by quickselect (median-of-three pivot
// with the outer two as sentinels), 1-based: k = 0 is served as 1 and a k
// beyond n as n. The array is reordered so that the chosen value stands at
// position k - 1 with no larger value before it and no smaller one after it.
// 0.0 for n = 0.
double SelectRank(double* values, uint64_t n, uint64_t k);

// The fraction-quantile of the first `count` values by the nearest-rank
// rule: the k-th smallest with k = trunc(count * fraction + 0.5) counted
// from 1 (k = 0 gives the smallest). A count beyond the vector is cut to its
// length; the input is not reordered. When `deviation` is given it receives
// the mean of |value - percentile| over the same values.
// 1; 1801 for a fraction outside [0, 1], NaN or no values; 2900 when the work
// copy cannot be allocated. The outputs are written only on success.
uint32_t SelectPercentile(const std::vector<double>& values, uint64_t count, double fraction, double& percentile,
                          double* deviation = nullptr);

} // namespace KORU::QOR
