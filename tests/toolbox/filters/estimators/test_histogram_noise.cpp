// What the three histogram noise estimators share: the floor ramp, the
// segment counts, the noise function and the standard mapping from the
// histogram-noise settings.
#include "tests/toolbox/filters/estimators/EstimatorTestSupport.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/estimators/HistogramNoiseV1.h"
#include "toolbox/filters/estimators/HistogramNoiseV2.h"
#include "toolbox/filters/estimators/HistogramNoiseV3.h"

#include "tests/toolbox/filters/estimators/fixtures/estimator_fixtures.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace KORU::QOR;
using namespace KORU::QOR::TEST;

// One row of the ramp table: a single level at a single position, so each row checks one branch of
// the ramp by itself.
struct RampCase
{
    const char* name;
    // Element 1 is the bound, element 2 the position where it applies in full, element 3 the
    // position where it has faded to nothing. The rows with a nonzero element 0, or with a length
    // other than four, expect the level back unchanged.
    std::vector<double> ramp;
    double position;
    double level;
    // The larger of the incoming level and the bound scaled by the position's place between zero
    // point and full point, held within 0 and 1. At 150 with {0, 5, 200, 100} that is 5 * (150 -
    // 100) / (200 - 100) = 2.5. On the falling ramp at 250 it is 4 * (250 - 300) / (100 - 300) =
    // 1.
    double expected;
};

TEST(NoiseFloorRamp, RaisesLevelsToTheBoundAtTheirPosition)
{
    const std::vector<RampCase> cases = {
        {"beyond the full point", {0.0, 5.0, 200.0, 100.0}, 250.0, 1.0, 5.0},
        {"on the rise", {0.0, 5.0, 200.0, 100.0}, 150.0, 1.0, 2.5},
        {"at the full point", {0.0, 5.0, 200.0, 100.0}, 200.0, 1.0, 5.0},
        {"at the zero point", {0.0, 5.0, 200.0, 100.0}, 100.0, 1.0, 1.0},
        {"below the zero point", {0.0, 5.0, 200.0, 100.0}, 50.0, 1.0, 1.0},
        {"a level above the bound stays", {0.0, 5.0, 200.0, 100.0}, 250.0, 9.0, 9.0},
        {"falling ramp before its full point", {0.0, 4.0, 100.0, 300.0}, 50.0, 0.0, 4.0},
        {"falling ramp on the fall", {0.0, 4.0, 100.0, 300.0}, 250.0, 0.0, 1.0},
        {"falling ramp at its zero point", {0.0, 4.0, 100.0, 300.0}, 300.0, 0.0, 0.0},
        {"first element not zero", {1.0, 5.0, 200.0, 100.0}, 250.0, 1.0, 1.0},
        {"three elements", {0.0, 5.0, 200.0}, 250.0, 1.0, 1.0},
        {"five elements", {0.0, 5.0, 200.0, 100.0, 0.0}, 250.0, 1.0, 1.0},
        {"empty", {}, 250.0, 1.0, 1.0},
    };
    for (const RampCase& c : cases)
    {
        std::vector<double> levels = {c.level};
        // Levels are raised in place, so the vector is rebuilt for each row and no result carries
        // over.
        ApplyNoiseFloorRamp(c.ramp, {c.position}, levels);
        EXPECT_DOUBLE_EQ(levels[0], c.expected) << c.name;
    }
}

// Expected is count divided by one of the two divisors, rounded down and held between 1 and
// maxSegments.
struct CountCase
{
    uint64_t count;
    uint64_t maxSegments;
    uint64_t smallDivisor;
    uint64_t largeDivisor;
    uint64_t expected;
};

TEST(NoiseSegmentCount, FollowsTheCountOfEntries)
{
    // The rows with 500 entries or fewer use the small divisor, those with 600 or more the large
    // one, so the count drops from 500 / 50 = 10 to 600 / 150 = 4. 2000 / 350 rounds down to 5, 30
    // / 50 would give 0 and becomes 1, and 6000 / 150 = 40 is cut to 20.
    const std::vector<CountCase> cases = {
        {600, 20, 50, 150, 4},  {500, 20, 50, 150, 10}, {500, 2, 50, 150, 2},   {30, 20, 50, 150, 1},
        {6000, 20, 50, 150, 20},        {3000, 20, 50, 150, 20}, {100000, 1, 50, 150, 1},
        {2000, 20, 250, 350, 5}, {3500, 20, 250, 350, 10},
    };
    for (const CountCase& c : cases)
    {
        EXPECT_EQ(NoiseSegmentCount(c.count, c.maxSegments, c.smallDivisor, c.largeDivisor), c.expected)
            << c.count << " entries, at most " << c.maxSegments;
    }
}

TEST(NoiseFunction, InterpolatesTheLevelsLikeTheReferenceAkimaInterpolant)
{
    CFunction function;
    // A status of 1 means success throughout these tests.
    ASSERT_EQ(BuildNoiseFunction(kNoiseFunctionAkima, kAkimaNodes, kAkimaLevels, 0.0, function), 1u);
    EXPECT_EQ(function.GetKind(), kNoiseFunctionAkima);
    for (size_t i = 0; i < kAkimaInteriorNodes.size(); ++i)
    {
        EXPECT_NEAR(function.GetValue(kAkimaInteriorNodes[i], 0), kAkimaInteriorValues[i], 1e-12)
            << kAkimaInteriorNodes[i];
    }
    // Constant beyond the outer nodes.
    EXPECT_DOUBLE_EQ(function.GetValue(0.0, 0), kAkimaLevels.front());
    EXPECT_DOUBLE_EQ(function.GetValue(900.0, 0), kAkimaLevels.back());
}

TEST(NoiseFunction, NeverFallsBelowTheFloorAndWithoutUndershootStaysAboveTheLowerNode)
{
    const std::vector<double> positions = {0.0, 10.0, 20.0, 30.0, 40.0};
    // A lone peak between flat nodes, the shape that makes a plain Akima curve swing below its
    // neighbours.
    const std::vector<double> levels = {1.0, 1.0, 8.0, 1.0, 1.0};
    CFunction plain;
    CFunction bounded;
    CFunction floored;
    // The floor of -100 lies far below every level, so it cannot hide an undershoot. The floor of
    // 3 further down lies above four of the five nodes, so there it must show.
    ASSERT_EQ(BuildNoiseFunction(kNoiseFunctionAkima, positions, levels, -100.0, plain), 1u);
    ASSERT_EQ(BuildNoiseFunction(kNoiseFunctionAkimaNoUndershoot, positions, levels, -100.0, bounded), 1u);
    ASSERT_EQ(BuildNoiseFunction(kNoiseFunctionAkimaNoUndershoot, positions, levels, 3.0, floored), 1u);
    double lowest = 1e300;
    // 0.25 is exact in binary, so the steps add up without error and the last sample falls on the
    // outer node at 40.
    for (double u = 0.0; u <= 40.0; u += 0.25)
    {
        lowest = std::min(lowest, plain.GetValue(u, 0));
        EXPECT_GE(bounded.GetValue(u, 0), 1.0 - 1e-12) << u;
        // No tolerance here, unlike the line before: the floor is a hard bound, not an
        // interpolated value.
        EXPECT_GE(floored.GetValue(u, 0), 3.0) << u;
    }
    // The plain interpolant dips below the flat nodes next to the peak; the
    // bounded one does not.
    EXPECT_LT(lowest, 1.0);
}

TEST(NoiseFunction, RepeatedPositionsAreRefusedWithTheFunctionUntouched)
{
    CFunction function;
    // A constant 5 is built first so that the refused call has something to overwrite. Levels 3
    // and 4 could not give 5 at 1.5.
    ASSERT_EQ(BuildNoiseFunction(kNoiseFunctionAkima, {1.0, 2.0}, {5.0, 5.0}, 0.0, function), 1u);
    EXPECT_NE(BuildNoiseFunction(kNoiseFunctionAkima, {1.0, 1.0}, {3.0, 4.0}, 0.0, function), 1u);
    EXPECT_DOUBLE_EQ(function.GetValue(1.5, 0), 5.0);
}

TEST(StandardMapping, ChoosesTheEstimatorFromTheSettings)
{
    // With both options set, option 4 wins over option 11.
    CHistogramNoiseParameter both;
    both.SetOption4(true);
    both.SetOption11(true);
    EXPECT_EQ(ChooseHistogramNoise(both).version, 1u);

    CHistogramNoiseParameter third;
    third.SetOption11(true);
    const SHistogramNoiseChoice v3 = ChooseHistogramNoise(third);
    EXPECT_EQ(v3.version, 3u);
    // With options 12 and 13 unset, the choice carries its own defaults of 1.1 and 10; the empty
    // ramp leaves levels as they are.
    EXPECT_DOUBLE_EQ(v3.flankFactor, 1.1);
    EXPECT_EQ(v3.minRunLength, 10u);
    EXPECT_TRUE(v3.floorRamp.empty());

    // The same parameter object is used again, so option 11 is still set and only the tuning
    // values change.
    third.SetOption12(1.5);
    third.SetOption13(4);
    third.SetOptionVector({0.0, 5.0, 200.0, 100.0});
    const SHistogramNoiseChoice v3set = ChooseHistogramNoise(third);
    EXPECT_DOUBLE_EQ(v3set.flankFactor, 1.5);
    EXPECT_EQ(v3set.minRunLength, 4u);
    EXPECT_EQ(v3set.floorRamp.size(), 4u);
}

TEST(StandardMapping, AFreshlyResetParameterChoosesVersion2WithItsDefaults)
{
    CHistogramNoiseParameter parameter;
    parameter.Reset();
    const SHistogramNoiseChoice c = ChooseHistogramNoise(parameter);
    EXPECT_EQ(c.version, 2u);
    EXPECT_TRUE(c.usePeakHeights);
    EXPECT_FALSE(c.removeBaseline);
    EXPECT_TRUE(c.dropIsotopeNeighbours);
    EXPECT_FALSE(c.logarithmic);
    EXPECT_EQ(c.maxSegments, 20u);
    EXPECT_DOUBLE_EQ(c.floor, 0.0);
    EXPECT_EQ(c.quantileMode, 0u);
    EXPECT_FALSE(c.residualCorrection);
    EXPECT_FALSE(c.unimodal);
    EXPECT_FALSE(c.flatten);
    EXPECT_EQ(c.presetMode, 0);
}

TEST(StandardMapping, PresetModesReachVersion2)
{
    CHistogramNoiseParameter parameter;
    parameter.SetPreset(3);
    const SHistogramNoiseChoice c = ChooseHistogramNoise(parameter);
    EXPECT_EQ(c.version, 2u);
    // The preset number itself is handed on in the choice, and the segment limit and floor differ
    // from the 20 and 0 of a reset parameter. Preset 1 below leads to version 3 instead.
    EXPECT_EQ(c.presetMode, 3);
    EXPECT_EQ(c.maxSegments, 40u);
    EXPECT_DOUBLE_EQ(c.floor, 1.0);
    // Option5 false: no peak heights, and the baseline is removed first.
    EXPECT_FALSE(c.usePeakHeights);
    EXPECT_TRUE(c.removeBaseline);

    CHistogramNoiseParameter first;
    first.SetPreset(1);
    const SHistogramNoiseChoice v3 = ChooseHistogramNoise(first);
    EXPECT_EQ(v3.version, 3u);
}

// Runs each version twice, through the choice and by a direct call, and expects equal results. The
// literals in the direct calls repeat the defaults of SHistogramNoiseChoice, so a changed default
// has to be changed here as well.
TEST(StandardMapping, RunsTheChosenEstimatorWithItsArguments)
{
    const std::vector<double> x = Axis(20000);
    const std::vector<double> y = NoisyPeaks(20000, 2.0, 40);
    for (uint32_t version : {1u, 2u, 3u})
    {
        SHistogramNoiseChoice choice;
        choice.version = version;
        choice.floor = 0.5;
        // Starts at a different value than direct, so two outputs that were never written cannot
        // compare equal.
        double level = -1.0;
        CFunction function;
        ASSERT_EQ(EstimateHistogramNoise(choice, x, y, x.front(), x.back(), level, function), 1u) << version;

        double direct = -2.0;
        CFunction directFunction;
        uint32_t status = 0;
        if (version == 1)
        {
            status = CHistogramNoise().Estimate(x, y, x.front(), x.back(), false, 20, 0.5, direct, directFunction);
        }
        else if (version == 2)
        {
            status = CHistogramNoiseV2().Estimate(x, y, x.front(), x.back(), false, true, 20, 0.5, {}, direct,
                                                  directFunction, 0, false, false, false, true, false, 0);
        }
        else
        {
            // After the range come the segment limit, floor, empty ramp, flank factor and minimum
            // run length.
            status = CHistogramNoiseV3().Estimate(x, y, x.front(), x.back(), 20, 0.5, {}, 1.1, 10, direct,
                                                  directFunction);
        }
        ASSERT_EQ(status, 1u);
        EXPECT_DOUBLE_EQ(level, direct) << version;
        // The level alone would not show a difference in the fitted curve, so the functions are
        // compared at one position too.
        EXPECT_DOUBLE_EQ(function.GetValue(1000.0, 0), directFunction.GetValue(1000.0, 0)) << version;
    }
}

} // namespace
