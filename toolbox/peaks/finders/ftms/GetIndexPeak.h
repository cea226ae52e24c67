// The top of a peak from its three highest points: the vertex of the
// parabola through (-1, a), (0, b), (1, c) and the full width at half
// maximum of the Gaussian of that height and curvature.
#pragma once

namespace KORU::MSALGO::PeakPickerUtils
{

// The curvature 2b - a - c below which a top counts as flat.
inline constexpr double kFlatCurvature = 6.661338147750939e-16;

// g[0] the offset of the vertex from the middle point, g[1] the height at
// the vertex, g[2] the full width at half maximum, all in points; returns
// 0. The width is that of a Gaussian whose height is g[1] and whose
// curvature at the top is kappa = 2b - a - c: sigma^2 = g[1] / kappa, so
// the width does not depend on the scale of the intensities. A kappa not
// above kFlatCurvature (a flat or concave top) raises the precondition
// exception of the numerical code ("peak is concave at it's tip.").
int GetIndexPeak(double g[3], double a, double b, double c);

} // namespace KORU::MSALGO::PeakPickerUtils
