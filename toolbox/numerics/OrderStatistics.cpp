/*
 * Hands each request on to the shared selection routines, rearranging the arguments into their
 * order; the two percentile forms differ only in the extra pointer that receives the deviation.
 */
#include "toolbox/numerics/OrderStatistics.h"

#include "toolbox/core/Selection.h"

namespace KORU::QOR
{

double SelectKthSmallest(uint64_t k, uint64_t n, double* values)
{
    return SelectRank(values, n, k);
}

uint32_t Percentile(const std::vector<double>& sample, uint64_t n, double& value, double p)
{
    return SelectPercentile(sample, n, p, value);
}

uint32_t PercentileWithDeviation(const std::vector<double>& sample, uint64_t n, double& value, double& deviation,
                                 double p)
{
    return SelectPercentile(sample, n, p, value, &deviation);
}

} // namespace KORU::QOR
