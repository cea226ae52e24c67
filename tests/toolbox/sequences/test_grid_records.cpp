// Fixed-grid bin averaging (selectors 6 and 7), cluster-record averaging
// (selectors 8 and 9) and their record result with the merge of
// neighbouring records.
#include "SequenceTestSupport.h"

#include "toolbox/sequences/SpectraSeqOp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace KORU::TEST::SEQUENCES
{
namespace
{

TEST(GridBins, TenBinsOver100To10104EndTheGridAt101AndLeaveItsEndsOut)
{
    // No range is set here, so the span comes from the spectrum itself: 101.04 - 100.0 = 1.04,
    // which is 10.4 bins of 0.1.
    auto filter = MakeOperation({.selector = 6, .subMode = 2, .offset = 0.0});
    // The first and last mass lay the grid; N = trunc(10.4 + 0.5) = 10 and
    // the grid ends at 101.0, so 101.02 and both grid ends lie outside.
    ASSERT_EQ(Add(*filter, {{100.0, 100.2, 100.6, 100.99, 101.0, 101.02, 101.04}, Values(7, 1.0)}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    // The points left lie about 0.4 apart, too far for the result to merge them, so each keeps its
    // exact mass and a count of 1.
    EXPECT_EQ(r.x, (Values{100.2, 100.6, 100.99}));
    EXPECT_EQ(r.counts, (Values{1.0, 1.0, 1.0}));
}

TEST(GridBins, ARelativeWidthOf100PpmOver500To600Lays1824Bins)
{
    // Bin i lies at 500 * 1.0001^i. ln(1.2) / ln(1.0001) is about 1823.3, so index 1823 is the
    // last one below 600, at about 599.98, and counting index 0 makes 1824 bins.
    const double last = std::pow(1.0001, 1823.0) * 500.0;
    auto filter = MakeOperation({.selector = 6, .subMode = 2, .ppm = 100.0, .offset = 0.0, .range = {{500.0, 600.0}}});
    // The points probe both sides of the grid's end. A grid one bin shorter would drop last -
    // 0.01; a longer one would take in last + 0.001 and pull the last position away from last -
    // 0.01. Either way one of the two checks below fails.
    ASSERT_EQ(Add(*filter, {{500.0 * 1.0001, last - 0.01, last + 0.001}, Values(3, 1.0)}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    EXPECT_EQ(r.x.size(), 2u);
    EXPECT_NEAR(r.x.back(), last - 0.01, 1e-9);
}

TEST(GridBins, TheOffsetShiftsTheBinChoiceWhilePositionsKeepTheMasses)
{
    auto filter = MakeOperation({.selector = 6, .subMode = 1, .offset = 0.3, .range = {{100.0, 102.0}}});
    // Less the offset the masses are 99.94, 100.04 and 101.01. Only the first falls before the
    // grid start at 100.0, although its unshifted mass lies inside the range.
    ASSERT_EQ(Add(*filter, {{100.24, 100.34, 101.31}, {1.0, 2.0, 3.0}}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    // 100.24 - 0.3 lies below the grid.
    EXPECT_EQ(r.x, (Values{100.34, 101.31}));
    EXPECT_EQ(r.y, (Values{2.0, 3.0}));
}

// The fraction is taken from the nearest integer and carries a sign: 99.9 counts as -0.1, not 0.9.
// That is why 99.95 and 100.05 cancel to 0.0, where fractions counted from the integer below would
// average 0.5.
TEST(GridBins, TheDefaultOffsetIsTheWeightedMeanOfTheFractionalMasses)
{
    struct Case
    {
        const char* name;
        Values x;
        Values y;
        double offset;
    };
    // In the skipping case a -9.0 taken as a weight would give (4 * 0.3 + 9 * 0.3) / -5 = -0.78
    // instead of 0.3. Where no weight is left, the result is 0.0 rather than a division by zero.
    const std::vector<Case> cases = {
        {"three peaks at .3", {100.3, 200.3, 300.3}, {1.0, 2.0, 3.0}, 0.3},
        {"peaks below the integers", {99.9, 199.9}, {5.0, 1.0}, -0.1},
        {"around the integers", {99.95, 100.05}, {1.0, 1.0}, 0.0},
        {"points without positive intensity are skipped", {100.3, 200.7}, {4.0, -9.0}, 0.3},
        {"no positive intensity", {100.3, 200.7}, {0.0, -1.0}, 0.0},
        {"no points", {}, {}, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CSpectraSeqOpImp::EstimateMassOffset(c.x, c.y), c.offset, 1e-9);
    }
}

// A refused first spectrum must leave nothing behind: the result stays empty, and the operation
// can still lay its grid from the next spectrum.
TEST(GridBins, AFirstSpectrumWithoutAGridIsRefusedAndTheNextOneLaysIt)
{
    struct Case
    {
        const char* name;
        OpSettings settings;
        Feed first;
        uint32_t status;
    };
    // The range of 0 to 1e9 asks for about 1e10 bins of 0.1, which is what exceeds the budget; the
    // spectrum fed with it is a valid one.
    const std::vector<Case> cases = {
        {"descending masses", {.selector = 6, .subMode = 2, .offset = 0.0}, {{101.0, 100.0}, {1.0, 1.0}}, 1904u},
        {"empty", {.selector = 6, .subMode = 2, .offset = 0.0}, {{}, {}}, 1904u},
        {"mismatched", {.selector = 7, .subMode = 2, .offset = 0.0}, {{100.0, 101.0}, {1.0}}, 1904u},
        {"over the memory budget", {.selector = 6, .subMode = 2, .offset = 0.0, .range = {{0.0, 1e9}}},
         {{100.0, 101.0}, {1.0, 1.0}}, 1902u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto filter = MakeOperation(c.settings);
        EXPECT_EQ(Add(*filter, c.first), c.status);
        EXPECT_TRUE(ColumnsOf(ResultOf(*filter)).x.empty());
        // A set range lays the grid whatever the spectrum, so another spectrum could not help the
        // over-budget case. The others get a valid one, whose masses 100.0 and 101.0 are the grid
        // ends and drop out, leaving 100.5.
        if (!c.settings.range)
        {
            ASSERT_EQ(Add(*filter, {{100.0, 100.5, 101.0}, Values(3, 1.0)}), 1u);
            EXPECT_EQ(ColumnsOf(ResultOf(*filter)).x, Values{100.5});
        }
    }
}

TEST(GridBins, IntensityWeightedPositionsIgnoreAPointWithoutIntensity)
{
    auto filter = MakeOperation({.selector = 7, .subMode = 1, .offset = 0.0, .range = {{100.0, 102.0}}});
    // Both points fall into the bin of 100.5. The position is (0 * 100.48 + 2 * 100.52) / 2 =
    // 100.52, yet the point without intensity still adds to the count and the occurrences.
    ASSERT_EQ(Add(*filter, {{100.48, 100.52}, {0.0, 2.0}, 1.0, {}, {{7.0, 1.0}}}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.x.size(), 1u);
    EXPECT_EQ(r.x[0], 100.52);
    EXPECT_EQ(r.counts[0], 2.0);
    EXPECT_EQ(r.occurrences[0], 2.0);
    EXPECT_EQ(r.secondary[0], 2.0);
    // Outside sum mode the column takes the factor |w y|: 0 for the first.
    ASSERT_EQ(r.extra.size(), 1u);
    EXPECT_EQ(r.extra[0][0], 2.0 * 1.0 / 2.0);
}

TEST(GridBins, RecordsWithTwelveColumnsSumEveryColumn)
{
    auto filter = MakeOperation({.selector = 6, .subMode = 2, .offset = 0.0, .range = {{100.0, 102.0}}});
    std::vector<Values> columns;
    for (int v = 0; v < 12; ++v)
    {
        // Each column holds values of its own, v and 100 + v, so a column that is skipped or
        // swapped with another shows up in the sums.
        columns.push_back({static_cast<double>(v), 100.0 + v});
    }
    ASSERT_EQ(Add(*filter, {{100.5, 101.5}, {1.0, 1.0}, 1.0, {}, columns}), 1u);
    ASSERT_EQ(Add(*filter, {{100.5, 101.5}, {1.0, 1.0}, 1.0, {}, columns}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.extra.size(), 12u);
    for (size_t v = 0; v < 12; ++v)
    {
        EXPECT_EQ(r.extra[v], (Values{2.0 * static_cast<double>(v), 2.0 * (100.0 + static_cast<double>(v))})) << v;
    }
}

// The spectrum weights 1.0 and -1.0 cancel to 0, while the weighted sum is 4 * 1 - 1 * 1 = 3. The
// sum must come back undivided, not as an infinity.
TEST(RecordResult, AZeroTotalOrRecordWeightDividesNothing)
{
    for (const uint32_t mode : {0u, 1u, 3u})
    {
        SCOPED_TRACE(mode);
        auto filter = MakeOperation({.selector = 6, .subMode = mode, .offset = 0.0, .range = {{100.0, 102.0}}});
        ASSERT_EQ(Add(*filter, {{100.5}, {4.0}, 1.0}), 1u);
        ASSERT_EQ(Add(*filter, {{100.5}, {1.0}, -1.0}), 1u);
        const Columns r = ColumnsOf(ResultOf(*filter));
        ASSERT_EQ(r.y.size(), 1u);
        EXPECT_EQ(r.y[0], 3.0);
    }
}

TEST(ClusterRecords, TheFirstPointJoinsTheSeedWhateverTheDistanceAndZeroIntensitiesAreSkipped)
{
    auto filter = MakeOperation({.selector = 8, .subMode = 2});
    ASSERT_EQ(Add(*filter, {{99.0, 105.0, 300.0}, {0.0, 5.0, 6.0}, 1.0}), 1u);
    // Neither point of this call may leave a record: 400.0 has no intensity, and the weight 0.0
    // takes away that of 500.0. The records and counts of the first call stay as they were.
    ASSERT_EQ(Add(*filter, {{400.0, 500.0}, {0.0, 1.0}, 0.0}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    EXPECT_EQ(r.x, (Values{105.0, 300.0}));
    EXPECT_EQ(r.counts, (Values{1.0, 1.0}));
}

// The point at 100.0 joins the seed, so its weight is |w y| = 4 in each case; only 200.0 is a new
// record and shows the start value. The second call then adds 3 to it, giving 1 + 3 or 6 + 3.
// Sub-mode 2 leaves the column sums undivided.
TEST(ClusterRecords, NewRecordsStartTheirPositionWeightByTheSelector)
{
    struct Case
    {
        uint32_t selector;
        uint32_t mode;
        Values weights;
        Values column;
    };
    // Selector 8 starts a new record's position weight at 1.0 and sums the
    // column unweighted; selector 9 starts it at |w y| and weights the
    // column by it, except in sub-mode 2.
    const std::vector<Case> cases = {
        {8, 3, {4.0, 1.0 + 3.0}, {1.0 / 4.0, (2.0 + 5.0) / 4.0}},
        {9, 3, {4.0, 6.0 + 3.0}, {4.0 * 1.0 / 4.0, (6.0 * 2.0 + 3.0 * 5.0) / 9.0}},
        {9, 2, {4.0, 1.0 + 3.0}, {1.0, 2.0 + 5.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selector * 10 + c.mode);
        auto filter = MakeOperation({.selector = c.selector, .subMode = c.mode});
        ASSERT_EQ(Add(*filter, {{100.0, 200.0}, {4.0, 6.0}, 1.0, {}, {{1.0, 2.0}}}), 1u);
        ASSERT_EQ(Add(*filter, {{200.0}, {3.0}, 1.0, {}, {{5.0}}}), 1u);
        const Columns r = ColumnsOf(ResultOf(*filter));
        EXPECT_EQ(r.x, (Values{100.0, 200.0}));
        // The positions cannot reveal a wrong start value, since both points of the second record
        // lie at 200.0 and any weights average to that; the weight itself has to be compared.
        EXPECT_EQ(r.secondary, c.weights);
        ASSERT_EQ(r.extra.size(), 1u);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_DOUBLE_EQ(r.extra[0][i], c.column[i]) << i;
        }
    }
}

// The first call fixes the number of columns at two. A later call with another number still adds
// its points, but none of its column values: the join leaves 5 and 7 alone, and the new record
// gets a 0 in both, so each column keeps one value per record.
TEST(ClusterRecords, NewRecordsOfACallWithoutTheFixedColumnsStartThemAtZero)
{
    auto filter = MakeOperation({.selector = 8, .subMode = 2});
    ASSERT_EQ(Add(*filter, {{100.0}, {1.0}, 1.0, {}, {{5.0}, {7.0}}}), 1u);
    // One column instead of two: a join at 100 and a new record at 200.
    ASSERT_EQ(Add(*filter, {{100.0, 200.0}, {1.0, 1.0}, 1.0, {}, {{50.0, 60.0}}}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.x, (Values{100.0, 200.0}));
    ASSERT_EQ(r.extra.size(), 2u);
    EXPECT_EQ(r.extra[0], (Values{5.0, 0.0}));
    EXPECT_EQ(r.extra[1], (Values{7.0, 0.0}));
}

TEST(ClusterRecords, TwoSpectraWithTheSamePeaksCountTwoEachInAscendingOrder)
{
    auto filter = MakeOperation({.selector = 9, .subMode = 3});
    Values x;
    for (int i = 0; i < 50; ++i)
    {
        // Steps of 7.5 from 100 are exact in binary, so the averaged positions can be compared for
        // equality with the input.
        x.push_back(100.0 + 7.5 * i);
    }
    ASSERT_EQ(Add(*filter, {x, Values(x.size(), 2.0)}), 1u);
    ASSERT_EQ(Add(*filter, {x, Values(x.size(), 2.0)}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.counts, Values(x.size(), 2.0));
    EXPECT_EQ(r.y, Values(x.size(), 2.0));
}

TEST(RecordResult, ARecordTakesAtMostThreeNeighboursWithinTheTolerance)
{
    // Tolerance 0.2: every point of the first call lies at least 0.2 from
    // the seed at 100.0 and so makes a record of its own, 0.03 from the
    // next.
    auto filter = MakeOperation({.selector = 8, .subMode = 2, .absolute = 0.2});
    // 100.3 is 0.3 from 100.0 and stays apart from it. It then takes 100.33, 100.36 and 100.39;
    // 100.42 is only 0.12 away, but the limit of three is used up, so it starts a result point of
    // its own.
    ASSERT_EQ(Add(*filter, {{100.0, 100.3, 100.33, 100.36, 100.39, 100.42}, Values(6, 1.0)}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.x.size(), 3u);
    EXPECT_EQ(r.x[0], 100.0);
    EXPECT_NEAR(r.x[1], (100.3 + 100.33 + 100.36 + 100.39) / 4.0, 1e-9);
    EXPECT_EQ(r.x[2], 100.42);
    EXPECT_EQ(r.counts, (Values{1.0, 4.0, 1.0}));
    EXPECT_EQ(r.y, (Values{1.0, 4.0, 1.0}));
}

TEST(RecordResult, APeakSplitOverTwoAdjacentBinsGivesOneResultPoint)
{
    // 100.149 falls into the bin of 100.1, 100.151 into that of 100.2; their
    // means lie 0.002 apart.
    auto filter = MakeOperation({.selector = 6, .subMode = 2, .offset = 0.0, .range = {{100.0, 101.0}}});
    ASSERT_EQ(Add(*filter, {{100.149, 100.151, 100.8}, {1.0, 3.0, 1.0}}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.x.size(), 2u);
    // Selector 6 averages positions without the intensities: (100.149 + 100.151) / 2 = 100.15.
    // Weighted by 1 and 3 the mean would be 100.1505, which the tolerance tells apart.
    EXPECT_NEAR(r.x[0], 100.15, 1e-9);
    EXPECT_EQ(r.counts, (Values{2.0, 1.0}));
    EXPECT_EQ(r.y, (Values{4.0, 1.0}));
}

} // namespace
} // namespace KORU::TEST::SEQUENCES
