// The enhanced sum peak finder (type 5): its statuses, the search limits,
// the relative threshold, the goodness, the copy-out, the search near a
// mass and the peaks it finds (a shoulder on a larger peak's flank among
// them).
#include "tests/toolbox/peaks/finders/EnhSumFinderTestSupport.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "wun/CalibrationServices.h"

#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/peaks/finders/EnhSumPeakFinder.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

class CEnhProbe : public CEnhSumPeakFinderImp
{
public:
    using CEnhSumPeakFinderImp::CEnhSumPeakFinderImp;
    CSumPeakFinderResult& Result() { return m_Result; }
    const std::vector<double>& Stored() const { return m_YData; }
    using CEnhSumPeakFinderImp::ApplyRelativeThreshold;
    using CEnhSumPeakFinderImp::FillGoodness;
};

// A parameter set with width segments, which no setter reaches.
class CSegmentedParameter : public CEnhSumPeakFinderParameter
{
public:
    CSegmentedParameter(double w0, double w1, uint32_t count)
    {
        m_dTriple1 = w0;
        m_dTriple2 = w1;
        m_Triple3 = count;
        m_bTriple = true;
    }
};

// mass = 500 + 0.01 i, through the calibration-interface library (the
// width segments read its constants).
TransformatorPtr Axis()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    return Koru::WUN::Transformation::ToTransformator(CCalibrator(CLinearCalibrationConstants(500.0, 0.01)));
}

// A constant noise level 1, a peak width of 6 points (0.06 mass units).
CEnhSumPeakFinderParameter Settings(bool withAxis = true)
{
    CEnhSumPeakFinderParameter p;
    if (withAxis)
    {
        p.SetCalibrationTransformator(Axis());
    }
    p.SetOption5(1.0);
    p.SetPeakWidth(0.06);
    p.SetThreshSN(3.0);
    return p;
}

uint32_t FindOn(CEnhSumPeakFinderImp& finder, std::vector<double> y)
{
    uint32_t status = 0;
    finder.Find(nullptr, &y, &status);
    return status;
}

class EnhSumFinder : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterPeakFinders(); }
};

TEST_F(EnhSumFinder, Statuses)
{
    CEnhProbe finder(Settings());
    uint32_t status = 0;
    CSumPeakFinderParameter sum;
    finder.SetParameter(sum, &status);
    EXPECT_EQ(status, kEnhSumWrongParameter);
    double level = 0.0;
    EXPECT_TRUE(finder.GetParameter().GetOption5(level));

    finder.Find(nullptr, nullptr, &status);
    EXPECT_EQ(status, kEnhSumNoIntensities);
    const std::vector<double> y = Peaks(2001, {{1000.0, 500.0}}, 3.0);
    ASSERT_EQ(FindOn(finder, y), 1u);
    ASSERT_EQ(finder.GetSumResult().ColumnValues(SumColumn::DoubleIndex).size(), 1u);
    // An empty vector leaves the previous result.
    EXPECT_EQ(FindOn(finder, {}), kEnhSumEmptyIntensities);
    EXPECT_EQ(finder.GetSumResult().ColumnValues(SumColumn::DoubleIndex).size(), 1u);

    // No noise source: the scan's 1407.
    CEnhSumPeakFinderParameter quiet;
    quiet.SetCalibrationTransformator(Axis());
    quiet.SetPeakWidth(0.06);
    CEnhProbe silent(quiet);
    EXPECT_EQ(FindOn(silent, y), kEnhSumNoNoise);

    // A window too far ahead of the newest sum: 1410.
    CEnhSumPeakFinderParameter wide = Settings();
    wide.SetPeakWidth(0.02);
    wide.SetShapePoints(20);
    CEnhProbe unusable(wide);
    EXPECT_EQ(FindOn(unusable, y), kEnhSumModelUnusable);

    // The evaluation needs a peak width and a calibration.
    CEnhSumPeakFinderParameter noWidth = Settings();
    noWidth.Reset();
    noWidth.SetCalibrationTransformator(Axis());
    noWidth.SetOption5(1.0);
    CEnhProbe widthless(noWidth);
    EXPECT_EQ(FindOn(widthless, y), kEnhSumNoPeakWidth);
    // Without a calibration the shape function is not sampled: no noise.
    CEnhProbe uncalibrated(Settings(false));
    EXPECT_EQ(FindOn(uncalibrated, y), kEnhSumNoNoise);
    uncalibrated.Result().ColumnValues(SumColumn::DoubleIndex) = {1000.0};
    SEnhSumSearchState state;
    state.n = static_cast<uint32_t>(y.size());
    EXPECT_EQ(uncalibrated.EvaluateAreaWidth(y, state), kEnhSumNoTransformator);

    CPeakFinderResult list;
    EXPECT_FALSE(uncalibrated.FindPeakAtMass(510.0, list, &status));
    EXPECT_EQ(status, kEnhSumNoTransformator);
}

// The model fit compares ratios of window sums, which a constant floor
// would bias: the finder works on intensities with the baseline removed.
TEST_F(EnhSumFinder, FindsPeaksWithMassesAreasAndWidths)
{
    CEnhProbe finder(Settings());
    const std::vector<double> y = Peaks(2001, {{400.0, 500.0}, {1000.3, 2000.0}, {1600.7, 80.0}}, 3.0);
    ASSERT_EQ(FindOn(finder, y), 1u);
    CPeakFinderResult list;
    uint32_t status = 0;
    finder.GetResult(list, &status);
    ASSERT_EQ(status, 1u);
    std::vector<const tagPeakFinderResult*> big;
    for (const tagPeakFinderResult& r : list.GetPeaks())
    {
        if (r.m_dAbsIntensity > 40.0)
        {
            big.push_back(&r);
        }
    }
    ASSERT_EQ(big.size(), 3u);
    const double expected[] = {504.0, 510.003, 516.007};
    const double heights[] = {500.0, 2000.0, 80.0};
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(big[k]->m_dMass, expected[k], 0.001);
        EXPECT_NEAR(big[k]->m_dAbsIntensity, heights[k], 0.03 * heights[k]);
        ASSERT_TRUE(big[k]->m_bHasFwhm);
        EXPECT_NEAR(big[k]->m_dFwhm, 0.06, 0.01);
        EXPECT_TRUE(big[k]->m_bHasArea);
        EXPECT_TRUE(big[k]->m_bHasGoodness);
    }
}

TEST_F(EnhSumFinder, ShoulderOnALargerPeaksFlankIsFound)
{
    // A peak of a tenth of the height 5 points (1.7 half widths) right of a
    // large one: no crest of its own in the window sums.
    const std::vector<double> y = Peaks(2001, {{1000.0, 5000.0}, {1005.0, 500.0}}, 3.0);
    CEnhSumPeakFinderParameter p = Settings();
    p.SetShapePoints(1);
    CEnhProbe finder(p);
    ASSERT_EQ(FindOn(finder, y), 1u);
    const std::vector<double>& index = finder.GetSumResult().ColumnValues(SumColumn::DoubleIndex);
    bool shoulder = false;
    for (const double i : index)
    {
        shoulder = shoulder || std::fabs(i - 1005.0) < 1.0;
    }
    EXPECT_TRUE(shoulder);
}

TEST_F(EnhSumFinder, MassRangeIsClampedIntoTheData)
{
    const std::vector<double> y = Peaks(2001, {{20.0, 500.0}, {1980.0, 500.0}}, 3.0);
    struct Case
    {
        double low;
        double high;
        size_t peaks;
    };
    // A low end before the data starts at 0; a range wholly beyond the
    // data searches nothing.
    for (const Case c :
         {Case{100.0, 510.0, 1}, Case{400.0, 530.0, 2}, Case{700.0, 800.0, 0}, Case{100.0, 200.0, 0}})
    {
        CEnhSumPeakFinderParameter p = Settings();
        p.SetMassRangeLow(c.low);
        p.SetMassRangeHigh(c.high);
        CEnhProbe finder(p);
        EXPECT_EQ(FindOn(finder, y), 1u) << c.low;
        size_t found = 0;
        for (const double h : finder.GetSumResult().ColumnValues(SumColumn::AbsIntensity))
        {
            found += h > 100.0 ? 1 : 0;
        }
        EXPECT_EQ(found, c.peaks) << c.low << " " << c.high;
    }
}

TEST_F(EnhSumFinder, RelativeThresholdKeepsPeaksAtItsValue)
{
    CEnhSumPeakFinderParameter p = Settings();
    p.SetRelativeThresholdBasePeak(10.0);
    CEnhProbe finder(p);
    CSumPeakFinderResult& r = finder.Result();
    r.ColumnValues(SumColumn::DoubleIndex) = {1.0, 2.0, 3.0};
    r.ColumnValues(SumColumn::AbsIntensity) = {100.0, 99.9, 1000.0};
    r.ColumnValues(SumColumn::Mass) = {501.0, 502.0, 503.0};
    finder.ApplyRelativeThreshold(1000.0);
    EXPECT_EQ(r.ColumnValues(SumColumn::DoubleIndex), (std::vector<double>{1.0, 3.0}));
    EXPECT_EQ(r.ColumnValues(SumColumn::Mass), (std::vector<double>{501.0, 503.0}));
}

TEST_F(EnhSumFinder, GoodnessNeedsAWidthOtherThanZero)
{
    CEnhProbe finder(Settings());
    CSumPeakFinderResult& r = finder.Result();
    r.ColumnValues(SumColumn::DoubleIndex) = {1.0, 2.0};
    r.ColumnValues(SumColumn::Fwhm) = {0.0, 2.0};
    r.ColumnValues(SumColumn::Area) = {10.0, 10.0};
    r.ColumnValues(SumColumn::LeftIndex) = {0.0, 1.0};
    r.ColumnValues(SumColumn::RightIndex) = {3.0, 4.0};
    r.ColumnValues(SumColumn::Goodness) = {-1.0, -1.0};
    for (const SumColumn c : {SumColumn::Fwhm, SumColumn::Area, SumColumn::LeftIndex, SumColumn::RightIndex})
    {
        r.SetHoldsColumn(c, true);
    }
    finder.FillGoodness();
    EXPECT_EQ(r.ColumnValues(SumColumn::Goodness), (std::vector<double>{-1.0, 20.0}));
}

TEST_F(EnhSumFinder, CopyOutRoundsThePeakPositionAndLeavesAnUnsearchedResult)
{
    CEnhProbe finder(Settings());
    CPeakFinderResult list;
    list.GetPeaks().resize(2);
    uint32_t status = 0;
    finder.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(list.GetPeaks().size(), 2u);

    CSumPeakFinderResult& r = finder.Result();
    r.ColumnValues(SumColumn::DoubleIndex) = {12.5, 12.49};
    r.ColumnValues(SumColumn::Goodness) = {-1.0, 3.0};
    r.SetHoldsColumn(SumColumn::DoubleIndex, true);
    r.SetHoldsColumn(SumColumn::Goodness, true);
    finder.GetResult(list, &status);
    ASSERT_EQ(list.GetPeaks().size(), 2u);
    EXPECT_EQ(list.GetPeaks()[0].m_nIndex, 13u);
    EXPECT_EQ(list.GetPeaks()[1].m_nIndex, 12u);
    EXPECT_FALSE(list.GetPeaks()[0].m_bHasGoodness);
    EXPECT_TRUE(list.GetPeaks()[1].m_bHasGoodness);

    CSumPeakFinderResult sums;
    finder.GetResult(sums, &status);
    EXPECT_EQ(sums.ColumnValues(SumColumn::DoubleIndex), (std::vector<double>{12.5, 12.49}));
}

TEST_F(EnhSumFinder, AReusedResultHoldsOnlyTheLastSearchsPeaksAndAForeignClassIsRefused)
{
    CEnhProbe finder(Settings());
    uint32_t status = 0;
    CWispResult foreign;
    foreign.AppendWispPeak(tagWispFinderResult());
    finder.GetResult(foreign, &status);
    EXPECT_EQ(status, kEnhSumWrongResult);

    ASSERT_EQ(FindOn(finder, Peaks(2001, {{1000.0, 500.0}}, 3.0)), 1u);
    CPeakFinderResult list;
    CSumPeakFinderResult sums;
    finder.GetResult(list, &status);
    ASSERT_EQ(list.GetPeaks().size(), 1u);
    finder.GetResult(sums, &status);
    ASSERT_EQ(sums.ColumnValues(SumColumn::DoubleIndex).size(), 1u);

    // The next spectrum holds no peak: the search succeeds, and the same
    // objects come back empty instead of with the first spectrum's peak.
    ASSERT_EQ(FindOn(finder, std::vector<double>(2001, 0.0)), 1u);
    status = 0;
    finder.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_TRUE(list.GetPeaks().empty());
    finder.GetResult(sums, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_TRUE(sums.ColumnValues(SumColumn::DoubleIndex).empty());
    finder.GetResult(foreign, &status);
    EXPECT_EQ(status, kEnhSumWrongResult);
    EXPECT_EQ(foreign.GetWispPeaks().size(), 1u);

    // A spectrum that its baseline filter refuses (a single point): the
    // search fails before it clears its peaks, and the hand-out is that
    // failure with no peaks, not the first spectrum's peak.
    CEnhSumPeakFinderParameter filtered = Settings();
    CMedianBaseLineParameter median;
    filtered.SetSecondBaseLineParameter(&median);
    CEnhProbe refused(filtered);
    ASSERT_EQ(FindOn(refused, Peaks(2001, {{1000.0, 500.0}}, 3.0)), 1u);
    const uint32_t failure = FindOn(refused, {5.0});
    ASSERT_NE(failure, 1u);
    refused.GetResult(list, &status);
    EXPECT_EQ(status, failure);
    EXPECT_TRUE(list.GetPeaks().empty());
}

TEST_F(EnhSumFinder, PeakNearAMassLiesWithinItsWindowAndTheStoredDataStay)
{
    // Peaks at 999.8, 999.86 and 1000.14 mass units on an axis of 0.01 per
    // point from 500: the window 999.85 .. 1000.15 holds the last two, at
    // equal distance; the earlier row is taken.
    std::vector<double> y = Peaks(60001, {{49980.0, 500.0}, {49986.0, 400.0}, {50014.0, 400.0}}, 2.0, 50.0);
    CEnhSumPeakFinderParameter p = Settings();
    CMedianBaseLineParameter median;
    p.SetSecondBaseLineParameter(&median);
    CEnhProbe finder(p);
    uint32_t status = 0;
    finder.SetData(nullptr, &y, &status);
    CPeakFinderResult one;
    status = 77;
    ASSERT_TRUE(finder.FindPeakAtMass(1000.0, one, &status));
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(one.GetPeaks().size(), 1u);
    EXPECT_NEAR(one.GetPeaks()[0].m_dMass, 999.86, 0.002);
    // The baseline filter worked on a copy: the stored data are unchanged
    // and a second call gives the same peak.
    EXPECT_EQ(finder.Stored(), y);
    ASSERT_TRUE(finder.FindPeakAtMass(1000.0, one, &status));
    EXPECT_NEAR(one.GetPeaks()[0].m_dMass, 999.86, 0.002);
    EXPECT_FALSE(finder.FindPeakAtMass(1000.5, one, &status));

    // Find itself removes the baseline from the caller's vector.
    std::vector<double> mine = y;
    finder.Find(nullptr, &mine, &status);
    EXPECT_NE(mine, y);
}

TEST_F(EnhSumFinder, WidthSegmentsNeedACalibration)
{
    const std::vector<double> y = Peaks(2001, {{500.0, 500.0}, {1500.0, 500.0}}, 3.0);
    CSegmentedParameter segmented(0.06, 0.08, 2);
    segmented.SetOption5(1.0);
    CEnhProbe without(segmented);
    EXPECT_EQ(FindOn(without, y), kEnhSumNoTransformator);

    segmented.SetCalibrationTransformator(Axis());
    CEnhProbe with(segmented);
    EXPECT_EQ(FindOn(with, y), 1u);
    size_t found = 0;
    for (const double h : with.GetSumResult().ColumnValues(SumColumn::AbsIntensity))
    {
        found += h > 100.0 ? 1 : 0;
    }
    EXPECT_EQ(found, 2u);
}

TEST_F(EnhSumFinder, SecondBaselinesOfTypes7And50RunNoFilter)
{
    std::vector<double> y = Peaks(2001, {{1000.0, 500.0}}, 3.0, 100.0);
    CEnhSumPeakFinderParameter p = Settings();
    CTangentialBaseLineParameter tangential;
    CConvexHullV3BaseLineParameter hull3;
    CTopHatBaseLineParameter topHat;
    ASSERT_EQ(hull3.GetType(), 7u);
    ASSERT_EQ(topHat.GetType(), 50u);
    for (const CBaseFilterParameter* baseline : {static_cast<const CBaseFilterParameter*>(&tangential),
                                                 static_cast<const CBaseFilterParameter*>(&hull3),
                                                 static_cast<const CBaseFilterParameter*>(&topHat)})
    {
        p.SetSecondBaseLineParameter(baseline);
        CEnhProbe finder(p);
        std::vector<double> mine = y;
        uint32_t status = 0;
        finder.Find(nullptr, &mine, &status);
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(mine, y);
    }
}

TEST_F(EnhSumFinder, HandleOfTypeFiveSearches)
{
    CFinder finder(kEnhSumPeakFinderType);
    uint32_t status = 0;
    finder.SetParameter(Settings(), &status);
    ASSERT_EQ(status, 1u);
    std::vector<double> y = Peaks(2001, {{1000.0, 500.0}}, 3.0);
    finder.Find(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);
    CFinder copy = finder;
    CPeakFinderResult list;
    copy.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(list.GetPeaks().size(), 1u);
}

} // namespace
} // namespace KORU::TEST::FINDERS
