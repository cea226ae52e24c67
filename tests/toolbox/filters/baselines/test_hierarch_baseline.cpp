// The hierarchical baseline (type 18) and its support-point reduction: the
// pyramid's plans and ends, the noise samples against their closed rows,
// the window counts, the range rules and the results.
#include "tests/toolbox/filters/FilterTestSupport.h"

#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/HierarchBaseLine.h"
#include "toolbox/functions/FunctionRegistration.h"

#include "BaseLineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;

namespace
{

// Two static helpers, the support-point reduction and the noise samples, are checked first on
// small vectors whose results can be worked out by hand. The fixture tests then drive the complete
// filter, where y is corrected in place, so each keeps a copy of its input and reads the baseline
// as input minus corrected output. Status 1 marks success throughout. The later tests lean on the
// reduction's rule that fewer than N + 3 points are left alone: with so few points the baseline
// runs through every sample and the corrected values become zero.
constexpr uint32_t kHierarch = 18;


class HierarchBaseLine : public KORU::TEST::FILTERS::BaseLineFilterTest
{
protected:
    // Runs the filter; returns the status.
    static uint32_t Run(const CHierarchBaseLineParameter& p, const std::vector<double>* x, std::vector<double>& y,
                        CBaseLineResult* result = nullptr)
    {
        // The caller's y is overwritten with the corrected values; x may be null, in which case
        // the indexes serve as positions.
        return RunFilter(kHierarch, p, x, &y, result);
    }
};

// One reduction plan: count points at positions 0, 1, 2 and so on go in with target N, and
// supports points must come out.
struct SReductionCase
{
    size_t count;
    int32_t target;
    std::vector<double> positions; // empty: only the count and the ends are checked
    size_t supports;
};

TEST(HierarchReduction, PlansGiveTheSupportPointsAtTheExpectedPositions)
{
    // An odd level of m points keeps (m + 1) / 2, and an even one first loses a point to the merge
    // of its middle pair. So 21 gives 11, then 6, which is below 4 + 3 and ends the walk. 1000
    // runs 999, 500, 499, 250, 249, 125, 63, 32, 31, 16, and 16 is below 15 + 3. Targets 0 to 2
    // leave just the two ends.
    const SReductionCase cases[] = {
        {21, 4, {0, 4, 8, 12, 16, 20}, 6},
        {1000, 15, {}, 16},
        {50, 0, {0, 49}, 2},
        {50, 1, {0, 49}, 2},
        {50, 2, {0, 49}, 2},
        {6, 4, {0, 1, 2, 3, 4, 5}, 6}, // fewer than N + 3: unchanged
    };
    for (const SReductionCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " points, N = " << c.target);
        std::vector<double> x = Axis(c.count);
        std::vector<double> y(c.count);
        for (size_t i = 0; i < c.count; ++i)
        {
            y[i] = std::sin(0.1 * static_cast<double>(i)) + 2.0;
        }
        uint32_t status = 0;
        // The values come before the positions in the argument list. Both vectors are shrunk in
        // place and must stay equally long.
        CHierarchBaseLineImp::ReduceToSupportPoints(y, x, c.target, &status);
        EXPECT_EQ(status, 1u);
        ASSERT_EQ(x.size(), c.supports);
        ASSERT_EQ(y.size(), c.supports);
        if (!c.positions.empty())
        {
            // Exact comparison works because kept positions are input positions: 21 and 11 are
            // odd, so no middle pair is merged and no position averaged.
            EXPECT_EQ(x, c.positions);
        }
        EXPECT_EQ(x.front(), 0.0);
        EXPECT_EQ(x.back(), static_cast<double>(c.count - 1));
        EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
    }
}

TEST(HierarchReduction, ConstantStaysConstantAndTheEvenMiddleIsMerged)
{
    // Even counts merge a middle pair at the first level. 999 starts odd but leaves 500 points, so
    // there the merge happens one level further down.
    for (const size_t n : {20u, 21u, 64u, 999u, 1000u})
    {
        // A step of 0.25 is exact in binary, which lets the end positions be compared without a
        // tolerance.
        std::vector<double> x = Axis(n, 300.0, 0.25);
        std::vector<double> y(n, 42.5);
        // The status pointer may be null.
        CHierarchBaseLineImp::ReduceToSupportPoints(y, x, 5, nullptr);
        EXPECT_GE(y.size(), 2u);
        for (const double v : y)
        {
            // The weighted means may round, so a few units in the last place are allowed here,
            // unlike for the positions.
            EXPECT_DOUBLE_EQ(v, 42.5) << n;
        }
        EXPECT_EQ(x.front(), 300.0);
        EXPECT_EQ(x.back(), 300.0 + 0.25 * static_cast<double>(n - 1));
    }
}

// The output list carries state from one call to the next, so the steps up to the fresh list at
// the end depend on their order. The first argument holds the older value a, the middle value b
// and the newest value c.
TEST(HierarchReduction, AdaptiveStepFollowsTheNearerNeighbourAndMirrorsItsFirstOutput)
{
    std::vector<double> out;
    // Empty output: the mean of the older two.
    CHierarchBaseLineImp::AdaptiveStep({1.0, 3.0, 100.0}, out, 1);
    EXPECT_EQ(out, (std::vector<double>{2.0}));
    // One output o = 2: the list becomes (v, o, v). c = 4 lies as far from b
    // as a does: equal weights, v = (4 + 2) / 2.
    CHierarchBaseLineImp::AdaptiveStep({2.0, 3.0, 4.0}, out, 1);
    EXPECT_EQ(out, (std::vector<double>{3.0, 2.0, 3.0}));
    // c equal to b: all weight on c; then a equal to b: all weight on the
    // previous output.
    CHierarchBaseLineImp::AdaptiveStep({9.0, 5.0, 5.0}, out, 1);
    EXPECT_EQ(out, (std::vector<double>{2.0, 3.0, 5.0}));
    // Here v is the previous output 5, and the outlying 40 has no influence. The list slides: its
    // oldest entry 2 drops out.
    CHierarchBaseLineImp::AdaptiveStep({6.0, 6.0, 40.0}, out, 1);
    EXPECT_EQ(out, (std::vector<double>{3.0, 5.0, 5.0}));
    // The fourth powers favour the nearer neighbour; a value beyond ten
    // times the previous output is halved.
    std::vector<double> appended{0.5};
    // The distances from b = 7 are 7 to a and 1 to c, so c weighs 7^4 = 2401 against 1 for the
    // previous output 0.5. That gives about 7.997, which exceeds 10 * 0.5 = 5 and is halved to
    // about 3.998. With 2 as last argument the value is appended, without the mirrored entry seen
    // above.
    CHierarchBaseLineImp::AdaptiveStep({0.0, 7.0, 8.0}, appended, 2);
    ASSERT_EQ(appended.size(), 2u);
    EXPECT_DOUBLE_EQ(appended[1], (2401.0 / 2402.0 * 8.0 + 1.0 / 2402.0 * 0.5) / 2.0);
}

// A noise sample is the distance between a value and its threefold three-point mean. One such mean
// raises a * t * t by 2a / 3, so three raise it by 2a: a = -3 gives samples of 6. A line is its
// own mean and gives 0.
TEST(HierarchNoiseSamples, QuadraticGivesTwiceItsCurvatureAndALineNothingInside)
{
    for (const double a : {1.0, -3.0, 0.5})
    {
        std::vector<double> q(40);
        std::vector<double> line(40);
        for (size_t i = 0; i < q.size(); ++i)
        {
            const auto t = static_cast<double>(i);
            q[i] = a * t * t;
            line[i] = 7.0 - 2.0 * a * t;
        }
        const std::vector<double> eq = CHierarchBaseLineImp::NoiseSamples(q);
        const std::vector<double> el = CHierarchBaseLineImp::NoiseSamples(line);
        // Each of the three passes reaches one neighbour further, so the first and last three
        // samples depend on the mirrored ends and are left out.
        for (size_t i = 3; i + 3 < q.size(); ++i)
        {
            EXPECT_EQ(eq[i], 2.0 * std::abs(a)) << i;
            EXPECT_EQ(el[i], 0.0) << i;
        }
    }
}

// Inside, the threefold mean has the weights 1, 3, 6, 7, 6, 3, 1 over 27. Near an end the weights
// that fall outside fold back onto the mirrored samples: in row 0 the neighbours count twice,
// giving 12, 6 and 2, and the value itself keeps 27 - 7 = 20.
TEST(HierarchNoiseSamples, EndsFollowTheMirroredRows)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    // Nine values are enough for three head rows, three tail rows and three middle samples whose
    // seven-point window fits completely.
    std::vector<double> y(9);
    for (double& v : y)
    {
        v = u(random);
    }
    const std::vector<double> e = CHierarchBaseLineImp::NoiseSamples(y);
    const size_t m = y.size();
    const auto rows = [](const std::vector<double>& Y) {
        return std::vector<double>{std::abs(20 * Y[0] - 12 * Y[1] - 6 * Y[2] - 2 * Y[3]) / 27,
                                   std::abs(17 * Y[1] - 6 * Y[0] - 7 * Y[2] - 3 * Y[3] - Y[4]) / 27,
                                   std::abs(20 * Y[2] - 3 * Y[0] - 7 * Y[1] - 6 * Y[3] - 3 * Y[4] - Y[5]) / 27};
    };
    const std::vector<double> head = rows(y);
    // The smoothing is symmetric, so the tail obeys the head's rows when y is read backwards.
    const std::vector<double> tail = rows(std::vector<double>(y.rbegin(), y.rend()));
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(e[k], head[k], 1e-12) << k;
        EXPECT_NEAR(e[m - 1 - k], tail[k], 1e-12) << k;
    }
    // M applied three times by hand, with mirrored ends, agrees inside too.
    auto mean3 = [](const std::vector<double>& v) {
        std::vector<double> out(v.size());
        for (size_t i = 0; i < v.size(); ++i)
        {
            // The mirror lies on the end sample itself, which is not repeated: the neighbour
            // before v[0] is v[1]. This needs at least two values.
            const double left = i == 0 ? v[1] : v[i - 1];
            const double right = i + 1 == v.size() ? v[v.size() - 2] : v[i + 1];
            out[i] = (left + v[i] + right) / 3.0;
        }
        return out;
    };
    const std::vector<double> s = mean3(mean3(mean3(y)));
    for (size_t i = 0; i < m; ++i)
    {
        EXPECT_NEAR(e[i], std::abs(y[i] - s[i]), 1e-12) << i;
    }
}

TEST_F(HierarchBaseLine, DefaultWindowCountIsFifteen)
{
    // N + 1 and N + 2 points keep every point: the range becomes all zero.
    // N points, or fewer, change nothing.
    for (const size_t n : {16u, 17u, 15u, 3u})
    {
        std::vector<double> y(n);
        for (size_t i = 0; i < n; ++i)
        {
            // The values lie between 4 and 6, so an untouched y cannot pass for a corrected one of
            // zeros.
            y[i] = 5.0 + std::cos(static_cast<double>(i));
        }
        const std::vector<double> before = y;
        EXPECT_EQ(Run(CHierarchBaseLineParameter(), nullptr, y), 1u);
        if (n > 15)
        {
            for (const double v : y)
            {
                EXPECT_NEAR(v, 0.0, 1e-12) << n;
            }
        }
        else
        {
            EXPECT_EQ(y, before);
        }
    }
}

// The parameter has two separate settings named Option1. The base class's one controls the
// windows, and the class's own one scales the noise without touching the baseline.
TEST_F(HierarchBaseLine, WindowFractionZeroGivesAStraightLineAndTheOwnOption1ScalesTheNoise)
{
    const size_t n = 400;
    const std::vector<double> x = Axis(n, 500.0, 0.1);
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        const auto t = static_cast<double>(i);
        y[i] = 100.0 + 0.001 * t * t + 3.0 * std::sin(0.7 * t);
    }
    CHierarchBaseLineParameter p;
    // The qualified call is needed: a plain p.SetOption1 sets the noise factor instead.
    p.CBaseLineParameter::SetOption1(0.0);
    std::vector<double> corrected = y;
    CBaseLineResult result;
    EXPECT_EQ(Run(p, &x, corrected, &result), 1u);
    for (size_t i = 1; i + 1 < n; ++i)
    {
        // On an evenly spaced axis the second difference of a straight baseline is zero; the
        // tolerance covers rounding.
        const double b0 = y[i - 1] - corrected[i - 1];
        const double b1 = y[i] - corrected[i];
        const double b2 = y[i + 1] - corrected[i + 1];
        EXPECT_NEAR(b0 - 2.0 * b1 + b2, 0.0, 1e-9) << i;
    }
    double level1 = 0.0;
    ASSERT_TRUE(result.GetLevel(level1));
    EXPECT_GT(level1, 0.0);

    // The base class's 0 stays in force, so only the noise factor differs between the runs. The
    // doubling expected below relies on that factor being 1 by default.
    p.SetOption1(2.0);
    std::vector<double> again = y;
    CBaseLineResult doubled;
    Run(p, &x, again, &doubled);
    double level2 = 0.0;
    ASSERT_TRUE(doubled.GetLevel(level2));
    // The reduction's thresholds are absolute, so the doubling is close, not
    // exact.
    EXPECT_NEAR(level2, 2.0 * level1, 1e-3 * level1);
    EXPECT_EQ(again, corrected);
}

TEST_F(HierarchBaseLine, RangeLimitsTheCorrectionAndTheFunctionsSpanIt)
{
    const size_t n = 300;
    const std::vector<double> x = Axis(n, 1000.0, 1.0);
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        y[i] = 50.0 + 10.0 * std::sin(0.05 * static_cast<double>(i));
    }
    CHierarchBaseLineParameter p;
    // With positions 1000 + i this range covers the indexes 100 to 199, both ends included.
    p.SetRangeStart(1100.0);
    p.SetRangeEnd(1199.0);
    std::vector<double> corrected = y;
    CBaseLineResult result;
    EXPECT_EQ(Run(p, &x, corrected, &result), 1u);
    for (size_t i = 0; i < n; ++i)
    {
        if (i < 100 || i > 199)
        {
            EXPECT_EQ(corrected[i], y[i]) << i;
        }
    }
    EXPECT_NE(corrected[150], y[150]);
    CFunction baseline;
    CFunction noise;
    ASSERT_TRUE(result.GetBaselineFunction(baseline));
    ASSERT_TRUE(result.GetNoiseFunction(noise));
    // Outside the support points the end values hold.
    EXPECT_EQ(baseline.GetValue(900.0, 0), baseline.GetValue(1100.0, 0));
    EXPECT_EQ(baseline.GetValue(1300.0, 0), baseline.GetValue(1199.0, 0));
    double level = 0.0;
    ASSERT_TRUE(result.GetLevel(level));
    EXPECT_GE(level, 0.0);
}

TEST_F(HierarchBaseLine, RangeStartOutsideTheDataIsClampedAndChangesNothingBeyondIt)
{
    const size_t n = 100;
    const std::vector<double> x = Axis(n, 1000.0, 1.0);
    std::vector<double> y(n, 3.0);
    y[50] = 9.0;
    struct SCase
    {
        double start;
        bool changes;
    } cases[] = {{10.0, true}, {5000.0, false}};
    for (const SCase& c : cases)
    {
        CHierarchBaseLineParameter p;
        p.SetRangeStart(c.start);
        std::vector<double> corrected = y;
        EXPECT_EQ(Run(p, &x, corrected), 1u);
        EXPECT_EQ(corrected != y, c.changes) << c.start;
    }
}

TEST_F(HierarchBaseLine, WithoutXTheIndexesAreTheMassesAndTheWindowsComeFromTheCentreMass)
{
    // The range 0 .. 6 in index units: centre 3, a window per 0.6 mass units
    // gives N = trunc(3 / 0.6 + 0.5) = 5, and the 7 points (N + 2) are all
    // kept; the points after the range stay.
    CHierarchBaseLineParameter p;
    p.SetRangeEnd(6.0);
    p.SetCentreMassPerWindow(0.6);
    // The first seven values are irregular, so they all reach zero only if the baseline passes
    // through each one.
    std::vector<double> y{4, 8, 1, 9, 2, 7, 3, 5, 5, 5};
    std::vector<double> corrected = y;
    EXPECT_EQ(Run(p, nullptr, corrected), 1u);
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_NEAR(corrected[i], 0.0, 1e-12) << i;
    }
    EXPECT_EQ(std::vector<double>(corrected.begin() + 7, corrected.end()), (std::vector<double>{5, 5, 5}));
}

TEST_F(HierarchBaseLine, EmptyYAndAnotherParameterClassChangeNothing)
{
    RegisterBaseLineFilters();
    CFilter filter(kHierarch);
    uint32_t status = 0;
    std::vector<double> empty;
    filter.Filter(nullptr, &empty, &status);
    EXPECT_EQ(status, 1u);
    // Run accepts no other parameter class, which is why the filter is built by hand here.
    filter.SetParameter(CTangentialBaseLineParameter(), &status);
    EXPECT_EQ(status, kBaseLineParameterRefused);
}

} // namespace
