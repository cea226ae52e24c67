// The batch support-point reduction of the hierarchical baseline: values
// against a step-by-step reference, the level counts and the refused
// targets for the edge counts, and agreement with the streaming form where
// both define the same levels.
#include "toolbox/filters/baselines/HierarchBaseLine.h"

#include "BaseLineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;

namespace
{

#include "fixtures/hierarch_batch_fixture.inc"

std::vector<double> Wavy(size_t n)
{
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        y[i] = 50.0 + 20.0 * std::sin(0.3 * static_cast<double>(i)) + 3.0 * static_cast<double>((i * 37) % 11);
    }
    return y;
}

TEST(HierarchBatchReduction, MatchesTheStepByStepReference)
{
    for (const SBatchFixtureCase& c : kBatchFixture)
    {
        SCOPED_TRACE(testing::Message() << c.y.size() << " points, N = " << c.target);
        std::vector<double> y = c.y;
        std::vector<double> x = c.x;
        uint32_t status = 0;
        CHierarchBaseLineImp::ReduceToSupportPointsBatch(y, x, c.target, &status);
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(x, c.expectedX);
        ASSERT_EQ(y.size(), c.expectedY.size());
        for (size_t k = 0; k < y.size(); ++k)
        {
            EXPECT_NEAR(y[k], c.expectedY[k], 1e-12 * std::abs(c.expectedY[k])) << k;
        }
    }
}

struct SBatchCountCase
{
    size_t count;
    int32_t target;
    uint32_t status;
    size_t supports; // when the status is 1
};

// Every level keeps (m + 1) / 2 of its m values; an even count above the
// target first loses one value to the merge of its middle pair. A level of
// fewer than three values cannot shrink, so targets below 2 are refused
// unless the merge alone reaches them.
TEST(HierarchBatchReduction, EdgeCountsEndWithTheLevelCountOrARefusal)
{
    const SBatchCountCase cases[] = {
        {0, 0, 1, 0},         {0, -1, 1904, 0},     {1, 0, 1904, 0},     {1, 1, 1, 1},        {2, 0, 1904, 0},
        {2, 1, 1, 1},         {2, 2, 1, 2},         {3, 0, 1904, 0},     {3, 1, 1904, 0},     {3, 2, 1, 2},
        {3, 3, 1, 3},         {4, 3, 1, 3},         {4, 2, 1, 2},        {15, 2, 1, 2},       {16, 2, 1, 2},
        {16, 4, 1, 4},        {17, 4, 1, 3},        {31, 5, 1, 4},       {32, 5, 1, 4},       {32, 31, 1, 31},
        {32, 32, 1, 32},      {32, 1000, 1, 32},    {33, 5, 1, 5},       {63, 3, 1, 2},       {64, 3, 1, 2},
        {65, 3, 1, 3},        {64, 1, 1904, 0},     {64, 0, 1904, 0},    {10, -1, 1904, 0},   {1000, 15, 1, 8},
        {1001, 15, 1, 8},     {1023, 2, 1, 2},      {1024, 2, 1, 2},     {1025, 2, 1, 2},
    };
    for (const SBatchCountCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " points, N = " << c.target);
        const std::vector<double> y0 = Wavy(c.count);
        const std::vector<double> x0 = Axis(c.count, 200.0, 0.125);
        std::vector<double> y = y0;
        std::vector<double> x = x0;
        uint32_t status = 0;
        CHierarchBaseLineImp::ReduceToSupportPointsBatch(y, x, c.target, &status);
        ASSERT_EQ(status, c.status);
        if (c.status != 1)
        {
            EXPECT_EQ(y, y0);
            EXPECT_EQ(x, x0);
            continue;
        }
        ASSERT_EQ(y.size(), c.supports);
        ASSERT_EQ(x.size(), c.supports);
        if (c.supports == 0)
        {
            continue;
        }
        EXPECT_EQ(x.front(), x0.front());
        // Two values merged into one keep the first position only.
        if (c.supports > 1)
        {
            EXPECT_EQ(x.back(), x0.back());
        }
        EXPECT_TRUE(std::adjacent_find(x.begin(), x.end(), std::greater_equal<double>()) == x.end());
        for (const double v : y)
        {
            EXPECT_TRUE(std::isfinite(v));
        }
    }
}

TEST(HierarchBatchReduction, TwoValuesMergeIntoTheirMeanAndFourKeepTheirEnds)
{
    std::vector<double> y{3.0, 5.0};
    std::vector<double> x{10.0, 11.0};
    uint32_t status = 0;
    CHierarchBaseLineImp::ReduceToSupportPointsBatch(y, x, 1, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(y, (std::vector<double>{4.0}));
    EXPECT_EQ(x, (std::vector<double>{10.0}));
    // Four values and N = 3: only the merge of the middle pair.
    y = {1.0, 2.0, 6.0, 7.0};
    x = {0.0, 1.0, 2.0, 3.0};
    CHierarchBaseLineImp::ReduceToSupportPointsBatch(y, x, 3, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(y, (std::vector<double>{1.0, 4.0, 7.0}));
    EXPECT_EQ(x, (std::vector<double>{0.0, 1.0, 3.0}));
}

TEST(HierarchBatchReduction, PositionsOfAnotherLengthAreRefused)
{
    std::vector<double> y = Wavy(20);
    std::vector<double> x = Axis(19);
    uint32_t status = 0;
    CHierarchBaseLineImp::ReduceToSupportPointsBatch(y, x, 3, &status);
    EXPECT_EQ(status, kSupportPointsBadInput);
    EXPECT_EQ(y.size(), 20u);
    EXPECT_EQ(x.size(), 19u);
}

// For 2^k + 1 points every level has an odd count, and for these targets
// both forms stop at the same level: they keep the same positions, and
// their smoothers, which weigh the same neighbours by the same inverse
// fourth powers, follow a slow curve to the same values but for their
// different treatment of the ends. (They part where a level above the first
// has an even count: the streaming form merges its middle pair, the batch
// form keeps its first, every second one up to the fourth from last and
// its last; the streaming form also averages the positions of a merged
// pair, stops one level earlier when a level keeps target + 1 values, and
// gives two end points for a target of 0 to 2.)
TEST(HierarchBatchReduction, AgreesWithTheStreamingFormOnOddLevels)
{
    for (const size_t n : {33u, 65u, 129u, 257u})
    {
        for (const int32_t target : {3, 5, 9})
        {
            SCOPED_TRACE(testing::Message() << n << " points, N = " << target);
            std::vector<double> y(n);
            for (size_t i = 0; i < n; ++i)
            {
                y[i] = 100.0 + 10.0 * std::sin(2.0 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(n));
            }
            const std::vector<double> x0 = Axis(n, 500.0, 0.5);
            std::vector<double> ys = y;
            std::vector<double> xs = x0;
            std::vector<double> yb = y;
            std::vector<double> xb = x0;
            uint32_t status = 0;
            CHierarchBaseLineImp::ReduceToSupportPoints(ys, xs, target, &status);
            CHierarchBaseLineImp::ReduceToSupportPointsBatch(yb, xb, target, &status);
            EXPECT_EQ(status, 1u);
            EXPECT_EQ(xb, xs);
            ASSERT_EQ(yb.size(), ys.size());
            for (size_t k = 1; k + 1 < yb.size(); ++k)
            {
                // Within a tenth of the amplitude of 10.
                EXPECT_NEAR(yb[k], ys[k], 1.0) << k;
            }
        }
    }
}

TEST(HierarchBatchReduction, ConstantStaysConstantInBothForms)
{
    for (const size_t n : {20u, 33u, 64u, 1000u})
    {
        std::vector<double> yb(n, 42.5);
        std::vector<double> xb = Axis(n);
        std::vector<double> ys = yb;
        std::vector<double> xs = xb;
        CHierarchBaseLineImp::ReduceToSupportPointsBatch(yb, xb, 5, nullptr);
        CHierarchBaseLineImp::ReduceToSupportPoints(ys, xs, 5, nullptr);
        for (const double v : yb)
        {
            EXPECT_DOUBLE_EQ(v, 42.5) << n;
        }
        for (const double v : ys)
        {
            EXPECT_DOUBLE_EQ(v, 42.5) << n;
        }
    }
}

} // namespace
