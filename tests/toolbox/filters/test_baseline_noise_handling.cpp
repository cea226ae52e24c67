// The baseline and noise object over scripted baseline filters: the choice
// of the filter, the segment table, the cursor queries, the floor and the
// noise of successive spectra.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/filters/BaseLineNoiseHandling.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::FILTERS;

namespace
{

// The object after SetParameters with the noise function and the floor and
// a Compute over that many intensities without transformator.
void ComputeWith(CBaseLineNoiseHandling& handling, size_t points, const CFunction& noise, double floor = 0.0)
{
    // Status starts at 0, so the 1 asserted below must have been written by SetParameters. An
    // ASSERT in a void helper leaves only this helper: after a failure here the calling test still
    // goes on to its own checks.
    uint32_t status = 0;
    handling.SetParameters(nullptr, &noise, floor, &status);
    ASSERT_EQ(status, 1u);
    // The intensities are flat because the segment values in these tests come from the noise
    // function at the segment midpoints; only the number of points shapes the table.
    std::vector<double> y(points, 1.0);
    ASSERT_EQ(handling.Compute(&y, {}), 1u);
}

// Installs scripted baselines for the filter types 5, 29 and 8. Tests steer and inspect them
// through BaseLineScript(), which they share with the filters that the handling object makes.
class CNoiseHandling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFunctionObjects();
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        // SetUp runs before each test. Tests below expect counts such as one filter made or one
        // run, so they depend on the script starting afresh here.
        InstallScriptedBaseLine<CMedianBaseLineParameter>(5);
        InstallScriptedBaseLine<CTopHatBaseLineParameter>(29);
        InstallScriptedBaseLine<CHalberdHistBaseLineParameter>(8);
    }
};

} // namespace

// The segment length is points / 100 in whole numbers, but at least 10. The last segment may be
// shorter than the others, and its midpoint is start plus half the length, capped at the number of
// points.
TEST_F(CNoiseHandling, SegmentsAreAHundredthOfTheSpectrumAndAtLeastTenPoints)
{
    struct SCase
    {
        size_t points;
        size_t segments;
        uint32_t lastStart;
        double lastMidpoint;
    };
    // For 1999 points the length is 19: 106 starts, the last 105 * 19 = 1995, and its midpoint,
    // past 2004, is capped to 1999. For 2050 points the length is 20 and the last midpoint 2040 +
    // 10 = 2050 just fits. Five points still give one segment, with the midpoint 0 + 5.
    const SCase cases[] = {
        {2050, 103, 2040, 2050.0}, {50, 5, 40, 45.0}, {5, 1, 0, 5.0}, {1000, 100, 990, 995.0}, {1999, 106, 1995, 1999.0}};
    for (const SCase& c : cases)
    {
        CBaseLineNoiseHandling handling;
        // The default linear function returns its argument, so each segment value is the midpoint
        // itself and can be compared with lastMidpoint.
        ComputeWith(handling, c.points, LinearFunction());
        ASSERT_EQ(handling.GetSegmentStarts().size(), c.segments) << c.points;
        EXPECT_EQ(handling.GetSegmentStarts().back(), c.lastStart) << c.points;
        EXPECT_NEAR(handling.GetSegmentValues().back(), c.lastMidpoint, 1e-9) << c.points;
        EXPECT_EQ(handling.GetSegmentStarts().front(), 0u);
    }
}

// GetSegmentValue looks for the first start that is not below the index and uses the last segment
// when there is none. Index 35 therefore gets the segment starting at 40, not the one from 30 to
// 39 that contains it.
TEST_F(CNoiseHandling, QueriesTakeTheFirstSegmentNotBelowTheIndexAndRestartWhenTheyGoBack)
{
    // 60 points, length 10: starts 0, 10, ..., 50 with the midpoint values
    // 5, 15, ..., 55; value = (midpoint - 5) / 10 makes them 0, 1, ... 5.
    CBaseLineNoiseHandling handling;
    // The floor of -1 lies below the smallest value, 0, so no segment is raised and each value
    // still names its segment.
    ComputeWith(handling, 60, LinearFunction(5.0, 10.0), -1.0);
    ASSERT_EQ(handling.GetSegmentStarts(), (std::vector<uint32_t>{0, 10, 20, 30, 40, 50}));

    struct SQuery
    {
        uint32_t index;
        double value;
    };
    // Ascending: 0 -> the first; 1..10 -> the second; beyond the last start
    // the last. Then back: each index gets what it got in ascending order.
    const SQuery queries[] = {{0, 0.0},  {1, 1.0},  {10, 1.0}, {11, 2.0}, {20, 2.0}, {21, 3.0}, {35, 4.0},
                              {55, 5.0}, {400, 5.0}, {5, 1.0}, {0, 0.0},  {30, 3.0}, {12, 2.0}, {11, 2.0},
                              {10, 1.0}, {31, 4.0}, {29, 3.0}};
    // All queries go to one object because the cursor is carried from call to call. The order
    // matters: 400 puts it on the last segment, and the 5 after it is only answered correctly if
    // the search begins again from the front.
    for (const SQuery& q : queries)
    {
        EXPECT_NEAR(handling.GetSegmentValue(q.index), q.value, 1e-9) << q.index;
    }
    // The last query, 29, left the cursor in the middle of the table. After the reset index 0 must
    // find the first segment again.
    handling.ResetCursor();
    EXPECT_NEAR(handling.GetSegmentValue(0), 0.0, 1e-9);
}

TEST_F(CNoiseHandling, StartsZeroTwentyFortyAnswerTheirQueryTable)
{
    // 2,050 points give starts 0, 20, 40, ...; a function valued 0, 1, 2 at
    // the midpoints 10, 30, 50.
    CBaseLineNoiseHandling handling;
    ComputeWith(handling, 2050, LinearFunction(10.0, 20.0), -1.0);
    EXPECT_NEAR(handling.GetSegmentValue(0), 0.0, 1e-9);
    // Only index 0 meets the start 0. Indices 1 to 20 all reach the start 20, whose midpoint 30
    // gives (30 - 10) / 20 = 1.
    for (uint32_t i = 1; i <= 20; ++i)
    {
        EXPECT_NEAR(handling.GetSegmentValue(i), 1.0, 1e-9) << i;
    }
    for (uint32_t i = 21; i <= 40; ++i)
    {
        EXPECT_NEAR(handling.GetSegmentValue(i), 2.0, 1e-9) << i;
    }
    // Back from 30 to 5: the value 5 has in ascending order.
    EXPECT_NEAR(handling.GetSegmentValue(30), 2.0, 1e-9);
    // The query for 30 moved the cursor to the start 40. A cursor that only went forward would
    // answer 2 here.
    EXPECT_NEAR(handling.GetSegmentValue(5), 1.0, 1e-9);
}

// With neither a filter nor a noise function the table is a single start 0 with the value 1,
// whatever the number of points, and the floor is applied as a maximum: 0.5 leaves 1, 4 makes it
// 4.
TEST_F(CNoiseHandling, WithoutFilterOrFunctionOneSegmentOfOneRaisedToTheFloor)
{
    struct SCase
    {
        double floor;
        double value;
    };
    for (const SCase& c : {SCase{0.0, 1.0}, SCase{0.5, 1.0}, SCase{4.0, 4.0}})
    {
        CBaseLineNoiseHandling handling;
        uint32_t status = 0;
        // The case with floor 0 skips SetParameters on purpose, so it also covers an object that
        // was never set up.
        if (c.floor != 0.0)
        {
            handling.SetParameters(nullptr, nullptr, c.floor, &status);
        }
        std::vector<double> y(300, 1.0);
        EXPECT_EQ(handling.Compute(&y, {}), 1u);
        EXPECT_EQ(handling.GetSegmentStarts(), std::vector<uint32_t>{0});
        // Index 5000 lies far beyond the 300 points; it is no error and gets the last, here the
        // only, segment.
        for (uint32_t i : {0u, 7u, 299u, 5000u})
        {
            EXPECT_EQ(handling.GetSegmentValue(i), c.value) << c.floor;
        }
        EXPECT_FALSE(handling.HasNoiseFunction());
    }
}

TEST_F(CNoiseHandling, NullIntensitiesGive1424AndChangeNothing)
{
    CBaseLineNoiseHandling handling;
    const CFunction constant = ConstantFunction(3.0);
    uint32_t status = 0;
    handling.SetParameters(nullptr, &constant, 0.0, &status);
    std::vector<double> y(100, 1.0);
    ASSERT_EQ(handling.Compute(&y, {}), 1u);
    // The null check comes before the table is touched: the ten segments of the run above, 100
    // points at length 10, and their value 3 are still there afterwards.
    EXPECT_EQ(handling.Compute(nullptr, {}), kBaseLineNoiseNoIntensities);
    EXPECT_EQ(handling.GetSegmentStarts().size(), 10u);
    EXPECT_EQ(handling.GetSegmentValue(50), 3.0);
}

// Walks one object through successive runs with changing script results. Without a noise function
// from the caller, the noise belongs to a single run: it is replaced by the next one and dropped
// when the filter fails.
TEST_F(CNoiseHandling, FilterNoiseAndLevelAreTakenFromEachRun)
{
    CBaseLineNoiseHandling handling;
    CMedianBaseLineParameter median;
    uint32_t status = 0;
    handling.SetParameters(&median, nullptr, 0.0, &status);
    ASSERT_EQ(status, 1u);

    // A result with only a level: one segment of the level.
    BaseLineScript().level = 6.0;
    std::vector<double> y(500, 1.0);
    ASSERT_EQ(handling.Compute(&y, {}), 1u);
    EXPECT_EQ(BaseLineScript().runs, 1);
    // No transformator was given, so the filter gets a null x. The y it sees is the caller's own
    // vector and not a copy, so a filter can change the intensities in place.
    EXPECT_EQ(BaseLineScript().x, nullptr);
    EXPECT_EQ(BaseLineScript().y, &y);
    // The level counts only while the result has no noise function; then 500 points still give one
    // segment instead of 50.
    EXPECT_EQ(handling.GetSegmentStarts().size(), 1u);
    EXPECT_EQ(handling.GetSegmentValue(10), 6.0);

    // The noise function of the result: a second spectrum gets the noise of
    // its own run, and the segments do not pile up.
    BaseLineScript().noise = ConstantFunction(2.0);
    BaseLineScript().baseline = ConstantFunction(1.0);
    ASSERT_EQ(handling.Compute(&y, {}), 1u);
    EXPECT_TRUE(handling.HasNoiseFunction());
    EXPECT_TRUE(handling.HasBaselineFunction());
    // 500 / 100 = 5 is raised to the minimum length 10, which gives 50 segments.
    EXPECT_EQ(handling.GetSegmentStarts().size(), 50u);
    EXPECT_EQ(handling.GetSegmentValue(250), 2.0);
    BaseLineScript().noise = ConstantFunction(9.0);
    std::vector<double> second(500, 1.0);
    ASSERT_EQ(handling.Compute(&second, {}), 1u);
    // Still 50 and not 100: each run builds the table anew instead of appending to it.
    EXPECT_EQ(handling.GetSegmentStarts().size(), 50u);
    EXPECT_EQ(handling.GetSegmentValue(250), 9.0);

    // A failing filter passes its status; its earlier noise is not reused.
    BaseLineScript().filterStatus = 1501;
    EXPECT_EQ(handling.Compute(&second, {}), 1501u);
    EXPECT_FALSE(handling.HasNoiseFunction());
    // After the failure the value is the default 1, neither the 9 of the run before nor the level
    // 6 that the script still holds.
    EXPECT_EQ(handling.GetSegmentValues(), std::vector<double>{1.0});
    BaseLineScript().filterStatus = 1;
    // The filter status is back at 1, so the 61 can only come from the result status. Both steps
    // must succeed for Compute to return 1.
    BaseLineScript().resultStatus = 61;
    EXPECT_EQ(handling.Compute(&second, {}), 61u);
}

// A noise function given to SetParameters takes precedence over the one in the filter's result, so
// the segments show 4 and not 9.
TEST_F(CNoiseHandling, CallersNoiseFunctionServesEverySpectrumWhateverTheFilterGives)
{
    CBaseLineNoiseHandling handling;
    CMedianBaseLineParameter median;
    const CFunction given = ConstantFunction(4.0);
    uint32_t status = 0;
    handling.SetParameters(&median, &given, 0.0, &status);
    BaseLineScript().noise = ConstantFunction(9.0);
    std::vector<double> y(100, 1.0);
    ASSERT_EQ(handling.Compute(&y, {}), 1u);
    EXPECT_EQ(handling.GetSegmentValue(40), 4.0);
    BaseLineScript().filterStatus = 1501;
    EXPECT_EQ(handling.Compute(&y, {}), 1501u);
    // The failing run reports 1501 but keeps the caller's function, whereas a function taken from
    // a result is lost in the same situation.
    EXPECT_TRUE(handling.HasNoiseFunction());
    EXPECT_EQ(handling.GetSegmentValue(40), 4.0);

    // Without a function in the next set-up there is none.
    handling.SetParameters(&median, nullptr, 0.0, &status);
    // Each SetParameters call replaces the caller's function as well, so a null pointer removes it
    // at once, before any Compute.
    EXPECT_FALSE(handling.HasNoiseFunction());
}

TEST_F(CNoiseHandling, SegmentValuesBelowTheFloorAreRaised)
{
    CBaseLineNoiseHandling handling;
    // 40 points give the length 10 and the midpoints 5, 15, 25 and 35. With the floor 12 only the
    // first is raised; the others pass unchanged.
    ComputeWith(handling, 40, LinearFunction(), 12.0);
    const std::vector<double> expected = {12.0, 15.0, 25.0, 35.0};
    ASSERT_EQ(handling.GetSegmentValues().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(handling.GetSegmentValues()[i], expected[i], 1e-9) << i;
    }
}

// With a transformator the noise function is evaluated at the mass of the midpoint, not at its
// index. The segments themselves are still cut by index.
TEST_F(CNoiseHandling, MidpointsBecomeMassesThroughTheTransformator)
{
    std::vector<double> x(200);
    for (size_t i = 0; i < x.size(); ++i)
    {
        x[i] = 500.0 + 0.5 * static_cast<double>(i);
    }
    const TransformatorPtr transformator = CreateLinearCalibrationFromAxis(&x, x.size());
    ASSERT_TRUE(transformator);
    CBaseLineNoiseHandling handling;
    const CFunction line = LinearFunction();
    uint32_t status = 0;
    handling.SetParameters(nullptr, &line, 0.0, &status);
    std::vector<double> y(200, 1.0);
    ASSERT_EQ(handling.Compute(&y, transformator), 1u);
    ASSERT_EQ(handling.GetSegmentValues().size(), 20u);
    // 200 points have the minimum length 10. The first midpoint, index 5, is the mass 500 + 0.5 *
    // 5 = 502.5, and the last, index 195, is 597.5.
    EXPECT_NEAR(handling.GetSegmentValues()[0], 502.5, 1e-9);
    EXPECT_NEAR(handling.GetSegmentValues()[19], 500.0 + 0.5 * 195.0, 1e-9);
}

TEST_F(CNoiseHandling, ComputeWithCalibratorIsComputeWithItsTransformator)
{
    const CCalibrator calibrator = TOFCalibrator();
    // The calibrator is converted here by hand to have a reference for what ComputeWithCalibrator
    // must arrive at.
    const TransformatorPtr transformator = Koru::WUN::Transformation::ToTransformator(calibrator);
    ASSERT_TRUE(transformator);
    const CFunction line = LinearFunction();
    uint32_t status = 0;
    CBaseLineNoiseHandling byCalibrator;
    CBaseLineNoiseHandling byTransformator;
    byCalibrator.SetParameters(nullptr, &line, 0.0, &status);
    byTransformator.SetParameters(nullptr, &line, 0.0, &status);
    std::vector<double> y(3000, 1.0);
    ASSERT_EQ(byCalibrator.ComputeWithCalibrator(&y, calibrator), 1u);
    ASSERT_EQ(byTransformator.Compute(&y, transformator), 1u);
    // Exact equality is wanted, not closeness: both ways must evaluate the function at the very
    // same masses. 3000 points have the length 30, hence the index 15 below.
    EXPECT_EQ(byCalibrator.GetSegmentValues(), byTransformator.GetSegmentValues());
    EXPECT_NEAR(byCalibrator.GetSegmentValues()[0], transformator->IndexToMass(15), 1e-6);
}

TEST_F(CNoiseHandling, BaselineParameterTypeChoosesTheFilter)
{
    struct SCase
    {
        const CParameter* parameter;
        uint32_t filterType;
    };
    const CMedianBaseLineParameter median;
    const CTopHatBaseLineParameter topHat;
    const CHalberdHistBaseLineParameter ionTrap;
    const CTangentialBaseLineParameter tangential;
    const CMeanBaselineParameter mean;
    CBaseLineNoiseHandling handling;
    // One object runs through the cases in order, and each depends on the one before. Tangential
    // and mean parameters have no filter of their own and keep the median's 5; the null parameter
    // drops the filter, so the same tangential parameter then finds none to keep.
    const SCase cases[] = {
        {&median, 5}, {&tangential, 5}, {&mean, 5}, {&topHat, 29}, {&ionTrap, 8}, {nullptr, 0}, {&tangential, 0},
    };
    for (const SCase& c : cases)
    {
        uint32_t status = 0;
        handling.SetParameters(c.parameter, nullptr, 0.0, &status);
        EXPECT_EQ(status, 1u);
        uint32_t type = 0;
        const bool held = handling.GetFilterType(type);
        EXPECT_EQ(held, c.filterType != 0) << c.filterType;
        EXPECT_EQ(type, c.filterType);
    }
}

TEST_F(CNoiseHandling, SameParameterTypeKeepsTheFilterAndHandsItTheParameter)
{
    CBaseLineNoiseHandling handling;
    CMedianBaseLineParameter median;
    median.SetPercentile(0.25);
    uint32_t status = 0;
    handling.SetParameters(&median, nullptr, 0.0, &status);
    // Changes the caller's object only; the second SetParameters call is what brings 0.75 to the
    // filter. The count of one made filter shows that it was reused.
    median.SetPercentile(0.75);
    handling.SetParameters(&median, nullptr, 0.0, &status);
    EXPECT_EQ(BaseLineScript().made, 1);
    std::vector<double> y(100, 1.0);
    // The script's parameter is read after a run, which shows the parameter the filter really
    // worked with.
    handling.Compute(&y, {});
    double percentile = 0.0;
    ASSERT_NE(BaseLineScript().parameter, nullptr);
    EXPECT_TRUE(dynamic_cast<const CMedianBaseLineParameter&>(*BaseLineScript().parameter).GetPercentile(percentile));
    EXPECT_EQ(percentile, 0.75);

    // A refused parameter passes the filter's status on.
    BaseLineScript().parameterStatus = 1940;
    handling.SetParameters(&median, nullptr, 0.0, &status);
    EXPECT_EQ(status, 1940u);
}

// Covers copy construction and assignment alike. The source lives on the heap so that it can be
// destroyed before the copies are used.
TEST_F(CNoiseHandling, CopyHasAFilterOfItsOwnAndTheSameTable)
{
    auto source = std::make_unique<CBaseLineNoiseHandling>();
    CTopHatBaseLineParameter topHat;
    topHat.SetClipNegative(true);
    const CFunction given = ConstantFunction(3.0);
    uint32_t status = 0;
    source->SetParameters(&topHat, &given, 0.5, &status);
    std::vector<double> y(100, 1.0);
    ASSERT_EQ(source->Compute(&y, {}), 1u);
    // Moves the source's cursor away from the start, so the copies are taken from an object in the
    // middle of its queries.
    source->GetSegmentValue(55);

    CBaseLineNoiseHandling copy(*source);
    CBaseLineNoiseHandling assigned;
    assigned = *source;
    // From here on a copy that still leaned on the source's filter or table would be using freed
    // memory.
    source.reset();
    for (CBaseLineNoiseHandling* h : {&copy, &assigned})
    {
        uint32_t type = 0;
        EXPECT_TRUE(h->GetFilterType(type));
        EXPECT_EQ(type, 29u);
        EXPECT_EQ(h->GetSegmentStarts().size(), 10u);
        EXPECT_EQ(h->GetMinNoise(), 0.5);
        EXPECT_EQ(h->GetSegmentValue(60), 3.0);
        // Clears what an earlier run left in the shared script, so the parameter checked below
        // must come from this copy's own filter.
        BaseLineScript().parameter.reset();
        EXPECT_EQ(h->Compute(&y, {}), 1u);
        bool clip = false;
        ASSERT_NE(BaseLineScript().parameter, nullptr);
        EXPECT_TRUE(dynamic_cast<const CTopHatBaseLineParameter&>(*BaseLineScript().parameter).GetClipNegative(clip));
        EXPECT_TRUE(clip);
    }
}
