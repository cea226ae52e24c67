// The walk of the folder-format finder from top to valley: which tops it
// records, their centroids and heights, the borders it gives them and the
// shape check.

#include "tests/toolbox/peaks/finders/TorveFinderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// Without baseline and noise function every point's noise is the floor 1:
// a top must fall by more than k = 3 to count.
TEST(TorvePeakWalk, ASpectrumWithoutARiseOfKTimesTheNoiseHasNoPeak)
{
    EXPECT_TRUE(Records({0, 1, 2.5, 1, 0, 2, 3, 2, 0, 0}).empty());
}

struct KCase
{
    const char* what;
    std::optional<double> threshSN;
    std::optional<double> factor;
    std::vector<double> centroids;
};

TEST(TorvePeakWalk, TheWalkFactorAndTheRecordingThresholdDiffer)
{
    // Tops of 2.5 and 3.5 above a floor of 0.
    const std::vector<double> y{0, 0, 0, 2.5, 0, 0, 0, 0, 3.5, 0, 0, 0, 0};
    const KCase cases[] = {
        {"unset: k = 3, recorded from s/n 1", std::nullopt, std::nullopt, {8.0}},
        {"threshold 1: k = 1", 1.0, std::nullopt, {3.0, 8.0}},
        {"threshold 3 with factor 0.25: the walk finds both, the threshold keeps one", 3.0, 0.25, {8.0}},
        {"threshold 2 with factor 0.25: both walk and both pass", 2.0, 0.25, {3.0, 8.0}},
    };
    for (const KCase& c : cases)
    {
        CTorvePeakFinderParameter p = WalkOnly();
        if (c.threshSN)
        {
            p.SetThreshSN(*c.threshSN);
        }
        if (c.factor)
        {
            p.SetOptionalFactor(*c.factor);
        }
        EXPECT_EQ(Centroids(Records(y, p)), c.centroids) << c.what;
    }
}

TEST(TorvePeakWalk, ASinglePeakWhoseFlankNeverRisesIsRecordedWithTheRangeEndAsRightBorder)
{
    const std::vector<double> y{1, 1, 0, 0, 2, 8, 20, 8, 5, 4, 3, 2, 1, 0.5};
    const auto peaks = Records(y);
    ASSERT_EQ(peaks.size(), 1u);
    const tagPeakFinderResult& p = peaks[0];
    // The first smallest point before the top.
    EXPECT_EQ(p.m_dLeftIndex, 2.0);
    EXPECT_EQ(p.m_dRightIndex, 13.0);
    EXPECT_GE(p.m_dRightIndex, p.m_dLeftIndex);
    EXPECT_EQ(p.m_dFwhm, 11.0) << "right end - left end in points";
    EXPECT_EQ(p.m_nIndex, 6u);
    EXPECT_EQ(p.m_dIndex, 6.0);
    EXPECT_EQ(p.m_dAbsIntensity, 20.0 + 0.0);
    EXPECT_FALSE(p.m_bHasMass) << "no calibration";
}

TEST(TorvePeakWalk, ALastTopWithoutValleyAfterEarlierPeaksReachesTheRangeEnd)
{
    // The second top has no valley after it: its left pair is the first
    // valley, its right pair the last point of the range.
    const std::vector<double> y{0, 10, 20, 10, 0, 0, 10, 30, 10, 5, 4};
    const auto peaks = Records(y);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].m_dLeftIndex, 0.0);
    EXPECT_EQ(peaks[0].m_dRightIndex, 4.0);
    EXPECT_EQ(peaks[1].m_dLeftIndex, 4.0);
    EXPECT_EQ(peaks[1].m_dRightIndex, 10.0);
}

TEST(TorvePeakWalk, TopsCloserThanOneAndAHalfPointsAreRecordedOnce)
{
    // Parabolas put the two tops at 10.283 and 11.717.
    std::vector<double> y(30, 0.0);
    y[9] = 2;
    y[10] = 20;
    y[11] = 15;
    y[12] = 20;
    y[13] = 2;
    const auto centroids = Centroids(Records(y));
    ASSERT_EQ(centroids.size(), 1u);
    EXPECT_NEAR(centroids[0], 10.0 + 13.0 / 46.0, 1e-12);
}

TEST(TorvePeakWalk, VertexCentroidsOfFirstPointAndInteriorTops)
{
    const std::vector<double> y{20, 5, 0, 0, 0, 6, 10, 8, 0, 0, 0};
    const auto peaks = Records(y);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].m_dIndex, 0.0);
    EXPECT_EQ(peaks[0].m_dAbsIntensity, 20.0);
    // The parabola through (5, 6), (6, 10), (7, 8): vertex 6 + 1/6 at
    // 10 + 1/12 (a = -3, b = 1 about the top).
    EXPECT_NEAR(peaks[1].m_dIndex, 6.0 + 1.0 / 6.0, 1e-12);
    EXPECT_NEAR(peaks[1].m_dAbsIntensity, 10.0 + 1.0 / 12.0, 1e-12);
}

TEST(TorvePeakWalk, ParabolaVertexOfCurvedAndStraightPoints)
{
    struct Case
    {
        double y1, y2, y3;
        double position, height;
    };
    const Case cases[] = {
        {7.0, 7.0, 7.0, 0.0, 7.0}, // flat: the middle point
        {1.0, 2.0, 3.0, 0.0, 2.0}, // a line
        {6.0, 10.0, 8.0, 1.0 / 6.0, 10.0 + 1.0 / 12.0},
        {-1.0, 0.0, -1.0, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        double position = -9.0;
        double height = -9.0;
        CTorveFinderImp::ParabolaVertex(-1.0, 0.0, 1.0, c.y1, c.y2, c.y3, &position, &height);
        EXPECT_NEAR(position, c.position, 1e-15);
        EXPECT_NEAR(height, c.height, 1e-14);
    }
}

TEST(TorvePeakWalk, AVertexFarOutOnTheAxisKeepsItsHeight)
{
    // y = 1000 - (i - t - 0.3)^2 around t = 4,000,000.
    constexpr size_t t = 4000000;
    std::vector<double> y(t + 10, 0.0);
    for (size_t i = t - 3; i <= t + 3; ++i)
    {
        const double d = static_cast<double>(i) - static_cast<double>(t) - 0.3;
        y[i] = 1000.0 - d * d;
    }
    const auto peaks = Records(y);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_NEAR(peaks[0].m_dAbsIntensity, 1000.0, 1e-9);
    EXPECT_NEAR(peaks[0].m_dIndex, static_cast<double>(t) + 0.3, 1e-9);
}

TEST(TorvePeakWalk, ANaNBesideATopLeavesThatTopOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> y{0, 0, 10, 20, nan, 0, 0, 0, 10, 30, 10, 0, 0, 0};
    const auto centroids = Centroids(Records(y));
    ASSERT_EQ(centroids.size(), 1u);
    EXPECT_EQ(centroids[0], 9.0);
}

// A clean peak, a ripple train on a high shelf and a clean peak.
std::vector<double> RippleShelf()
{
    std::vector<double> y(200, 0.0);
    y[20] = 10;
    y[19] = y[21] = 5;
    for (size_t i = 40; i <= 140; ++i)
    {
        y[i] = 9.5;
    }
    for (size_t top = 60; top <= 120; top += 10)
    {
        y[top] = 10.0;
    }
    y[170] = 10;
    y[169] = y[171] = 5;
    return y;
}

TEST(TorvePeakWalk, TheShapeCheckSkipsTopsThatDoNotFallTo90PercentWithin15Points)
{
    CTorvePeakFinderParameter p = WalkOnly();
    p.SetThreshSN(0.1);
    const auto y = RippleShelf();
    const auto all = Centroids(Records(y, p));
    p.SetOption9(true);
    const auto kept = Centroids(Records(y, p));
    for (const double top : {80.0, 90.0, 100.0})
    {
        EXPECT_NE(std::find(all.begin(), all.end(), top), all.end()) << top;
        EXPECT_EQ(std::find(kept.begin(), kept.end(), top), kept.end()) << top;
    }
    for (const double top : {20.0, 170.0})
    {
        EXPECT_NE(std::find(kept.begin(), kept.end(), top), kept.end()) << top;
    }
}

// A peak of 100 at 200 with a shoulder of 60 at 205 behind a valley of 40.
std::vector<double> PeakWithShoulder(size_t n)
{
    std::vector<double> y(n, 0.0);
    const double shape[] = {50, 80, 100, 80, 50, 40, 50, 60, 30};
    std::copy(std::begin(shape), std::end(shape), y.begin() + 198);
    return y;
}

TEST(TorvePeakWalk, TheShapeCheckSkipsATopBesideOneMoreThan5PercentHigher)
{
    std::vector<double> y = PeakWithShoulder(300);
    y[250] = y[252] = 50;
    y[251] = 70;
    CTorvePeakFinderParameter p = WalkOnly();
    EXPECT_EQ(Records(y, p).size(), 3u);
    p.SetOption9(true);
    const auto kept = Centroids(Records(y, p));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NEAR(kept[0], 200.0, 0.01);
    EXPECT_NEAR(kept[1], 251.0, 0.01);
}

TEST(TorvePeakWalk, ASkippedLastTopIsRecordedByTheFinalStepWithBothBordersAtItsValley)
{
    // After the shoulder's valley the intensity rises and never falls
    // again: no further top.
    std::vector<double> y = PeakWithShoulder(260);
    for (size_t i = 210; i < y.size(); ++i)
    {
        y[i] = 5.0;
    }
    CTorvePeakFinderParameter p = WalkOnly();
    p.SetOption9(true);
    const auto peaks = Records(y, p);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[1].m_dIndex, 205.0, 0.5);
    EXPECT_EQ(peaks[1].m_dLeftIndex, 207.0);
    EXPECT_EQ(peaks[1].m_dRightIndex, 207.0);
}

TEST(TorvePeakWalk, AnalysisModeTakesTheCutLevelAsBordersAndTheHalfHeightAsEnds)
{
    // Two Gaussians (sigma 4); no valley follows the second, which keeps
    // the analysis' crossings: its borders are the 80 % crossings and its
    // width the distance of the half-height crossings.
    const auto y = Gaussians(300, {{100.0, 4.0, 100.0}, {200.0, 4.0, 100.0}});
    CTorvePeakFinderParameter p = WalkOnly();
    p.SetCentroidLevelPercent(80.0);
    const auto peaks = Records(y, p);
    ASSERT_EQ(peaks.size(), 2u);
    const double cut = 4.0 * std::sqrt(2.0 * std::log(1.0 / 0.8));
    const tagPeakFinderResult& last = peaks[1];
    EXPECT_NEAR(last.m_dIndex, 200.0, 1e-6);
    EXPECT_NEAR(last.m_dLeftIndex, 200.0 - cut, 0.05);
    EXPECT_NEAR(last.m_dRightIndex, 200.0 + cut, 0.05);
    EXPECT_NEAR(last.m_dFwhm, 2.3548200450309493 * 4.0, 0.1);

    // Switch 5 forces the vertex: the last top reaches the range end.
    p.SetOption5(true);
    const auto vertex = Records(y, p);
    ASSERT_EQ(vertex.size(), 2u);
    EXPECT_EQ(vertex[1].m_dRightIndex, 299.0);
}

TEST(TorvePeakWalk, ACorrectionWithoutCalibrationEndsTheSearchAtTheFirstRecordedPeak)
{
    CTorvePeakFinderParameter p = WalkOnly();
    tagIntensityCorrection correction;
    correction.scanCount = 1;
    correction.coefficients = {0.0, 1.0};
    p.SetOption10(correction);
    CTorveFinderImp finder = FinderWith(p);
    const auto y = Gaussians(300, {{50.0, 3.0, 100.0}, {150.0, 3.0, 100.0}, {250.0, 3.0, 100.0}});
    EXPECT_EQ(Search(finder, y), kTorveCorrectionWithoutCalibration);
    EXPECT_EQ(finder.GetPeakList().GetNumPeaks(), 1u) << "the list holds the recorded peak only";
}

TEST(TorvePeakWalk, MinimumPositionIsTheFirstSmallestFromStartToTheSliceEnd)
{
    // The slice is y[2] .. y[8]; the points outside it are smaller still.
    const std::vector<double> y{-50.0, -40.0, 5.0, 3.0, 4.0, 1.0, 6.0, 1.0, 2.0, -60.0};
    const CTorveFinderImp::SWalkRange range{&y, nullptr, 2, 7, 3.0};
    struct Case
    {
        size_t start;
        std::optional<size_t> expected;
    };
    const Case cases[] = {
        {0, 3},            // ties: the first smallest wins
        {4, 5},            // from the second of the tied minima
        {5, 5},
        {6, 6},            // start is the last point
        {7, std::nullopt}, // past the slice
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CTorveFinderImp::MinimumPosition(range, c.start), c.expected) << "start " << c.start;
    }
    const std::vector<double> one{9.0};
    EXPECT_EQ(CTorveFinderImp::MinimumPosition({&one, nullptr, 0, 1, 3.0}, 0), std::optional<size_t>(0));
    // A slice that reaches beyond y is none, not a read past its end.
    EXPECT_EQ(CTorveFinderImp::MinimumPosition({&one, nullptr, 0, 2, 3.0}, 0), std::nullopt);
    EXPECT_EQ(CTorveFinderImp::MinimumPosition({&one, nullptr, 3, 1, 3.0}, 0), std::nullopt);
}

} // namespace
} // namespace KORU::TEST::FINDERS
