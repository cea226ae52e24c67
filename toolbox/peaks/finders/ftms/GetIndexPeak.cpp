#include "toolbox/peaks/finders/ftms/GetIndexPeak.h"

#include "foundation/StatsException.h"

#include <cmath>

namespace KORU::MSALGO::PeakPickerUtils
{

namespace
{

constexpr double kGaussFwhmPerSigma = 2.35482;
// The line the precondition reports, as the picker always has.
constexpr unsigned kPreconditionLine = 73;

} // namespace

int GetIndexPeak(double g[3], double a, double b, double c)
{
    const double kappa = 2.0 * b - c - a;
    STATS::EXCEPTION::CheckPrecondition(kappa > kFlatCurvature, __FILE__, kPreconditionLine,
                                        "peak is concave at it's tip.");
    g[0] = (c - a) * 0.5 / kappa;
    g[1] = (c - a) * 0.125 * (c - a) / kappa + b;
    // The curvature is in intensity units: the variance of the Gaussian is
    // its height over the curvature, not 1 / kappa.
    g[2] = std::sqrt(g[1] / kappa) * kGaussFwhmPerSigma;
    return 0;
}

} // namespace KORU::MSALGO::PeakPickerUtils
