/*
 * Runs the hypothesis tests of CStatisticalTests on small samples worked out by hand and on larger
 * ones with reference values from the fixture include. Each test method writes a status, fills the
 * caller's result record and returns the p-value. Status 1 means success; 4200 answers a bad
 * confidence level, 4201 unusable sample sizes or groups, and 4202 data without spread. In the
 * refused cases checked for it, the p-value is 1, so a caller who ignores the status sees no
 * significance. Several cases share one record and status, so the order of calls inside a test
 * matters when reading its checks.
 */
#include "toolbox/numerics/StatisticalTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

using namespace KORU::QOR;

namespace
{

#include "fixtures/statistical_test_fixtures.inc"

using Vec = std::vector<double>;

} // namespace

TEST(StatisticalTestParameters, TypesAndDefaults)
{
    EXPECT_EQ(CStatisticalTestParameters().GetType(), 7u);
    CStatisticalTestParametersTTest t;
    EXPECT_EQ(t.GetType(), 1u);
    EXPECT_EQ(t.GetAlternative(), 0);
    EXPECT_EQ(t.GetConfidenceLevel(), 0.95);
    EXPECT_FALSE(t.GetPaired());
    EXPECT_FALSE(t.GetVarEqual());
    EXPECT_EQ(t.GetExtraValue(), 0.0);
    EXPECT_FALSE(t.GetExtraFlag());
    EXPECT_EQ(CStatisticalTestParametersAnova().GetType(), 2u);
    EXPECT_FALSE(CStatisticalTestParametersAnova().GetVarEqual());
    EXPECT_EQ(CStatisticalTestParametersPearson().GetType(), 3u);
    CStatisticalTestParametersWilcoxon w;
    EXPECT_EQ(w.GetType(), 4u);
    EXPECT_TRUE(w.GetExact());
    EXPECT_TRUE(w.GetCorrect());
    EXPECT_TRUE(w.GetConfInt());
    EXPECT_FALSE(w.GetPaired());
    EXPECT_EQ(w.GetConfidenceLevel(), 0.95);
    EXPECT_EQ(CStatisticalTestParametersKruskal().GetType(), 5u);
    CStatisticalTestParametersKendall k;
    EXPECT_EQ(k.GetType(), 6u);
    EXPECT_FALSE(k.GetExact());
    // The type is a plain settable field: after this call the record no longer reports the 6 it
    // was built with.
    k.SetType(42);
    EXPECT_EQ(k.GetType(), 42u);
    w.SetMu(1.5);
    EXPECT_EQ(w.GetMu(), 1.5);
}

TEST(StatisticalTestResults, ResetAndSetters)
{
    CStatisticalTestResultTTest r;
    r.PValue = 0.2;
    r.SetConfidenceInterval(1, 2);
    r.SetStdDevs(3, 4);
    r.Reset();
    // Reset puts the p-value back to 1, not 0, so an unfilled record cannot look significant. The
    // interval and the deviations go to 0.
    EXPECT_EQ(r.PValue, 1.0);
    EXPECT_EQ(r.GetConfidenceUpper(), 0.0);
    EXPECT_EQ(r.GetStdDevY(), 0.0);
    r.SetMeans(2, 3);
    EXPECT_EQ(r.GetMeanX(), 2.0);
    EXPECT_EQ(r.GetMeanY(), 3.0);
}

TEST(StatisticalTests, AFirstCheckFailureLeavesTheResetRecord)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultTTest t;
    // Stale values are planted so that the checks can tell a reset record from an untouched one.
    t.PValue = 0.5;
    t.SetMeanX(9);
    // Two things are wrong here, the level of 1.5 and the empty second sample. The expected 4200
    // shows that the level is checked before the sizes.
    EXPECT_EQ(tests.TTest(&status, &t, {1, 2}, {}, 0, 1.5, 0, false, false), 1.0);
    EXPECT_EQ(status, 4200u);
    EXPECT_EQ(t.PValue, 1.0);
    EXPECT_EQ(t.GetMeanX(), 0.0);
    CStatisticalTestResultWilcoxon w;
    w.Estimate = 3;
    EXPECT_EQ(tests.WilcoxonTest(&status, &w, {}, {1}, 0, 0.95, 0, false, true, true, false), 1.0);
    EXPECT_EQ(status, 4201u);
    EXPECT_EQ(w.Estimate, 0.0);
}

TEST(TTest, OneSampleKnownValues)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultTTest r;
    const double p = tests.OneSampleTTest(&status, &r, {1, 2, 3, 4}, 0, 0.95, 0.0);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(p, r.PValue);
    // The mean is 2.5 and the standard deviation sqrt(5/3) = 1.291, so the standard error is 1.291
    // / 2 = 0.6455 and t = 2.5 / 0.6455 = 3.873.
    EXPECT_NEAR(r.Statistic, 3.872983346207417, 1e-14);
    EXPECT_NEAR(p, 0.030466291662171, 1e-13);
    EXPECT_NEAR(r.GetConfidenceLower(), 0.445739743239478, 1e-12);
    EXPECT_NEAR(r.GetConfidenceUpper(), 4.554260256760522, 1e-12);
    EXPECT_EQ(r.GetMeanX(), 2.5);
    EXPECT_NEAR(r.GetStdDevX(), 1.2909944487358056, 1e-15);
}

TEST(TTest, PairedTestsTheDifferences)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultTTest paired;
    CStatisticalTestResultTTest direct;
    // The differences are 1, 2, 3, the very sample given to the one-sample call below, so the
    // results must be equal to the last bit. The second mean and deviation stay 0 because only one
    // series is left.
    tests.TTest(&status, &paired, {2, 4, 6}, {1, 2, 3}, 0, 0.95, 0.5, true, false);
    tests.OneSampleTTest(&status, &direct, {1, 2, 3}, 0, 0.95, 0.5);
    EXPECT_EQ(paired.PValue, direct.PValue);
    EXPECT_EQ(paired.Statistic, direct.Statistic);
    EXPECT_EQ(paired.GetMeanY(), 0.0);
    EXPECT_EQ(paired.GetStdDevY(), 0.0);
    tests.TTest(&status, &paired, {2, 4, 6}, {1, 2}, 0, 0.95, 0, true, false);
    EXPECT_EQ(status, 4201u);
}

TEST(TTest, TwoSamplesMatchScipyPooledAndWelch)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultTTest r;
    tests.OneSampleTTest(&status, &r, kSampleA, 0, 0.95, 0.5);
    EXPECT_NEAR(r.Statistic, kTTest1Statistic, 1e-12);
    EXPECT_NEAR(r.PValue, kTTest1P, 1e-12);
    tests.TTest(&status, &r, kSampleA, kSampleB, 0, 0.95, 0, false, true);
    EXPECT_NEAR(r.Statistic, kTTestPooledStatistic, 1e-12);
    EXPECT_NEAR(r.PValue, kTTestPooledP, 1e-12);
    tests.TTest(&status, &r, kSampleA, kSampleB, 0, 0.95, 0, false, false);
    EXPECT_NEAR(r.Statistic, kTTestWelchStatistic, 1e-12);
    EXPECT_NEAR(r.PValue, kTTestWelchP, 1e-12);
    EXPECT_EQ(status, 1u);

    // df 4 for the pooled form of {2, 4, 6} and {1, 2, 3}: the interval
    // half-width is the t quantile on 4 degrees of freedom times se.
    tests.TTest(&status, &r, {2, 4, 6}, {1, 2, 3}, 0, 0.95, 0, false, true);
    // The variances are 4 and 1 on two degrees of freedom each, so the pooled variance is their
    // plain average, 2.5. Times 1/3 + 1/3 this gives se = 1.291 and a half-width of about 3.584.
    const double se = std::sqrt((4.0 + 1.0) / 2.0 * (2.0 / 3.0));
    EXPECT_NEAR((r.GetConfidenceUpper() - r.GetConfidenceLower()) / 2.0, 2.7764451051977987 * se, 1e-12);
}

TEST(TTest, ZeroSpreadAndOneSidedOpenEnds)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultTTest r;
    // With no spread in either sample the t ratio has no denominator. The record then carries a
    // statistic of 0 and an interval that spans the whole double range.
    EXPECT_EQ(tests.TTest(&status, &r, {3, 3, 3}, {3, 3}, 0, 0.95, 0, false, false), 1.0);
    EXPECT_EQ(status, 4202u);
    EXPECT_EQ(r.Statistic, 0.0);
    EXPECT_EQ(r.GetConfidenceLower(), -DBL_MAX);
    EXPECT_EQ(r.GetConfidenceUpper(), DBL_MAX);
    // se > 1: the open end stays the largest finite double, not infinity.
    tests.OneSampleTTest(&status, &r, {0, 10, 20, 30}, 1, 0.95, 2.0);
    EXPECT_EQ(status, 1u);
    // Alternative 1 leaves the lower end open and alternative 2 the upper one. Here se is 12.91 /
    // 2 = 6.45, so multiplying DBL_MAX by it would overflow to infinity.
    EXPECT_EQ(r.GetConfidenceLower(), -DBL_MAX);
    EXPECT_TRUE(std::isfinite(r.GetConfidenceUpper()));
    tests.OneSampleTTest(&status, &r, {0, 10, 20, 30}, 2, 0.95, 2.0);
    EXPECT_EQ(r.GetConfidenceUpper(), DBL_MAX);
    EXPECT_TRUE(std::isfinite(r.GetConfidenceLower()));
    tests.OneSampleTTest(&status, &r, {0, 10, 20, 30}, 0, 1.0, 2.0); // a level of 1 is accepted
    EXPECT_EQ(status, 1u);
}

TEST(OneWayAnova, KnownValuesPooledAndWelch)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultAnova r;
    const Vec g1{1, 2, 3};
    const Vec g2{2, 3, 4};
    const Vec g3{3, 4, 5};
    tests.OneWayAnova(&status, &r, {&g1, &g2, &g3}, true);
    // The group means are 2, 3 and 4. Between groups the sum of squares is 6 on 2 degrees of
    // freedom, within them 6 on 6, so F = 3 / 1. The p-value is (1 + 2 * 3 / 6)^-3 = 1/8.
    EXPECT_NEAR(r.Statistic, 3.0, 1e-14);
    EXPECT_NEAR(r.PValue, 0.125, 1e-13);
    tests.OneWayAnova(&status, &r, {&g1, &g2, &g3}, false);
    // Welch's form weights each group by n / variance = 3. The numerator is again 3, but the
    // denominator becomes 1 + 1/6, giving 18/7. The second degrees of freedom drop to 4, so p =
    // (7/16)^2 = 49/256.
    EXPECT_NEAR(r.Statistic, 18.0 / 7.0, 1e-14);
    EXPECT_NEAR(r.PValue, 49.0 / 256.0, 1e-13);
    tests.OneWayAnova(&status, &r, {&kSampleA, &kSampleB, &kSampleC}, true);
    EXPECT_NEAR(r.Statistic, kAnovaF, 1e-12);
    EXPECT_NEAR(r.PValue, kAnovaP, 1e-12);
}

TEST(OneWayAnova, TwoPooledGroupsGiveTheSquaredT)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultAnova a;
    CStatisticalTestResultTTest t;
    tests.OneWayAnova(&status, &a, {&kSampleA, &kSampleB}, true);
    tests.TTest(&status, &t, kSampleA, kSampleB, 0, 0.95, 0, false, true);
    // With two groups F is the square of t, and both tests share one p-value. This ties two
    // separate entry points together without outside reference values.
    EXPECT_NEAR(a.Statistic, t.Statistic * t.Statistic, 1e-11);
    EXPECT_NEAR(a.PValue, t.PValue, 1e-12);
}

TEST(OneWayAnova, RefusedGroups)
{
    CStatisticalTests tests;
    const Vec good{1, 2, 3};
    const Vec one{4};
    const Vec flat{2, 2};
    struct Case
    {
        CStatisticalTests::Groups groups;
        uint32_t status;
    };
    // A null group and a group of one value count as size errors. One flat group is enough for
    // 4202, even though the other group has spread.
    for (const Case& c : {Case{{&good}, 4201}, Case{{&good, nullptr}, 4201}, Case{{&one, &good}, 4201},
                          Case{{&good, &flat}, 4202}})
    {
        uint32_t status = 0;
        CStatisticalTestResultAnova r;
        EXPECT_EQ(tests.OneWayAnova(&status, &r, c.groups, true), 1.0);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(r.Statistic, 0.0);
    }
}

TEST(WilcoxonTest, ExactPValuesIntervalAndEstimate)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultWilcoxon r;
    // The exact flag is false, yet the exact form is used because the samples are small and free
    // of ties. No x exceeds a y, so U = 0, one of 20 equally likely arrangements, and p = 2/20.
    // The nine differences run from -5 to -1 with median -3, which gives the interval and the
    // estimate.
    tests.WilcoxonTest(&status, &r, {1, 2, 3}, {4, 5, 6}, 0, 0.95, 0, false, false, true, true);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(r.Statistic, 0.0);
    EXPECT_NEAR(r.PValue, 0.1, 1e-15);
    EXPECT_EQ(r.ConfidenceLower, -5.0);
    EXPECT_EQ(r.ConfidenceUpper, -1.0);
    EXPECT_EQ(r.Estimate, -3.0);
    tests.WilcoxonTest(&status, &r, {1, 2, 3}, {4, 5, 6}, 1, 0.95, 0, false, false, true, true);
    EXPECT_NEAR(r.PValue, 0.05, 1e-15);
    EXPECT_EQ(r.ConfidenceLower, -DBL_MAX);
    tests.WilcoxonTest(&status, &r, kSampleA, kSampleB, 0, 0.95, 0, false, true, true, false);
    EXPECT_EQ(r.Statistic, kMannWhitneyExactU);
    EXPECT_NEAR(r.PValue, kMannWhitneyExactP, 1e-12);
}

TEST(WilcoxonTest, NormalFormWithTiesAndLargeSamples)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultWilcoxon r;
    // A tie switches to the normal form even though exact is requested.
    tests.WilcoxonTest(&status, &r, {1, 2, 3, 4}, {2, 3, 5, 6}, 0, 0.95, 0, false, true, true, false);
    // Three pairs have x above y and two are tied at half a point each, so U = 3 + 1 = 4 against a
    // mean of 8. With the continuity correction and the tie-reduced variance of 11.71, z = -3.5 /
    // 3.42 = -1.02.
    EXPECT_EQ(r.Statistic, 4.0);
    EXPECT_NEAR(r.PValue, 0.3064921650416, 1e-12);
    tests.WilcoxonTest(&status, &r, kLargeU, kLargeV, 0, 0.95, 0, false, false, true, false);
    EXPECT_EQ(r.Statistic, kMannWhitneyAsymptoticU);
    EXPECT_NEAR(r.PValue, kMannWhitneyAsymptoticP, 1e-12);
}

TEST(WilcoxonTest, SampleSizesChooseTheExactOrNormalForm)
{
    CStatisticalTests tests;
    // Distinct values; the exact and the normal p-values of one sample pair
    // differ, so the form used shows in the p-value.
    auto sample = [](size_t n, double offset) {
        Vec v;
        for (size_t i = 0; i < n; ++i)
        {
            // The last term adds at most 0.004, far less than the 1.37 step, so the values rise
            // strictly but are not evenly spaced. A tie would force the normal form in both calls
            // and hide the choice under test.
            v.push_back(offset + static_cast<double>(i) * 1.37 + 0.001 * static_cast<double>(i * i % 7));
        }
        return v;
    };
    struct Case
    {
        size_t m;
        size_t n;
        bool exactExpected;
    };
    // These cases fix the boundary: one sample of 50 is enough to leave the exact form, even
    // beside a sample of 10, while 49 against 49 still uses it.
    for (const Case& c : {Case{50, 10, false}, Case{49, 49, true}})
    {
        const Vec x = sample(c.m, 0.3);
        const Vec y = sample(c.n, 5.1);
        uint32_t status = 0;
        CStatisticalTestResultWilcoxon automatic;
        CStatisticalTestResultWilcoxon exact;
        tests.WilcoxonTest(&status, &automatic, x, y, 0, 0.95, 0, false, false, false, false);
        tests.WilcoxonTest(&status, &exact, x, y, 0, 0.95, 0, false, true, false, false);
        if (c.exactExpected)
        {
            EXPECT_EQ(automatic.PValue, exact.PValue) << c.m << " " << c.n;
        }
        else
        {
            EXPECT_NE(automatic.PValue, exact.PValue) << c.m << " " << c.n;
        }
    }
}

TEST(WilcoxonTest, NormalIntervalIsOnTheUnshiftedSample)
{
    CStatisticalTests tests;
    // Ties force the normal form; with mu = 10 the bounds must still be
    // those of x against y (near -3), not shifted by mu.
    const Vec x{1, 2, 3, 3, 4};
    // Each y is the matching x plus 3, so the shift estimate has to lie at -3.
    const Vec y{4, 5, 6, 6, 7};
    uint32_t status = 0;
    CStatisticalTestResultWilcoxon plain;
    CStatisticalTestResultWilcoxon shifted;
    tests.WilcoxonTest(&status, &plain, x, y, 0, 0.9, 0.0, false, true, true, true);
    EXPECT_EQ(status, 1u);
    tests.WilcoxonTest(&status, &shifted, x, y, 0, 0.9, 10.0, false, true, true, true);
    EXPECT_NEAR(plain.Estimate, -3.0, 0.01);
    // Only the estimate and the bounds must agree between the two calls. The p-values are not
    // compared, because mu does change the hypothesis they answer.
    EXPECT_NEAR(shifted.Estimate, plain.Estimate, 1e-9);
    EXPECT_NEAR(shifted.ConfidenceLower, plain.ConfidenceLower, 1e-9);
    EXPECT_NEAR(shifted.ConfidenceUpper, plain.ConfidenceUpper, 1e-9);
    EXPECT_LT(plain.ConfidenceLower, plain.Estimate);
    EXPECT_GT(plain.ConfidenceUpper, plain.Estimate);
}

TEST(WilcoxonTest, DegenerateAndRefusedInputs)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultWilcoxon r;
    tests.WilcoxonTest(&status, &r, {2, 2, 2}, {2, 2}, 0, 0.95, 0, false, true, true, false);
    EXPECT_EQ(status, 4202u);
    EXPECT_EQ(r.Statistic, 0.0);
    EXPECT_EQ(r.PValue, 1.0);
    // Paired samples of equal length end in status 4, while unequal lengths give 4201 in the next
    // call, so the lengths are checked first.
    tests.WilcoxonTest(&status, &r, {1, 2, 3, 4}, {0, 1, 5, 6}, 0, 0.95, 0, true, true, true, false);
    EXPECT_EQ(status, 4u);
    tests.WilcoxonTest(&status, &r, {1, 2, 3, 4}, {0, 1, 5}, 0, 0.95, 0, true, true, true, false);
    EXPECT_EQ(status, 4201u);
    // Unlike the t test, which accepts a level of 1, this test refuses it when an interval is
    // requested.
    tests.WilcoxonTest(&status, &r, {1, 2}, {3, 4}, 0, 1.0, 0, false, true, true, true);
    EXPECT_EQ(status, 4200u);
    // An unknown alternative: exact p 1.
    EXPECT_EQ(tests.WilcoxonTest(&status, &r, {1, 2, 3}, {4, 5, 6}, 7, 0.95, 0, false, true, true, false), 1.0);
}

TEST(KruskalWallisTest, KnownValuesAndRefusals)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultKruskal r;
    const Vec g1{1, 2};
    const Vec g2{3, 4};
    const Vec g3{5, 6};
    tests.KruskalWallisTest(&status, &r, {&g1, &g2, &g3});
    // The rank sums are 3, 7 and 11, so H = 12/42 * 89.5 - 21 = 32/7. The literal ends in 573
    // where 32/7 itself rounds to 571, and the comparison is exact, so even a harmless reordering
    // of the arithmetic can fail here.
    EXPECT_EQ(r.Statistic, 4.571428571428573);
    EXPECT_NEAR(r.PValue, 0.1017013923, 1e-10);
    tests.KruskalWallisTest(&status, &r, {&kSampleA, &kSampleB, &kSampleC});
    EXPECT_NEAR(r.Statistic, kKruskalH, 1e-12);
    EXPECT_NEAR(r.PValue, kKruskalP, 1e-12);
    const Vec empty;
    const Vec same{1, 1};
    struct Case
    {
        CStatisticalTests::Groups groups;
        uint32_t status;
    };
    // Two groups that each hold the same repeated value leave all ranks tied, which is the
    // no-spread case.
    for (const Case& c : {Case{{&g1}, 4201}, Case{{&g1, &empty}, 4201}, Case{{nullptr, &g1}, 4201},
                          Case{{&same, &same}, 4202}})
    {
        EXPECT_EQ(tests.KruskalWallisTest(&status, &r, c.groups), 1.0);
        EXPECT_EQ(status, c.status);
    }
}

TEST(PearsonTest, KnownValuesIntervalAndLevels)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultPearson r;
    tests.PearsonTest(&status, &r, {1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}, 0.95, 0);
    EXPECT_EQ(status, 1u);
    // The cross products of the deviations sum to 8 and both sums of squares are 10, hence r =
    // 0.8. Then t = 0.8 * sqrt(3 / 0.36) = 2.309.
    EXPECT_NEAR(r.Correlation, 0.8, 1e-15);
    EXPECT_EQ(r.DegreesOfFreedom, 3.0);
    EXPECT_NEAR(r.Statistic, 2.309401076758503, 1e-14);
    EXPECT_NEAR(r.ConfidenceLower, -0.279640041969355, 1e-12);
    EXPECT_NEAR(r.ConfidenceUpper, 0.986196193301271, 1e-12);
    tests.PearsonTest(&status, &r, {1, 2, 3, 4}, {2, 4, 6, 8}, 0.95, 0);
    EXPECT_EQ(r.ConfidenceLower, 1.0);
    EXPECT_EQ(r.ConfidenceUpper, 1.0);
    // The interval's standard error is 1 / sqrt(n - 3), which does not exist for three
    // observations. No interval is formed, the bounds stay 0 and the impossible level of 2.0 goes
    // unreported.
    tests.PearsonTest(&status, &r, {1, 2, 3}, {2, 1, 3}, 2.0, 0);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(r.ConfidenceLower, 0.0);
    // With five observations the bad level is noticed, but only the interval depends on it. The
    // status is 4101 while the p-value and the statistic are still delivered, so a status other
    // than 1 does not always mean a reset record.
    const double p = tests.PearsonTest(&status, &r, {1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}, 1.5, 0);
    EXPECT_EQ(status, 4101u);
    EXPECT_NEAR(p, r.PValue, 0.0);
    EXPECT_LT(p, 1.0);
    EXPECT_NEAR(r.Statistic, 2.309401076758503, 1e-14);
    tests.PearsonTest(&status, &r, kPairX, kPairY, 0.95, 0);
    EXPECT_NEAR(r.Correlation, kPearsonR, 1e-14);
    EXPECT_NEAR(r.PValue, kPearsonP, 1e-12);
    tests.PearsonTest(&status, &r, {1, 2}, {1, 2}, 0.95, 0);
    EXPECT_EQ(status, 4201u);
}

TEST(KendallTest, ExactNormalAndTied)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultKendall r;
    tests.KendallTest(&status, &r, {1, 2, 3}, {1, 2, 3}, 0.95, 0, false);
    EXPECT_NEAR(r.Tau, 1.0, 1e-15);
    // In the exact form the statistic counts concordant pairs, here all 3. One of the 6 orderings
    // reaches that count, so the two-sided p-value is 2/6.
    EXPECT_EQ(r.Statistic, 3.0);
    EXPECT_NEAR(r.PValue, 1.0 / 3.0, 1e-15);
    tests.KendallTest(&status, &r, kPairX, kPairY, 0.95, 0, false);
    EXPECT_NEAR(r.Tau, kKendallTau, 1e-14);
    EXPECT_NEAR(r.PValue, kKendallP, 1e-12);
    // A repeated value in y: the normal form, Statistic = z.
    tests.KendallTest(&status, &r, {1, 2, 3, 4, 5}, {1, 3, 3, 4, 5}, 0.95, 0, true);
    // Without a tie correction the variance of tau for n = 5 is 2 * (2n + 5) / (9n(n - 1)) =
    // 30/180. The exact form was requested, but the tie overrides the request.
    const double z = r.Tau / std::sqrt(30.0 / 180.0);
    EXPECT_NEAR(r.Statistic, z, 1e-14);
    // All of x tied: no spread.
    tests.KendallTest(&status, &r, {2, 2, 2}, {1, 2, 3}, 0.95, 0, false);
    EXPECT_EQ(status, 4202u);
    EXPECT_EQ(r.PValue, 1.0);
    EXPECT_EQ(r.Statistic, 0.0);
}

TEST(KendallTest, FiftyObservationsAreNormalUnlessExact)
{
    CStatisticalTests tests;
    Vec x;
    Vec y;
    for (int i = 0; i < 50; ++i)
    {
        x.push_back(i);
        // 37 shares no factor with 50, so the remainders are all different, and the added 0, 0.5
        // or 1 makes no two values meet. A tie would turn the exact call into the normal form as
        // well.
        y.push_back((i * 37) % 50 + 0.5 * (i % 3));
    }
    uint32_t status = 0;
    CStatisticalTestResultKendall normal;
    CStatisticalTestResultKendall exact;
    tests.KendallTest(&status, &normal, x, y, 0.95, 0, false);
    tests.KendallTest(&status, &exact, x, y, 0.95, 0, true);
    EXPECT_NEAR(normal.Statistic, normal.Tau / std::sqrt(210.0 / (9.0 * 50 * 49)), 1e-12);
    // Turns tau back into the number of concordant pairs: tau = 1 would give all 50 * 49 / 2 =
    // 1225. Rounding removes the error left by the division inside tau.
    EXPECT_EQ(exact.Statistic, std::nearbyint((exact.Tau + 1.0) * 50 * 49 / 4.0));
}

TEST(AndersonDarlingTest, KnownValuesOrderAndSizes)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultNormality r;
    // Seven values are one too few; the next call shows that eight are accepted.
    EXPECT_EQ(tests.AndersonDarlingTest(&status, &r, {1, 2, 3, 4, 5, 6, 7}), 1.0);
    EXPECT_EQ(status, 4201u);
    tests.AndersonDarlingTest(&status, &r, {1, 1, 1, 1, 1, 1, 1, 100});
    EXPECT_EQ(status, 1u);
    EXPECT_NEAR(r.Statistic, 2.402500358340730, 1e-12);
    // The p-value is near 8e-7, so the tolerance is set far below it to keep about twelve digits
    // under test.
    EXPECT_NEAR(r.PValue, 7.882783309599e-7, 1e-18);
    CStatisticalTestResultNormality reversed;
    tests.AndersonDarlingTest(&status, &reversed, {100, 1, 1, 1, 1, 1, 1, 1});
    // Exact equality shows that the order of the input has no effect, not even through rounding.
    EXPECT_EQ(reversed.Statistic, r.Statistic);
    EXPECT_EQ(reversed.PValue, r.PValue);
    tests.AndersonDarlingTest(&status, &r, kSampleA);
    EXPECT_NEAR(r.Statistic, kAndersonA, 1e-12);
}

TEST(AndersonDarlingTest, EqualValuesHaveNoSpread)
{
    CStatisticalTests tests;
    uint32_t status = 0;
    CStatisticalTestResultNormality r;
    // Nine values pass the size check, so the refusal can only come from the missing spread.
    EXPECT_EQ(tests.AndersonDarlingTest(&status, &r, Vec(9, 4.0)), 1.0);
    EXPECT_EQ(status, 4202u);
    EXPECT_EQ(r.Statistic, 0.0);
}

TEST(AndersonDarlingTest, PValueRowsStartAtTheirThresholdsAndNeverRise)
{
    struct Case
    {
        double AA;
        double p;
    };
    // Each argument sits exactly on a threshold and must already use the row that begins there.
    for (const Case& c : {Case{0.2, 1.0 - std::exp(-8.318 + 42.796 * 0.2 - 59.938 * 0.04)},
                          Case{0.34, std::exp(0.9177 - 4.279 * 0.34 - 1.38 * 0.34 * 0.34)},
                          Case{0.6, std::exp(1.2937 - 5.709 * 0.6 + 0.0186 * 0.36)}})
    {
        EXPECT_EQ(CStatisticalTests::AndersonDarlingPValue(c.AA), c.p) << c.AA;
    }
    // The last row's exponent, 1.2937 - 5.709 A + 0.0186 A^2, is a parabola with its lowest point
    // here, near 153.5. Beyond it the formula would climb again, reaching e^19 at A = 310, so the
    // p-value must hold its value from this point on.
    const double turn = 5.709 / (2.0 * 0.0186);
    const double atTurn = CStatisticalTests::AndersonDarlingPValue(turn);
    for (double AA : {turn * 1.5, 310.0, 1e6})
    {
        EXPECT_EQ(CStatisticalTests::AndersonDarlingPValue(AA), atTurn) << AA;
    }
    EXPECT_LE(atTurn, CStatisticalTests::AndersonDarlingPValue(100.0));
}
