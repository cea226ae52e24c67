// The central service's polynomial fit lives here, beside the fit it
// forwards to, so that the foundation library links nothing upward.
#include "toolbox/core/CentralService.h"
#include "toolbox/numerics/PolynomialFit.h"

namespace KORU::QOR
{

void CCentralService::FitPolynomial(const std::vector<double>& x, const std::vector<double>& y, uint32_t order,
                                    std::vector<double>& coefficients, std::vector<double>& second)
{
    uint32_t status = 1;
    KORU::QOR::FitPolynomial(x, y, order, coefficients, second, status);
}

} // namespace KORU::QOR
