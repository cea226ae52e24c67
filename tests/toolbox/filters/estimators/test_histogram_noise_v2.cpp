// Version 2 of the histogram noise estimator: peaks and isotope neighbours,
// the slope regions, the level corrections and the estimate as a whole.
#include "tests/toolbox/filters/estimators/EstimatorTestSupport.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/estimators/HistogramNoiseV2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace KORU::QOR;
using namespace KORU::QOR::TEST;

// The three positions leave gaps of 1.0024 and 2.9976. With a tolerance of 0.1 only the first
// counts as one isotope spacing, so 100.0 and 101.0024 drop each other while 104.0 has no partner.
// The indices and the heights must be cut together, or a height would end up beside the wrong
// peak.
TEST(HistogramNoiseV2Peaks, BothPeaksOneIsotopeSpacingApartAreDroppedAndAThirdStays)
{
    const std::vector<double> x = {100.0, 101.0024, 104.0};
    std::vector<uint64_t> indices = {0, 1, 2};
    std::vector<double> heights = {1.0, 2.0, 3.0};
    CHistogramNoiseV2::RemoveIsotopePeaks(x, {5.0, 5.0, 5.0}, indices, heights, 0.1);
    EXPECT_EQ(indices, (std::vector<uint64_t>{2}));
    EXPECT_EQ(heights, (std::vector<double>{3.0}));

    // A partner below zero does not drop its neighbour, but is dropped by it.
    indices = {0, 1, 2};
    // Three indices now go in with no heights at all, the state FindPeaks leaves behind when it
    // isn't asked for heights, so the removal must not rely on both lists having the same length.
    heights.clear();
    CHistogramNoiseV2::RemoveIsotopePeaks({100.0, 101.0024, 110.0}, {5.0, -1.0, 5.0}, indices, heights, 0.1);
    EXPECT_EQ(indices, (std::vector<uint64_t>{0, 2}));
}

TEST(HistogramNoiseV2Peaks, FindPeaksDropsIsotopeNeighboursWithTheSpacingOfX)
{
    // Steps of 0.2 (tolerance 0.1): peaks at 10 and 15 lie 1.0 apart, the
    // one at 30 four away.
    std::vector<double> y(40, 0.0);
    y[10] = 5.0;
    y[15] = 6.0;
    y[30] = 7.0;
    const std::vector<double> x = Axis(y.size(), 100.0, 0.2);
    std::vector<uint64_t> indices;
    std::vector<double> heights;
    // (A least height of 1 keeps the flat last point out.)
    CHistogramNoiseV2::FindPeaks(x, y, true, 0.0, 1e9, 1.0, indices, heights, false);
    EXPECT_EQ(indices, (std::vector<uint64_t>{10, 15, 30}));
    // Only the last flag differs from the call before. Both partners must be judged against the
    // full peak list: if 10 were taken out first, 15 would have no neighbour left and would
    // wrongly stay.
    CHistogramNoiseV2::FindPeaks(x, y, true, 0.0, 1e9, 1.0, indices, heights, true);
    EXPECT_EQ(indices, (std::vector<uint64_t>{30}));
    EXPECT_EQ(heights, (std::vector<double>{7.0}));
}

// One FindPeaks run: the spectrum, the least intensity a peak needs, and the indices and heights
// expected from it. The name is printed on failure, since all cases share the same two checks.
struct PeakCase
{
    const char* name;
    std::vector<double> y;
    double minHeight;
    std::vector<uint64_t> indices;
    std::vector<double> heights;
};

TEST(HistogramNoiseV2Peaks, PeaksIncludePlateausAndBothEnds)
{
    // The heights show where the walk to a foot stops. In the last case the 5 stands between feet
    // 3 and 0, not 0 and 0, because the walk ends at the flat pair: 5 - 1.5 = 3.5. An end point
    // has just one foot, so the leading 3 over 1 gives 2. A middle plateau is measured from its
    // outer edges, hence 5 over two zeros.
    const std::vector<PeakCase> cases = {
        {"a three-point plateau is one peak at its middle", {0, 1, 5, 5, 5, 1, 0}, 0.0, {3}, {5.0}},
        {"the ends count when above or not below their neighbour", {3, 1, 2, 1, 4}, 0.0, {0, 2, 4}, {2.0, 1.0, 3.0}},
        {"the first point only when strictly above the second", {2, 2, 0, 2, 2}, 0.0, {4}, {0.0}},
        {"heights over the mean of both feet", {0, 2, 6, 3, 1, 4, 0}, 0.0, {2, 5}, {5.5, 3.5}},
        {"the intensity, not the height, meets the least height", {4, 5, 4, 9, 0}, 5.0, {1, 3}, {1.0, 7.0}},
        {"a plateau that rises again is no peak", {0, 3, 3, 5, 0}, 0.0, {3}, {3.5}},
    };
    for (const PeakCase& c : cases)
    {
        const std::vector<double> x = Axis(c.y.size(), 0.0, 1.0);
        std::vector<uint64_t> indices;
        std::vector<double> heights;
        // Positions start at 0, so a range of -1 to 100 holds all points, and the end points are
        // judged by their neighbours alone.
        CHistogramNoiseV2::FindPeaks(x, c.y, true, -1.0, 100.0, c.minHeight, indices, heights, false);
        EXPECT_EQ(indices, c.indices) << c.name;
        EXPECT_EQ(heights, c.heights) << c.name;
    }
}

TEST(HistogramNoiseV2Peaks, PeaksStayInsideTheRangeAndAnEmptyXTestsNoRange)
{
    const std::vector<double> y = {5, 0, 3, 0, 4, 0, 6};
    const std::vector<double> x = Axis(y.size(), 0.0, 1.0);
    std::vector<uint64_t> indices;
    std::vector<double> heights;
    // The end points 5 and 6 would be peaks by value, but their positions 0 and 6 lie outside 1 to
    // 5. Heights aren't asked for here, and the list must come back empty.
    CHistogramNoiseV2::FindPeaks(x, y, false, 1.0, 5.0, 0.0, indices, heights, false);
    EXPECT_EQ(indices, (std::vector<uint64_t>{2, 4}));
    EXPECT_TRUE(heights.empty());
    // Without positions neither the range nor the isotope spacing can be tested. All four peaks
    // therefore stay although the isotope flag is set.
    CHistogramNoiseV2::FindPeaks({}, y, false, 1.0, 5.0, 0.0, indices, heights, true);
    EXPECT_EQ(indices, (std::vector<uint64_t>{0, 2, 4, 6}));
    // A single point has no neighbour to be compared with and is no peak. The four indices of the
    // previous call must be gone, so the output list is replaced and not appended to.
    CHistogramNoiseV2::FindPeaks(x, {1.0}, false, -1.0, 9.0, 0.0, indices, heights, false);
    EXPECT_TRUE(indices.empty());
}

TEST(HistogramNoiseV2Slopes, SlopeRegionIsTheDeepestWatershedBetweenSlopeMaxima)
{
    // Maxima 1 (4), 3 (2) and 5 (6): the region walks from 1 up to 5 while
    // the slope stays at or below 4, with depths 0, 3, 2, 4.
    int64_t index = -1;
    int64_t left = -1;
    int64_t right = -1;
    int64_t walkedStart = -1;
    int64_t walkedEnd = -1;
    // The index is the centre of the region weighted by depth: (2*3 + 3*2 + 4*4) / (3 + 2 + 4) =
    // 28 / 9, or about 3.1, which becomes 3. The deepest single point, 4, is not what is returned.
    CHistogramNoiseV2::FindSlopeRegion({0, 4, 1, 2, 0, 6, 0}, index, left, right, walkedStart, walkedEnd);
    EXPECT_EQ(index, 3); // centre 28 / 9
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 5);
    EXPECT_EQ(walkedStart, 1);
    EXPECT_EQ(walkedEnd, 5);

    // Slopes that only rise offer no pair of maxima and so no region. The outputs are then set to
    // 0 and don't keep the 3 and 5 of the call before.
    CHistogramNoiseV2::FindSlopeRegion({0, 1, 2, 3}, index, left, right, walkedStart, walkedEnd);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(right, 0);
}

TEST(HistogramNoiseV2Slopes, ALastMaximumThatNoRegionTakesEndsTheSearch)
{
    // Three equal maxima: the first region covers 1 .. 3, and the maximum
    // at 5 is as high as the region's ends, so no region takes it and it has
    // no partner left to start one from.
    int64_t index = -1;
    int64_t left = -1;
    int64_t right = -1;
    int64_t walkedStart = -1;
    int64_t walkedEnd = -1;
    // Between the maxima at 1 and 3 only index 2 has any depth (5), so the centre is 2. The walked
    // range is reported apart from the region and may be wider: it starts at 0, while the region's
    // left end is 1.
    CHistogramNoiseV2::FindSlopeRegion({0, 5, 0, 5, 0, 5, 0}, index, left, right, walkedStart, walkedEnd);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 3);
    EXPECT_EQ(walkedStart, 0);
    EXPECT_EQ(walkedEnd, 3);
}

TEST(HistogramNoiseV2Slopes, TwoLineLevelOfFlatStarts)
{
    int64_t index = -1;
    int64_t rc = -1;
    int64_t re = -1;
    double level = -1.0;
    // With all slopes zero the level is 0 and not the first value, 1. This case must win over the
    // rule for leading zeros tested next, which would also apply to four zeros of four.
    ASSERT_EQ(CHistogramNoiseV2::TwoLineLevel({1, 2, 3, 4}, {0, 0, 0, 0}, index, level, rc, re), 1u);
    EXPECT_DOUBLE_EQ(level, 0.0);
    EXPECT_EQ(index, 0);
    // Two leading zero slopes of 7 are more than a quarter: the first value.
    ASSERT_EQ(CHistogramNoiseV2::TwoLineLevel({3, 4, 5, 6, 7, 8, 9}, {0, 0, 1, 2, 3, 4, 5}, index, level, rc, re),
              1u);
    EXPECT_DOUBLE_EQ(level, 3.0);
    // The two refusals differ: two points are too few for two lines and call for the single node,
    // whereas values and slopes of unequal length are an input error.
    EXPECT_EQ(CHistogramNoiseV2::TwoLineLevel({1, 2}, {0, 0}, index, level, rc, re), kNoiseSingleNode);
    EXPECT_EQ(CHistogramNoiseV2::TwoLineLevel({1, 2, 3}, {0, 0}, index, level, rc, re), kNoiseSegmentsFailed);
}

TEST(HistogramNoiseV2Slopes, TwoLineLevelReadsTheValueWhereTheSlopeFirstFallsToFourTimesTheFlattest)
{
    // Slope maxima at 2 (5), 6 (9) and 9 (8.9): the shallow region 6 .. 9
    // comes first, then the deeper one from 2 up to 6 with its centre at 4
    // and its least slope 1. Below the steepest slope from 4 on (index 6)
    // the first slope at or below 4 is at 5.
    const std::vector<double> values = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> slopes = {0.5, 1, 5, 2, 1, 2, 9, 8.5, 8.8, 8.9};
    int64_t index = -1;
    int64_t rc = -1;
    int64_t re = -1;
    double level = -1.0;
    // The centre of the deeper region follows from the depths 3, 4 and 3 below the slope of 5 at
    // indices 3, 4 and 5: (9 + 16 + 15) / 10 = 4. The limit for the slope is four times the least
    // one, 4 * 1 = 4, and the 2 at index 5 meets it.
    ASSERT_EQ(CHistogramNoiseV2::TwoLineLevel(values, slopes, index, level, rc, re), 1u);
    EXPECT_EQ(index, 4);
    // The level comes from index 5, one past the returned index. The index marks the centre of the
    // region, not the place where the level was read.
    EXPECT_DOUBLE_EQ(level, 5.0);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(re, 6);
}

// Levels before and after a correction that works in place. The outlier and the envelope tests
// share it.
struct LevelsCase
{
    const char* name;
    std::vector<double> levels;
    std::vector<double> expected;
};

TEST(HistogramNoiseV2Corrections, OutlierSmoothingFillsDipsAndSpikes)
{
    // In the last case the 1 becomes (100 + 10) / 2 = 55, and the 10 is then measured against that
    // new value: (55 + 40) / 2 = 47.5. The first level turns to 55 only after the second was
    // computed, as that mean still needs the old 100. Another order of passes would give other
    // numbers.
    const std::vector<LevelsCase> cases = {
        {"a dip", {10, 1, 10}, {10, 10, 10}},
        {"a spike, then the first level", {1, 10, 1, 1}, {1, 1, 1, 1}},
        {"a first level three times a later one survives", {10, 3, 3, 3}, {10, 3, 3, 3}},
        {"two levels stay", {1, 100}, {1, 100}},
        {"later tests see changed values", {100, 1, 10, 40}, {55, 55, 47.5, 40}},
    };
    for (const LevelsCase& c : cases)
    {
        std::vector<double> levels = c.levels;
        CHistogramNoiseV2::SmoothLevelOutliers(levels);
        EXPECT_EQ(levels, c.expected) << c.name;
    }
}

TEST(HistogramNoiseV2Corrections, UnimodalEnvelopeFallsAwayFromTheLargestLevel)
{
    // Going outwards from the largest level, each level is cut to the smallest one met so far. In
    // the second case the left side of the 9 reads 4, 2, then 5 cut to 2, and the right side reads
    // 3, then 6 cut to 3. With equal maxima the first is the peak, so the later 9 is lowered to 1.
    // An empty list has no maximum to start from.
    const std::vector<LevelsCase> cases = {
        {"already unimodal", {1, 10, 1}, {1, 10, 1}},
        {"both sides lowered", {5, 2, 4, 9, 3, 6}, {2, 2, 4, 9, 3, 3}},
        {"the first of equal largest levels", {9, 1, 9}, {9, 1, 1}},
        {"empty", {}, {}},
    };
    for (const LevelsCase& c : cases)
    {
        std::vector<double> levels = c.levels;
        CHistogramNoiseV2::UnimodalEnvelope(levels);
        EXPECT_EQ(levels, c.expected) << c.name;
    }
}

TEST(HistogramNoiseV2Corrections, LowMassLevelsRiseToTheReference)
{
    const std::vector<double> positions = {50, 100, 150, 250, 300};
    // The reference is the 9 at position 250. The levels 1 and 2 rise to it, while the 3 at 150,
    // exactly a third of 9, is left alone. Levels past 200 are not changed.
    std::vector<double> levels = {1, 2, 3, 9, 8};
    CHistogramNoiseV2::RaiseLowMassLevels(positions, levels);
    EXPECT_EQ(levels, (std::vector<double>{9, 9, 3, 9, 8}));
    // A jump by more than three times below 200 becomes the reference.
    levels = {1, 2, 10, 9, 8};
    CHistogramNoiseV2::RaiseLowMassLevels(positions, levels);
    EXPECT_EQ(levels, (std::vector<double>{10, 10, 10, 9, 8}));
    // Nothing above 200: nothing changes.
    levels = {1, 9};
    CHistogramNoiseV2::RaiseLowMassLevels({10, 20}, levels);
    EXPECT_EQ(levels, (std::vector<double>{1, 9}));
}

// One repair of failed segments. The flags run parallel to the levels, and the order lists the
// numbers of the segments to be filled.
struct FillCase
{
    const char* name;
    std::vector<double> levels;
    std::vector<bool> failed;
    std::vector<uint64_t> order;
    std::vector<double> expected;
};

TEST(HistogramNoiseV2Corrections, FailedSegmentsAreFilledFromTheirNeighbours)
{
    // A gap is filled on a straight line over segment numbers: between 1 at segment 0 and 7 at
    // segment 3 each step adds 2, which gives 3 and 5. At either end there is a usable neighbour
    // on one side only, and its level is copied.
    const std::vector<FillCase> cases = {
        {"a failed first segment takes the second", {0, 5, 7}, {true, false, false}, {0}, {5, 5, 7}},
        {"between usable ones by segment number", {1, 0, 0, 7}, {false, true, true, false}, {1, 2}, {1, 3, 5, 7}},
        {"a failed last segment takes the one before", {4, 9}, {false, true}, {1}, {4, 4}},
        {"nothing usable leaves the levels", {1, 2}, {true, true}, {0, 1}, {1, 2}},
    };
    for (const FillCase& c : cases)
    {
        std::vector<double> levels = c.levels;
        CHistogramNoiseV2::FillFailedSegments(levels, c.failed, c.order);
        EXPECT_EQ(levels, c.expected) << c.name;
    }
}

// The version-2 estimate with the default flags of the standard mapping.
struct SEstimate
{
    SEstimate()
    {
        // The services are registered before the function is initialised. The constant -5 and the
        // level of -1 are values no noise estimate should give, so a test can tell an output that
        // was written from one left untouched.
        RegisterNoiseEstimatorServices();
        function.Init(1, {0.0}, {-5.0}, nullptr);
    }
    uint32_t status = 0;
    double level = -1.0;
    CFunction function;
};

SEstimate RunV2(const std::vector<double>& x, const std::vector<double>& y, double start, double end,
              bool usePeakHeights = true, uint32_t quantileMode = 0, bool removeBaseline = false,
              bool residualCorrection = false, bool unimodal = false, bool flatten = false, int32_t presetMode = 0,
              double floor = 0.0)
{
    SEstimate e;
    // Status, level and function all land in the same result, so a test can check them together,
    // also when the estimate was refused.
    e.status = CHistogramNoiseV2().Estimate(x, y, start, end, false, usePeakHeights, 20, floor, {}, e.level,
                                            e.function, quantileMode, removeBaseline, residualCorrection, unimodal,
                                            true, flatten, presetMode);
    return e;
}

TEST(HistogramNoiseV2Estimate, PresetMode3RaisesALowStartTo20)
{
    // y rises throughout: no peak but the last point, so the analysis takes
    // every point in range, and 29 points or fewer end in the single node.
    std::vector<double> y(80);
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] = static_cast<double>(i);
    }
    const std::vector<double> x = Axis(50, 0.0, 1.0);
    // The intensities are cut to the length of x, because an x shorter than y is refused with
    // another status, which would hide the single-node case wanted here.
    const std::vector<double> y50(y.begin(), y.begin() + 50);
    // Start 0: points 1 .. 49 are in range; raised to 20 only 21 .. 49.
    EXPECT_EQ(RunV2(x, y50, 0.0, 100.0).status, 1u);
    EXPECT_EQ(RunV2(x, y50, 0.0, 100.0, true, 0, false, false, false, false, 3).status, kNoiseSingleNode);
    // Start 50 stays: points 51 .. 79 are too few; a start lowered to 20
    // would have taken enough.
    const std::vector<double> x80 = Axis(80, 0.0, 1.0);
    EXPECT_EQ(RunV2(x80, y, 50.0, 100.0, true, 0, false, false, false, false, 3).status, kNoiseSingleNode);
}

TEST(HistogramNoiseV2Estimate, TheSingleNodeFallBackWritesTheLevelAndKeepsTheFunction)
{
    const std::vector<double> x = Axis(20);
    const std::vector<double> y = Noise(20, 2.0);
    // The floor of 3 also holds on this path. Level and function part ways here: the level is new
    // while the function still gives -5, so a caller has to look at the status before using the
    // function.
    const SEstimate e = RunV2(x, y, 0.0, 1e9, true, 0, false, false, false, false, 0, 3.0);
    EXPECT_EQ(e.status, kNoiseSingleNode);
    EXPECT_GE(e.level, 3.0);
    EXPECT_DOUBLE_EQ(e.function.GetValue(101.0, 0), -5.0);
}

TEST(HistogramNoiseV2Estimate, AnXShorterThanYIsRefusedWithNothingWritten)
{
    const std::vector<double> y = Noise(100, 1.0);
    // Here the level stays at -1 too, unlike in the single-node case, which does write it.
    const SEstimate e = RunV2(Axis(50), y, 0.0, 1e9);
    EXPECT_EQ(e.status, kNoiseSegmentsFailed);
    EXPECT_DOUBLE_EQ(e.level, -1.0);
    EXPECT_DOUBLE_EQ(e.function.GetValue(101.0, 0), -5.0);
}

TEST(HistogramNoiseV2Estimate, LevelFollowsTheNoiseInBothModes)
{
    const std::vector<double> x = Axis(60000);
    const std::vector<double> quiet = NoisyPeaks(60000, 1.0, 300);
    // The loud spectrum is the same sample doubled, not new noise. Any difference beyond a factor
    // of two thus comes from the estimator, and the check can be as tight as 1e-9.
    std::vector<double> loud = quiet;
    for (double& v : loud)
    {
        v *= 2.0;
    }
    for (uint32_t quantile : {0u, 1u})
    {
        const SEstimate q = RunV2(x, quiet, x.front(), x.back(), true, quantile);
        const SEstimate l = RunV2(x, loud, x.front(), x.back(), true, quantile);
        ASSERT_EQ(q.status, 1u) << quantile;
        ASSERT_EQ(l.status, 1u) << quantile;
        EXPECT_GT(q.level, 0.3) << quantile;
        EXPECT_LT(q.level, 8.0) << quantile;
        EXPECT_NEAR(l.level, 2.0 * q.level, 1e-9 * l.level) << quantile;
        EXPECT_EQ(q.function.GetKind(), kNoiseFunctionAkimaNoUndershoot);
        EXPECT_GT(q.function.GetValue(5000.0, 0), 0.0);
    }
}

TEST(HistogramNoiseV2Estimate, QuantileModeIgnoresResidualCorrectionAndUnimodal)
{
    const std::vector<double> x = Axis(60000);
    const std::vector<double> y = NoisyPeaks(60000, 1.0, 300, 5);
    const SEstimate plain = RunV2(x, y, x.front(), x.back(), true, 1);
    const SEstimate flagged = RunV2(x, y, x.front(), x.back(), true, 1, false, true, true);
    ASSERT_EQ(plain.status, 1u);
    ASSERT_EQ(flagged.status, 1u);
    EXPECT_DOUBLE_EQ(flagged.level, plain.level);
    // Equal levels alone would not prove equal functions, so both are also compared along the
    // whole axis.
    for (double u = x.front(); u <= x.back(); u += 250.0)
    {
        EXPECT_DOUBLE_EQ(flagged.function.GetValue(u, 0), plain.function.GetValue(u, 0)) << u;
    }
    // In the standard mode the residual correction does act.
    const SEstimate standard = RunV2(x, y, x.front(), x.back(), true, 0);
    const SEstimate corrected = RunV2(x, y, x.front(), x.back(), true, 0, false, true);
    ASSERT_EQ(corrected.status, 1u);
    EXPECT_NE(corrected.level, standard.level);
    EXPECT_GT(corrected.level, 0.0);
}

TEST(HistogramNoiseV2Estimate, BaselineRemovalActsOnlyOnSpectraLongerThanItsWidth)
{
    const std::vector<double> shortX = Axis(251);
    const std::vector<double> shortY = Noise(251, 1.0, 3, 500.0);
    // Peak heights are switched off in this test, since a height over its feet already cancels a
    // constant offset: 506 over feet of 500 gives 6 with or without removal. With 251 points the
    // flag must change nothing, so the two runs are compared with each other and no particular
    // status is demanded.
    const SEstimate kept = RunV2(shortX, shortY, 0.0, 1e9, false, 0, true);
    const SEstimate plain = RunV2(shortX, shortY, 0.0, 1e9, false, 0, false);
    EXPECT_EQ(kept.status, plain.status);
    EXPECT_DOUBLE_EQ(kept.level, plain.level);

    // A baseline of 500 under noise of 1: without removal the intensities of
    // the maxima are the level, with it the noise.
    const std::vector<double> x = Axis(20000);
    const std::vector<double> y = Noise(20000, 1.0, 3, 500.0);
    const SEstimate raw = RunV2(x, y, x.front(), x.back(), false, 0, false);
    const SEstimate removed = RunV2(x, y, x.front(), x.back(), false, 0, true);
    ASSERT_EQ(raw.status, 1u);
    ASSERT_EQ(removed.status, 1u);
    EXPECT_GT(raw.level, 400.0);
    EXPECT_LT(removed.level, 10.0);
    EXPECT_GT(removed.level, 0.0);
}

TEST(HistogramNoiseV2Estimate, FlattenGivesAConstantFunction)
{
    const std::vector<double> x = Axis(60000);
    std::vector<double> y = NoisyPeaks(60000, 1.0, 300, 9);
    // Louder noise in the second half.
    for (size_t i = 30000; i < y.size(); ++i)
    {
        y[i] *= 3.0;
    }
    const SEstimate varying = RunV2(x, y, x.front(), x.back());
    const SEstimate flat = RunV2(x, y, x.front(), x.back(), true, 0, false, false, false, true);
    ASSERT_EQ(flat.status, 1u);
    // The tripled half must show in the unflattened function first, otherwise a constant result
    // would say nothing about flattening. The factor 1.5 leaves room below the nominal 3.
    EXPECT_GT(varying.function.GetValue(x.back(), 0), 1.5 * varying.function.GetValue(x.front(), 0));
    for (double u = x.front(); u <= x.back(); u += 333.0)
    {
        EXPECT_DOUBLE_EQ(flat.function.GetValue(u, 0), flat.level) << u;
    }
    // Flattening may lower the overall level but must not raise it.
    EXPECT_LE(flat.level, varying.level);
}

} // namespace
