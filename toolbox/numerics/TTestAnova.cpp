// Student's t test and the one-way analysis of variance.
#include "toolbox/numerics/SpecialFunctions.h"
#include "toolbox/numerics/StatisticalTestSteps.h"
#include "toolbox/numerics/StatisticalTests.h"
#include "toolbox/numerics/StatisticsHelper.h"

#include <cfloat>
#include <cmath>

namespace KORU::QOR
{

// Reduces the input to working samples a and b, then finds a standard error and degrees of freedom
// in one of three ways: one sample when b is empty, pooled variance, or separate variances. All
// three share the tail and interval step at the end. Input errors return p = 1 with status 4200
// for the confidence level or 4201 for too few values.
double CStatisticalTests::TTest(uint32_t* status, CStatisticalTestResultTTest* result, const Vector& x,
                                const Vector& y, int32_t alternative, double confidenceLevel, double mu, bool paired,
                                bool varEqual) const
{
    *status = 1;
    result->Reset();
    if (confidenceLevel < 0.0 || confidenceLevel > 1.0)
    {
        *status = 4200;
        return 1.0;
    }
    Vector a;
    Vector b;
    if (x.empty() || !StatisticalTestSteps::WorkingSamples(x, y, paired, a, b))
    {
        *status = 4201;
        return 1.0;
    }
    if (a.size() < 2)
    {
        *status = 4201;
        return 1.0;
    }
    CStatisticsHelper helper;
    double meanA = 0.0;
    double varA = 0.0;
    helper.MeanAndVariance(a, meanA, varA);
    result->SetMeanX(meanA);
    result->SetStdDevX(std::sqrt(varA));
    double df = 0.0;
    double se = 0.0;
    double t = 0.0;
    if (b.empty())
    {
        const double n = static_cast<double>(a.size());
        df = n - 1.0;
        se = std::sqrt(varA / n);
        t = se > 0.0 ? (meanA - mu) / se : 0.0;
    }
    else
    {
        if (b.size() < 2)
        {
            *status = 4201;
            return 1.0;
        }
        double meanB = 0.0;
        double varB = 0.0;
        helper.MeanAndVariance(b, meanB, varB);
        result->SetMeanY(meanB);
        result->SetStdDevY(std::sqrt(varB));
        const double nx = static_cast<double>(a.size());
        const double ny = static_cast<double>(b.size());
        if (varEqual)
        {
            df = nx + ny - 2.0;
            const double pooled = ((ny - 1.0) * varB + (nx - 1.0) * varA) / df;
            se = std::sqrt((1.0 / ny + 1.0 / nx) * pooled);
        }
        else
        {
            const double ex = varA / nx;
            const double ey = varB / ny;
            const double sx = std::sqrt(ex);
            const double sy = std::sqrt(ey);
            const double s = sy * sy + sx * sx;
            se = std::sqrt(s);
            if (se > 0.0)
            {
                // Separate variances give fractional degrees of freedom. With five values per
                // sample and both variances 2, ex and ey are 0.4, s is 0.8 and df is 0.64 / 0.08 =
                // 8, the pooled count; unequal variances would lower it. With se at 0 this would
                // be 0 / 0, hence the guard.
                df = s * s / (ey * ey / (ny - 1.0) + ex * ex / (nx - 1.0));
            }
        }
        t = se > 0.0 ? (meanA - meanB - mu) / se : 0.0;
    }
    double p = 1.0;
    double lower = -DBL_MAX;
    double upper = DBL_MAX;
    // Written as a negated comparison so that a NaN standard error also ends with status 4202, p =
    // 1, t = 0 and the widest finite interval.
    if (!(se > 0.0))
    {
        *status = 4202;
    }
    else
    {
        CSpecialFunctions sf;
        bool lowerOpen = false;
        bool upperOpen = false;
        if (alternative == 1)
        {
            p = sf.TCdf(status, t, df, 1, 0);
            upper = t + sf.TQuantile(status, confidenceLevel, df, 1, 0);
            lowerOpen = true;
        }
        else if (alternative == 2)
        {
            p = sf.TCdf(status, t, df, 0, 0);
            lower = t - sf.TQuantile(status, confidenceLevel, df, 1, 0);
            upperOpen = true;
        }
        else
        {
            p = 2.0 * sf.TCdf(status, -std::fabs(t), df, 1, 0);
            // A two-sided interval splits the excluded probability over both tails: a level of
            // 0.95 asks for the 0.975 quantile.
            const double q = sf.TQuantile(status, 1.0 - (1.0 - confidenceLevel) * 0.5, df, 1, 0);
            lower = t - q;
            upper = t + q;
        }
        // The open end of a one-sided interval stays at the largest finite
        // double: scaled by se it would overflow to infinity for se > 1.
        if (!lowerOpen)
        {
            // Turns the bound from units of t back to the scale of the data. With mean 5, mu 4 and
            // se 0.5, t is 2; a quantile of 2 gives bounds 0 and 4, which become 4 and 6, that is
            // 5 plus or minus 1.
            lower = lower * se + mu;
        }
        if (!upperOpen)
        {
            upper = upper * se + mu;
        }
    }
    result->PValue = p;
    result->Statistic = t;
    result->SetConfidenceInterval(lower, upper);
    // Status 4104 from the distribution functions does not count as a failure here: the computed
    // values are kept and the call reports 1.
    if (*status == 4104)
    {
        *status = 1;
    }
    return p;
}

double CStatisticalTests::OneSampleTTest(uint32_t* status, CStatisticalTestResultTTest* result, const Vector& x,
                                         int32_t alternative, double confidenceLevel, double mu) const
{
    return TTest(status, result, x, Vector(), alternative, confidenceLevel, mu, false, false);
}

// Both forms compare the spread between groups with the spread inside them and take p from the
// upper tail of the F distribution. Each group needs at least two values and a nonzero variance,
// even with varEqual set; the first group that fails ends the call with p = 1.
double CStatisticalTests::OneWayAnova(uint32_t* status, CStatisticalTestResultAnova* result, const Groups& groups,
                                      bool varEqual) const
{
    *status = 1;
    *result = CStatisticalTestResultAnova();
    const size_t k = groups.size();
    if (k < 2)
    {
        *status = 4201;
        return 1.0;
    }
    CStatisticsHelper helper;
    std::vector<double> n(k);
    std::vector<double> m(k);
    std::vector<double> v(k);
    std::vector<double> w(k);
    for (size_t i = 0; i < k; ++i)
    {
        if (groups[i] == nullptr || groups[i]->size() < 2)
        {
            *status = 4201;
            return 1.0;
        }
        n[i] = static_cast<double>(static_cast<uint32_t>(groups[i]->size()));
        helper.MeanAndVariance(*groups[i], m[i], v[i]);
        if (v[i] == 0.0)
        {
            *status = 4202;
            return 1.0;
        }
        // The weight is the inverse squared standard error of the group's mean, so precise means
        // pull the common mean harder. The check above keeps this from dividing by zero.
        w[i] = n[i] / v[i];
    }
    double W = 0.0;
    for (double wi : w)
    {
        W += wi;
    }
    const double kd = static_cast<double>(k);
    CSpecialFunctions sf;
    double F = 0.0;
    double p = 1.0;
    if (!varEqual)
    {
        double wm = 0.0;
        for (size_t i = 0; i < k; ++i)
        {
            wm += w[i] * m[i];
        }
        wm *= 1.0 / W;
        double tmp = 0.0;
        double between = 0.0;
        for (size_t i = 0; i < k; ++i)
        {
            tmp += (1.0 - w[i] / W) * (1.0 - w[i] / W) / (n[i] - 1.0);
            between += w[i] * (m[i] - wm) * (m[i] - wm);
        }
        tmp /= kd * kd - 1.0;
        // With two groups the factor kd - 2 cancels the correction, and F is the plain weighted
        // sum between the groups. tmp also sets the second degrees of freedom, which need not be
        // whole.
        F = between / ((1.0 + 2.0 * (kd - 2.0) * tmp) * (kd - 1.0));
        p = sf.FCdf(status, F, kd - 1.0, 1.0 / (3.0 * tmp), 0, 0);
    }
    else
    {
        double N = 0.0;
        double sum = 0.0;
        for (size_t i = 0; i < k; ++i)
        {
            N += n[i];
            sum += n[i] * m[i];
        }
        const double mean = sum / N;
        double between = 0.0;
        double within = 0.0;
        for (size_t i = 0; i < k; ++i)
        {
            between += n[i] * (m[i] - mean) * (m[i] - mean);
            within += (n[i] - 1.0) * v[i];
        }
        // Three groups of five values give 2 and 12 degrees of freedom.
        F = (between / (kd - 1.0)) / (within / (N - kd));
        p = sf.FCdf(status, F, kd - 1.0, N - kd, 0, 0);
    }
    result->PValue = p;
    result->Statistic = F;
    return p;
}

} // namespace KORU::QOR
