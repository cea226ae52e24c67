// The central service object of the toolbox: least-squares lines, parabolas
// and polynomials, percentiles, spline second derivatives and the analysis of
// one peak. The handle creates its implementation on the first service call,
// without synchronisation: one service object serves one thread.
//
// Two members reach higher toolbox folders and are defined there, beside
// what they call, so that this library links nothing upward:
// FitPolynomial in toolbox/numerics/CentralServicePolynomial.cpp and
// GetSplineSecondDerivatives in toolbox/functions/CentralServiceSpline.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CCentralServiceImp;

class CCentralService
{
public:
    CCentralService();
    ~CCentralService();
    CCentralService(const CCentralService&) = delete;
    CCentralService& operator=(const CCentralService&) = delete;

    // y = a0 + a1 x. 1; 2400 when the lengths differ (outputs untouched);
    // 2403 when the system is singular (both outputs 0.0).
    uint32_t FitLine(const std::vector<double>& x, const std::vector<double>& y, double& a0, double& a1);

    // y = a0 + a1 x + a2 x^2. 1; 2400 when the lengths differ, 2401 for
    // fewer than three points, 2403 for a singular system; on each failure
    // all three outputs are 0.0.
    uint32_t FitQuadratic(const std::vector<double>& x, const std::vector<double>& y, double& a0, double& a1,
                          double& a2);

    // Least-squares polynomial of degree `order`: `coefficients` receives
    // order + 1 values, that of x^i at index i; `second` the second list of
    // the fit. The fit's status is not returned.
    // Defined in toolbox/numerics/CentralServicePolynomial.cpp.
    void FitPolynomial(const std::vector<double>& x, const std::vector<double>& y, uint32_t order,
                       std::vector<double>& coefficients, std::vector<double>& second);

    // The fraction-quantile of the first `count` values: the k-th smallest,
    // k = trunc(count * fraction + 0.5) counted from 1 (k = 0 gives the
    // smallest); the input is not reordered and a count beyond the vector is
    // cut to its length. 1; 1801 for a fraction outside [0, 1], NaN or no
    // values; 2900 when the work copy cannot be allocated. The output is
    // written only on success.
    uint32_t GetPercentile(const std::vector<double>& values, uint32_t count, double& percentile, double fraction);

    // GetPercentile and the mean of |value - percentile| over the same
    // values; statuses as there.
    uint32_t GetPercentileAndDeviation(const std::vector<double>& values, uint32_t count, double& percentile,
                                       double& deviation, double fraction);

    // Second derivatives of the cubic spline through the knots with the given
    // end slopes (a slope above 9.9e9 selects the natural end); one value per
    // knot. Returns the status of the spline routine.
    // Defined in toolbox/functions/CentralServiceSpline.cpp.
    uint32_t GetSplineSecondDerivatives(const std::vector<double>& x, const std::vector<double>& y,
                                        double firstSlope, double lastSlope, std::vector<double>& secondDerivatives);

private:
    CCentralServiceImp& Imp();

    std::unique_ptr<CCentralServiceImp> m_pImp;
};

} // namespace KORU::QOR
