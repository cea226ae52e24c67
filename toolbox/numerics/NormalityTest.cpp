// The Anderson-Darling test of normality with estimated mean and variance.
#include "toolbox/numerics/SpecialFunctions.h"
#include "toolbox/numerics/StatisticalTests.h"
#include "toolbox/numerics/StatisticsHelper.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

// Sorts the sample, standardises it by its own mean and deviation, turns each value into a normal
// probability and sums the logarithms into the statistic A. A factor depending on n turns A into
// AA, from which AndersonDarlingPValue takes the p-value. A failed step returns 1.0 with *status
// other than 1 and leaves the result at its defaults.
double CStatisticalTests::AndersonDarlingTest(uint32_t* status, CStatisticalTestResultNormality* result,
                                              Vector x) const
{
    *status = 1;
    *result = CStatisticalTestResultNormality();
    const size_t n = x.size();
    if (n < 8)
    {
        *status = 4201;
        return 1.0;
    }
    // The sum below pairs p[i] with p[n - 1 - i], which needs ascending order.
    std::sort(x.begin(), x.end());
    CStatisticsHelper helper;
    double mean = 0.0;
    double sd = 0.0;
    helper.MeanAndStandardDeviation(x, mean, sd);
    // Written as a negation so that a NaN deviation is caught too.
    if (!(sd > 0.0))
    {
        // Equal values: nothing to standardise by.
        *status = 4202;
        return 1.0;
    }
    CSpecialFunctions sf;
    std::vector<double> p(n);
    for (size_t i = 0; i < n; ++i)
    {
        p[i] = sf.NormalCdf(status, (x[i] - mean) / sd, 0.0, 1.0, 1, 0);
        if (*status != 1)
        {
            return 1.0;
        }
    }
    double S = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        S += static_cast<double>(2 * i + 1) * (std::log(p[i]) + std::log(1.0 - p[n - 1 - i]));
    }
    S = -S;
    const double nd = static_cast<double>(n);
    const double A = (1.0 / nd) * S - nd;
    // For n = 10 the factor is 1 + 0.075 + 0.0225 = 1.0975; the reported statistic stays the
    // unadjusted A.
    const double AA = (2.25 / (nd * nd) + (1.0 / nd) * 0.75 + 1.0) * A;
    const double pValue = AndersonDarlingPValue(AA);
    result->PValue = pValue;
    result->Statistic = A;
    return pValue;
}

// Picks one of four exponential curves by range: AA = 0.5 gives exp(0.9177 - 2.1395 - 0.345),
// about 0.21.
double CStatisticalTests::AndersonDarlingPValue(double AA)
{
    if (AA < 0.2)
    {
        return 1.0 - std::exp(-13.436 + 101.14 * AA - 223.73 * AA * AA);
    }
    if (AA < 0.34)
    {
        return 1.0 - std::exp(-8.318 + 42.796 * AA - 59.938 * AA * AA);
    }
    if (AA < 0.6)
    {
        return std::exp(0.9177 - 4.279 * AA - 1.38 * AA * AA);
    }
    // The exponent's parabola turns upward at 5.709 / (2 * 0.0186); p keeps
    // its value there for larger AA, so it stays in [0, 1] and never rises
    // again.
    const double a = std::min(AA, 5.709 / (2.0 * 0.0186));
    return std::exp(1.2937 - 5.709 * a + 0.0186 * a * a);
}

} // namespace KORU::QOR
