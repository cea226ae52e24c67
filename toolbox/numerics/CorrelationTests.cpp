// Pearson's and Kendall's correlation tests.
#include "toolbox/numerics/RankAndSort.h"
#include "toolbox/numerics/SpecialFunctions.h"
#include "toolbox/numerics/StatisticalTestSteps.h"
#include "toolbox/numerics/StatisticalTests.h"
#include "toolbox/numerics/StatisticsHelper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace KORU::QOR
{

double CStatisticalTests::PearsonTest(uint32_t* status, CStatisticalTestResultPearson* result, const Vector& x,
                                      const Vector& y, double confidenceLevel, int32_t alternative) const
{
    *status = 1;
    *result = CStatisticalTestResultPearson();
    const size_t n = x.size();
    // At least 3 pairs are needed for the n - 2 degrees of freedom to be positive.
    if (y.size() != n || n < 3)
    {
        *status = 4201;
        return 1.0;
    }
    CStatisticsHelper helper;
    double r = 0.0;
    helper.Correlation(x, y, r);
    // Rounding can carry a perfect correlation just past 1; the t statistic
    // and Fisher's z would then be not-a-number.
    r = std::clamp(r, -1.0, 1.0);
    const double df = static_cast<double>(n) - 2.0;
    // For n = 27 and r = 0.5, t is 5 * 0.5 / 0.866 = 2.887. At r = 1 or -1 the divisor is 0 and t
    // is infinite.
    const double t = std::sqrt(df) * r / std::sqrt(1.0 - r * r);
    CSpecialFunctions sf;
    const double p = StatisticalTestSteps::PValueFor(alternative, sf.TCdf(status, t, df, 1, 0));
    result->Correlation = r;
    result->DegreesOfFreedom = df;
    result->PValue = p;
    result->Statistic = t;
    // The standard error of Fisher's z divides by sqrt(n - 3), so for n = 3 the interval keeps its
    // default values.
    if (n > 3)
    {
        // The test itself is already stored at this point, so a bad confidence level costs only
        // the interval.
        if (confidenceLevel < 0.0 || confidenceLevel > 1.0)
        {
            *status = 4101;
            return p;
        }
        const double z = sf.Atanh(r);
        const double se = 1.0 / std::sqrt(static_cast<double>(n) - 3.0);
        uint32_t q = 1;
        double lower = 0.0;
        double upper = 0.0;
        if (alternative == 1)
        {
            // tanh turns this bound into exactly -1, the end of the correlation's range; DBL_MAX
            // gives 1 likewise.
            lower = -DBL_MAX;
            upper = z + sf.NormalQuantile(&q, confidenceLevel, 0.0, 1.0, 1, 0) * se;
        }
        else if (alternative == 2)
        {
            lower = z - sf.NormalQuantile(&q, confidenceLevel, 0.0, 1.0, 1, 0) * se;
            upper = DBL_MAX;
        }
        else
        {
            // Half of the excluded probability goes to each side: a level of 0.95 uses the 0.975
            // quantile.
            const double c = (confidenceLevel + 1.0) * 0.5;
            const double zc = sf.NormalQuantile(&q, c, 0.0, 1.0, 1, 0);
            lower = z - zc * se;
            upper = z + zc * se;
        }
        result->ConfidenceLower = std::tanh(lower);
        result->ConfidenceUpper = std::tanh(upper);
    }
    return p;
}

namespace
{

// Takes its argument by value, since sorting must not disturb the caller's pairing of x and y.
// Equal values are neighbours after the sort.
bool HasRepeatedValue(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return std::adjacent_find(v.begin(), v.end()) != v.end();
}

} // namespace

double CStatisticalTests::KendallTest(uint32_t* status, CStatisticalTestResultKendall* result, const Vector& x,
                                      const Vector& y, double, int32_t alternative, bool exact) const
{
    *status = 1;
    *result = CStatisticalTestResultKendall();
    const size_t n = x.size();
    if (y.size() != n || n < 2)
    {
        *status = 4201;
        return 1.0;
    }
    const bool ties = HasRepeatedValue(x) || HasRepeatedValue(y);
    Vector rx;
    Vector ry;
    double t1 = 0.0;
    double t3 = 0.0;
    *status = static_cast<uint32_t>(RankWithTies(rx, t1, t3, x));
    *status = static_cast<uint32_t>(RankWithTies(ry, t1, t3, y));
    CStatisticsHelper helper;
    double tau = 0.0;
    helper.KendallTau(rx, ry, tau);
    result->Tau = tau;
    CSpecialFunctions sf;
    if (!sf.IsFinite(tau))
    {
        // Every observation of a sample tied: no spread to test.
        *status = 4202;
        return 1.0;
    }
    const double nd = static_cast<double>(n);
    double p = 1.0;
    // The exact distribution assumes samples without ties, so ties force the normal approximation
    // even if exact is set.
    if ((!exact && n >= 50) || ties)
    {
        // Under independence tau has variance (4n + 10) / (9n(n - 1)); for n = 10 that is 50 /
        // 810, a deviation of 0.248.
        const double z = tau / std::sqrt((4.0 * nd + 10.0) / (9.0 * nd * (nd - 1.0)));
        p = StatisticalTestSteps::PValueFor(alternative, sf.NormalCdf(status, z, 0.0, 1.0, 1, 0));
        result->Statistic = z;
    }
    else
    {
        const auto K = [&](double q) {
            std::vector<double> values{q};
            sf.KendallCdf(status, values, static_cast<uint32_t>(n));
            return values[0];
        };
        // T is the number of concordant pairs, rounded to remove floating-point error. For n = 5
        // and tau = 0.6 it is 8 of 10.
        const double T = CSpecialFunctions::RoundDigits((tau + 1.0) * nd * (nd - 1.0) / 4.0, 0);
        result->Statistic = T;
        if (alternative == 1)
        {
            p = K(T);
        }
        else if (alternative == 2)
        {
            // T itself belongs to the upper tail, so the distribution is read at T - 1.
            p = 1.0 - K(T - 1.0);
        }
        else
        {
            // Doubles the tail on T's side of the mean. Both tails include T, so the result can
            // pass 1: n = 4 and T = 3 give 2 * 15 / 24 = 1.25, capped to 1.
            const double P = T <= nd * (nd - 1.0) / 4.0 ? K(T) : 1.0 - K(T - 1.0);
            p = std::min(2.0 * P, 1.0);
        }
    }
    result->PValue = p;
    return p;
}

} // namespace KORU::QOR
