// Akima-type interpolation through knots (x_i, y_i): a slope at every knot as
// a weighted mean of the slopes of six local cubics through the knot and
// three neighbours, and the piecewise cubic Hermite interpolant of knots and
// slopes, evaluated at one or many points with its derivative and an
// optional one-sided clamp.
//
// These are free functions of the toolbox rather than operations of a
// stateless service object: they touch no state.
//
// Knots must be strictly ascending: repeated or descending abscissae are
// refused with kAkimaBadKnots, the outputs untouched, where the interpolant
// would divide by zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// Knot vectors of different lengths, or abscissae not strictly ascending.
inline constexpr uint32_t kAkimaBadKnots = 2431;

// Slope at every knot; status 1 or kAkimaBadKnots. n = 1 gives slope 0, n = 2
// the secant at both knots. For n >= 3 a y of another length leaves n zeros
// in the slopes (for n = 2 it is refused without touching them).
void AkimaSlopes(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& slopes,
                 uint32_t& status);

// Clamp mode 0: none; positive: the value does not fall below the smaller
// knot value of its interval; negative: it does not rise above the larger.
// A clamped value has derivative 0. Outside the knots (n >= 3) the end value
// with derivative 0; two knots extrapolate linearly with the first slope.
// Status 1, or kAkimaBadKnots with value and derivative unwritten (also for
// slopes of another length than the knots, n >= 2).
void AkimaValue(double u, double& value, double& derivative, const std::vector<double>& x,
                const std::vector<double>& y, const std::vector<double>& slopes, uint32_t& status, int32_t clampMode);

// AkimaValue at every point; ascending points are located with one
// comparison each, jumps by bisection. Both outputs get one entry per point;
// on kAkimaBadKnots they stay untouched.
void AkimaValues(const std::vector<double>& points, std::vector<double>& values, std::vector<double>& derivatives,
                 const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& slopes,
                 uint32_t& status, int32_t clampMode);

// The values of AkimaValues at points[0 .. count) into values[0 .. count),
// without the derivatives: the same operations per value, each interval's
// cubic formed once for a run of points in it, so that a caller may split
// the points into ranges (on several threads) and get AkimaValues' values.
// On kAkimaBadKnots the values stay untouched.
void AkimaValueRange(const double* points, size_t count, double* values, const std::vector<double>& x,
                     const std::vector<double>& y, const std::vector<double>& slopes, uint32_t& status,
                     int32_t clampMode);

// The n knots at positions 3 .. n + 2 of the extended vectors (n + 6 entries
// each, sized by the call) and three points at each end on the quadratic
// through the three end knots (n >= 3).
void ExtendKnotsByQuadratic(uint32_t n, std::vector<double>& xe, std::vector<double>& ye,
                            const std::vector<double>& x, const std::vector<double>& y);

// Slope at a0 of the cubic through the four points, and the largest squared
// second derivative of that cubic over the range of the abscissae.
void FourPointCubicSlope(double& slope, double& curvature, double a0, double a1, double a2, double a3, double b0,
                         double b1, double b2, double b3);

// (a1 - a0)^2 + (a2 - a0)^2 + (a3 - a0)^2.
void SquaredDistanceSum(double& sum, double a0, double a1, double a2, double a3);

} // namespace KORU::QOR
