/*
 * Compares the distribution functions, densities and quantiles of CSpecialFunctions with reference
 * values from fixtures and tables, with closed forms and with each other. Two dispatchers, Cdf and
 * Quantile, let the grid tests walk all six distributions through one kind number. Calls report
 * through a status pointer, where 1 means success and 4101 a refused argument, and also return a
 * value, which for several refusals is NaNSentinel. Infinite results appear as plus or minus
 * DBL_MAX. Many tests approach the same number by two routes, such as lower tail and mirrored
 * upper tail, or quantile and distribution function.
 */
#include "toolbox/numerics/SpecialFunctions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

using namespace KORU::QOR;

namespace
{

#include "fixtures/special_function_fixtures.inc"

// The IEEE NaN, as opposed to NaNSentinel, which compares equal to itself and can therefore be
// used with EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The order of the names has to agree with the case numbers in Cdf and Quantile and with the kind
// column of the fixtures. kind must lie in 0 to 5, as it indexes the table directly.
const char* KindName(int kind)
{
    static const char* const names[] = {"norm", "t", "beta", "gamma", "chi2", "f"};
    return names[kind];
}

// Calls the distribution function selected by kind. The normal is used in standard form and
// ignores a and b; t and chi-square take a as their degrees of freedom and ignore b. lower = 1
// asks for the lower tail and 0 for the upper, and logP = 1 asks for the logarithm of the result.
double Cdf(CSpecialFunctions& sf, uint32_t* st, int kind, double a, double b, double x, int lower, int logP)
{
    switch (kind)
    {
    case 0:
        return sf.NormalCdf(st, x, 0.0, 1.0, lower, logP);
    case 1:
        return sf.TCdf(st, x, a, lower, logP);
    case 2:
        return sf.BetaCdf(st, x, a, b, lower, logP);
    case 3:
        return sf.GammaCdf(st, x, a, b, lower, logP);
    case 4:
        return sf.ChiSquareCdf(st, x, a, lower, logP);
    // Kind 5, F, with a and b as the two degrees of freedom. Any other number would end up here
    // too, so a new distribution needs its own case in both dispatchers.
    default:
        return sf.FCdf(st, x, a, b, lower, logP);
    }
}

// The inverse of Cdf with the same meaning of kind, a, b and lower. p is always on the natural
// scale here, since the last argument is fixed at 0.
double Quantile(CSpecialFunctions& sf, uint32_t* st, int kind, double a, double b, double p, int lower)
{
    switch (kind)
    {
    case 0:
        return sf.NormalQuantile(st, p, 0.0, 1.0, lower, 0);
    case 1:
        return sf.TQuantile(st, p, a, lower, 0);
    case 2:
        return sf.BetaQuantile(st, p, a, b, lower, 0);
    case 3:
        return sf.GammaQuantile(st, p, a, b, lower, 0);
    case 4:
        return sf.ChiSquareQuantile(st, p, a, lower, 0);
    default:
        return sf.FQuantile(st, p, a, b, lower, 0);
    }
}

} // namespace

TEST(DistributionGrids, CdfLogCdfAndSurvivalMatchScipy)
{
    CSpecialFunctions sf;
    for (const CDistributionCase& c : kDistributionGrid)
    {
        uint32_t status = 1;
        const std::string what = std::string(KindName(c.kind)) + "(" + std::to_string(c.a) + ", " +
                                 std::to_string(c.b) + ") at " + std::to_string(c.x);
        const double cdf = Cdf(sf, &status, c.kind, c.a, c.b, c.x, 1, 0);
        // The log and the upper tail are requested from the library instead of being formed from
        // cdf: the logarithm of an underflowed cdf is lost, and 1 - cdf has no correct digits left
        // when cdf is close to 1.
        const double logcdf = Cdf(sf, &status, c.kind, c.a, c.b, c.x, 1, 1);
        const double sfv = Cdf(sf, &status, c.kind, c.a, c.b, c.x, 0, 0);
        // A relative bound, so that tiny probabilities are tested as strictly as large ones. The
        // 1e-300 only matters when the reference is zero or close to the end of the double range.
        EXPECT_LE(std::fabs(cdf - c.cdf), 1e-12 * c.cdf + 1e-300) << what << " cdf " << cdf << " vs " << c.cdf;
        // Absolute for logarithms between -1 and 1 and relative beyond. For a logarithm of -800
        // the allowance is 8e-10.
        EXPECT_LE(std::fabs(logcdf - c.logcdf), 1e-12 * std::fmax(1.0, std::fabs(c.logcdf)))
            << what << " logcdf " << logcdf << " vs " << c.logcdf;
        EXPECT_LE(std::fabs(sfv - c.sf), 1e-12 * c.sf + 1e-300) << what << " sf " << sfv << " vs " << c.sf;
    }
}

TEST(DistributionGrids, QuantilesMatchScipy)
{
    CSpecialFunctions sf;
    for (const CQuantileCase& c : kQuantileGrid)
    {
        // The normal and t quantiles are direct or iterated to full
        // precision; the Beta, Gamma and F searches stop at their own
        // tolerances.
        const double tol = c.kind <= 1 ? 1e-10 : 1e-6;
        const std::string what = std::string(KindName(c.kind)) + "(" + std::to_string(c.a) + ", " +
                                 std::to_string(c.b) + ") at " + std::to_string(c.p);
        uint32_t status = 1;
        const double lower = Quantile(sf, &status, c.kind, c.a, c.b, c.p, 1);
        // The added 1e-15 covers quantiles that are 0, where a purely relative bound would demand
        // an exact match.
        EXPECT_LE(std::fabs(lower - c.ppf), tol * std::fabs(c.ppf) + 1e-15) << what << " ppf " << lower << " vs "
                                                                            << c.ppf;
        const double upper = Quantile(sf, &status, c.kind, c.a, c.b, c.p, 0);
        EXPECT_LE(std::fabs(upper - c.isf), tol * std::fabs(c.isf) + 1e-15) << what << " isf " << upper << " vs "
                                                                            << c.isf;
        // Only a refusal of the arguments counts as a failure here; the accuracy is covered by the
        // two comparisons above.
        EXPECT_NE(status, 4101u) << what;
    }
}

TEST(NormalDistribution, CentreFarTailsAndDegenerateSigma)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    EXPECT_EQ(sf.NormalCdf(&status, 0.0, 0.0, 1.0, 1, 0), 0.5);
    EXPECT_EQ(sf.NormalCdf(&status, 0.0, 0.0, 1.0, 0, 0), 0.5);
    // The probability is exp(-804.6), about 1e-349 and below the smallest subnormal double, so it
    // comes out as 0. The log form on the next line still represents it.
    EXPECT_EQ(sf.NormalCdf(&status, -40.0, 0.0, 1.0, 1, 0), 0.0);
    EXPECT_NEAR(sf.NormalCdf(&status, -40.0, 0.0, 1.0, 1, 1), -804.6084420137538, 1e-12);
    // With sigma 0 the distribution is a step at the mean: x = 2 lies above the mean 1, so the
    // lower tail is 1.
    EXPECT_EQ(sf.NormalCdf(&status, 2.0, 1.0, 0.0, 1, 0), 1.0);
    EXPECT_EQ(status, 1u);
    // Exactly on the step the result is the sentinel although the status stays 1, so a caller
    // cannot rely on the status alone. A negative sigma gives the same sentinel with status 4101.
    EXPECT_EQ(sf.NormalCdf(&status, 1.0, 1.0, 0.0, 1, 0), CSpecialFunctions::NaNSentinel());
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(sf.NormalCdf(&status, 1.0, 0.0, -1.0, 1, 0), CSpecialFunctions::NaNSentinel());
    EXPECT_EQ(status, 4101u);
    status = 1;
    // z = (1 - 0) / 2 = 0.5, hence the exponent -z^2 / 2 = -0.125, and the factor sigma = 2 in the
    // denominator.
    EXPECT_NEAR(sf.NormalDensity(&status, 1.0, 0.0, 2.0, 0), std::exp(-0.125) / (2.0 * std::sqrt(2.0 * M_PI)), 1e-16);
}

TEST(NormalDistribution, TailsOnTheNaturalScaleKeepFullRelativePrecision)
{
    // Reference values: mpmath ncdf at 50 digits. Both tails within a few
    // ulps, beyond sqrt(32) and below it; erfc of the rounded argument lost
    // 1.4e-13 at -37.5 and 1.2e-15 at -5.5.
    CSpecialFunctions sf;
    struct Case
    {
        double x;
        double lower;
    };
    // The smallest reference, 4.6e-308, is still a normal double (these end at 2.2e-308), so the
    // relative bound is meaningful for all cases. sqrt(32) is about 5.66, which puts the last two
    // cases on the near side of it.
    for (const Case& c : {Case{-37.5, 4.605353009581955e-308}, Case{-37.0, 5.725571222524577e-300},
                          Case{-20.0, 2.7536241186062337e-89}, Case{-10.5, 4.3190063178092304e-26},
                          Case{-5.5, 1.8989562465887718e-08}, Case{-5.25, 7.604960516488715e-08}})
    {
        uint32_t status = 1;
        EXPECT_NEAR(sf.NormalCdf(&status, c.x, 0.0, 1.0, 1, 0), c.lower, 3e-16 * c.lower) << c.x;
        // By symmetry the upper tail at -x is the same number, and it must be as accurate as the
        // lower tail at x.
        EXPECT_NEAR(sf.NormalCdf(&status, -c.x, 0.0, 1.0, 0, 0), c.lower, 3e-16 * c.lower) << c.x;
        EXPECT_EQ(status, 1u);
    }
}

TEST(NormalDistribution, BothTailsIgnoreAnEarlierStatus)
{
    CSpecialFunctions sf;
    double cum1 = 0.0;
    double ccum1 = 0.0;
    double cum2 = 0.0;
    double ccum2 = 0.0;
    uint32_t clean = 1;
    // A status left over from an earlier failure. The call must neither stop because of it nor
    // leave it in place: the results have to equal those of the first call, and the status must
    // return to 1.
    uint32_t stale = 4104;
    sf.NormalCdfBoth(&clean, 1.5, cum1, ccum1, 2, 0);
    sf.NormalCdfBoth(&stale, 1.5, cum2, ccum2, 2, 0);
    EXPECT_EQ(cum1, cum2);
    EXPECT_EQ(ccum1, ccum2);
    // P(Z < 1.5) is about 0.933. This rules out that both calls agree only because neither
    // computed anything.
    EXPECT_GT(cum2, 0.9);
    EXPECT_EQ(stale, 1u);
}

TEST(NormalDistribution, QuantileCases)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    EXPECT_NEAR(sf.NormalQuantile(&status, 0.975, 0.0, 1.0, 1, 0), 1.959963984540054, 1e-15);
    // Minus infinity is represented by -DBL_MAX.
    EXPECT_EQ(sf.NormalQuantile(&status, 0.0, 0.0, 1.0, 1, 0), -DBL_MAX);
    // With sigma 0 all the mass is at the mean, so the quantile is 5 whatever the probability.
    EXPECT_EQ(sf.NormalQuantile(&status, 0.3, 5.0, 0.0, 1, 0), 5.0);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(sf.NormalQuantile(&status, 1.2, 0.0, 1.0, 1, 0), CSpecialFunctions::NaNSentinel());
    EXPECT_EQ(status, 4101u);
    // Beyond the double range of the probability: log p = -1e5.
    status = 1;
    // The last argument makes p a logarithm, so the probability is exp(-100000), which no double
    // can hold. The quantile is close to -sqrt(2 * 1e5) = -447, and the log form of the
    // distribution function has to lead back to -1e5.
    const double z = sf.NormalQuantile(&status, -1e5, 0.0, 1.0, 1, 1);
    EXPECT_NEAR(sf.NormalCdf(&status, z, 0.0, 1.0, 1, 1), -1e5, 1e-9);
    EXPECT_LT(z, -440.0);
}

TEST(StudentT, DistributionFunctionCases)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    EXPECT_EQ(sf.TCdf(&status, 0.0, 7.0, 1, 0), 0.5);
    EXPECT_NEAR(sf.TCdf(&status, 2.0, 10.0, 1, 0), 0.96330598261463, 1e-14);
    // DBL_MAX plays the part of infinity, so the lower tail is exactly 1, and the density below is
    // exactly 0.
    EXPECT_EQ(sf.TCdf(&status, DBL_MAX, 3.0, 1, 0), 1.0);
    // The t distribution approaches the normal with an error of order 1 / n. At n = 5e5 and t =
    // 1.5 the difference is about 3e-7, inside the bound.
    EXPECT_NEAR(sf.TCdf(&status, 1.5, 5e5, 1, 0), sf.NormalCdf(&status, 1.5, 0.0, 1.0, 1, 0), 1e-6);
    // One degree of freedom is the Cauchy distribution, whose density at 0 is 1 / pi.
    EXPECT_NEAR(sf.TDensity(&status, 0.0, 1.0, 0), 1.0 / M_PI, 1e-16);
    EXPECT_EQ(sf.TDensity(&status, DBL_MAX, 3.0, 0), 0.0);
    // As with NormalCdfBoth, an old status must be overwritten by a call that succeeds.
    status = 4104;
    sf.TDensity(&status, 0.5, 3.0, 0);
    EXPECT_EQ(status, 1u);
}

TEST(StudentT, QuantileClosedFormsAndIteration)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    // n = 1 has the closed form tan(pi (p - 1/2)), here tan(0.475 pi) = 12.706, and n = 2 has one
    // as well. n = 10 goes through the iteration and gets a wider bound.
    EXPECT_NEAR(sf.TQuantile(&status, 0.975, 1.0, 1, 0), 12.7062047361747, 1e-13);
    EXPECT_NEAR(sf.TQuantile(&status, 0.975, 2.0, 1, 0), 4.30265272974946, 1e-14);
    EXPECT_NEAR(sf.TQuantile(&status, 0.975, 10.0, 1, 0), 2.2281388519649385, 1e-10);
    EXPECT_EQ(status, 1u);
    // Fractional degrees of freedom are accepted elsewhere in this file, for example 1.05 and 7.5,
    // but 0.5 is refused with 4101.
    EXPECT_EQ(sf.TQuantile(&status, 0.3, 0.5, 1, 0), CSpecialFunctions::NaNSentinel());
    EXPECT_EQ(status, 4101u);
}

TEST(StudentT, QuantileFarTailsKeepSignAndStayFinite)
{
    CSpecialFunctions sf;
    struct Case
    {
        double p;
        double n;
    };
    // Tiny tails where one correction step, or the Cauchy formula
    // -tan((P + 1) pi / 2), fails: the quantile must be negative and
    // reproduce p through the distribution function.
    for (const Case& c : {Case{1e-20, 1.0}, Case{3e-17, 1.0}, Case{1e-300, 3.0}, Case{1e-300, 10.0},
                          Case{1e-8, 1.05}, Case{1e-3, 1.05}, Case{1e-200, 2.0}})
    {
        uint32_t status = 1;
        // For n = 1 and p = 1e-20 the answer is close to -1 / (pi p) = -3.2e19, far out but well
        // within the double range.
        const double q = sf.TQuantile(&status, c.p, c.n, 1, 0);
        ASSERT_LT(q, 0.0) << c.p << " " << c.n;
        ASSERT_GT(q, -DBL_MAX) << c.p << " " << c.n;
        // The comparison is made on logarithms, because p goes down to 1e-300. There |log p| is
        // about 691 and the allowed difference 7e-8.
        const double back = sf.TCdf(&status, q, c.n, 1, 1);
        EXPECT_NEAR(back, std::log(c.p), 1e-10 * std::fabs(std::log(c.p))) << c.p << " " << c.n;
    }
}

TEST(StudentT, QuantileNearTheCentreKeepsRelativePrecision)
{
    // fixtures/make_t_centre_quantiles.py (mpmath, 50 digits): the small
    // quantiles near p = 1/2 to 1e-13 relative, on both sides, for the
    // closed forms (n = 1, 2) and the iteration; on the log scale p itself is
    // rounded, which costs up to 6e-7 relative at p - 1/2 = 1e-10.
    CSpecialFunctions sf;
    struct Case
    {
        double p;
        double n;
        double t;
    };
    // Each reference belongs to the double nearest the printed p, not to the decimal number. For p
    // = 0.5000001 and n = 1 the decimal would give tan(pi 1e-7) = 3.1415926536e-07, while the
    // table has 3.14159265194e-07. New rows must be computed from the rounded p, or they miss the
    // 1e-13 bound.
    for (const Case& c : {
    Case{0.5000001, 1.0, 3.1415926519363007e-07},
    Case{0.4999999999, 1.0, -3.1415929135263347e-10},
    Case{0.500003, 1.0, 9.424777960970665e-06},
    Case{0.49, 1.0, -0.03142626604335118},
    Case{0.7, 1.0, 0.7265425280053607},
    Case{0.5000001, 2.0, 2.8284271232574876e-07},
    Case{0.4999999999, 2.0, -2.8284273587713e-10},
    Case{0.500003, 2.0, 8.485281374321288e-06},
    Case{0.49, 2.0, -0.028289929799333577},
    Case{0.7, 2.0, 0.6172133998483674},
    Case{0.5000001, 3.0, 2.720699044919316e-07},
    Case{0.4999999999, 3.0, -2.7206992714629753e-10},
    Case{0.500003, 3.0, 8.162097139107463e-06},
    Case{0.49, 3.0, -0.027211467049118022},
    Case{0.7, 3.0, 0.5843897274398185},
    Case{0.5000001, 7.5, 2.591339967286314e-07},
    Case{0.4999999999, 7.5, -2.591340183058678e-10},
    Case{0.500003, 7.5, 7.77401990597534e-06},
    Case{0.49, 7.5, -0.025916687321728436},
    Case{0.7, 7.5, 0.5474128775812611},
    Case{0.5000001, 30.0, 2.5276002247929695e-07},
    Case{0.4999999999, 30.0, -2.527600435257939e-10},
    Case{0.500003, 30.0, 7.582800678382594e-06},
    Case{0.49, 30.0, -0.025278783971765813},
    Case{0.7, 30.0, 0.5300190039065044},
         })
    {
        uint32_t status = 1;
        EXPECT_NEAR(sf.TQuantile(&status, c.p, c.n, 1, 0), c.t, 1e-13 * std::fabs(c.t)) << c.p << " " << c.n;
        // The upper tail at 1 - p is the same point of the distribution, so the sign stays. The
        // bound is ten times wider than for the lower tail.
        EXPECT_NEAR(sf.TQuantile(&status, 1.0 - c.p, c.n, 0, 0), c.t, 1e-12 * std::fabs(c.t)) << c.p << " " << c.n;
        // On the log scale the rounding of log(p) near log(1/2) is large compared with p - 1/2, so
        // only 2e-6 can be asked for.
        EXPECT_NEAR(sf.TQuantile(&status, std::log(c.p), c.n, 1, 1), c.t, 2e-6 * std::fabs(c.t)) << c.p << " " << c.n;
        EXPECT_EQ(status, 1u);
    }
    uint32_t status = 1;
    // At the median the result has to be exactly 0, not merely small.
    EXPECT_EQ(sf.TQuantile(&status, 0.5, 7.5, 1, 0), 0.0);
}

TEST(StudentT, QuantileNearTheCentreKeepsRelativePrecisionForLargeDegreesOfFreedom)
{
    // fixtures/make_t_centre_quantiles.py (mpmath, 50 digits). The upper
    // tail at p is the mirror of the lower tail, which checks the upper-tail
    // form without the rounding of 1 - p.
    CSpecialFunctions sf;
    struct Case
    {
        double p;
        double n;
        double t;
    };
    // Pairs of p on either side of 1/2 over growing n. The values approach the normal limit, where
    // the quantile is about sqrt(2 pi) (p - 1/2), or 2.5066e-10 for p - 1/2 = 1e-10.
    for (const Case& c : {
    Case{0.5000000001, 200.0, 2.5097637136813146e-10},
    Case{0.4999999999, 200.0, -2.5097637136813146e-10},
    Case{0.5000001, 200.0, 2.5097635047015483e-07},
    Case{0.4999999, 200.0, -2.509763506094747e-07},
    Case{0.500003, 200.0, 7.529290518077017e-06},
    Case{0.499997, 200.0, -7.529290518077017e-06},
    Case{0.51, 200.0, 0.025100283615498636},
    Case{0.49, 200.0, -0.025100283615498636},
    Case{0.5000000001, 2000.0, 2.506941830161402e-10},
    Case{0.4999999999, 2000.0, -2.506941830161402e-10},
    Case{0.5000001, 2000.0, 2.506941621416605e-07},
    Case{0.4999999, 2000.0, -2.506941622808237e-07},
    Case{0.500003, 2000.0, 7.52082486821724e-06},
    Case{0.499997, 2000.0, -7.52082486821724e-06},
    Case{0.51, 2000.0, 0.025072044037948406},
    Case{0.49, 2000.0, -0.025072044037948406},
    Case{0.5000000001, 4567.25, 2.5067656924450775e-10},
    Case{0.4999999999, 4567.25, -2.5067656924450775e-10},
    Case{0.5000001, 4567.25, 2.5067654837149466e-07},
    Case{0.4999999, 4567.25, -2.506765485106481e-07},
    Case{0.500003, 4567.25, 7.5202964551119585e-06},
    Case{0.499997, 4567.25, -7.5202964551119585e-06},
    Case{0.51, 4567.25, 0.025070281368954405},
    Case{0.49, 4567.25, -0.025070281368954405},
    Case{0.5000000001, 100000.0, 2.506634748609392e-10},
    Case{0.4999999999, 100000.0, -2.506634748609392e-10},
    Case{0.5000001, 100000.0, 2.5066345398901645e-07},
    Case{0.4999999, 100000.0, -2.5066345412816263e-07},
    Case{0.500003, 100000.0, 7.519903623637383e-06},
    Case{0.499997, 100000.0, -7.519903623637383e-06},
    Case{0.51, 100000.0, 0.025068970970446705},
    Case{0.49, 100000.0, -0.025068970970446705},
    Case{0.5000000001, 10000000.0, 2.5066285446960666e-10},
    Case{0.4999999999, 10000000.0, -2.5066285446960666e-10},
    Case{0.5000001, 10000000.0, 2.506628335977356e-07},
    Case{0.4999999, 10000000.0, -2.506628337368814e-07},
    Case{0.500003, 10000000.0, 7.519885011898946e-06},
    Case{0.499997, 10000000.0, -7.519885011898946e-06},
    Case{0.51, 10000000.0, 0.025068908885827638},
    Case{0.49, 10000000.0, -0.025068908885827638},
         })
    {
        uint32_t status = 1;
        EXPECT_NEAR(sf.TQuantile(&status, c.p, c.n, 1, 0), c.t, 1e-13 * std::fabs(c.t)) << c.p << " " << c.n;
        // The same p read as an upper tail gives the mirrored point, hence the minus sign on the
        // reference.
        EXPECT_NEAR(sf.TQuantile(&status, c.p, c.n, 0, 0), -c.t, 1e-13 * std::fabs(c.t)) << c.p << " " << c.n;
        EXPECT_NEAR(sf.TQuantile(&status, std::log(c.p), c.n, 1, 1), c.t, 2e-6 * std::fabs(c.t)) << c.p << " " << c.n;
        EXPECT_EQ(status, 1u);
    }
}

TEST(StudentT, CdfNearTheCentreIsRoundedFromTheExactValue)
{
    // fixtures/make_t_centre_quantiles.py (mpmath, 50 digits): P(0 < T < t)
    // and log P(T < t). A cdf near 1/2 can carry P(0 < T < t) only to the
    // spacing of the doubles near 1/2 (2^-53), so each tail must lie within
    // that of 1/2 +- the exact value; further out, 1e-15 relative to it.
    CSpecialFunctions sf;
    struct Case
    {
        double t;
        double n;
        // Carries the sign of t: the lower tail is 1/2 + centre and the upper tail 1/2 - centre.
        double centre;
        double logLower;
    };
    constexpr double spacing = 1.1102230246251565e-16;
    for (const Case& c : {
    Case{1e-10, 1.0, 3.183098861837907e-11, -0.6931471804962833},
    Case{-1e-07, 1.0, -3.183098861837896e-08, -0.6931472442219245},
    Case{3e-06, 1.0, 9.549296585485072e-07, -0.693145270702452},
    Case{-0.01, 1.0, -0.003182992764908255, -0.6995335153838237},
    Case{0.3, 1.0, 0.09277357907774234, -0.5229427757004312},
    Case{-0.9, 1.0, -0.2332622916434259, -1.3214894691250336},
    Case{1e-10, 2.0, 3.5355339059327376e-11, -0.6931471804892346},
    Case{-1e-07, 2.0, -3.5355339059327286e-08, -0.6931472512706259},
    Case{3e-06, 2.0, 1.060660171777435e-06, -0.6931450592418518},
    Case{-0.01, 2.0, -0.0035354455208995144, -0.7002431888225923},
    Case{0.3, 2.0, 0.1037571695799112, -0.5045831990052646},
    Case{-0.9, 2.0, -0.2684474938223521, -1.462948622630262},
    Case{1e-10, 7.5, 3.859007355645698e-11, -0.6931471804827651},
    Case{-1e-07, 7.5, -3.859007355645691e-08, -0.6931472577400954},
    Case{3e-06, 7.5, 1.1577022066917414e-06, -0.6931448651582125},
    Case{-0.01, 7.5, -0.0038589344648152454, -0.7008949863720836},
    Case{0.3, 7.5, 0.11383867071561095, -0.4880231366376659},
    Case{-0.9, 7.5, -0.3019512375692779, -1.6192420037056507},
    Case{1e-10, 30.0, 3.956321848940978e-11, -0.6931471804808189},
    Case{-1e-07, 30.0, -3.9563218489409706e-08, -0.6931472596863855},
    Case{3e-06, 30.0, 1.1868965546804536e-06, -0.6931448067696534},
    Case{-0.01, 30.0, -0.003956253713411152, -0.7010911579879932},
    Case{0.3, 30.0, 0.11687694735782359, -0.4830857119883122},
    Case{-0.9, 30.0, -0.312355856613116, -1.6732079641898692},
    Case{1e-10, 200.0, 3.9844391616993046e-11, -0.6931471804802565},
    Case{-1e-07, 200.0, -3.984439161699298e-08, -0.6931472602487317},
    Case{3e-06, 200.0, 1.1953317485079896e-06, -0.693144789899306},
    Case{-0.01, 200.0, -0.00398437242335944, -0.7011478455425825},
    Case{0.3, 200.0, 0.11775563490533601, -0.4816623124952285},
    Case{-0.9, 200.0, -0.31539868602988386, -1.6895568390074274},
    Case{1e-10, 2000.0, 3.988924157350668e-11, -0.6931471804801669},
    Case{-1e-07, 2000.0, -3.988924157350661e-08, -0.6931472603384317},
    Case{3e-06, 2000.0, 1.1966772472034044e-06, -0.693144787208315},
    Case{-0.01, 2000.0, -0.003988857643039558, -0.7011568880801754},
    Case{0.3, 2000.0, 0.11789583400676416, -0.4814353891182778},
    Case{-0.9, 2000.0, -0.31588569931158633, -1.6921985148440748},
    Case{1e-10, 4567.25, 3.989204438828025e-11, -0.6931471804801612},
    Case{-1e-07, 4567.25, -3.989204438828018e-08, -0.6931472603440373},
    Case{3e-06, 4567.25, 1.196761331646612e-06, -0.6931447870401465},
    Case{-0.01, 4567.25, -0.00398913793852826, -0.7011574531795127},
    Case{0.3, 4567.25, 0.11790459586256719, -0.48142120906850383},
    Case{-0.9, 4567.25, -0.315916149713842, -1.692363917099597},
    Case{1e-10, 100000.0, 3.989412830469784e-11, -0.693147180480157},
    Case{-1e-07, 100000.0, -3.989412830469777e-08, -0.6931472603482051},
    Case{3e-06, 100000.0, 1.19682384913914e-06, -0.6931447869151118},
    Case{-0.01, 100000.0, -0.0039893463405884216, -0.7011578733358438},
    Case{0.3, 100000.0, 0.11791111040483118, -0.4814106661659804},
    Case{-0.9, 100000.0, -0.3159387910235669, -1.692486919210769},
    Case{1e-10, 10000000.0, 3.989422704278758e-11, -0.6931471804801569},
    Case{-1e-07, 10000000.0, -3.989422704278751e-08, -0.6931472603484026},
    Case{3e-06, 10000000.0, 1.196826811281832e-06, -0.6931447869091876},
    Case{-0.01, 10000000.0, -0.003989356214891049, -0.7011578932432846},
    Case{0.3, 10000000.0, 0.11791141907110729, -0.4814101666342616},
    Case{-0.9, 10000000.0, -0.31593986381691896, -1.6924927476875262},
         })
    {
        uint32_t status = 1;
        // Near the centre the first term decides: for centre = 3.2e-11 the second is only 3e-26.
        // At centre = -0.316 the sum is 1.1e-16 + 3.2e-16 = 4.3e-16.
        const double tolerance = spacing + 1e-15 * std::fabs(c.centre);
        // For a cdf between 0.25 and 1 the subtraction of 0.5 is exact, so in the rows near the
        // centre the test adds no rounding error of its own.
        EXPECT_NEAR(sf.TCdf(&status, c.t, c.n, 1, 0) - 0.5, c.centre, tolerance) << c.t << " " << c.n;
        EXPECT_NEAR(0.5 - sf.TCdf(&status, c.t, c.n, 0, 0), c.centre, tolerance) << c.t << " " << c.n;
        EXPECT_NEAR(sf.TCdf(&status, c.t, c.n, 1, 1), c.logLower, 1e-15 * std::fabs(c.logLower)) << c.t << " " << c.n;
        // The upper tail at -t equals the lower tail at t, so both log forms share one reference.
        EXPECT_NEAR(sf.TCdf(&status, -c.t, c.n, 0, 1), c.logLower, 1e-15 * std::fabs(c.logLower)) << c.t << " " << c.n;
        EXPECT_EQ(status, 1u);
    }
}

TEST(StudentT, QuantilesOfAlternatingDegreesOfFreedomMatchFreshObjects)
{
    // One object keeps what it formed for the last n: a quantile of another
    // n in between must not reuse it.
    CSpecialFunctions shared;
    // The order matters: 7.5 and 3 each come back after another n, so values kept from the n in
    // between would be noticed. Within one n, several p run in a row and may use what was kept.
    for (double n : {7.5, 3.0, 7.5, 30.0, 3.0})
    {
        for (double p : {0.01, 0.3, 0.6, 0.999})
        {
            // Created anew for each p, so that it holds nothing from an earlier call.
            CSpecialFunctions fresh;
            uint32_t status = 1;
            // Exact equality: keeping intermediate values may save time but must not change a
            // single bit.
            EXPECT_EQ(shared.TQuantile(&status, p, n, 1, 0), fresh.TQuantile(&status, p, n, 1, 0)) << p << " " << n;
            EXPECT_EQ(status, 1u);
        }
    }
}

TEST(BetaDistribution, LongPowerSeriesMatchesReference)
{
    // mpmath betainc (regularized, 50 digits). Near the mean of a large
    // first shape parameter the power series runs to hundreds of terms,
    // below and beyond the terms whose 1 / i comes from the table.
    CSpecialFunctions sf;
    struct Case
    {
        double x;
        double a;
        double b;
        double lower;
    };
    for (const Case& c : {Case{0.93, 40.0, 0.5, 0.01630478452741852}, Case{0.95, 200.0, 0.5, 5.988736552439276e-06},
                          Case{0.99, 300.0, 2.5, 0.3018407916887135}})
    {
        uint32_t status = 1;
        EXPECT_NEAR(sf.BetaCdf(&status, c.x, c.a, c.b, 1, 0), c.lower, 1e-13 * c.lower) << c.x << " " << c.a;
        // The reflection of the Beta distribution: the lower tail at x with shapes (a, b) equals
        // the upper tail at 1 - x with (b, a).
        EXPECT_NEAR(sf.BetaCdf(&status, 1.0 - c.x, c.b, c.a, 0, 0), c.lower, 1e-13 * c.lower) << c.x << " " << c.a;
        EXPECT_EQ(status, 1u);
    }
}

TEST(BetaDistribution, Cases)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    // Equal shapes make the distribution symmetric about 0.5, so that point is the median, and
    // likewise for the quantile below.
    EXPECT_NEAR(sf.BetaCdf(&status, 0.5, 2.0, 2.0, 1, 0), 0.5, 1e-15);
    // The probability at 0 is 0, and its logarithm is given as -DBL_MAX.
    EXPECT_EQ(sf.BetaCdf(&status, 0.0, 2.0, 2.0, 1, 1), -DBL_MAX);
    // An x beyond the support is not an error: nothing lies above it, so the upper tail is 0 and
    // the status stays 1.
    EXPECT_EQ(sf.BetaCdf(&status, 1.5, 2.0, 3.0, 0, 0), 0.0);
    // For tiny x only the first term x^a / (a B(a, b)) counts. B(2, 3) = 1 / 12, so it is 6 x^2 =
    // 6e-40.
    EXPECT_NEAR(sf.BetaCdfRaw(&status, 1e-20, 2.0, 3.0, 1), 6e-40, 1e-53);
    EXPECT_EQ(status, 1u);
    EXPECT_NEAR(sf.BetaQuantile(&status, 0.5, 2.0, 2.0, 1, 0), 0.5, 1e-12);
    EXPECT_EQ(sf.BetaQuantile(&status, 0.0, 2.0, 3.0, 1, 0), 0.0);
    EXPECT_EQ(sf.BetaQuantile(&status, 1.0, 2.0, 3.0, 1, 0), 1.0);
    EXPECT_EQ(status, 1u);
    struct Refused
    {
        double p;
        double a;
        double b;
        double result;
    };
    // The refusals share status 4101 but not the return value: a probability outside 0 to 1 gives
    // 0, a shape of 0 gives the sentinel. Since 0 is also a valid quantile, the status has to be
    // looked at.
    for (const Refused& r : {Refused{1.5, 2.0, 2.0, 0.0}, Refused{0.5, 0.0, 2.0, CSpecialFunctions::NaNSentinel()},
                             Refused{0.5, 2.0, 0.0, CSpecialFunctions::NaNSentinel()}})
    {
        status = 1;
        EXPECT_EQ(sf.BetaQuantile(&status, r.p, r.a, r.b, 1, 0), r.result) << r.p << " " << r.a << " " << r.b;
        EXPECT_EQ(status, 4101u);
    }
    status = 1;
    sf.BetaCdf(&status, 0.3, 0.0, 1.0, 1, 0);
    EXPECT_EQ(status, 4101u);
}

TEST(GammaDistribution, CasesAndFiniteFarUpperTail)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    // Shape 1 is the exponential distribution, whose lower tail is 1 - exp(-x).
    EXPECT_NEAR(sf.GammaCdf(&status, 1.0, 1.0, 1.0, 1, 0), 1.0 - std::exp(-1.0), 1e-15);
    // Below the support the lower tail is 0, again without an error status.
    EXPECT_EQ(sf.GammaCdf(&status, -1.0, 2.0, 1.0, 1, 0), 0.0);
    // The standard deviation is sqrt(1500) = 38.7, so 2000 is almost 13 of them above the mean of
    // 1500.
    EXPECT_NEAR(sf.GammaCdf(&status, 2000.0, 1500.0, 1.0, 1, 0), 1.0, 1e-12);
    // The square of the normal quantile 1.959964 for 0.975, since a chi-square variable with one
    // degree of freedom is a squared standard normal one.
    EXPECT_NEAR(sf.ChiSquareCdf(&status, 3.841458820694124, 1.0, 1, 0), 0.95, 1e-12);
    EXPECT_NEAR(sf.ChiSquareQuantile(&status, 0.95, 1.0, 1, 0), 3.841458820694124, 3.841458820694124 * 5e-7);
    // Probabilities this close to 0 or 1 are not searched for: they give the ends of the support,
    // 0 and DBL_MAX, with status 1.
    EXPECT_EQ(sf.GammaQuantile(&status, 1e-101, 3.0, 1.0, 1, 0), 0.0);
    EXPECT_EQ(sf.GammaQuantile(&status, 1.0 - 1e-13, 3.0, 1.0, 1, 0), DBL_MAX);
    EXPECT_EQ(status, 1u);
    // Given as the upper tail, a probability of 1e-13 has a finite quantile.
    for (double tail : {1e-13, 1e-50})
    {
        const double q = sf.GammaQuantile(&status, tail, 3.0, 1.0, 0, 0);
        ASSERT_LT(q, 1e300) << tail;
        // The way back uses the log of the upper tail, because the lower tail is 1 to within 1e-13
        // or less and could not tell these quantiles apart.
        EXPECT_NEAR(sf.GammaCdf(&status, q, 3.0, 1.0, 0, 1), std::log(tail), 1e-5) << tail;
    }
    // The same probability passed as a logarithm must lead to the same quantile.
    const double fromLog = sf.GammaQuantile(&status, std::log(1e-13), 3.0, 1.0, 0, 1);
    EXPECT_NEAR(fromLog, sf.GammaQuantile(&status, 1e-13, 3.0, 1.0, 0, 0), 1e-9 * fromLog);
    status = 1;
    EXPECT_EQ(sf.GammaCdf(&status, 1.0, 0.0, 1.0, 1, 0), CSpecialFunctions::NaNSentinel());
    EXPECT_EQ(status, 4101u);
}

TEST(FDistribution, CasesAndTinyLowerQuantiles)
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    // With equal degrees of freedom F and 1 / F have the same distribution, so the median is 1.
    EXPECT_NEAR(sf.FCdf(&status, 1.0, 10.0, 10.0, 1, 0), 0.5, 1e-14);
    EXPECT_NEAR(sf.FQuantile(&status, 0.95, 2.0, 10.0, 1, 0), 4.102821015130401, 1e-6);
    // For a large second parameter, d1 * F tends to chi-square with d1 degrees of freedom, here 5
    // * 1.2 = 6. The true distributions differ by far more than 1e-12 at d2 = 5e5, so the match
    // holds only while FCdf switches to the chi-square form there.
    EXPECT_NEAR(sf.FCdf(&status, 1.2, 5.0, 5e5, 1, 0), sf.ChiSquareCdf(&status, 6.0, 5.0, 1, 0), 1e-12);
    EXPECT_EQ(status, 1u);
    // F(2, d2): x = (d2 / 2) ((1 - p)^(-2 / d2) - 1); F(1, 1): tan(pi p / 2)^2.
    for (double p : {1e-17, 1e-30})
    {
        const double f210 = sf.FQuantile(&status, p, 2.0, 10.0, 1, 0);
        // expm1 and log1p are needed because 1 - p rounds to 1 for these p, and the plain formula
        // would give 0. The quantile is close to p itself, as 5 * 0.2 * p = p, which is why the
        // bound is a multiple of p.
        EXPECT_NEAR(f210, 5.0 * std::expm1(-0.2 * std::log1p(-p)), 1e-6 * p) << p;
        const double t = std::tan(M_PI * p / 2.0);
        // The quantile is about (pi p / 2)^2, or 2.5e-60 for p = 1e-30. The search has to be
        // accurate relative to that, not to 1.
        EXPECT_NEAR(sf.FQuantile(&status, p, 1.0, 1.0, 1, 0), t * t, 1e-6 * t * t) << p;
    }
    // As for the Beta quantile, a probability above 1 gives 0, and only the status shows the
    // refusal.
    EXPECT_EQ(sf.FQuantile(&status, 1.5, 2.0, 10.0, 1, 0), 0.0);
    EXPECT_EQ(status, 4101u);
}

TEST(DistributionArguments, NaNArgumentsAreRefusedEverywhere)
{
    CSpecialFunctions sf;
    // Both forms must be caught: a test such as x != x finds the IEEE NaN but not the sentinel,
    // which is equal to itself.
    const double nans[] = {kNaN, CSpecialFunctions::NaNSentinel()};
    for (double nan : nans)
    {
        // Runs one call with its own status, starting at 1, so that a refusal by one function
        // cannot hide a missing one in the next. The name identifies the function in a failure
        // message.
        auto refused = [&](auto call, const char* name) {
            uint32_t status = 1;
            const double v = call(&status);
            EXPECT_EQ(status, 4101u) << name;
            EXPECT_EQ(v, CSpecialFunctions::NaNSentinel()) << name;
        };
        refused([&](uint32_t* s) { return sf.NormalCdf(s, nan, 0, 1, 1, 0); }, "NormalCdf");
        refused([&](uint32_t* s) { return sf.NormalDensity(s, nan, 0, 1, 0); }, "NormalDensity");
        refused([&](uint32_t* s) { return sf.NormalQuantile(s, nan, 0, 1, 1, 0); }, "NormalQuantile");
        refused([&](uint32_t* s) { return sf.TCdf(s, nan, 3, 1, 0); }, "TCdf");
        // Here the NaN is in the degrees of freedom instead of the point. Across the list it takes
        // the place of points, probabilities and parameters.
        refused([&](uint32_t* s) { return sf.TDensity(s, 1, nan, 0); }, "TDensity");
        refused([&](uint32_t* s) { return sf.TQuantile(s, nan, 3, 1, 0); }, "TQuantile");
        refused([&](uint32_t* s) { return sf.BetaCdf(s, 0.5, nan, 2, 1, 0); }, "BetaCdf");
        refused([&](uint32_t* s) { return sf.BetaQuantile(s, nan, 2, 2, 1, 0); }, "BetaQuantile");
        refused([&](uint32_t* s) { return sf.GammaCdf(s, nan, 2, 1, 1, 0); }, "GammaCdf x");
        refused([&](uint32_t* s) { return sf.GammaCdf(s, 3, nan, 1, 1, 0); }, "GammaCdf shape");
        refused([&](uint32_t* s) { return sf.GammaQuantile(s, nan, 2, 1, 1, 0); }, "GammaQuantile");
        refused([&](uint32_t* s) { return sf.ChiSquareCdf(s, 2, nan, 1, 0); }, "ChiSquareCdf");
        refused([&](uint32_t* s) { return sf.FCdf(s, 1, 2, nan, 1, 0); }, "FCdf");
        refused([&](uint32_t* s) { return sf.FQuantile(s, nan, 2, 3, 1, 0); }, "FQuantile");
        refused([&](uint32_t* s) { return sf.WilcoxonCdf(s, nan, 3, 4, 1, 0); }, "WilcoxonCdf");
    }
}
