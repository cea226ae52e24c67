/*
 * Checks CStatisticsHelper on small inputs, mostly with results that can be worked out by hand,
 * from moments and correlation to the ROC curve and the confidence ellipse. Each test builds its
 * own helper and receives results through reference arguments; several of these are reused from
 * call to call, so the order of calls within a test matters. Besides ordinary values, the tests
 * fix what empty, single, constant, null and unequally long inputs give. CSpecialFunctions
 * supplies the reference F quantile for the ellipse.
 */
#include "toolbox/numerics/SpecialFunctions.h"
#include "toolbox/numerics/StatisticsHelper.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;

using Vec = std::vector<double>;

TEST(DescriptiveStatistics, MeanAndVarianceUseTheSampleDivisor)
{
    CStatisticsHelper h;
    struct Case
    {
        Vec x;
        double mean;
        double variance;
    };
    // For 2, 4, 6 the squared deviations 4 + 0 + 4 are divided by n - 1 = 2, giving 4. One value
    // or none must give variance 0 instead of a division by 0 or by -1.
    for (const Case& c : {Case{{2, 4, 6}, 4, 4}, Case{{5}, 5, 0}, Case{{}, 0, 0}})
    {
        // Preset to -1, which no case expects, so a result of 0 proves that the call wrote it.
        double mean = -1.0;
        double variance = -1.0;
        h.MeanAndVariance(c.x, mean, variance);
        EXPECT_EQ(mean, c.mean);
        EXPECT_EQ(variance, c.variance);
    }
    double sd = 0.0;
    h.StandardDeviation({2, 4, 6}, sd);
    EXPECT_EQ(sd, 2.0);
}

TEST(DescriptiveStatistics, CorrelationSkipsZeroDeviations)
{
    CStatisticsHelper h;
    double r = 0.0;
    h.Correlation({1, 2, 3}, {2, 4, 6}, r);
    EXPECT_NEAR(r, 1.0, 1e-15);
    // A constant vector has no deviation to divide by; the result is 0, not NaN.
    h.Correlation({1, 1, 1}, {1, 2, 3}, r);
    EXPECT_EQ(r, 0.0);
    double cov = 0.0;
    h.Covariance({1, 2, 3, 99}, {2, 4, 6}, cov); // means over each whole vector, pairs over the shorter
    // The 99 raises the first mean to 105 / 4 = 26.25 but has no partner. The products sum to 50.5
    // + 0 - 46.5 = 4, and the divisor is the three pairs less one, so the covariance is 2.
    EXPECT_NEAR(cov, ((1 - 26.25) * -2 + (2 - 26.25) * 0 + (3 - 26.25) * 2) / 2.0, 1e-12);
}

TEST(DescriptiveStatistics, KendallTauB)
{
    CStatisticsHelper h;
    double tau = 0.0;
    h.KendallTau({1, 2, 3}, {3, 2, 1}, tau);
    EXPECT_DOUBLE_EQ(tau, -1.0);
    h.KendallTau({1, 1, 2}, {1, 2, 3}, tau);
    // Of the three pairs one is tied in the first vector and two are concordant, so tau-b is 2 /
    // sqrt((3 - 1) * 3).
    EXPECT_NEAR(tau, 2.0 / std::sqrt(6.0), 1e-15);
    h.KendallTau({}, {}, tau);
    // No pairs at all give NaN, unlike Correlation, which returns 0 for a constant vector; callers
    // have to test for it.
    EXPECT_TRUE(std::isnan(tau));
}

TEST(DescriptiveStatistics, WeightedMeanAndVariance)
{
    CStatisticsHelper h;
    double mean = -1.0;
    double variance = -1.0;
    EXPECT_TRUE(h.WeightedMeanAndVariance({1, 3}, {1, 1}, mean, variance));
    EXPECT_EQ(mean, 2.0);
    EXPECT_EQ(variance, 2.0);
    // Unequal lengths are refused, and the results of the previous call are reset to 0 rather than
    // kept.
    EXPECT_FALSE(h.WeightedMeanAndVariance({1, 3}, {1, 1, 1}, mean, variance));
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(variance, 0.0);
    EXPECT_TRUE(h.WeightedMeanAndVariance({7}, {2}, mean, variance));
    EXPECT_EQ(mean, 0.0);
    EXPECT_TRUE(h.WeightedMeanAndVariance({1, 2, 4}, {1, 2, 1}, mean, variance));
    EXPECT_DOUBLE_EQ(mean, 2.25);
    // The weights are scaled to sum to 1, here 0.25, 0.5, 0.25. The factor 1.5 is n / (n - 1) for
    // three values; it counts values, not the weight sum of 4.
    EXPECT_DOUBLE_EQ(variance, (0.25 * 1.5625 + 0.5 * 0.0625 + 0.25 * 3.0625) * 1.5);
}

TEST(DescriptiveStatistics, ShortInputsAreNotReadOrWrittenPastTheirEnds)
{
    CStatisticsHelper h;
    Vec values{10, 20, 30};
    h.Standardize({1, 2}, {3}, values); // one deviation: only the first value
    // Computed as (10 - 1) / 3 = 3; values without a matching deviation keep their old content.
    EXPECT_EQ(values, (Vec{3, 20, 30}));
    Vec out(1, -1.0);
    // The output is not resized: its one element receives (1 - 0)^2 and the other two differences
    // are dropped.
    h.SquaredDifferences({1, 2, 3}, {0, 0, 0}, out);
    EXPECT_EQ(out, (Vec{1}));

    std::vector<Vec> rows{{1, 10}, {3}, {5, 30}};
    Vec means;
    Vec sds;
    h.ColumnMeansAndDeviations(rows, means, sds);
    // Each column counts only the rows that reach it: column 0 averages 1, 3, 5, while column 1
    // averages 10 and 30 with divisor 1 in its variance of 200.
    EXPECT_EQ(means, (Vec{3, 20}));
    EXPECT_EQ(sds, (Vec{2, std::sqrt(200.0)}));
    h.StandardizeColumns(rows, means, sds);
    // The short row keeps its length; its only value becomes (3 - 3) / 2 = 0.
    EXPECT_EQ(rows[1], (Vec{0}));
    EXPECT_NEAR(rows[2][1], 10.0 / std::sqrt(200.0), 1e-15);

    const Vec a{1, 3};
    std::vector<const Vec*> withNull{&a, nullptr};
    h.SampleMeansAndDeviations(withNull, means, sds);
    // A null sample keeps its place with mean and deviation 0, so results still line up with the
    // input indices.
    EXPECT_EQ(means, (Vec{2, 0}));
    EXPECT_EQ(sds, (Vec{std::sqrt(2.0), 0}));
    h.SampleDeviations(withNull, sds);
    EXPECT_EQ(sds.size(), 2u);
    h.ColumnMeansAndDeviations(std::vector<const Vec*>{nullptr, &a}, means, sds);
    // With a null row in front the result is empty, even though the second row holds data.
    EXPECT_TRUE(means.empty());
}

TEST(DescriptiveStatistics, CorrelationCovarianceAndKendallMatrices)
{
    CStatisticsHelper h;
    const std::vector<Vec> samples{{1, 2, 3}, {2, 4, 7}, {3, 2, 1}};
    std::vector<Vec> m;
    h.CorrelationMatrix(samples, m);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0][0], 1.0);
    // The third sample is the first one reversed, hence the correlation of -1.
    EXPECT_NEAR(m[0][2], -1.0, 1e-15);
    double r = 0.0;
    h.Correlation(samples[0], samples[1], r);
    EXPECT_NEAR(m[1][0], r, 1e-15);
    h.CovarianceMatrix(samples, m);
    EXPECT_NEAR(m[1][1], (std::pow(2 - 13.0 / 3, 2) + std::pow(4 - 13.0 / 3, 2) + std::pow(7 - 13.0 / 3, 2)) / 2.0,
                1e-12);
    // Deviations -1, 0, 1 against 2, 4, 7 give (-2 + 7) / 2 = 2.5.
    EXPECT_NEAR(m[0][1], 2.5, 1e-15);
    h.KendallMatrix(samples, m);
    EXPECT_DOUBLE_EQ(m[0][0], 1.0);
    EXPECT_DOUBLE_EQ(m[0][2], -1.0);
    EXPECT_DOUBLE_EQ(m[2][0], -1.0);
}

TEST(DescriptiveStatistics, GroupingAndIntersections)
{
    CStatisticsHelper h;
    const std::vector<Vec> matrix{{1, 0.9, 0, 0}, {0.9, 1, 0, 0}, {0, 0, 1, -0.2}, {0, 0, -0.2, 1}};
    // The old group {7} has to disappear: GroupByThreshold replaces the content of its output.
    std::vector<CStatisticsHelper::Group> groups{{7}};
    h.GroupByThreshold(matrix, 0.5, groups);
    // Only 0 and 1 are linked, by 0.9. Indices 2 and 3, at -0.2, stay single, and single indices
    // form no group.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], (CStatisticsHelper::Group{0, 1}));
    // A chain 0-2, 2-3 joins into one component.
    const std::vector<Vec> chain{{1, 0, -0.8, 0}, {0, 1, 0, 0}, {-0.8, 0, 1, 0.7}, {0, 0, 0.7, 1}};
    h.GroupByThreshold(chain, 0.5, groups);
    ASSERT_EQ(groups.size(), 1u);
    // The link 0-2 is -0.8, so the magnitude is compared with the threshold. Index 1 has no link
    // and is left out.
    EXPECT_EQ(groups[0], (CStatisticsHelper::Group{0, 2, 3}));

    std::vector<CStatisticsHelper::Group> out{{9, 10}};
    h.IntersectGroups({{0, 1, 2}}, {{1, 2}, {0, 5}}, out);
    // IntersectGroups appends to what is there: {9, 10} stays and {1, 2} is added. The other
    // intersection, {0}, has a single member and is dropped.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], (CStatisticsHelper::Group{1, 2}));
}

TEST(DescriptiveStatistics, PairwiseDistancesOfThreePoints)
{
    CStatisticsHelper h;
    Vec centroid;
    double mean = 0.0;
    double max = 0.0;
    double min = 0.0;
    h.PairwiseDistances({{0, 0}, {3, 4}, {6, 8}}, centroid, mean, max, min);
    EXPECT_EQ(centroid, (Vec{3, 4}));
    // The three distances are 5, 5 and 10.
    EXPECT_NEAR(mean, 20.0 / 3.0, 1e-15);
    EXPECT_EQ(max, 10.0);
    EXPECT_EQ(min, 5.0);
    h.PairwiseDistances({{1, 1}}, centroid, mean, max, min);
    // One point has no pair, so the mean is NaN and the minimum a huge finite number; callers
    // should check the number of points first.
    EXPECT_TRUE(std::isnan(mean));
    EXPECT_EQ(min, 8.98846567431158e+307);
}

TEST(DescriptiveStatistics, RocCurveOfAPerfectAndAReversedClassifier)
{
    CStatisticsHelper h;
    using Points = std::vector<CStatisticsHelper::Point>;
    // Four scores give six points: the origin, one per cut, and a closing (1, 1) that repeats the
    // last cut.
    const Points expected{{0, 0}, {0, 0.5}, {0, 1}, {0.5, 1}, {1, 1}, {1, 1}};
    for (const std::vector<int32_t>& labels : {std::vector<int32_t>{1, 1, 0, 0}, std::vector<int32_t>{0, 0, 1, 1}})
    {
        Points curve;
        double area = 0.0;
        h.RocCurve({0.9, 0.8, 0.3, 0.1}, labels, curve, area);
        // The reversed labels also give area 1 and the same curve, so the area does not tell in
        // which direction the scores separate the classes.
        EXPECT_EQ(area, 1.0);
        EXPECT_EQ(curve, expected);
    }
    Points curve{{5, 5}};
    double area = 7.0;
    h.RocCurve({0.9, 0.8}, {1}, curve, area);
    EXPECT_TRUE(curve.empty());
    EXPECT_EQ(area, 0.0);
    // A mixed ranking: 3 of the 4 positive-negative pairs ranked right.
    h.RocCurve({0.9, 0.8, 0.7, 0.6}, {1, 0, 1, 0}, curve, area);
    EXPECT_NEAR(area, 0.75, 1e-15);
}

TEST(DescriptiveStatistics, ConfidenceEllipseAxesAndFactor)
{
    CStatisticsHelper h;
    double centre[2] = {0, 0};
    double axis1[2] = {0, 0};
    double axis2[2] = {0, 0};
    double factor = -1.0;
    const Vec x{1, 2, 3, 4, 5};
    const Vec y{2, 1, 4, 3, 6};
    h.ConfidenceEllipse(x, y, centre, axis1, axis2, factor, 0.95);
    CSpecialFunctions sf;
    uint32_t status = 1;
    // For n = 5 the factor is F(2, n - 2) * 2(n - 1) / (n - 2), that is 2 * 4 / 3 = 8 / 3 times
    // the quantile. FQuantile takes the upper tail, 1 - 0.95.
    EXPECT_NEAR(factor, sf.FQuantile(&status, 0.05, 2, 3, 0, 0) * 8.0 / 3.0, 1e-12);
    EXPECT_EQ(centre[0], 3.0);
    EXPECT_EQ(centre[1], 3.2);
    // The axes are orthogonal eigenvectors of the covariance, scaled to the
    // square roots of the eigenvalues.
    EXPECT_NEAR(axis1[0] * axis2[0] + axis1[1] * axis2[1], 0.0, 1e-12);
    const double l1 = axis1[0] * axis1[0] + axis1[1] * axis1[1];
    const double l2 = axis2[0] * axis2[0] + axis2[1] * axis2[1];
    // The eigenvalues sum to the trace of the covariance: 10 / 4 = 2.5 for x plus 14.8 / 4 = 3.7
    // for y.
    EXPECT_NEAR(l1 + l2, 2.5 + 3.7, 1e-12);
    EXPECT_GT(l1, l2);

    // Uncorrelated samples: along the axes, larger variance first.
    h.ConfidenceEllipse({1, 2, 3, 2}, {0, 5, 0, -5}, centre, axis1, axis2, factor, 0.9);
    // The y variance 50 / 3 exceeds the x variance 2 / 3, so the first axis is vertical.
    EXPECT_EQ(axis1[0], 0.0);
    EXPECT_NEAR(axis1[1], std::sqrt(50.0 / 3.0), 1e-12);
    EXPECT_NEAR(axis2[0], std::sqrt(2.0 / 3.0), 1e-12);
    EXPECT_EQ(axis2[1], 0.0);

    h.ConfidenceEllipse({1, 2}, {1, 3}, centre, axis1, axis2, factor, 0.95);
    // Two points leave n - 2 = 0 degrees of freedom, and the factor becomes 0.
    EXPECT_EQ(factor, 0.0);
    factor = 5.0;
    h.ConfidenceEllipse({1, 2, 3}, {1, 3}, centre, axis1, axis2, factor, 0.95);
    // Unequal lengths leave the caller's factor as it was, in contrast to the reset to 0 above.
    EXPECT_EQ(factor, 5.0);
}

TEST(DescriptiveStatistics, CriticalValuesOfTheNormal)
{
    CStatisticsHelper h;
    // Two-sided, the remaining 5% is split over both tails, so this is the 0.975 quantile;
    // one-sided it is the 0.95 quantile.
    EXPECT_NEAR(h.CriticalZ(0.95, true), 1.959963984540054, 1e-15);
    EXPECT_NEAR(h.CriticalZ(0.95, false), 1.6448536269514722, 1e-15);
    EXPECT_EQ(CStatisticsHelper::Sign(std::nan("")), -1.0);
}

TEST(DescriptiveStatistics, RocPointsAreTheRatesAtEachCut)
{
    CStatisticsHelper h;
    const Vec scores{0.2, 0.9, 0.5, 0.7, 0.1, 0.6, 0.3};
    const std::vector<int32_t> labels{0, 1, 1, 0, 0, 1, 1};
    std::vector<CStatisticsHelper::Point> curve;
    double area = 0.0;
    h.RocCurve(scores, labels, curve, area);
    ASSERT_EQ(curve.size(), scores.size() + 2);
    // The same scores in falling order, each with its label, as RatesAtCut needs them; RocCurve
    // takes them unsorted.
    const std::vector<CStatisticsHelper::LabelledScore> sorted{{0.9, 1}, {0.7, 0}, {0.6, 1}, {0.5, 1},
                                                              {0.3, 1}, {0.2, 0}, {0.1, 0}};
    for (uint32_t i = 0; i < sorted.size(); ++i)
    {
        CStatisticsHelper::Point p;
        // The cut includes entry i. At i = 1, one of 4 positives and one of 3 negatives are in, so
        // p is (1/4, 1/3) and curve[2] is (1/3, 1/4); curve[0] is the origin.
        h.RatesAtCut(sorted, i, p);
        // A classifier better than chance: the points come back exchanged,
        // as (false-positive rate, true-positive rate).
        EXPECT_EQ(curve[i + 1], CStatisticsHelper::Point(p.second, p.first)) << i;
    }
    EXPECT_NEAR(area, 9.0 / 12.0, 1e-15); // 9 of the 12 positive-negative pairs ranked right
}
