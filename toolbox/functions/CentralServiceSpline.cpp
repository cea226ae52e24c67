// The central service's spline member, defined beside the routine it
// forwards to so that the toolbox foundation links nothing above it.
#include "toolbox/core/CentralService.h"
#include "toolbox/functions/SplineNumerics.h"

namespace KORU::QOR
{

uint32_t CCentralService::GetSplineSecondDerivatives(const std::vector<double>& x, const std::vector<double>& y,
                                                     double firstSlope, double lastSlope,
                                                     std::vector<double>& secondDerivatives)
{
    return SplineSecondDerivatives(x, y, firstSlope, lastSlope, secondDerivatives);
}

} // namespace KORU::QOR
