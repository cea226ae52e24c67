// The sum peak finder's window widths and width segments, its noise from
// the parameter set or a baseline filter, and its search limits.

#include "tests/toolbox/peaks/finders/SumFinderTestSupport.h"

#include "toolbox/core/parameters/BaseLineParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// With spacing 1.0 from mass 100, index i lies at mass 100 + i, so the last index is 1000 and the
// middle mass is 600. The expected widths, index ranges and noise samples below are worked out
// from these figures and change with this count.
constexpr uint32_t kPoints = 1001;

// The linear mass scale from 100 to 1100 over 1001 points, spacing 1.0.
const AreaWidthTransformatorPtr& Scale()
{
    // Built on the first call and shared by all later ones, so the default argument of Derived and
    // the noise and limit tests work on one and the same axis object.
    static const AreaWidthTransformatorPtr axis = LinearAxis(100.0, 1.0);
    return axis;
}

// Base fixture of the width, noise and limit tests. The derived fixtures inherit SetUpTestSuite,
// so googletest runs the registration once for each of the three suites in the same process, and
// repeated calls have to be harmless.
class SumFinderWidths : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterPeakFinders(); }

    // The width in points that DerivePeakWidthPoints stores.
    static uint32_t Derived(const CSumPeakFinderParameter& p, double factor,
                            const AreaWidthTransformatorPtr& t = Scale(), uint32_t n = kPoints)
    {
        // The width is stored in the finder's own parameter set, so it is read back from there and
        // not from p.
        CSumFinderProbe finder(p);
        finder.DerivePeakWidthPoints(t, n, factor);
        uint32_t points = 0;
        // EXPECT instead of ASSERT, because a fatal googletest assertion cannot be used in a
        // function that returns a value. When no width was stored, the test fails here and 0 is
        // returned.
        EXPECT_TRUE(finder.GetParameterSet().GetPeakWidthPoints(points));
        return points;
    }
};

TEST_F(SumFinderWidths, MassWidthBecomesPointsOverTheMeanSpacing)
{
    struct Case
    {
        const char* name;
        double width;
        uint32_t points;
    };
    // The conversion divides by the spacing, adds 0.5 and truncates, then keeps the result at 1 or
    // more. A width of 0.1 gives 0.6, truncated to 0 and raised to 1; the negative width ends at
    // the same lower limit.
    const Case cases[] = {
        {"4.0 + 0.5 truncated", 4.0, 4},
        // Capped at 0.4 of the middle mass 600, below the limit 1001 / 2 + 1.
        {"capped at 240 mass units", 800.0, 240},
        {"a tenth of a point", 0.1, 1},
        {"negative", -3.0, 1},
    };
    const CSumFinderProbe finder;
    for (const Case& c : cases)
    {
        EXPECT_EQ(finder.MassWidthToPoints(Scale(), kPoints, c.width), c.points) << c.name;
    }
}

TEST_F(SumFinderWidths, WidthBeyondAnIntegerIsLimitedToHalfTheSpectrum)
{
    // 1001 points over 1e-6 mass units: the capped width 40 would be 4e10
    // points.
    const AreaWidthTransformatorPtr dense = LinearAxis(100.0, 1e-9);
    const CSumFinderProbe finder;
    // 4e10 does not fit into 32 bits, so the limit of 1001 / 2 + 1 = 501 has to act before the
    // value is narrowed to uint32_t. Converting an out-of-range double to an integer is undefined
    // in C++.
    EXPECT_EQ(finder.MassWidthToPoints(dense, kPoints, 1e6), kPoints / 2 + 1);
}

// The precedence is checked by setting two competing widths in one parameter set and looking at
// which of them shows in the result. With nothing usable set, the width falls back to 2 points.
TEST_F(SumFinderWidths, DerivedWidthFollowsTheFirstSettingThatIsSet)
{
    CSumPeakFinderParameter none;
    EXPECT_EQ(Derived(none, 0.8), 2u);

    CSumPeakFinderParameter width;
    width.SetPeakWidth(5.0);
    // 0.8 * 5.0 = 4 mass units, which are 4 points at spacing 1.0.
    EXPECT_EQ(Derived(width, 0.8), 4u);
    // Without a transformator a mass width cannot be converted.
    EXPECT_EQ(Derived(width, 0.8, AreaWidthTransformatorPtr()), 2u);

    CSumPeakFinderParameter given;
    given.SetPeakWidth(5.0);
    // Has to follow SetPeakWidth, because setting a mass width clears a width in points. The
    // stored 7 is then taken as it is: neither the factor 0.8 nor the mass width, which would give
    // 4, has a part in it.
    given.SetPeakWidthPoints(7);
    EXPECT_EQ(Derived(given, 0.8), 7u);

    // Peak width 0.8 (10 + 30) / 2 = 16 from the width-range triple.
    CSumPeakFinderParameter range;
    range.SetOption6(10.0, 30.0, 4);
    // A competing mass width that would give 4 points; the result of 16 shows that the range goes
    // first.
    range.SetPeakWidth(5.0);
    EXPECT_EQ(Derived(range, 0.8), 16u);
}

// The width is factor * middle mass / resolution, and the second argument of SetOption1 is a lower
// limit in points. In the second case the same 3 points as in the first are raised to 5.
TEST_F(SumFinderWidths, ResolutionGivesTheWidthAtTheMiddleMass)
{
    struct Case
    {
        const char* name;
        double resolution;
        uint32_t smallest;
        double factor;
        uint32_t points;
    };
    // The last two rows use the factor 0.1 so that the result stays well below the 240 mass units
    // at which MassWidthToPoints caps a width on this axis. If 0.5 were used as it stands, the
    // last row would give 120 instead of 60.
    const Case cases[] = {
        // 0.8 * 600 / 160 = 3 points.
        {"three points", 160.0, 2, 0.8, 3},
        {"raised to the smallest width", 160.0, 5, 0.8, 5},
        // 0.1 * 600 / 1.0 = 60: a resolution below 1 counts as 1.
        {"resolution 1.0", 1.0, 2, 0.1, 60},
        {"resolution 0.5 as 1.0", 0.5, 2, 0.1, 60},
    };
    for (const Case& c : cases)
    {
        CSumPeakFinderParameter p;
        p.SetOption1(c.resolution, c.smallest);
        EXPECT_EQ(Derived(p, c.factor), c.points) << c.name;
    }
}

// Three segments need four boundaries, and neighbouring segments share one. The indices 0 to 99
// are cut every 33 points, and the widths run evenly from the low to the high end of the range in
// steps of (6 - 2) / (3 - 1) = 2.
TEST_F(SumFinderWidths, WidthRangeIsCutIntoEqualSegments)
{
    CSumPeakFinderParameter p;
    p.SetOption6(2.0, 6.0, 3);
    CSumFinderProbe finder(p);
    // The same object goes through all three calls, so each call has to replace what the one
    // before it left. The last check relies on this: the boundaries still hold four values when
    // the call with no segments begins.
    SWidthSegments segments;
    ASSERT_EQ(finder.BuildWidthSegments(Scale(), 0, 99, kPoints, 1.0, segments), 1u);
    EXPECT_EQ(segments.boundaries, (std::vector<uint32_t>{0, 33, 66, 99}));
    // Widths 2, 4 and 6 mass units, one point per mass unit.
    EXPECT_EQ(segments.widths, (std::vector<uint32_t>{2, 4, 6}));

    // A stored width in points stands for every segment's own.
    p.SetPeakWidthPoints(9);
    // A new probe is built after every change to p, so that the changed setting is in place when
    // the finder is constructed.
    CSumFinderProbe fixed(p);
    ASSERT_EQ(fixed.BuildWidthSegments(Scale(), 0, 99, kPoints, 1.0, segments), 1u);
    EXPECT_EQ(segments.widths, (std::vector<uint32_t>{9, 9, 9}));

    // No segments: empty, status 1.
    p.SetOption6(2.0, 6.0, 0);
    CSumFinderProbe empty(p);
    ASSERT_EQ(empty.BuildWidthSegments(Scale(), 0, 99, kPoints, 1.0, segments), 1u);
    EXPECT_TRUE(segments.boundaries.empty());
}

// Fixture for the noise estimate. Noise returns the whole search state, so that a test can check
// both the value and the flags that tell whether it came from a level or from a function.
class SumFinderNoise : public SumFinderWidths
{
protected:
    // EstimateNoise over a flat spectrum with the parameter set's own
    // transformator (none when `withAxis` is false).
    static SSumSearchState Noise(CSumPeakFinderParameter p, bool withAxis = true)
    {
        if (withAxis)
        {
            // p was passed by value, so the axis does not reach the caller's parameter set. A test
            // can therefore call Noise with and without the axis on the same settings.
            p.SetCalibrationTransformator(Scale());
        }
        CSumFinderProbe finder(p);
        std::vector<double> y(kPoints, 3.0);
        SSumSearchState state = StateFor(y);
        // EstimateNoise is called directly here, so the helper itself hands the axis to the state.
        p.GetCalibrationTransformator(state.transformator);
        EXPECT_EQ(finder.EstimateNoise(nullptr, y, state), 1u);
        return state;
    }
};

// With the floor switched on by SetOption7, the level 4.0 passes unchanged while 0.6 becomes 0.3;
// with it switched off, 0.6 stays. The state reports a noise level in all three cases.
TEST_F(SumFinderNoise, NoiseLevelIsRaisedToHalfItsValueBelowTheFloor)
{
    struct Case
    {
        double level;
        bool floor;
        double noise;
    };
    for (const Case c : {Case{4.0, true, 4.0}, Case{0.6, true, 0.3}, Case{0.6, false, 0.6}})
    {
        CSumPeakFinderParameter p;
        p.SetOption5(c.level);
        p.SetOption7(c.floor);
        const SSumSearchState state = Noise(p);
        EXPECT_TRUE(state.hasNoiseLevel);
        EXPECT_DOUBLE_EQ(state.noise, c.noise) << c.level;
    }
}

// The twenty samples are spread evenly over the mass range with both ends included, hence the
// division by 19. None of them hits the minimum at 600, so the smallest sample is about 2.158 and
// not 2.0.
TEST_F(SumFinderNoise, NoiseFunctionGivesTheSmallestOfTwentySamples)
{
    // 5 at both ends, 2 at mass 600: the samples nearest 600 lie at
    // 100 + 9 * 1000 / 19 and 100 + 10 * 1000 / 19, 26.3 mass units away.
    uint32_t status = 0;
    const CFunction valley(2, {100.0, 600.0, 1100.0}, {5.0, 2.0, 5.0}, &status);
    ASSERT_EQ(status, 1u);
    CSumPeakFinderParameter p;
    p.SetOption5Function(valley);
    const SSumSearchState state = Noise(p);
    EXPECT_TRUE(state.hasNoiseFunction);
    EXPECT_FALSE(state.hasNoiseLevel);
    EXPECT_NEAR(state.noise, 2.0 + 3.0 * (600.0 - (100.0 + 9.0 * 1000.0 / 19.0)) / 500.0, 1e-12);
    // The calibrated evaluations take the mean of the same samples.
    CSumFinderProbe finder(p);
    // The samples lie symmetrically about 600, at odd multiples of 26.3 mass units, which makes
    // the mean about 3.579. That is well apart from the smallest sample of 2.158, so the two ways
    // of reducing the samples cannot be mistaken for each other.
    double mean = 0.0;
    for (int i = 0; i < 20; ++i)
    {
        mean += valley.GetValue(100.0 + i * 1000.0 / 19.0, 0) / 20.0;
    }
    EXPECT_NEAR(finder.EvaluationNoise(state), mean, 1e-12);

    // Without a transformator the function is not sampled.
    EXPECT_DOUBLE_EQ(Noise(p, false).noise, 0.0);
}

TEST_F(SumFinderNoise, BaselineTypeWithoutFilterKeepsTheParameterNoise)
{
    CSumPeakFinderParameter p;
    p.SetOption5(4.0);
    const CTangentialBaseLineParameter tangential;
    // Fixes the premise of the test: type 8 is a baseline type for which the finder creates no
    // filter. The level from the parameter set then remains the noise, and y has to come back
    // unchanged.
    ASSERT_EQ(tangential.GetType(), 8u);
    p.SetBaseLineParameter(&tangential);
    p.SetCalibrationTransformator(Scale());
    CSumFinderProbe finder(p);
    std::vector<double> y(kPoints, 3.0);
    SSumSearchState state = StateFor(y);
    ASSERT_EQ(finder.EstimateNoise(nullptr, y, state), 1u);
    EXPECT_FALSE(finder.HasBaselineFilter());
    EXPECT_DOUBLE_EQ(state.noise, 4.0);
    EXPECT_EQ(y, std::vector<double>(kPoints, 3.0));
}

TEST_F(SumFinderNoise, MedianBaselineFilterGivesNoiseAndBaseline)
{
    // 20,001 points of 50 plus uniform noise in [-1, 1] over 100 .. 1100.
    const AreaWidthTransformatorPtr axis = LinearAxis(100.0, 0.05);
    CSumPeakFinderParameter p;
    // Deliberately far above the noise in the data, so that the check of noiseLevel against 5.0
    // fails if this value survives the filter.
    p.SetOption5(40.0);
    p.SetCalibrationTransformator(axis);
    CMedianBaseLineParameter median;
    p.SetBaseLineParameter(&median);
    CSumFinderProbe finder(p);
    // The C++ standard fixes the output sequence of mt19937 for a given seed, but not that of its
    // distributions. Scaling the raw values by hand therefore gives the same spectrum with every
    // standard library.
    std::mt19937 engine(7);
    std::vector<double> y(20001);
    for (double& v : y)
    {
        // The engine's largest value is 4294967295, so the quotient lies in [0, 1] and v in [49,
        // 51].
        v = 50.0 + 2.0 * static_cast<double>(engine()) / 4294967295.0 - 1.0;
    }
    SSumSearchState state = StateFor(y);
    p.GetCalibrationTransformator(state.transformator);
    ASSERT_EQ(finder.EstimateNoise(nullptr, y, state), 1u);
    EXPECT_TRUE(finder.HasBaselineFilter());
    EXPECT_TRUE(state.hasBaselineFunction);
    EXPECT_NEAR(state.baselineFunction.GetValue(600.0, 0), 50.0, 0.2);
    // The baseline is gone from y.
    double mean = 0.0;
    // EstimateNoise has changed y in place: the mean was near 50 before the call and is near 0
    // once the baseline is subtracted.
    for (const double v : y)
    {
        mean += v / static_cast<double>(y.size());
    }
    EXPECT_NEAR(mean, 0.0, 0.1);
    // The filter's level replaces the parameter's, and the noise comes from
    // its noise function.
    EXPECT_TRUE(state.hasNoiseLevel);
    EXPECT_LT(state.noiseLevel, 5.0);
    ASSERT_TRUE(state.hasNoiseFunction);
    EXPECT_GT(state.noise, 0.0);
    EXPECT_LT(state.noise, 5.0);
}

TEST_F(SumFinderNoise, BaselineFilterFailureEndsTheSearch)
{
    // An x of another length than y: the median filter refuses the spectrum.
    CSumPeakFinderParameter p;
    p.SetCalibrationTransformator(Scale());
    CMedianBaseLineParameter median;
    p.SetBaseLineParameter(&median);
    CSumFinderProbe finder(p);
    std::vector<double> y(kPoints, 1.0);
    const std::vector<double> x(10, 1.0);
    uint32_t status = 0;
    // The filter's refusal reaches the caller of Find as the status 1904, so the search does not
    // go on with an unfiltered spectrum.
    finder.Find(&x, &y, &status);
    EXPECT_EQ(status, 1904u);
}

// Fixture for the step that turns thresholds and the mass range into the limits held in the search
// state. The axis is copied from the parameter set to the state first, because the index range
// depends on it.
class SumFinderLimits : public SumFinderWidths
{
protected:
    static SSumSearchState Limits(const CSumPeakFinderParameter& p, const std::vector<double>& y,
                                  bool flagA = true, bool flagB = true)
    {
        CSumFinderProbe finder(p);
        SSumSearchState state = StateFor(y);
        p.GetCalibrationTransformator(state.transformator);
        finder.ApplySearchLimits(y, state, flagA, flagB);
        return state;
    }
};

// The relative threshold is a percentage of the highest point: 5 % of 2000 is 100. The larger of
// this and the absolute minimum counts, so 150 replaces it and 50 does not. The maximum is taken
// over as given.
TEST_F(SumFinderLimits, BasePeakThresholdRaisesTheMinimumIntensity)
{
    std::vector<double> y(100, 10.0);
    y[40] = 2000.0;
    CSumPeakFinderParameter p;
    p.SetRelativeThresholdBasePeak(5.0);
    EXPECT_DOUBLE_EQ(Limits(p, y).minIntensity, 100.0);
    p.SetMinimumIntensity(150.0);
    EXPECT_DOUBLE_EQ(Limits(p, y).minIntensity, 150.0);
    p.SetMinimumIntensity(50.0);
    EXPECT_DOUBLE_EQ(Limits(p, y).minIntensity, 100.0);
    p.SetMaximumIntensity(500.0);
    EXPECT_DOUBLE_EQ(Limits(p, y).maxIntensity, 500.0);
}

TEST_F(SumFinderLimits, MassRangeLimitsTheIndexRange)
{
    const std::vector<double> y(kPoints, 1.0);
    struct Case
    {
        const char* name;
        double low, high;
        uint32_t first, last;
    };
    // On this axis the index is mass - 100. A range wholly outside the data is clamped to the
    // nearest end and leaves one index, whereas massLow keeps the requested mass, such as 5000,
    // unclamped.
    const Case cases[] = {
        {"inside", 200.0, 300.0, 100, 200},
        {"low end past the last index", 5000.0, 6000.0, 1000, 1000},
        {"high end before the data", 0.0, 50.0, 0, 0},
    };
    for (const Case& c : cases)
    {
        CSumPeakFinderParameter p;
        p.SetCalibrationTransformator(Scale());
        p.SetMassRangeLow(c.low);
        p.SetMassRangeHigh(c.high);
        const SSumSearchState state = Limits(p, y);
        EXPECT_EQ(state.first, c.first) << c.name;
        EXPECT_EQ(state.last, c.last) << c.name;
        EXPECT_DOUBLE_EQ(state.massLow, c.low) << c.name;
    }
    // Without a transformator the mass range leaves the index range alone.
    CSumPeakFinderParameter p;
    p.SetMassRangeLow(200.0);
    const SSumSearchState state = Limits(p, y);
    EXPECT_EQ(state.first, 0u);
    EXPECT_DOUBLE_EQ(state.massLow, 200.0);
}

TEST_F(SumFinderLimits, SignalToNoiseThreshold)
{
    const std::vector<double> y(10, 1.0);
    struct Case
    {
        const char* name;
        bool setThreshold;
        double threshold;
        bool postThreshold;
        bool flags;
        double expected;
    };
    // An unset threshold counts as 1.0 and a negative one as 0.0. The post threshold sets the
    // limit to 0.0 for the search itself, but only with flagA true; otherwise the given 3.0
    // applies at once.
    const Case cases[] = {
        {"unset", false, 0.0, false, true, 1.0},
        {"negative", true, -2.0, false, true, 0.0},
        {"given", true, 3.0, false, true, 3.0},
        {"applied after the evaluation", true, 3.0, true, true, 0.0},
        {"post threshold without areas and widths", true, 3.0, true, false, 3.0},
    };
    for (const Case& c : cases)
    {
        CSumPeakFinderParameter p;
        if (c.setThreshold)
        {
            p.SetThreshSN(c.threshold);
        }
        p.SetOption5(c.postThreshold);
        EXPECT_DOUBLE_EQ(Limits(p, y, c.flags, true).snThreshold, c.expected) << c.name;
    }
}

// The masses 600 and 300 become the indices 500 and 200, so the first lies behind the last. Find
// reports this as no data, unlike the clamped ranges above, where both ends meet on one index.
TEST_F(SumFinderLimits, InvertedIndexRangeIsRefused)
{
    CSumPeakFinderParameter p;
    DetectOnly(p);
    p.SetCalibrationTransformator(Scale());
    p.SetMassRangeLow(600.0);
    p.SetMassRangeHigh(300.0);
    CSumFinderProbe finder(p);
    std::vector<double> y(kPoints, 1.0);
    uint32_t status = 0;
    finder.Find(nullptr, &y, &status);
    EXPECT_EQ(status, kSumFinderNoData);
}

} // namespace
} // namespace KORU::TEST::FINDERS
