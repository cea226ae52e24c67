// The common axis of the sequence operation filter (selectors 0, 1, 2, 4)
// and its axis result: growth below and above, binning, point-by-point
// addition, interpolation, centroids, sub-modes and the memory budget.
#include "SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace KORU::TEST::SEQUENCES
{
namespace
{

// x0, x0 + 0.1, ... (n points), computed from integer tenths so that grid
// points are exact tenths.
Values Tenths(int first, int n)
{
    Values x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        x[static_cast<size_t>(i)] = (first + i) / 10.0;
    }
    return x;
}

long Key(double mass)
{
    // Rounding to whole tenths lets masses that differ by floating-point noise share one map key:
    // 100.3 and 100.3000000001 both give 1003.
    return std::lround(mass * 10.0);
}

TEST(CommonAxis, OneSpectrumOnTheParametersCalibrationGivesItsWeightedIntensitiesAndTheCalibration)
{
    // The masses are taken from the calibration itself at indices 0 to 199, so the spectrum's
    // points coincide with the axis points and nothing has to be interpolated or binned.
    const TransformatorPtr tof = TOFAxis();
    std::vector<uint32_t> indices(200);
    for (uint32_t i = 0; i < indices.size(); ++i)
    {
        indices[i] = i;
    }
    Values x;
    tof->IndicesToMasses(indices, x);
    Values y(x.size());
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] = 3.0 + std::sin(0.1 * static_cast<double>(i));
    }
    auto filter = MakeOperation({.selector = 2, .subMode = 2, .calibration = tof});
    EXPECT_EQ(Add(*filter, {x, y, 2.5, tof}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.x, x);
    ASSERT_EQ(r.y.size(), y.size());
    for (size_t i = 0; i < y.size(); ++i)
    {
        // Sub-mode 2 gives the weighted sum without dividing by any weight, and with one spectrum
        // that is a single product, so the comparison can be exact.
        EXPECT_EQ(r.y[i], 2.5 * y[i]) << i;
    }
    EXPECT_EQ(r.occurrences, Values(x.size(), 1.0));
    // Point by point: no contribution is counted.
    EXPECT_EQ(r.counts, Values(x.size(), 0.0));
    TransformatorPtr calibration;
    ASSERT_TRUE(ResultOf(*filter).GetCalibrationTransformator(calibration));
    EXPECT_TRUE(calibration->IsEqual(tof));
}

// Spectra on a 0.1 grid fed one after the other by nearest-point binning:
// each sum sits at its own mass, however often the axis grew below, with a
// result taken after every spectrum (which moves the index offset into the
// calibration) or only at the end.
TEST(CommonAxis, GrowthBelowKeepsEverySumAtItsMass)
{
    struct Step
    {
        int firstTenth;
        int points;
    };
    // In masses these run 100.0-101.0, 99.5-100.2, 98.7-100.6, 97.0-97.4 and 100.3-104.2. Three of
    // them extend the axis below, the last one above, and 97.5 to 98.6 is covered by no spectrum
    // and has to stay zero.
    const std::vector<Step> steps = {{1000, 11}, {995, 8}, {987, 20}, {970, 5}, {1003, 40}};
    for (const bool everyStep : {false, true})
    {
        SCOPED_TRACE(everyStep ? "result after every spectrum" : "result at the end");
        auto filter = MakeOperation({.selector = 1, .subMode = 2});
        std::map<long, double> expected;
        double scale = 1.0;
        for (size_t k = 0; k < steps.size(); ++k)
        {
            const Values x = Tenths(steps[k].firstTenth, steps[k].points);
            Values y(x.size());
            for (size_t i = 0; i < x.size(); ++i)
            {
                // The value depends on the mass and the scale on the spectrum, so a sum that slips
                // by one point or misses a spectrum shows up. Mass 100.0 has 1000 % 97 + 1 = 31
                // and is hit by the first three spectra, giving 31 + 310 + 3100 = 3441.
                y[i] = scale * static_cast<double>(Key(x[i]) % 97 + 1);
                expected[Key(x[i])] += y[i];
            }
            scale *= 10.0;
            ASSERT_EQ(Add(*filter, {x, y}), 1u);
            // Without a result in between, the filter has to carry all the growth below until the
            // last spectrum is in.
            if (!everyStep && k + 1 < steps.size())
            {
                continue;
            }
            const Columns r = ColumnsOf(ResultOf(*filter));
            ASSERT_FALSE(r.x.empty());
            EXPECT_EQ(Key(r.x.front()), expected.begin()->first);
            EXPECT_EQ(Key(r.x.back()), expected.rbegin()->first);
            // The axis has no holes even where no spectrum lies: at the end it runs from 970 to
            // 1042 tenths, which is 73 points.
            EXPECT_EQ(r.x.size(), static_cast<size_t>(expected.rbegin()->first - expected.begin()->first + 1));
            for (size_t i = 0; i < r.x.size(); ++i)
            {
                // A key without an entry is an axis point in the gap between spectra, where zero
                // is expected.
                const auto hit = expected.find(Key(r.x[i]));
                EXPECT_NEAR(r.x[i], static_cast<double>(Key(r.x[i])) / 10.0, 1e-9);
                EXPECT_DOUBLE_EQ(r.y[i], hit == expected.end() ? 0.0 : hit->second) << r.x[i];
            }
        }
    }
}

TEST(CommonAxis, ResultIndexIGivesAxisMassIAfterGrowthBelow)
{
    const TransformatorPtr tof = TOFAxis();
    struct Case
    {
        const char* name;
        OpSettings settings;
        std::vector<Values> spectra;
    };
    // The spectra descend, so index 0 stands for a new mass after each one: 500.0, then 487.0,
    // then 470.0 on the linear axis. The TOF case repeats this where the spacing between points is
    // not constant.
    const std::vector<Case> cases = {
        {"linear creator axis", {.selector = 2, .subMode = 2},
         {Tenths(5000, 30), Tenths(4870, 20), Tenths(4700, 10)}},
        {"TOF axis", {.selector = 2, .subMode = 2, .calibration = tof},
         {MassesOf(tof, 3000, 50), MassesOf(tof, 2900, 30), MassesOf(tof, 2500, 20)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto filter = MakeOperation(c.settings);
        for (const Values& x : c.spectra)
        {
            ASSERT_EQ(Add(*filter, {x, Values(x.size(), 1.0)}), 1u);
            const CSpectraSeqFilterResult result = ResultOf(*filter);
            const Columns r = ColumnsOf(result);
            TransformatorPtr calibration;
            ASSERT_TRUE(result.GetCalibrationTransformator(calibration));
            // Callers count result points from 0, so growth below has to be worked into the
            // calibration handed out and must not remain as an index offset they would need to
            // know about.
            EXPECT_EQ(calibration->GetIndexOffset(), 0.0);
            for (size_t i = 0; i < r.x.size(); ++i)
            {
                // The tolerance is relative to the mass, since the rounding of the conversion
                // grows with it.
                EXPECT_NEAR(calibration->IndexToMass(static_cast<int32_t>(i)), r.x[i], 1e-9 * r.x[i]) << i;
            }
        }
    }
}

TEST(CommonAxis, ATopWithinTheRoundingOfAnAxisMassAddsNoPoint)
{
    struct Case
    {
        double top;
        size_t points;
    };
    // The axis ends at 101.0 before the second spectrum. A top 5e-9 above counts as that point,
    // but 1e-6 above already adds 101.1. Growth rounds up and not to the nearest point, which is
    // why 101.04 adds one although it lies closer to 101.0.
    for (const Case& c : std::vector<Case>{{101.0, 11}, {101.0 + 5e-9, 11}, {101.0 + 1e-6, 12}, {101.04, 12},
                                           {101.06, 12}})
    {
        SCOPED_TRACE(c.top);
        auto filter = MakeOperation({.selector = 1, .subMode = 2});
        ASSERT_EQ(Add(*filter, {Tenths(1000, 11), Values(11, 1.0)}), 1u);
        ASSERT_EQ(Add(*filter, {{100.5, c.top}, {1.0, 1.0}}), 1u);
        EXPECT_EQ(ColumnsOf(ResultOf(*filter)).x.size(), c.points);
    }
}

TEST(CommonAxis, BinningCountsTwoPointsOfOneSpectrumOnTheirSharedAxisPoint)
{
    auto filter = MakeOperation({.selector = 1, .subMode = 3});
    ASSERT_EQ(Add(*filter, {Tenths(1000, 11), Values(11, 0.0)}), 1u);
    // On the 0.1 grid 100.28 and 100.31 both round to 100.3, which is index 3, and 100.7 goes to
    // index 7.
    ASSERT_EQ(Add(*filter, {{100.28, 100.31, 100.7}, {4.0, 6.0, 1.0}, 2.0}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.x.size(), 11u);
    EXPECT_EQ(r.counts[3], 3.0) << "the zero of the first spectrum and the two points";
    // Sub-mode 3: the weighted sum by the point's own weight sum.
    EXPECT_DOUBLE_EQ(r.y[3], (2.0 * 4.0 + 2.0 * 6.0) / (1.0 + 2.0 + 2.0));
    // The secondary column sums the intensities without their weight: 0 + 4 + 6 = 10.
    EXPECT_DOUBLE_EQ(r.secondary[3], 10.0);
    // One point of weight 2 joined the first spectrum's zero of weight 1, so the mean is 2 * 1 /
    // (1 + 2).
    EXPECT_DOUBLE_EQ(r.y[7], 2.0 / 3.0);
}

TEST(CommonAxis, SubModeZeroOnlyGrowsTheAxisButCountsTheWeight)
{
    auto filter = MakeOperation({.selector = 1, .subMode = 0});
    ASSERT_EQ(Add(*filter, {Tenths(1000, 11), Values(11, 5.0), 1.0}), 1u);
    // The second spectrum starts at 99.0, so the axis runs from 99.0 to 101.0 in 21 points and
    // mass 100.0 moves to index 10.
    ASSERT_EQ(Add(*filter, {Tenths(990, 5), Values(5, 5.0), 3.0}), 1u);
    Columns r = ColumnsOf(ResultOf(*filter));
    EXPECT_EQ(r.x.size(), 21u);
    EXPECT_EQ(r.y, Values(21, 0.0));
    EXPECT_EQ(r.counts, Values(21, 0.0));
    // The total weight grew with both: a later sub-mode 1 divides by 5.
    uint32_t status = 0;
    // Changing the parameter in mid-run keeps the axis and the total weight gathered so far.
    filter->SetParameter(MakeParameter({.selector = 1, .subMode = 1}), &status);
    ASSERT_EQ(status, 1u);
    ASSERT_EQ(Add(*filter, {{100.0}, {10.0}, 1.0}), 1u);
    r = ColumnsOf(ResultOf(*filter));
    // The divisor is 1 + 3 from the sub-mode 0 spectra plus the 1 of this one. Sub-mode 1 divides
    // by the weight of the whole run, although the first two spectra added no intensity.
    EXPECT_DOUBLE_EQ(r.y[10], 10.0 / 5.0);
}

TEST(CommonAxis, UnsetAndUnlistedSelectorsAccumulateNothingOnAGrowingAxis)
{
    // An unset selector and numbers outside the known ones are no error: the spectra are accepted
    // with status 1 and merely leave no intensity behind.
    for (const std::optional<uint32_t> selector : {std::optional<uint32_t>{}, std::optional<uint32_t>{0u},
                                                   std::optional<uint32_t>{10u}, std::optional<uint32_t>{4000000000u}})
    {
        auto filter = MakeOperation({.selector = selector, .subMode = 2});
        ASSERT_EQ(Add(*filter, {Tenths(1000, 11), Values(11, 5.0)}), 1u);
        ASSERT_EQ(Add(*filter, {Tenths(1015, 3), Values(3, 5.0)}), 1u);
        const Columns r = ColumnsOf(ResultOf(*filter));
        // From 100.0 to 101.7, the gap between 101.0 and 101.5 included.
        EXPECT_EQ(r.x.size(), 18u);
        EXPECT_EQ(r.y, Values(18, 0.0));
    }
}

TEST(CommonAxis, TheParametersXRangeOnlyWidensTheFirstRange)
{
    struct Case
    {
        std::optional<double> start;
        std::optional<double> end;
        double low;
        double high;
    };
    // The first spectrum covers 100.0 to 101.0. A limit outside that range moves the end of the
    // axis, while a limit inside it, such as 100.5, cuts nothing off.
    for (const Case& c : std::vector<Case>{{90.0, std::nullopt, 90.0, 101.0},
                                           {100.5, std::nullopt, 100.0, 101.0},
                                           {std::nullopt, 102.0, 100.0, 102.0},
                                           {std::nullopt, 100.5, 100.0, 101.0}})
    {
        // A new filter for each case, because the limits matter when the first spectrum lays out
        // the axis.
        auto filter = MakeOperation({.selector = 1, .subMode = 2, .rangeStart = c.start, .rangeEnd = c.end});
        ASSERT_EQ(Add(*filter, {Tenths(1000, 11), Values(11, 1.0)}), 1u);
        const Columns r = ColumnsOf(ResultOf(*filter));
        EXPECT_NEAR(r.x.front(), c.low, 1e-9);
        EXPECT_NEAR(r.x.back(), c.high, 1e-9);
    }
}

TEST(CommonAxis, InterpolationSharesTheFirstIntervalAndAOnePointSpectrumFeedsItsNearestPoint)
{
    auto filter = MakeOperation({.selector = 2, .subMode = 2});
    ASSERT_EQ(Add(*filter, {Tenths(1000, 11), Values(11, 0.0)}), 1u);
    // 100.1 lies inside the first sample interval, 100.5 within half a
    // step above the last mass.
    ASSERT_EQ(Add(*filter, {{100.06, 100.26, 100.46}, {10.0, 20.0, 30.0}}), 1u);
    Columns r = ColumnsOf(ResultOf(*filter));
    // The samples rise by 50 per mass unit, so 100.1 gets 10 + 0.04 * 50 = 12 and 100.3 gets 20 +
    // 0.04 * 50 = 22. At 100.5 the last sample's 30 is taken over unchanged. The axis point 100.0
    // is 0.06 below the first sample, more than half a step, and gets nothing.
    const Values expected = {0.0, 12.0, 17.0, 22.0, 27.0, 30.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    ASSERT_EQ(r.y.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(r.y[i], expected[i], 1e-9) << i;
    }

    auto single = MakeOperation({.selector = 2, .subMode = 2});
    ASSERT_EQ(Add(*single, {Tenths(1000, 11), Values(11, 0.0)}), 1u);
    // With one point there is no interval to interpolate in, so the whole 7 goes to the nearest
    // axis point, 100.3 at index 3, and to no other.
    ASSERT_EQ(Add(*single, {{100.33}, {7.0}}), 1u);
    r = ColumnsOf(ResultOf(*single));
    Values one(11, 0.0);
    one[3] = 7.0;
    EXPECT_EQ(r.y, one);
}

TEST(CommonAxis, InterpolationGivesPointsOutsideTheSpectrumItsEndsOnlyWithinHalfAStep)
{
    auto filter = MakeOperation({.selector = 2, .subMode = 2});
    ASSERT_EQ(Add(*filter, {Tenths(1000, 11), Values(11, 0.0)}), 1u);
    // 100.2 lies within half a step below 100.24, 100.8 within half a step
    // above 100.76; 100.1 and 100.9 do not.
    ASSERT_EQ(Add(*filter, {{100.24, 100.76}, {4.0, 8.0}}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    EXPECT_DOUBLE_EQ(r.y[1], 0.0);
    EXPECT_DOUBLE_EQ(r.y[2], 4.0);
    EXPECT_DOUBLE_EQ(r.y[8], 8.0);
    EXPECT_DOUBLE_EQ(r.y[9], 0.0);
    // 100.5 is the middle of the interval, hence the mean of 4 and 8.
    EXPECT_NEAR(r.y[5], 6.0, 1e-9);
    // 100.3 lies 0.06 into an interval that is 0.52 wide and rises by 4, which gives about 4.46.
    EXPECT_NEAR(r.y[3], 4.0 + 4.0 * 0.06 / 0.52, 1e-9);
}

TEST(CommonAxis, CentroidsUseTheFirstSpectrumsOffsetAndEmptyPointsReportTheirGridMass)
{
    struct Case
    {
        const char* name;
        Values x;
        Values y;
        // The grid mass whose point takes 100.3 (offset 0.3, or none).
        double binOf1003;
    };
    // In the second case the weights sum to -1 - 1 + 1 = -1. In the third they sum to 0.5, but the
    // negative weight far from the others makes the weighted spread negative. In both, the grid
    // stays unshifted and 100.3 falls on its own grid point.
    const std::vector<Case> cases = {
        {"offset 0.3", {100.3, 101.3, 102.3}, {1.0, 1.0, 1.0}, 100.0},
        {"weights summing to zero or below give no offset", {100.3, 101.3, 102.8}, {-1.0, -1.0, 1.0}, 100.3},
        {"a negative spread gives no offset", {100.3, 101.3, 102.8}, {1.0, 1.0, -1.5}, 100.3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto filter = MakeOperation({.selector = 4, .subMode = 2});
        ASSERT_EQ(Add(*filter, {c.x, c.y}), 1u);
        // Growth below: its empty points report their grid masses too.
        ASSERT_EQ(Add(*filter, {{99.0, 99.3}, {0.0, 0.0}}), 1u);
        const Columns r = ColumnsOf(ResultOf(*filter));
        // The lowest point holds a zero intensity: its centroid is its grid
        // mass.
        const double base = r.x.front();
        for (size_t i = 0; i < r.x.size(); ++i)
        {
            const double grid = base + 0.1 * static_cast<double>(i);
            // Points that received a non-zero intensity report a weighted centroid and are passed
            // over. The absolute value matters, since the second and third cases feed negative
            // intensities. A point that was hit with zero intensity has nothing to weight by, so
            // it has to show its grid mass just like one never hit.
            if (r.counts[i] > 0.0 && std::fabs(r.y[i]) > 0.0)
            {
                continue;
            }
            EXPECT_NEAR(r.x[i], grid, 1e-9) << i;
        }
        // The index is counted from the lowest point of the result, because the second spectrum
        // has extended the axis below the first one.
        const size_t bin = static_cast<size_t>(std::lround((c.binOf1003 - base) * 10.0));
        EXPECT_EQ(r.counts[bin], 1.0);
        EXPECT_NEAR(r.x[bin], 100.3, 1e-9) << "the centroid takes the unshifted mass";
    }
}

TEST(CommonAxis, ExtraColumnsAreSummedOnlyWhenEveryColumnFits)
{
    auto filter = MakeOperation({.selector = 1, .subMode = 1});
    const Values x = Tenths(1000, 3);
    ASSERT_EQ(Add(*filter, {x, {1.0, 2.0, 3.0}, 1.0, {}, {{1.0, 1.0, 1.0}, {5.0, 6.0, 7.0}}}), 1u);
    // A column too short: the intensities count, the columns do not.
    ASSERT_EQ(Add(*filter, {x, {1.0, 1.0, 1.0}, 1.0, {}, {{9.0, 9.0, 9.0}, {9.0, 9.0}}}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.extra.size(), 2u);
    // Sub-mode 1 divides by the total weight 2, so the middle point gives (2 + 1) / 2 = 1.5 with
    // both spectra counted.
    EXPECT_EQ(r.y, (Values{1.0, 1.5, 2.0}));
    // The second spectrum's first column had the right length, yet it is left out along with the
    // short one. Its weight still divides, which turns 1 into 0.5 here and 5 into 2.5 in the next
    // column.
    EXPECT_EQ(r.extra[0], (Values{0.5, 0.5, 0.5}));
    EXPECT_EQ(r.extra[1], (Values{2.5, 3.0, 3.5}));
}

TEST(CommonAxis, EmptyMismatchedAndOverBudgetSpectraLeaveEverySumAsItWas)
{
    auto filter = MakeOperation({.selector = 1, .subMode = 2});
    // A first spectrum over ten billion default steps is refused whole.
    EXPECT_EQ(Add(*filter, {{0.0, 1e9}, {1.0, 1.0}}), 1902u);
    EXPECT_TRUE(ColumnsOf(ResultOf(*filter)).x.empty());
    // The refused spectrum left no axis behind, so this one is the first and lays it out.
    ASSERT_EQ(Add(*filter, {Tenths(1000, 11), Values(11, 2.0)}), 1u);
    const Columns before = ColumnsOf(ResultOf(*filter));
    struct Case
    {
        const char* name;
        Feed feed;
        uint32_t status;
    };
    // Empty and mismatched input is passed over with status 1, so the status alone does not tell a
    // caller that nothing was added. The far spectrum would need about five billion points; it is
    // refused whole, and its point at 100.0, which lies on the existing axis, is not added either.
    const std::vector<Case> cases = {
        {"empty", {{}, {}}, 1u},
        {"mismatched", {{100.0, 100.1}, {1.0}}, 1u},
        {"far above", {{100.0, 5e8}, {1.0, 1.0}}, 1902u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Add(*filter, c.feed), c.status);
        const Columns after = ColumnsOf(ResultOf(*filter));
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.counts, before.counts);
    }
    // A point without a finite mass is passed over, the others count.
    ASSERT_EQ(Add(*filter, {{std::nan(""), 100.0}, {1.0, 1.0}}), 1u);
    const Columns after = ColumnsOf(ResultOf(*filter));
    // Index 0 is mass 100.0, the finite point that follows the NaN.
    EXPECT_EQ(after.y[0], before.y[0] + 1.0);
    EXPECT_EQ(after.counts[0], before.counts[0] + 1.0);
    std::vector<double> x{100.0};
    uint32_t status = 0;
    // A null intensity vector is reported with 1903, unlike the length mismatch above, which
    // passes with 1.
    filter->FilterWithData(&x, nullptr, CSpectrumDataParameter(), &status);
    EXPECT_EQ(status, 1903u);
}

TEST(CommonAxis, ASelectorOfAnotherGroupAfterTheFirstSpectrumFindsNoLayoutAndIsRefused)
{
    auto filter = MakeOperation({.selector = 1, .subMode = 2});
    ASSERT_EQ(Add(*filter, {Tenths(1000, 11), Values(11, 1.0)}), 1u);
    for (const uint32_t selector : {3u, 5u, 6u, 7u, 8u, 9u})
    {
        SCOPED_TRACE(selector);
        uint32_t status = 0;
        filter->SetParameter(MakeParameter({.selector = selector, .subMode = 2}), &status);
        // The parameter itself is accepted; the refusal comes with the next spectrum, because the
        // data gathered so far were laid out for another group of selectors.
        ASSERT_EQ(status, 1u);
        EXPECT_EQ(Add(*filter, {{100.5, 100.6}, {1.0, 1.0}}), 1902u);
    }
    // Selector 2 works on the same axis.
    uint32_t status = 0;
    filter->SetParameter(MakeParameter({.selector = 2, .subMode = 2}), &status);
    ASSERT_EQ(Add(*filter, {{100.5}, {4.0}}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    // The first spectrum's 1 plus 4. The six refused spectra also had a point of intensity 1 at
    // 100.5, and none of it arrived.
    EXPECT_EQ(r.y[5], 5.0);
    EXPECT_EQ(r.y[4], 1.0);
}

} // namespace
} // namespace KORU::TEST::SEQUENCES
