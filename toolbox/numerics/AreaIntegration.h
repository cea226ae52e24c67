// Areas under sampled curves (peak areas): the four-point cubic method of
// Gill and Miller for arbitrary spacing with its error estimate, the area
// between two sample indices with the method chosen by the number of points,
// the whole curve, and the unit-spacing trapezoid sum.
//
// Free functions of the toolbox rather than operations of a stateless
// service object: they touch no state. Descending abscissae give negative
// areas (the integral from x_0 to x_{n-1}).
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

inline constexpr int32_t kAreaLengthsDiffer = 800;
inline constexpr int32_t kAreaTooFewPoints = 801;
inline constexpr int32_t kAreaNotMonotone = 802;
inline constexpr int32_t kAreaBadRange = 803;

// n points of any strictly monotone spacing; the area includes the error
// correction. 1; 803 for a missing array (outputs untouched); 801 for fewer
// than 4 points and 802 for a zero step or a change of direction, both with
// area and error set to 0.
int32_t IntegrateUnequallySpaced(const double* x, const double* y, uint32_t n, double& area, double& error);

// The area from sample i0 to sample i1; i1 < i0 gives the negated area of the
// swapped range. One point gives 0, two the trapezoid, three the exact
// integral of the quadratic through them, more the Gill-Miller method.
// 800 for x and y of different lengths and 803 for an index outside the
// curve, outputs untouched.
int32_t IntegrateRange(const std::vector<double>& x, const std::vector<double>& y, uint32_t i0, uint32_t i1,
                       double& area, double& error);

// The area over samples 0 .. n - 1; 0 without writing for n == 0.
int32_t IntegrateAll(const std::vector<double>& x, const std::vector<double>& y, uint32_t n, double& area,
                     double& error);

// y_i0 / 2 + y_i0+1 + ... + y_i1-1 + y_i1 / 2 with error 0; 0 for i0 == i1,
// the negated sum of the swapped range for i0 > i1. 803 for an index
// outside the curve, outputs untouched.
int32_t TrapezoidSum(const std::vector<double>& y, uint32_t i0, uint32_t i1, double& area, double& error);

} // namespace KORU::QOR
