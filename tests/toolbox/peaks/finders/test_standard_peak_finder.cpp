// The preparation of the standard peak search: derivative width, iterative
// width estimate, noise model and noise descriptors, copies.

#include "tests/toolbox/peaks/finders/StandardFinderTestSupport.h"

#include "toolbox/peaks/finders/StandardPeakFinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// Gaussians of sigma 3 points every 60 points on a slightly noisy baseline.
std::vector<double> PeakSpectrum(size_t n, double sigma = 3.0)
{
    std::vector<double> y(n, 10.0);
    // The fixed seed gives the same noise in each run, so two finders fed with this spectrum see
    // identical data and their results can be compared exactly.
    std::mt19937_64 rng(62);
    std::normal_distribution<double> noise(0.0, 0.5);
    for (double& v : y)
    {
        v += noise(rng);
    }
    // The loop ends where 30 points or fewer would remain behind a centre, so no Gaussian is cut
    // off at the end. For n = 600 the centres run from 30.25 to 510.25, nine peaks, since 570.25 +
    // 30 is past 600. The quarter point keeps each apex between two samples.
    for (double centre = 30.25; centre + 30.0 < static_cast<double>(n); centre += 60.0)
    {
        AddGaussian(y, centre, sigma, 1000.0);
    }
    return y;
}

// Returns the smoothing width that Find settles on. The spectrum is flat, so the result depends on
// the parameter, the density and the length n, not on any peak. With pointsPerUnit = 0.0 the
// density comes from the axis, which the mid-range test relies on.
int32_t WidthAfterFind(size_t n, double pointsPerUnit, const CStandardFinderParameter& parameter)
{
    RegisterPeakFinders();
    CPeakFinder finder;
    finder.SetData(Axis(n), std::vector<double>(n, 1.0), pointsPerUnit);
    finder.Find(parameter);
    return finder.GetSmoothWidth();
}

TEST(StandardPeakFinder, GivenPeakWidthBecomesSevenTenthsOfItsPointsCappedAtHalfTheSpectrum)
{
    CStandardFinderParameter width5;
    width5.SetPeakWidth(5.0);
    // 5 units at 10 points per unit are 50 points, and 0.7 of them is 35. The cap for both 50 and
    // 51 points is 25, because half the length drops its fraction.
    EXPECT_EQ(WidthAfterFind(100, 10.0, width5), 35);
    EXPECT_EQ(WidthAfterFind(50, 10.0, width5), 25);
    EXPECT_EQ(WidthAfterFind(51, 10.0, width5), 25);

    // A width far beyond any spectrum is capped in double before it
    // becomes an integer.
    CStandardFinderParameter huge;
    huge.SetPeakWidth(1e9);
    EXPECT_EQ(WidthAfterFind(50, 10.0, huge), 25);

    CStandardFinderParameter narrow;
    narrow.SetPeakWidth(0.01);
    // 0.01 units are 0.1 points, times 0.7 is 0.07. The width is raised to 1, since a derivative
    // of half-width 0 would span no points.
    EXPECT_EQ(WidthAfterFind(100, 10.0, narrow), 1);
}

TEST(StandardPeakFinder, WidthInPointsWinsOverThePeakWidth)
{
    CStandardFinderParameter points;
    points.SetPeakWidth(5.0);
    points.SetPeakWidthPoints(4);
    // A width in points is taken as it stands, without the factor 0.7. The peak width of 5.0 alone
    // would have given 35 here.
    EXPECT_EQ(WidthAfterFind(100, 10.0, points), 4);
    CStandardFinderParameter pointsOnly;
    pointsOnly.SetPeakWidthPoints(6);
    EXPECT_EQ(WidthAfterFind(100, 10.0, pointsOnly), 6);
    CStandardFinderParameter tooMany;
    // The value fits uint32_t but not int32_t, so it has to meet the cap before it is converted.
    // Converted first, it could turn negative and pass below the cap. Half of 100 points remains.
    tooMany.SetPeakWidthPoints(4000000000u);
    EXPECT_EQ(WidthAfterFind(100, 10.0, tooMany), 50);
}

// The middle is (low + high) / 2, so 200 to 400 gives 300. Applied to the range 0 to 30 as well,
// the cap would be 0.4 * 15 = 6 units and the width 4 instead of 105. An unset range of 0 to 0
// would leave no width at all.
TEST(StandardPeakFinder, PeakWidthIsCappedAtFourTenthsOfTheMidRange)
{
    struct Case
    {
        double low;
        double high;
        int32_t width;
    };
    // 1000 points of one unit: 150 is cut to 0.4 * 300 = 120 (w 84) when
    // the range's middle lies above 20, and kept (w 105) below.
    const Case cases[] = {{200.0, 400.0, 84}, {0.0, 30.0, 105}, {0.0, 0.0, 105}};
    for (const Case& c : cases)
    {
        CStandardFinderParameter parameter;
        parameter.SetPeakWidth(150.0);
        parameter.SetMassRangeLow(c.low);
        parameter.SetMassRangeHigh(c.high);
        EXPECT_EQ(WidthAfterFind(1000, 0.0, parameter), c.width) << c.low << " " << c.high;
    }
}

TEST(StandardPeakFinder, IterativeEstimateIsOneWithoutPeaks)
{
    // A constant has no slope and a ramp has one that stays positive. In neither does the first
    // derivative fall through zero, so there is no peak to measure. Axis(200) serves here as
    // intensities too.
    for (const std::vector<double>& y : {std::vector<double>(200, 5.0), Axis(200)})
    {
        RegisterPeakFinders();
        CPeakFinder finder;
        finder.SetData(Axis(200), y, 0.0);
        finder.Find(CStandardFinderParameter());
        EXPECT_EQ(finder.GetSmoothWidth(), 1);
        EXPECT_EQ(finder.GetFirstDerivative().Size(), 200u);
    }
}

TEST(StandardPeakFinder, IterativeEstimateKeepsTheTenthEstimateAtMost)
{
    // Each round prepares the derivatives with the last width and estimates
    // anew; a core given that width in points is prepared the same way, so
    // the rounds can be followed from outside. On Gaussian peaks every
    // round widens the estimate, so the estimate runs into its limit.
    const size_t n = 3000;
    const std::vector<double> x = Axis(n, 500.0, 0.5);
    for (const double sigma : {2.0, 3.0})
    {
        const std::vector<double> y = PeakSpectrum(n, sigma);
        int32_t width = 1;
        int32_t next = 1;
        int rounds = 0;
        while (rounds < 10)
        {
            ++rounds;
            CStandardFinderParameter given;
            // The width found by the last round goes in as a width in points, which bypasses both
            // the factor 0.7 and the finder's own iteration, as long as it stays under half the
            // spectrum.
            given.SetPeakWidthPoints(static_cast<uint32_t>(width));
            CPeakFinder round;
            Prepare(round, x, y, given);
            const double estimate = round.EstimatePeakWidth(0, static_cast<int32_t>(n) - 1, width, 1.0);
            // The factor 2.0 is the density of an axis with step 0.5 and 0.8 scales the estimate.
            // Adding 0.5 before truncation rounds to the nearest integer: 3.0 units give 4.8, then
            // 5.3, then 5. An estimate of 0 means no usable peak and falls back to width 1.
            next = estimate > 0.0 ? static_cast<int32_t>(std::trunc(estimate * 2.0 * 0.8 + 0.5)) : 1;
            // A width that reproduces itself is a fixed point, and further rounds would change
            // nothing.
            if (next == width)
            {
                break;
            }
            width = next;
        }
        // Had the width settled in an earlier round, the comparison below would say nothing about
        // the limit of ten.
        ASSERT_EQ(rounds, 10) << sigma;

        CPeakFinder finder;
        // The default parameter sets neither width, which is what sends the preparation into the
        // iterative estimate.
        Prepare(finder, x, y, CStandardFinderParameter());
        EXPECT_EQ(finder.GetSmoothWidth(), next) << sigma;
        EXPECT_DOUBLE_EQ(finder.GetPointsPerUnit(), 2.0);
        // The derivatives belong to the width kept.
        CDataFinder expected;
        expected.SetData(x, y);
        expected.Differentiate(next);
        EXPECT_EQ(finder.GetFirstDerivative().Intensities(), expected.Intensities()) << sigma;
    }
}

// On pure noise the estimates need not settle, so no particular width is expected. The test asks
// that the preparation returns, with a usable width and one derivative value for each point.
TEST(StandardPeakFinder, IterativeEstimateEndsOnNoise)
{
    std::vector<double> y(3000);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> noise(0.0, 1000.0);
    for (double& v : y)
    {
        v = noise(rng);
    }
    CPeakFinder finder;
    Prepare(finder, Axis(3000), y, CStandardFinderParameter());
    EXPECT_GE(finder.GetSmoothWidth(), 1);
    EXPECT_EQ(finder.GetFirstDerivative().Size(), 3000u);
}

TEST(StandardPeakFinder, CurvatureThresholdOfVeryWideDerivativesStaysBelowZero)
{
    // With derivatives of half-width 1, the first derivative turns at k = 4
    // with a curvature sum of exactly 0 and at k = 7 with -2. The threshold
    // -0.1 t / w^2 is a tiny negative number for any w, so only k = 7
    // counts, above w = 46340 (where w^2 leaves 32 bits) as below.
    const std::vector<double> y{0.0, 0.0, 0.0, 2.0, 2.0, 2.0, 6.0, 6.0, 6.0, 6.0};
    CPeakFinder finder;
    Prepare(finder, Axis(y.size()), y, KnownNoiseParameter(1));
    const std::vector<double>& d1 = finder.GetFirstDerivative().Intensities();
    const std::vector<double>& d2 = finder.GetSecondDerivative().Intensities();
    // These two checks guard the premise. If the derivative formula changed so that k = 4 no
    // longer turned with a sum of exactly 0, the comparisons below would pass without testing the
    // sign of the threshold.
    ASSERT_TRUE(d1[3] > 0.0 && d1[4] <= 0.0);
    ASSERT_EQ(d2[3] + d2[4], 0.0);
    const double narrow = finder.EstimatePeakWidth(0, 9, 46340, 1.0);
    EXPECT_GT(narrow, 0.0);
    // 46340 squared is 2147395600 and still fits a signed 32-bit integer, while 46341 squared is
    // 2147488281 and does not. Wrapped to a negative number it would make the threshold positive,
    // the sum of 0 at k = 4 would count, and the estimate would differ.
    EXPECT_EQ(finder.EstimatePeakWidth(0, 9, 46341, 1.0), narrow);
    EXPECT_EQ(finder.EstimatePeakWidth(0, 9, 2000000000, 1.0), narrow);
}

TEST(StandardPeakFinder, HistogramNoiseLevelIsNeverBelowTheLargerNoiseFloor)
{
    const std::vector<double> y = PeakSpectrum(600);
    for (const bool calibrated : {false, true})
    {
        CStandardFinderParameter parameter;
        parameter.SetPeakWidthPoints(3);
        // Both floors lie far above peaks of about 1000, so the level found by the histogram
        // cannot win. The larger of the two, 2e5, has to come through whether or not a calibration
        // is set.
        parameter.SetOption6(1e5);
        parameter.SetOption7(2e5);
        if (calibrated)
        {
            parameter.SetCalibrationTransformator(LinearAxis());
        }
        CPeakFinder finder;
        Prepare(finder, Axis(600), y, parameter);
        EXPECT_TRUE(finder.UsesNoiseLevel());
        EXPECT_EQ(finder.GetNoiseFloor(), 2e5);
        EXPECT_EQ(finder.GetNoiseLevel(), 2e5);
        EXPECT_EQ(finder.NoiseAt(123.0), 2e5);
    }
}

TEST(StandardPeakFinder, NoiseFunctionServesOnlyWithACalibration)
{
    // The constant noise function needs the function objects.
    RegisterPeakFinders();
    const std::vector<double> y = PeakSpectrum(600);
    CStandardFinderParameter parameter;
    parameter.SetPeakWidthPoints(3);
    parameter.SetOption5(42.0);
    CPeakFinder plain;
    Prepare(plain, Axis(600), y, parameter);
    EXPECT_TRUE(plain.UsesNoiseLevel());
    EXPECT_EQ(plain.NoiseAt(10.0), plain.GetNoiseLevel());
    // Without a calibration the 42.0 from option 5 is ignored, and the level from the histogram
    // serves at every position.
    EXPECT_NE(plain.GetNoiseLevel(), 42.0);

    parameter.SetCalibrationTransformator(LinearAxis());
    CPeakFinder calibrated;
    Prepare(calibrated, Axis(600), y, parameter);
    EXPECT_FALSE(calibrated.UsesNoiseLevel());
    EXPECT_TRUE(calibrated.HasCalibration());
    EXPECT_EQ(calibrated.NoiseAt(10.0), 42.0);
    EXPECT_EQ(calibrated.NoiseAt(590.0), 42.0);
    // Below the floor of the noise segments a noise value counts as 1.0.
    parameter.SetOption5(0.25);
    // The same finder is prepared a second time, so this also shows that the new noise value
    // replaces the 42.0.
    Prepare(calibrated, Axis(600), y, parameter);
    EXPECT_EQ(calibrated.NoiseAt(10.0), 1.0);
}

TEST(StandardPeakFinder, SpectraWithoutDensityAreNotPrepared)
{
    struct Case
    {
        const char* what;
        std::vector<double> x;
    };
    // The density divides by the distance between the first and the last position. That distance
    // is 0 for one point and for equal ends, whatever lies between them.
    const Case cases[] = {{"empty", {}}, {"one point", {5.0}}, {"equal ends", {5.0, 6.0, 7.0, 5.0}}};
    for (const Case& c : cases)
    {
        for (const bool withWidth : {false, true})
        {
            CStandardFinderParameter parameter = KnownNoiseParameter(1);
            if (!withWidth)
            {
                // Both ways to a width are tried, since the given width and the iterative estimate
                // must each stop before differentiating.
                parameter = CStandardFinderParameter();
            }
            CPeakFinder finder;
            Prepare(finder, c.x, std::vector<double>(c.x.size(), 3.0), parameter);
            EXPECT_EQ(finder.GetFirstDerivative().Size(), 0u) << c.what;
            EXPECT_EQ(finder.GetSecondDerivative().Size(), 0u) << c.what;
            finder.SearchPeaks(parameter);
            EXPECT_FALSE(finder.GetPeakList().HasPeaks()) << c.what;
        }
    }
}

TEST(StandardPeakFinder, FindPeaksEmptiesTheDerivatives)
{
    RegisterPeakFinders();
    CPeakFinder finder;
    finder.SetData(Axis(600), PeakSpectrum(600), 0.0);
    finder.FindPeaks(KnownNoiseParameter(3));
    EXPECT_TRUE(finder.GetPeakList().HasPeaks());
    EXPECT_EQ(finder.GetFirstDerivative().Size(), 0u);
    EXPECT_EQ(finder.GetSecondDerivative().Size(), 0u);
    // A search without a new preparation finds nothing more.
    const size_t found = finder.GetPeakList().size();
    // SearchPeaks appends to the list, so an unchanged size means that it found nothing without
    // derivatives.
    finder.SearchPeaks(KnownNoiseParameter(3));
    EXPECT_EQ(finder.GetPeakList().size(), found);
}

TEST(StandardPeakFinder, AssignmentCopiesThePeaksButNotTheDerivatives)
{
    CPeakFinder source;
    Prepare(source, Axis(600), PeakSpectrum(600), KnownNoiseParameter(3));
    source.SearchPeaks(KnownNoiseParameter(3));
    ASSERT_TRUE(source.GetPeakList().HasPeaks());
    source.GetPeakList().SetSortKey(2);

    CPeakFinder target;
    Prepare(target, Axis(100), std::vector<double>(100, 1.0), KnownNoiseParameter(2));
    const std::vector<double> ownDerivative = target.GetFirstDerivative().Intensities();
    // After the assignment the target holds 600 points and width 3, but still the derivatives of
    // its own former 100 points. They do not describe the new data, so a search needs a fresh
    // preparation first.
    target = source;
    EXPECT_EQ(PositionsOf(target.GetPeakList()), PositionsOf(source.GetPeakList()));
    EXPECT_EQ(target.GetPeakList().GetSortKey(), 2u);
    EXPECT_EQ(target.Size(), 600u);
    EXPECT_EQ(target.GetSmoothWidth(), 3);
    EXPECT_EQ(target.GetFirstDerivative().Intensities(), ownDerivative);

    target.AssignWithoutPeaks(source);
    EXPECT_FALSE(target.GetPeakList().HasPeaks());
    EXPECT_EQ(target.Size(), 600u);
}

TEST(StandardPeakFinder, CopyHasNoDerivativesAndAClonedCalibrationWithoutItsFlag)
{
    CPeakFinder source;
    Prepare(source, Axis(600), PeakSpectrum(600), KnownNoiseParameter(3));
    source.SearchPeaks(KnownNoiseParameter(3));
    ASSERT_TRUE(source.HasCalibration());
    const CPeakFinder copy(source);
    EXPECT_EQ(copy.GetFirstDerivative().Size(), 0u);
    // The flag and the pointer are separate: the copy reports no calibration although it owns a
    // clone. Code that needs the object has to ask GetCalibration.
    EXPECT_FALSE(copy.HasCalibration());
    ASSERT_TRUE(copy.GetCalibration());
    EXPECT_NE(copy.GetCalibration().get(), source.GetCalibration().get());
    EXPECT_EQ(PositionsOf(copy.GetPeakList()), PositionsOf(source.GetPeakList()));
}

TEST(StandardPeakFinder, NoiseFloorsFromASixValueDescriptor)
{
    // The outputs start at -1.0 so that a refused call can be seen to leave them alone. Five
    // values are one too few and are refused.
    double a = -1.0;
    double b = -1.0;
    EXPECT_EQ(CPeakFinder::NoiseFloorFromDescriptor({2.0, 4.0, 0.0, 5.0, 0.0, 10.0}, &a, &b), 1u);
    EXPECT_DOUBLE_EQ(a, 5.0);
    EXPECT_DOUBLE_EQ(b, 10.0);
    a = -1.0;
    b = -1.0;
    EXPECT_EQ(CPeakFinder::NoiseFloorFromDescriptor({2.0, 4.0, 0.0, 5.0, 0.0}, &a, &b), kNoiseDescriptorRefused);
    EXPECT_EQ(a, -1.0);
    EXPECT_EQ(b, -1.0);
}

TEST(StandardPeakFinder, CombinedDescriptorWeighsItsParts)
{
    const std::vector<std::vector<double>> descriptors = {{3.0, 2.0, 1.0, 4.0, 2.0, 6.0},
                                                          {4.0, 6.0, 2.0, 1.0, 1.0, 2.0}};
    // The second values 2 and 6 add up to r1 and also weigh the others. The first result is a
    // weighted root mean square, sqrt(57 / 4). The third is 38 / 32, the fourth 26 / 32, each over
    // W * r1. The fifth is sqrt(124 / 4) / 8, and the last a plain weighted mean, 12 / 4 = 3.
    std::vector<double> result;
    ASSERT_EQ(CPeakFinder::CombineNoiseDescriptors(descriptors, {1.0, 3.0}, result), 1u);
    ASSERT_EQ(result.size(), 6u);
    // W = 4, r1 = 8.
    EXPECT_DOUBLE_EQ(result[0], std::sqrt((9.0 + 3.0 * 16.0) / 4.0));
    EXPECT_DOUBLE_EQ(result[1], 8.0);
    EXPECT_DOUBLE_EQ(result[2], (1.0 * 1.0 * 2.0 + 3.0 * 2.0 * 6.0) / 32.0);
    EXPECT_DOUBLE_EQ(result[3], (1.0 * 4.0 * 2.0 + 3.0 * 1.0 * 6.0) / 32.0);
    EXPECT_DOUBLE_EQ(result[4], std::sqrt((4.0 * 4.0 + 3.0 * 1.0 * 36.0) / 4.0) / 8.0);
    EXPECT_DOUBLE_EQ(result[5], (6.0 + 3.0 * 2.0) / 4.0);

    std::vector<double> untouched{7.0};
    // One weight for two descriptors is refused, and so is a descriptor of two values. In both
    // cases the result vector keeps its old content.
    EXPECT_EQ(CPeakFinder::CombineNoiseDescriptors(descriptors, {1.0}, untouched), kNoiseDescriptorRefused);
    EXPECT_EQ(CPeakFinder::CombineNoiseDescriptors({{1.0, 2.0}}, {1.0}, untouched), kNoiseDescriptorRefused);
    EXPECT_EQ(untouched, std::vector<double>{7.0});
}

} // namespace
} // namespace KORU::TEST::FINDERS
