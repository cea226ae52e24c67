// The Wilcoxon rank-sum (Mann-Whitney) and Kruskal-Wallis tests.
#include "toolbox/numerics/BrentSolver.h"
#include "toolbox/numerics/RankAndSort.h"
#include "toolbox/numerics/SpecialFunctions.h"
#include "toolbox/numerics/StatisticalTestSteps.h"
#include "toolbox/numerics/StatisticalTests.h"
#include "toolbox/numerics/WDiff.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// The root of the shift functor between lo and hi; 0 when the search does
// not converge, which is reported as 4104 (unless a worse code stands).
double ShiftBound(uint32_t* status, uint32_t alternative, double zq, const std::vector<double>& a,
                  const std::vector<double>& b, bool correct, double lo, double hi)
{
    // The search writes to a status of its own, so a success cannot overwrite an earlier code in
    // *status.
    CWDiff f(alternative, zq, a, b, correct);
    CBrentSolver solver;
    double root = 0.0;
    uint32_t search = 1;
    solver.FindRoot(lo, hi, f, 1e-4, root, search);
    if (search != 1 && *status == 1)
    {
        *status = 4104;
    }
    return root;
}

} // namespace

// Ranks the pooled samples, derives W from the ranks of the first, and takes the p-value from the
// exact distribution, or from a normal approximation when exact is off or ties exist. Alternative
// 0 is two-sided, 1 uses the lower tail and 2 the upper. The early exits return 1.0 and leave the
// result in its default state.
double CStatisticalTests::WilcoxonTest(uint32_t* status, CStatisticalTestResultWilcoxon* result, const Vector& x,
                                       const Vector& y, int32_t alternative, double confidenceLevel, double mu,
                                       bool paired, bool exact, bool correct, bool interval) const
{
    *status = 1;
    *result = CStatisticalTestResultWilcoxon();
    if (interval && !(confidenceLevel > 0.0 && confidenceLevel < 1.0))
    {
        *status = 4200;
        return 1.0;
    }
    Vector a;
    Vector b;
    if (!StatisticalTestSteps::WorkingSamples(x, y, paired, a, b))
    {
        *status = 4201;
        return 1.0;
    }
    // Kept before mu is subtracted: the test uses the shifted sample, the interval and the
    // estimate this one.
    const Vector a0 = a;
    const size_t m = a.size();
    const size_t n = b.size();
    if (m == 0)
    {
        *status = 4201;
        return 1.0;
    }
    if (n == 0)
    {
        *status = 4;
        return 1.0;
    }
    for (double& v : a)
    {
        v -= mu;
    }
    Vector pool = a;
    pool.insert(pool.end(), b.begin(), b.end());
    Vector ranks;
    double sumT = 0.0;
    double sumT3 = 0.0;
    RankWithTies(ranks, sumT, sumT3, pool);
    const double T = sumT3 - sumT;
    const bool ties = T > 0.0;
    // Small samples are tested exactly even when the caller did not ask for it, so turning exact
    // off matters only once a sample has 50 or more values. Ties still override this below.
    if (!exact && m < 50 && n < 50)
    {
        exact = true;
    }
    const double md = static_cast<double>(m);
    const double nd = static_cast<double>(n);
    const double N = md + nd;
    double rankSum = 0.0;
    // The pool starts with the first sample and ranks follow pool order, so the first m ranks are
    // its own.
    for (size_t i = 0; i < m; ++i)
    {
        rankSum += ranks[i];
    }
    // Subtracting the smallest possible rank sum makes W run from 0 to m * n. For {1, 4} against
    // {2, 3, 5} the ranks 1 and 4 give 5 - 3 = 2, the number of pairs in which the first sample is
    // larger.
    double W = rankSum - md * (md + 1.0) / 2.0;
    double p = 1.0;
    double estimate = 0.0;
    double lower = 0.0;
    double upper = 0.0;
    CSpecialFunctions sf;
    if (!exact || ties)
    {
        const double d = W - md * nd / 2.0;
        // The variance is m * n / 12 times N + 1, reduced for ties. When all values are equal the
        // two terms cancel: for N = 5, T is 120 and 120 / 20 = 6 = N + 1, so sigma is 0.
        const double sigma = std::sqrt((N + 1.0 - T / ((N - 1.0) * N)) * (nd * md * 0.08333333333333333));
        double c = 0.0;
        // The continuity correction moves the two-sided d half a step towards 0, and in the
        // one-sided cases enlarges the tail being measured, so it makes the p-value larger.
        if (correct)
        {
            if (alternative == 0)
            {
                c = d > 0.0 ? 0.5 : (d < 0.0 ? -0.5 : 0.0);
            }
            else if (alternative == 1)
            {
                c = -0.5;
            }
            else if (alternative == 2)
            {
                c = 0.5;
            }
        }
        // The negated test also catches a NaN sigma. The interval below is still computed in this
        // case, and 4202 stands because ShiftBound replaces only a status of 1.
        if (!(sigma > 0.0))
        {
            *status = 4202;
            p = 1.0;
            W = 0.0;
        }
        else
        {
            const double z = (d - c) / sigma;
            const double P = sf.NormalCdf(status, z, 0.0, 1.0, 1, 0);
            if (alternative == 0)
            {
                p = 2.0 * std::min(P, 1.0 - P);
            }
            else if (alternative == 2)
            {
                p = 1.0 - P;
            }
            else
            {
                p = P;
            }
        }
        if (interval)
        {
            // On the unshifted sample, as the exact interval is: the bounds
            // are those of the location difference of x against y.
            const double alpha = 1.0 - confidenceLevel;
            // The smallest and largest difference between a value of x and one of y, which bracket
            // the root searches.
            const double lo = *std::min_element(a0.begin(), a0.end()) - *std::max_element(b.begin(), b.end());
            const double hi = *std::max_element(a0.begin(), a0.end()) - *std::min_element(b.begin(), b.end());
            // A separate status, so the quantile calls leave the test's own code alone.
            uint32_t q = 1;
            if (alternative == 0)
            {
                // The lower bound goes with the upper normal quantile and the upper bound with the
                // lower one: at a level of 0.95 these are about 1.96 and -1.96.
                lower = ShiftBound(status, 0, sf.NormalQuantile(&q, alpha / 2.0, 0.0, 1.0, 0, 0), a0, b, correct, lo,
                                   hi);
                upper = ShiftBound(status, 0, sf.NormalQuantile(&q, alpha / 2.0, 0.0, 1.0, 1, 0), a0, b, correct, lo,
                                   hi);
            }
            else if (alternative == 1)
            {
                lower = -DBL_MAX;
                upper = ShiftBound(status, 1, sf.NormalQuantile(&q, alpha, 0.0, 1.0, 1, 0), a0, b, correct, lo, hi);
            }
            else if (alternative == 2)
            {
                lower = ShiftBound(status, 2, sf.NormalQuantile(&q, alpha, 0.0, 1.0, 0, 0), a0, b, correct, lo, hi);
                upper = DBL_MAX;
            }
            // The estimate is the shift found for a normal quantile of 0.
            estimate = ShiftBound(status, static_cast<uint32_t>(alternative), 0.0, a0, b, correct, lo, hi);
        }
    }
    else
    {
        auto F = [&](double q, int lowerTail) { return sf.WilcoxonCdf(status, q, md, nd, lowerTail, 0); };
        if (alternative == 0)
        {
            // The upper tail must include W itself, and the distribution function gives the
            // probability strictly above its argument, hence W - 1. For sizes 2 and 3 with W = 5
            // that is P(above 4) = 0.2 and p = 0.4.
            const double P = W > md * nd / 2.0 ? F(W - 1.0, 0) : F(W, 1);
            // Both tails contain W, so doubling can pass 1: with sizes 2 and 3, W = 3 gives 2 *
            // 0.6.
            p = std::min(2.0 * P, 1.0);
        }
        else if (alternative == 1)
        {
            p = F(W, 1);
        }
        else if (alternative == 2)
        {
            p = F(W - 1.0, 0);
        }
        else
        {
            p = 1.0;
        }
        if (interval)
        {
            const double alpha = 1.0 - confidenceLevel;
            Vector D;
            CSpecialFunctions::PairwiseDifferences(a0, y, D);
            const size_t mn = D.size();
            auto Q = [&](double prob) {
                double q = sf.WilcoxonQuantile(status, prob, md, nd, 1, 0);
                // The quantile serves as a 1-based position in D, and 0 would make q - 1 wrap
                // around.
                if (q == 0.0)
                {
                    q = 1.0;
                }
                return static_cast<size_t>(q);
            };
            if (alternative == 0)
            {
                // Counts q places in from each end of the sorted differences. Two samples of 5 at
                // level 0.95 give q = 3, so the bounds are D[2] and D[22] of 25.
                const size_t q = Q(alpha / 2.0);
                lower = D[q - 1];
                upper = D[mn - q];
            }
            else if (alternative == 1)
            {
                const size_t q = Q(alpha);
                // The open side of a one-sided interval is the largest finite double, not
                // infinity.
                lower = -DBL_MAX;
                upper = D[mn - q];
            }
            else if (alternative == 2)
            {
                const size_t q = Q(alpha);
                lower = D[q - 1];
                upper = DBL_MAX;
            }
            // The estimate is the median of the pairwise differences, averaging the middle two
            // when their number is even.
            estimate = mn % 2 == 1 ? D[mn / 2] : (D[mn / 2 - 1] + D[mn / 2]) / 2.0;
        }
    }
    result->PValue = p;
    result->Statistic = W;
    result->Estimate = estimate;
    result->ConfidenceLower = lower;
    result->ConfidenceUpper = upper;
    return p;
}

// Ranks all groups together and refers the tie-corrected H to a chi-square distribution with k - 1
// degrees of freedom. Fewer than two groups, or a null or empty group, give 4201 and a p-value of
// 1.
double CStatisticalTests::KruskalWallisTest(uint32_t* status, CStatisticalTestResultKruskal* result,
                                            const Groups& groups) const
{
    *status = 1;
    *result = CStatisticalTestResultKruskal();
    const size_t k = groups.size();
    if (k < 2)
    {
        *status = 4201;
        return 1.0;
    }
    Vector pool;
    std::vector<size_t> sizes;
    for (const Vector* g : groups)
    {
        if (g == nullptr || g->empty())
        {
            *status = 4201;
            return 1.0;
        }
        sizes.push_back(g->size());
        pool.insert(pool.end(), g->begin(), g->end());
    }
    Vector ranks;
    double sumT = 0.0;
    double sumT3 = 0.0;
    RankWithTies(ranks, sumT, sumT3, pool);
    const double T = sumT3 - sumT;
    const double N = static_cast<double>(pool.size());
    double S = 0.0;
    size_t offset = 0;
    // Groups were pooled in order, so each one's ranks form a contiguous run starting at offset.
    for (size_t size : sizes)
    {
        double R = 0.0;
        for (size_t j = 0; j < size; ++j)
        {
            R += ranks[offset + j];
        }
        S += R * R / static_cast<double>(size);
        offset += size;
    }
    // C is 1 without ties and 0 when all values are equal, where H would divide by zero. Two
    // non-empty groups make N at least 2, which keeps the divisor positive.
    const double C = 1.0 - T / (N * N * N - N);
    if (C == 0.0)
    {
        *status = 4202;
        return 1.0;
    }
    // For {1, 2} and {3, 4} the rank sums are 3 and 7, S = 4.5 + 24.5 = 29 and H = 12 * 29 / 20 -
    // 15 = 2.4.
    const double H = (12.0 * S / ((N + 1.0) * N) - 3.0 * (N + 1.0)) / C;
    CSpecialFunctions sf;
    const double p = sf.ChiSquareCdf(status, H, static_cast<double>(k - 1), 0, 0);
    result->PValue = p;
    result->Statistic = H;
    return p;
}

} // namespace KORU::QOR
