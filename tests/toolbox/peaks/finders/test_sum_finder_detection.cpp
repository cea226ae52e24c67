// The sum peak finder's two detectors over the sliding window sums, with
// the evaluation switched off (Flag4 = Flag5 = false) so that the rows are
// what detection wrote.

#include "tests/toolbox/peaks/finders/SumFinderTestSupport.h"

#include "toolbox/peaks/finders/Finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

class SumFinderDetection : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterPeakFinders(); }

    // A detection-only parameter set with the half-window w over the
    // identity axis (masses equal positions).
    static CSumPeakFinderParameter Parameter(uint32_t w)
    {
        CSumPeakFinderParameter p;
        DetectOnly(p);
        p.SetPeakWidthPoints(w);
        p.SetCalibrationTransformator(IdentityAxis());
        return p;
    }

    static uint32_t Run(CSumFinderProbe& finder, const CSumPeakFinderParameter& p, std::vector<double> y)
    {
        uint32_t status = 0;
        finder.SetParameter(p, &status);
        EXPECT_EQ(status, 1u);
        finder.Find(nullptr, &y, &status);
        return status;
    }
};

TEST_F(SumFinderDetection, TrianglePeakIsOneRowAtItsCrest)
{
    CSumFinderProbe finder;
    ASSERT_EQ(Run(finder, Parameter(2), Triangle()), 1u);
    const CSumPeakFinderResult& r = finder.Result();
    ASSERT_EQ(r.GetNumPeaks(), 1u);
    EXPECT_EQ(r.IndexValues()[0], 5u);
    EXPECT_DOUBLE_EQ(Column(r, SumColumn::DoubleIndex)[0], 5.0);
    EXPECT_DOUBLE_EQ(Column(r, SumColumn::Mass)[0], 5.0);
    EXPECT_DOUBLE_EQ(Column(r, SumColumn::AbsIntensity)[0], 30.0);
    // The window sum of indexes 4 to 8.
    EXPECT_DOUBLE_EQ(Column(r, SumColumn::Area)[0], 80.0);
    // Without any noise source no ratio is tested or known.
    EXPECT_DOUBLE_EQ(Column(r, SumColumn::SignalToNoise)[0], -1.0);
    // Widths and borders are not detection's.
    EXPECT_FALSE(r.HoldsColumn(SumColumn::Fwhm));
    EXPECT_FALSE(r.HoldsColumn(SumColumn::LeftIndex));
}

TEST_F(SumFinderDetection, NoiseLevelRatesTheCrest)
{
    CSumFinderProbe finder;
    CSumPeakFinderParameter p = Parameter(2);
    p.SetOption5(4.0);
    ASSERT_EQ(Run(finder, p, Triangle()), 1u);
    ASSERT_EQ(finder.Result().GetNumPeaks(), 1u);
    EXPECT_DOUBLE_EQ(Column(finder.Result(), SumColumn::SignalToNoise)[0], 30.0 / 4.0);
}

TEST_F(SumFinderDetection, PeakIsFollowedOnlyWhenTheDifferenceExceedsItsThreshold)
{
    // Noise 10 and threshold 3 with w = 2: the difference must exceed
    // (2 + 1) 30 / 4 = 22.5. The scaled triangle's largest difference is
    // 50 times the scale.
    struct Case
    {
        double scale;
        bool found;
    };
    for (const Case c : {Case{0.45, false}, Case{0.46, true}, Case{1.0, true}})
    {
        std::vector<double> y = Triangle();
        for (double& v : y)
        {
            v *= c.scale;
        }
        CSumFinderProbe finder;
        const uint32_t status =
            finder.SlidingSumDetect(y, Segments({0, 10}, {2}), StateFor(y, 10.0, 3.0), -1);
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(finder.Result().GetNumPeaks(), c.found ? 1u : 0u) << "scale " << c.scale;
    }
}

TEST_F(SumFinderDetection, RangeShorterThanBothWindowsIsRefused)
{
    struct Case
    {
        size_t points;
        uint32_t status;
    };
    for (const Case c : {Case{4, kSumFinderNoData}, Case{5, 1u}})
    {
        CSumFinderProbe finder;
        EXPECT_EQ(Run(finder, Parameter(2), std::vector<double>(c.points, 1.0)), c.status) << c.points;
    }
}

TEST_F(SumFinderDetection, CrestBeyondTheLastSegmentIsNotReported)
{
    const std::vector<double> y{0, 0, 0, 0, 0, 0, 10, 20, 30, 20, 10};
    CSumFinderProbe finder;
    EXPECT_EQ(finder.SlidingSumDetect(y, Segments({0, 10}, {2}), StateFor(y), -1), 1u);
    EXPECT_EQ(finder.Result().GetNumPeaks(), 0u);
}

TEST_F(SumFinderDetection, SumIntensityModeReportsTheWindowSum)
{
    CSumIntensityParameter p;
    DetectOnly(p);
    p.SetPeakWidthPoints(2);
    p.SetCalibrationTransformator(IdentityAxis());
    CSumFinderProbe finder;
    ASSERT_EQ(Run(finder, p, Triangle()), 1u);
    ASSERT_EQ(finder.Result().GetNumPeaks(), 1u);
    EXPECT_EQ(Column(finder.Result(), SumColumn::AbsIntensity), Column(finder.Result(), SumColumn::Area));
    EXPECT_DOUBLE_EQ(Column(finder.Result(), SumColumn::AbsIntensity)[0], 80.0);
    // The tops wait for the area-and-width calculator.
    EXPECT_EQ(finder.PeakTops(), std::vector<double>{30.0});
}

TEST_F(SumFinderDetection, SumIntensityModeLimitsTheWindowSum)
{
    // A minimum intensity of 50 passes the sum 80 though the top is 30.
    CSumIntensityParameter p;
    DetectOnly(p);
    p.SetPeakWidthPoints(2);
    p.SetMinimumIntensity(50.0);
    p.SetCalibrationTransformator(IdentityAxis());
    CSumFinderProbe finder;
    ASSERT_EQ(Run(finder, p, Triangle()), 1u);
    EXPECT_EQ(finder.Result().GetNumPeaks(), 1u);

    CSumPeakFinderParameter tops = Parameter(2);
    tops.SetMinimumIntensity(50.0);
    ASSERT_EQ(Run(finder, tops, Triangle()), 1u);
    EXPECT_EQ(finder.Result().GetNumPeaks(), 0u);
}

// Blocks of nine points of height H: a window w inside the block reaches
// the difference w H on the leading edge, and the crest centre (one point
// past the block's centre) sums the block's points from c - w to c + w.
std::vector<double> Blocks(size_t n, const std::vector<std::pair<size_t, double>>& blocks)
{
    std::vector<double> y(n, 0.0);
    for (const auto& [centre, height] : blocks)
    {
        for (size_t i = centre - 4; i <= centre + 4; ++i)
        {
            y[i] = height;
        }
    }
    return y;
}

TEST_F(SumFinderDetection, WindowGrowsWithItsSegmentsAndNeverShrinks)
{
    // Segments of widths 2, 4 and 3 with T = 100: thresholds 75, then 125 in
    // the second segment, which the third keeps with its window of 4. The
    // blocks of height 30 reach 120 with w = 4 and stay undetected. With
    // w = 2 the difference is 0 along the block's top, so the crest comes at
    // its end: position 22, the sum of four block points.
    const std::vector<double> y = Blocks(161, {{20, 40.0}, {60, 30.0}, {80, 32.0}, {120, 30.0}, {140, 32.0}});
    CSumFinderProbe finder;
    ASSERT_EQ(finder.SlidingSumDetect(y, Segments({0, 40, 100, 160}, {2, 4, 3}), StateFor(y, 100.0, 1.0), -1),
              1u);
    const CSumPeakFinderResult& r = finder.Result();
    EXPECT_EQ(Column(r, SumColumn::DoubleIndex), (std::vector<double>{22.0, 80.0, 140.0}));
    // Window sums over 4, 8 and 8 block points: w = 2, then 4 twice (a
    // window of 3 would sum 7).
    EXPECT_EQ(Column(r, SumColumn::Area), (std::vector<double>{160.0, 256.0, 256.0}));
}

TEST_F(SumFinderDetection, SegmentsThatDoNotFitAreRefused)
{
    const std::vector<double> y(20, 1.0);
    struct Case
    {
        const char* name;
        SWidthSegments segments;
    };
    const Case cases[] = {
        {"one boundary", Segments({0}, {2})},
        {"fewer widths than segments", Segments({0, 10, 19}, {2})},
        {"boundary beyond the data", Segments({0, 20}, {2})},
        {"range shorter than both windows", Segments({0, 3}, {2})},
    };
    for (const Case& c : cases)
    {
        CSumFinderProbe finder;
        EXPECT_EQ(finder.SlidingSumDetect(y, c.segments, StateFor(y), -1), kSumFinderNoData) << c.name;
        EXPECT_EQ(finder.ParabolicSumDetect(y, c.segments, StateFor(y), -1), kSumFinderNoData) << c.name;
    }
}

TEST_F(SumFinderDetection, ParabolicDetectorInterpolatesTheHeight)
{
    // A sampled Gaussian centred between two points: the parabolic crest
    // lies near the true centre, and its height is at least the larger
    // sample.
    const double centre = 20.3;
    std::vector<double> y(41);
    for (size_t i = 0; i < y.size(); ++i)
    {
        const double z = (static_cast<double>(i) - centre) / 2.0;
        y[i] = 100.0 * std::exp(-0.5 * z * z);
    }
    CSumFinderProbe finder;
    ASSERT_EQ(finder.ParabolicSumDetect(y, Segments({0, 40}, {3}), StateFor(y), -1), 1u);
    const CSumPeakFinderResult& r = finder.Result();
    ASSERT_EQ(r.GetNumPeaks(), 1u);
    EXPECT_NEAR(Column(r, SumColumn::DoubleIndex)[0], centre, 0.05);
    EXPECT_EQ(r.IndexValues()[0], 20u);
    EXPECT_GE(Column(r, SumColumn::AbsIntensity)[0], y[20]);
    // Without a transformator the mass is not known.
    EXPECT_DOUBLE_EQ(Column(r, SumColumn::Mass)[0], -1.0);
    EXPECT_FALSE(r.HoldsColumn(SumColumn::Area));
    EXPECT_DOUBLE_EQ(r.ColumnValues(SumColumn::Area)[0], -1.0);
}

TEST_F(SumFinderDetection, ParabolicCrestRightAfterTheFirstDifferenceUsesThatDifference)
{
    // w = 1: D = 1 at the first centre, -5 at the next; a negative threshold
    // (noise -20) follows the crest at once. With no difference two centres
    // back, the first one stands for it: the parabola through (1, 1, -5) has
    // its root in [0, 1] at (sqrt(21) - 3) / 6.
    const std::vector<double> y{0, 5, 1, 0, 0, 0};
    CSumFinderProbe finder;
    ASSERT_EQ(finder.ParabolicSumDetect(y, Segments({0, 5}, {1}), StateFor(y, -20.0, 1.0), -1), 1u);
    ASSERT_EQ(finder.Result().GetNumPeaks(), 1u);
    EXPECT_NEAR(Column(finder.Result(), SumColumn::DoubleIndex)[0], 1.0 + (std::sqrt(21.0) - 3.0) / 6.0,
                1e-12);
}

TEST(SumFinderParabolaRoot, RootLiesWhereTheDifferencesChangeSign)
{
    struct Case
    {
        const char* name;
        double a, b, d, low, high, linear, expected;
    };
    const Case cases[] = {
        // The root nearer 0 (0.25) lies outside [-1, 0]; the other one, -1/3,
        // is where the parabola through (10, -1, 12) changes sign.
        {"nearer root outside", 10.0, -1.0, 12.0, -1.0, 0.0, -10.0 / 11.0, -1.0 / 3.0},
        {"nearer root inside", 4.0, 1.0, -1.0, 0.0, 1.0, 0.5, 2.5 - std::sqrt(4.25)},
        {"no curvature: linear root", 2.0, 1.0, 0.0, 0.0, 1.0, 1.0, 1.0},
        {"no slope, falling right", 3.0, -1.0, 3.0, -1.0, 0.0, -0.25, 3.0 / 4.0 - 1.0},
        {"no real root: linear", 1.0, 5.0, 1.0, 0.0, 1.0, 0.3, 0.3},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(CSumPeakFinderImp::ParabolaRoot(c.a, c.b, c.d, c.low, c.high, c.linear), c.expected,
                    1e-12)
            << c.name;
    }
}

TEST_F(SumFinderDetection, CorrectionFactorsScaleOnlyDeterminedRatios)
{
    // An intensity response c3 = 0.01 per count: factor 1 / (1 + 0.3) at the
    // top 30. A ratio that was never determined stays -1.0.
    tagIntensityCorrection correction;
    correction.scanCount = 1;
    correction.coefficients = {0.0, 0.0, 0.0, 0.01};
    correction.offsetDivisor = 1.0;
    struct Case
    {
        bool withNoise;
        double sn;
    };
    for (const Case c : {Case{false, -1.0}, Case{true, 30.0 / 4.0 / 1.3}})
    {
        CSumPeakFinderParameter p = Parameter(2);
        p.SetOption10(correction);
        if (c.withNoise)
        {
            p.SetOption5(4.0);
        }
        CSumFinderProbe finder;
        ASSERT_EQ(Run(finder, p, Triangle()), 1u);
        ASSERT_EQ(finder.Result().GetNumPeaks(), 1u);
        EXPECT_NEAR(Column(finder.Result(), SumColumn::SignalToNoise)[0], c.sn, 1e-12);
        EXPECT_NEAR(Column(finder.Result(), SumColumn::ExtraIntensity)[0], 1.0 / 1.3, 1e-12);
    }
}

TEST_F(SumFinderDetection, BaselineFunctionFillsTheBaselineColumn)
{
    // The constant function of a noise level stands in for a baseline
    // function of mass.
    CSumPeakFinderParameter levels;
    levels.SetOption5(7.0);
    CFunction baseline;
    levels.GetOption5Function(baseline);
    SSumSearchState state = StateFor(Triangle());
    state.hasBaselineFunction = true;
    state.baselineFunction = baseline;
    CSumFinderProbe finder(Parameter(2));
    ASSERT_EQ(finder.DetectPeaks(Triangle(), state), 1u);
    EXPECT_EQ(Column(finder.Result(), SumColumn::AuxIntensity), std::vector<double>{7.0});
}

} // namespace
} // namespace KORU::TEST::FINDERS
