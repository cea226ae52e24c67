// Interpolating cubic splines from a knot table x_a (strictly ascending),
// y_a and second derivatives y2_a. On the interval [x_lo, x_hi] with
// h = x_hi - x_lo, a = (x_hi - x) / h and b = (x - x_lo) / h:
//   y(x) = a y_lo + b y_hi + ((a^3 - a) y2_lo + (b^3 - b) y2_hi) h^2 / 6;
// below the first knot the first interval's cubic continues, above the last
// knot the last one's. A single knot gives its value everywhere.
//
// Statuses: 1 success; 2 no work memory; 2420 no knots, or an empty or
// too short output; 2421 y_a or y2_a shorter than x_a. Nothing is read or
// written outside the lists: on 2420 and 2421 the outputs are 0.0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kSplineNoWorkMemory = 2;
inline constexpr uint32_t kSplineEmptyInput = 2420;
inline constexpr uint32_t kSplineShortTable = 2421;

// End slopes above 9.9e9 select the natural end (second derivative 0).
// Intermediate terms and second derivatives below 1e-10 in magnitude, or not
// finite, become 0 (the last second derivative is kept as computed).
// No knot: y2 emptied, 2420. One knot: y2 = (0.0). y_a shorter than x_a:
// 2421 and y2 n zeros.
uint32_t SplineSecondDerivatives(const std::vector<double>& xa, const std::vector<double>& ya, double yp1,
                                 double ypn, std::vector<double>& y2a);

// The spline at x; 0.0 on failure.
uint32_t SplineInterpolate(const std::vector<double>& xa, const std::vector<double>& ya,
                           const std::vector<double>& y2a, double x, double& y);

// The spline at every x, written by position into y, which must hold at
// least as many entries as x (else 2420 and y is made x's length of zeros).
// The knot interval moves one step per x for a sorted list.
uint32_t SplineInterpolateVector(const std::vector<double>& xa, const std::vector<double>& ya,
                                 const std::vector<double>& y2a, const std::vector<double>& x,
                                 std::vector<double>& y);

// The same over `count` plain values; each interval's cubic is expanded in
// powers of (x - x_lo). A count of 0 writes nothing and succeeds.
uint32_t SplineInterpolateArray(const std::vector<double>& xa, const std::vector<double>& ya,
                                const std::vector<double>& y2a, const double* x, double* y, size_t count);

} // namespace KORU::QOR
