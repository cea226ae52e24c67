// Order statistics of a sample: the k-th smallest value and percentiles by
// the nearest-rank rule, with the mean absolute deviation around them.
//
// Free functions of the toolbox rather than operations of a stateless
// statistics object: they touch no state. All of them take their selection
// from the one routine of the toolbox foundation (toolbox/core/Selection.h),
// which the central service's percentiles use too. Work copies are standard
// vectors; a copy that cannot be allocated is reported with status 2900
// instead of the exception.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// The k-th smallest of values[0 .. n), 1-based (k = 0 serves as 1, a k beyond
// n as n). The array is left partitioned: the value at position k - 1 (0-based)
// with no larger value before it and no smaller one after it. 0.0 for n = 0.
double SelectKthSmallest(uint64_t k, uint64_t n, double* values);

// The k-th smallest of the first n values (a count beyond the vector is cut
// to its length), k = floor(n p + 0.5), k = 0 giving the smallest: p = 0 the
// minimum, p = 1 the maximum, p = 0.5 the median for odd n and the lower
// middle value for even n. The sample is not reordered.
// 1; 1801 for p outside [0, 1], NaN or an empty sample; 2900 when the work
// copy cannot be allocated. The outputs are written only on success.
uint32_t Percentile(const std::vector<double>& sample, uint64_t n, double& value, double p);

// Percentile and the mean of |x_i - value| over the same n samples.
uint32_t PercentileWithDeviation(const std::vector<double>& sample, uint64_t n, double& value, double& deviation,
                                 double p);

} // namespace KORU::QOR
