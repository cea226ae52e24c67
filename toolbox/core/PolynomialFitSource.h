// The slot through which the central service reaches the least-squares
// polynomial fit. The fit runs over LAPACK in the numerics library, which
// sits above the toolbox foundation and itself uses the central service (its
// robust fit takes the median of the residuals there); that library fills
// this slot as it loads, so that CCentralService::FitPolynomial reaches it
// without linking upward.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// The fit's signature: coefficients and errors receive order + 1 values, the
// status 1 or the fit's failure.
using PolynomialFitRoutine = void (*)(const std::vector<double>& x, const std::vector<double>& y,
                                      uint32_t order, std::vector<double>& coefficients,
                                      std::vector<double>& errors, uint32_t& status);

// Stores the routine, replacing an earlier one; null empties the slot. Safe
// from several threads and more than once.
void SetPolynomialFitRoutine(PolynomialFitRoutine routine);

// The stored routine, or null while no library has filled the slot.
PolynomialFitRoutine GetPolynomialFitRoutine();

} // namespace KORU::QOR
