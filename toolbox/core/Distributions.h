// Stateless distribution statistics of the toolbox: a robust noise estimate
// from neighbour differences, the mean of the quietest run, peak moments and
// the parabola through three points.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CDistributions
{
public:
    CDistributions() = default;
    virtual ~CDistributions() = default;

    // The standard deviation of Gaussian noise estimated from the pairs
    // (v[i], v[i + distance]), i = from .. to - distance - 1: pass 1 takes
    // e0 = sqrt(pi)/2 times their mean absolute difference; pass 2 keeps the
    // pairs whose two values are below factor1 * e0 and whose absolute
    // difference is below factor2 * e0, and the result is sqrt(pi)/2 times
    // their mean absolute difference. 1; 2401 with result 0 when `to` lies
    // beyond the values, when to - from - distance is below 1 or when no pair
    // is kept.
    uint32_t MeanAbsoluteDifference(const std::vector<double>& values, uint32_t from, uint32_t to,
                                    uint32_t distance, double factor1, double factor2, double& result) const;

    // The mean of the run of samples y[start], y[start + stride], ... of
    // at most maxCount samples whose spread is smallest. A stride read as a
    // signed number walks towards lower indexes (0xFFFFFFFF: one step down);
    // the run ends at either end of the data. The first candidate is the
    // first two samples; a longer run of m samples replaces the result when
    // its variance - divided by its m - 1 steps unless plainVariance - is
    // smaller than the variance of the first two samples. Variances are
    // population variances. Without a second sample the mean is y[start]
    // alone. `count` receives the number of samples of the chosen run.
    // 1; 2405 (nothing written) when start is not below the length of y.
    uint32_t MinimumVarianceMean(double* mean, const std::vector<double>& y, uint32_t start, uint32_t maxCount,
                                 uint32_t* count, uint32_t stride, bool plainVariance) const;

    // Over [left, right] (right cut to the data): m the minimum, M the first
    // maximum. The points around the maximum that lie above m + (M - m) / 2,
    // walked outward from it on both sides, are weighted with (y - m)^2;
    // mean and variance are the weighted mean index and variance, deviation
    // its square root (0 when the variance is not positive). All three are
    // 0 when the weights sum to 0 or the range is empty.
    void PeakMoments(const std::vector<double>& y, uint32_t left, uint32_t right, double* mean, double* variance,
                     double* deviation) const;

    // The parabola y = a x^2 + b x + c through three points. False, with
    // a, b and c untouched, when two x coincide.
    bool ParabolaThroughPoints(double x0, double y0, double x1, double y1, double x2, double y2, double& a,
                               double& b, double& c) const;
};

} // namespace KORU::QOR
