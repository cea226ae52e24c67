// Straight line y = a + b x that minimises the sum of absolute deviations:
// a least-squares start, then a bracketing and bisection search for the
// slope at which the sign sum of the residuals changes sign, the intercept
// being the median of y - b x at every trial slope.
//
// Free functions of the toolbox rather than operations of a stateless
// statistics object: they touch no state.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// For the trial slope b over the pairs (x_i, y_i) (as many as the shorter
// vector holds): the intercept a = median of y_i - b x_i, the sum of
// |y_i - (b x_i + a)| and, as the result, the sum of x_i signed by the
// relative residual (residual / |y_i| where y_i != 0) over the residuals
// beyond 1e-7. 0 with the deviation 0 for an empty sample; 0 with nothing
// written when the work copy cannot be allocated.
double RobustLineFitSlopeFunction(double b, const std::vector<double>& x, const std::vector<double>& y,
                                  double& deviationSum, double& intercept);

// The least-absolute-deviation line over the first n pairs (n is cut to the
// shorter vector): intercept a, slope b and the mean absolute deviation.
// The search stops at the first trial slope whose sign sum is within 1e-7 of
// 0. 1; 2403 when all x are equal (also for fewer than two pairs); 2900
// when a work copy cannot be allocated. The outputs are written only on
// success.
uint32_t RobustLineFit(const std::vector<double>& x, const std::vector<double>& y, uint64_t n, double& a, double& b,
                       double& meanDeviation);

} // namespace KORU::QOR
