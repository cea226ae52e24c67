/*
 * Checks the exact null distributions of the Wilcoxon and Kendall rank statistics, the sorted
 * pairwise differences and CWDiff, the standardised rank-sum statistic as a function of a shift.
 * The expected numbers come from small samples whose arrangements can be counted by hand. The
 * distribution calls report through a status pointer: 1 for success, 4101 for arguments outside
 * the domain.
 */
#include "toolbox/numerics/SpecialFunctions.h"
#include "toolbox/numerics/WDiff.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

using namespace KORU::QOR;

TEST(WilcoxonDistribution, CountsAreTheArrangementsOfThreeAndFour)
{
    CSpecialFunctions sf;
    // The counts add up to 35, the ways to choose 3 of 7, and read the same from both ends. The
    // statistic runs from 0 to 3 * 4 = 12, and swapping the sample sizes changes nothing.
    const std::vector<double> expected{1, 1, 2, 3, 4, 4, 5, 4, 4, 3, 2, 1, 1};
    for (int k = 0; k <= 12; ++k)
    {
        EXPECT_EQ(sf.WilcoxonCount(k, 3, 4), expected[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(sf.WilcoxonCount(k, 4, 3), expected[static_cast<size_t>(k)]) << k;
    }
    EXPECT_EQ(sf.WilcoxonCount(13, 3, 4), 0.0);
    EXPECT_EQ(sf.WilcoxonCount(-1, 3, 4), 0.0);
}

TEST(WilcoxonDistribution, CdfAndQuantile)
{
    CSpecialFunctions sf;
    uint32_t status = 4104;
    // The last two arguments choose the lower tail and the logarithm. Up to 5 the counts are 1 + 1
    // + 2 + 3 + 4 + 4 = 15.
    EXPECT_NEAR(sf.WilcoxonCdf(&status, 5.0, 3.0, 4.0, 1, 0), 15.0 / 35.0, 1e-15);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(sf.WilcoxonCdf(&status, -1.0, 3.0, 4.0, 1, 0), 0.0);
    EXPECT_EQ(sf.WilcoxonCdf(&status, -1.0, 3.0, 4.0, 0, 0), 1.0);
    EXPECT_EQ(sf.WilcoxonCdf(&status, 12.0, 3.0, 4.0, 1, 0), 1.0);
    // Above the middle the sum runs over the other tail: P[W <= 8].
    EXPECT_NEAR(sf.WilcoxonCdf(&status, 8.0, 3.0, 4.0, 1, 0), 28.0 / 35.0, 1e-15);
    EXPECT_NEAR(sf.WilcoxonCdf(&status, 8.0, 3.0, 4.0, 0, 1), std::log(7.0 / 35.0), 1e-14);
    EXPECT_EQ(status, 1u);
    sf.WilcoxonCdf(&status, 2.0, 0.0, 4.0, 1, 0);
    EXPECT_EQ(status, 4101u);

    // Clears the 4101 left by the empty sample, so that the later check speaks for the quantile
    // calls alone.
    status = 1;
    // The quantile is the smallest k whose cumulative probability reaches p: 15/35 at 5 is short
    // of 0.5 and 20/35 at 6 is enough. Passing exactly 15/35 must still give 5 in spite of
    // rounding.
    EXPECT_EQ(sf.WilcoxonQuantile(&status, 0.5, 3.0, 4.0, 1, 0), 6.0);
    EXPECT_EQ(sf.WilcoxonQuantile(&status, 0.0, 3.0, 4.0, 1, 0), 0.0);
    EXPECT_EQ(sf.WilcoxonQuantile(&status, 1.0, 3.0, 4.0, 1, 0), 12.0);
    EXPECT_EQ(sf.WilcoxonQuantile(&status, 15.0 / 35.0, 3.0, 4.0, 1, 0), 5.0);
    EXPECT_EQ(sf.WilcoxonQuantile(&status, 0.9, 3.0, 4.0, 1, 0), 10.0);
    EXPECT_EQ(status, 1u);
    // EXPECT_EQ works here only because the sentinel equals itself, which an IEEE NaN does not.
    EXPECT_EQ(sf.WilcoxonQuantile(&status, 1.5, 3.0, 4.0, 1, 0), CSpecialFunctions::NaNSentinel());
    EXPECT_EQ(status, 4101u);
}

TEST(KendallDistribution, CountsAndCdf)
{
    CSpecialFunctions::KendallTable table(5);
    // The counts add up to 24 = 4!, the orders of four items.
    const std::vector<double> expected{1, 3, 5, 6, 5, 3, 1};
    for (int k = 0; k <= 6; ++k)
    {
        EXPECT_EQ(CSpecialFunctions::KendallCount(k, 4, table), expected[static_cast<size_t>(k)]) << k;
    }
    CSpecialFunctions sf;
    uint32_t status = 4104;
    // 2.9999999 + 1e-7 floors to 3, so it counts k = 0..3: 15 of 24.
    std::vector<double> values{-1.0, 0.0, 2.9999999, 6.0, 7.0};
    // The probabilities replace the arguments in the same vector.
    sf.KendallCdf(&status, values, 4);
    EXPECT_EQ(status, 1u);
    const std::vector<double> cdf{0.0, 1.0 / 24.0, 15.0 / 24.0, 1.0, 1.0};
    for (size_t i = 0; i < cdf.size(); ++i)
    {
        EXPECT_NEAR(values[i], cdf[i], 1e-15) << i;
    }
}

TEST(PairwiseDifferences, AllDifferencesSorted)
{
    std::vector<double> out{9.0};
    CSpecialFunctions::PairwiseDifferences({1, 3}, {0, 2}, out);
    // The differences are 1, -1, 3 and 1 before sorting; the old content of the output is dropped.
    EXPECT_EQ(out, (std::vector<double>{-1, 1, 1, 3}));
    CSpecialFunctions::PairwiseDifferences({}, {0, 2}, out);
    EXPECT_TRUE(out.empty());
}

TEST(RankSumShiftFunctor, StandardisedStatisticWithCorrections)
{
    struct Case
    {
        uint32_t alternative;
        bool correct;
        double value;
    };
    // This is sqrt(m n (N + 1) / 12) with m = n = 3 and N = 6. The x ranks add up to 6, their
    // minimum, so the statistic is 0 and lies 4.5 below its mean 9/2. The correction moves it by
    // 0.5: towards zero for alternative 0, up for 1, down for 2.
    const double sigma = std::sqrt(7.0 * 0.75);
    for (const Case& c : {Case{0, false, -4.5 / sigma}, Case{0, true, -4.0 / sigma}, Case{2, true, -5.0 / sigma},
                          Case{1, true, -4.0 / sigma}})
    {
        CWDiff f(c.alternative, 0.0, {1, 2, 3}, {4, 5, 6}, c.correct);
        EXPECT_NEAR(f.Value(0.0), c.value, 1e-15) << c.alternative << c.correct;
    }
    CWDiff plain(0, 0.0, {1, 2, 3}, {4, 5, 6}, false);
    EXPECT_NEAR(plain.Value(0.0), -1.9640, 5e-5);
    CWDiff corrected(0, 0.0, {1, 2, 3}, {4, 5, 6}, true);
    EXPECT_NEAR(corrected.Value(0.0), -1.7457, 5e-5);
    CWDiff greater(2, 0.0, {1, 2, 3}, {4, 5, 6}, true);
    EXPECT_NEAR(greater.Value(0.0), -2.1822, 5e-5);
    // Shifting x by -10 ranks it above y: the statistic changes sign; the
    // target quantile is subtracted.
    CWDiff shifted(0, 1.0, {1, 2, 3}, {4, 5, 6}, false);
    EXPECT_NEAR(shifted.Value(-10.0), 4.5 / sigma - 1.0, 1e-15);
    std::vector<double> out;
    shifted.Values({0.0, -10.0}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0], -4.5 / sigma - 1.0, 1e-15);
}

TEST(RankSumShiftFunctor, TiesShrinkSigmaAndAllTiedGiveTheIeeeQuotient)
{
    // The three ones share rank 2, so the statistic is 4 - 3 = 1 against a mean of 2. Ties cut the
    // variance to 4/12 * (5 - 24/12) = 1, which gives -1.
    CWDiff ties(0, 0.0, {1, 1}, {1, 2}, false);
    EXPECT_NEAR(ties.Value(0.0), -1.0, 1e-15);
    CWDiff allTied(0, 0.0, {1, 1}, {1, 1}, false);
    EXPECT_TRUE(std::isnan(allTied.Value(0.0))); // 0 / 0: the root search reports it
}
