// The search stage of the standard peak search: candidates, thresholds,
// peak modes, the measures of a peak, and the deferred passes.

#include "tests/toolbox/peaks/finders/StandardFinderTestSupport.h"

#include "toolbox/peaks/finders/StandardPeakFinder.h"
#include "toolbox/peaks/finders/area/Area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// One spectrum with its expected peaks. The vectors positions and heights run in parallel, one
// element for each peak in order of position, and positions count in points because the tests put
// y on an axis of step 1.
struct SearchCase
{
    int32_t width;
    double minimum;
    std::vector<double> y;
    std::vector<double> positions;
    std::vector<double> heights;
};

#include "tests/toolbox/peaks/finders/fixtures/standard_search_fixtures.inc"

// Peak modes.
constexpr uint32_t kWithArea = 0;
// In this mode the position is a centroid, and a peak has to exceed the minimum intensity rather
// than reach it.
constexpr uint32_t kAnalysed = 1;
// Peaks are stored with an area of exactly 0.0.
constexpr uint32_t kWithoutArea = 3;

// Prepares and searches with the same parameter and returns the list by value, since the finder
// that owns it ends with the function.
CMSPeakList Search(const std::vector<double>& x, const std::vector<double>& y,
                   const CStandardFinderParameter& parameter)
{
    CPeakFinder finder;
    Prepare(finder, x, y, parameter);
    finder.SearchPeaks(parameter);
    return finder.GetPeakList();
}

// The noise is a known 1, so signal-to-noise equals height and the noise estimate cannot influence
// which peaks pass.
CStandardFinderParameter InMode(uint32_t mode, int32_t width = 2)
{
    CStandardFinderParameter parameter = KnownNoiseParameter(width);
    parameter.SetOption2(mode);
    return parameter;
}

TEST(StandardPeakSearch, CandidatesLieAtTheZeroCrossingOfTheDerivative)
{
    for (const SearchCase& c : kSearchCases)
    {
        CStandardFinderParameter parameter = InMode(kWithoutArea, c.width);
        parameter.SetMinimumIntensity(c.minimum);
        const CMSPeakList found = Search(Axis(c.y.size()), c.y, parameter);
        // The sizes have to agree before the loop indexes the expected vectors with i.
        ASSERT_EQ(found.size(), c.positions.size()) << c.width;
        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_NEAR(found[i].m_dPosition, c.positions[i], 1e-9) << c.width << " " << i;
            EXPECT_DOUBLE_EQ(found[i].m_dIntensity, c.heights[i]) << c.width << " " << i;
            EXPECT_DOUBLE_EQ(found[i].m_dSignalToNoise, c.heights[i]) << "the noise is 1";
            EXPECT_EQ(found[i].m_dArea, 0.0);
        }
    }
}

TEST(StandardPeakSearch, TriangleIsMeasuredAtItsApexWithItsHalfHeightWidth)
{
    // The second step shows that positions and widths are in axis units while the borders stay
    // point indices. A triangle with reach 6 falls to half its height 3 points from the apex on
    // either side, so it is 6 points wide, which is 3.0 units at step 0.5.
    for (const double step : {1.0, 0.5})
    {
        std::vector<double> y(120, 0.0);
        AddTriangle(y, 40, 6, 300.0);
        AddTriangle(y, 80, 10, 200.0);
        const CMSPeakList found =
            Search(Axis(120, 700.0, step), y, KnownNoiseParameter(2, 1.0, LinearAxis(700.0, step)));
        ASSERT_EQ(found.size(), 2u) << step;
        EXPECT_NEAR(found[0].m_dPosition, 700.0 + 40.0 * step, 1e-9);
        EXPECT_EQ(found[0].m_dIntensity, 300.0);
        EXPECT_NEAR(found[0].m_dWidth, 6.0 * step, 1e-9);
        EXPECT_NEAR(found[1].m_dPosition, 700.0 + 80.0 * step, 1e-9);
        EXPECT_NEAR(found[1].m_dWidth, 10.0 * step, 1e-9);
        // The borders lie on the flanks' feet.
        EXPECT_LE(found[0].m_iLeft, 35);
        EXPECT_GE(found[0].m_iRight, 45);
        // The spans of neighbouring peaks must not overlap, or intensity would count towards both
        // areas.
        EXPECT_LT(found[0].m_iRight, found[1].m_iLeft);
    }
}

TEST(StandardPeakSearch, UpperBoundIndexIsNotExaminedWhenBoundsAreGiven)
{
    // The first derivative turns between the two points of the plateau: at
    // k = 6, and at the last point of the spectrum for the second.
    const std::vector<double> middle{0.0, 0.0, 0.0, 1.0, 5.0, 10.0, 10.0, 5.0, 1.0, 0.0, 0.0, 0.0};
    const std::vector<double> atEnd{0.0, 0.0, 0.0, 1.0, 5.0, 10.0, 10.0};
    struct Case
    {
        const std::vector<double>* y;
        double low;
        double high;
        size_t found;
    };
    // With both bounds 0.0 the whole spectrum is searched, its last point included. An upper bound
    // of 7 still lets k = 6 be examined, while a bound of 6 excludes it and the peak is lost,
    // although its position of 5.5 lies inside the range.
    const Case cases[] = {{&middle, 0.0, 0.0, 1}, {&middle, 0.5, 7.0, 1}, {&middle, 0.5, 6.0, 0},
                          {&atEnd, 0.0, 0.0, 1},  {&atEnd, 0.5, 6.0, 0}};
    for (const Case& c : cases)
    {
        CStandardFinderParameter parameter = InMode(kWithoutArea, 1);
        CPeakFinder finder;
        Prepare(finder, Axis(c.y->size()), *c.y, parameter);
        // The bounds are set after the preparation, so they act on the search alone and the
        // derivatives are the same in all cases.
        parameter.SetMassRangeLow(c.low);
        parameter.SetMassRangeHigh(c.high);
        finder.SearchPeaks(parameter);
        ASSERT_EQ(finder.GetPeakList().size(), c.found) << c.y->size() << " " << c.high;
        if (c.found == 1)
        {
            EXPECT_DOUBLE_EQ(finder.GetPeakList()[0].m_dPosition, 5.5);
        }
    }
}

TEST(StandardPeakSearch, HeightAtTheThresholdIsStoredExceptInTheAnalysedMode)
{
    std::vector<double> y(100, 0.0);
    AddTriangle(y, 50, 8, 100.0);
    struct Case
    {
        uint32_t mode;
        bool defer;
        double minimum;
        size_t found;
    };
    // The apex is exactly 100. Modes 0 and 3 accept a height equal to the minimum, while mode 1
    // needs more, with or without deferral. The minima 99.999 and 100.001 bracket the limit from
    // both sides.
    const Case cases[] = {{kWithArea, false, 100.0, 1}, {kWithoutArea, false, 100.0, 1},
                          {kAnalysed, false, 100.0, 0}, {kAnalysed, true, 100.0, 0},
                          {kAnalysed, false, 99.999, 1}, {kAnalysed, true, 99.999, 1},
                          {kWithArea, false, 100.001, 0}};
    for (const Case& c : cases)
    {
        CStandardFinderParameter parameter = InMode(c.mode);
        parameter.SetFlag1(c.defer);
        parameter.SetCentroidLevelPercent(50.0);
        parameter.SetMinimumIntensity(c.minimum);
        EXPECT_EQ(Search(Axis(100), y, parameter).size(), c.found) << c.mode << " " << c.defer << " " << c.minimum;
    }
}

TEST(StandardPeakSearch, RelativeThresholdAboveNinetyNineCountsAsNinetyNine)
{
    std::vector<double> y(160, 0.0);
    AddTriangle(y, 30, 8, 100.0);
    AddTriangle(y, 80, 8, 99.5);
    AddTriangle(y, 130, 8, 98.5);
    struct Case
    {
        double relative;
        size_t found;
    };
    // The threshold is a percentage of the highest peak, here 100. At 99.6 the peak of 99.5 would
    // be lost without the cap, but the cap lowers the threshold to 99 and it stays. 150 would even
    // exclude the base peak itself. At 98.0 the peak of 98.5 passes too.
    for (const Case& c : {Case{150.0, 2}, Case{99.0, 2}, Case{99.6, 2}, Case{98.0, 3}, Case{0.0, 3}})
    {
        CStandardFinderParameter parameter = InMode(kWithoutArea);
        parameter.SetRelativeThresholdBasePeak(c.relative);
        EXPECT_EQ(Search(Axis(160), y, parameter).size(), c.found) << c.relative;
    }
}

TEST(StandardPeakSearch, UnsetMaximumWithNegativeMinimumStoresNoPeak)
{
    std::vector<double> y(100, 0.0);
    AddTriangle(y, 50, 8, 100.0);
    struct Case
    {
        bool setMinimum;
        double minimum;
        bool setMaximum;
        double maximum;
        size_t found;
    };
    // A maximum that was never set imposes no limit as long as the minimum is unset or 0. Together
    // with a negative minimum it lets nothing through, and an explicit large maximum brings the
    // peak back. In the last case the height of 100 exceeds the maximum of 99.
    const Case cases[] = {{true, -5.0, false, 0.0, 0}, {false, 0.0, false, 0.0, 1}, {true, 0.0, false, 0.0, 1},
                          {true, -5.0, true, 1e9, 1},  {true, 0.0, true, 99.0, 0}};
    for (const Case& c : cases)
    {
        CStandardFinderParameter parameter = InMode(kWithoutArea);
        if (c.setMinimum)
        {
            parameter.SetMinimumIntensity(c.minimum);
        }
        if (c.setMaximum)
        {
            parameter.SetMaximumIntensity(c.maximum);
        }
        EXPECT_EQ(Search(Axis(100), y, parameter).size(), c.found) << c.minimum << " " << c.maximum;
    }
}

TEST(StandardPeakSearch, EverySearchAppendsToTheList)
{
    std::vector<double> y(160, 0.0);
    AddTriangle(y, 30, 8, 100.0);
    AddTriangle(y, 80, 8, 60.0);
    const CStandardFinderParameter parameter = InMode(kWithArea);
    CPeakFinder finder;
    Prepare(finder, Axis(160), y, parameter);
    finder.SearchPeaks(parameter);
    ASSERT_EQ(finder.GetPeakList().size(), 2u);
    // SearchPeaks neither clears the list nor uses up the derivatives, so the same peaks are found
    // and added again. A caller who wants one result has to start with an empty list.
    finder.SearchPeaks(parameter);
    EXPECT_EQ(PositionsOf(finder.GetPeakList()),
              (std::vector<double>{30.0, 80.0, 30.0, 80.0}));
}

TEST(StandardPeakSearch, AreaIsTheCalculatorsOverTheBordersInModeZeroOnly)
{
    std::vector<double> y(160, 5.0);
    AddGaussian(y, 40.3, 3.0, 400.0);
    AddGaussian(y, 100.0, 5.0, 250.0);
    const std::vector<double> x = Axis(160, 300.0, 0.25);
    for (const uint32_t baseline : {0u, 1u, 2u})
    {
        CStandardFinderParameter parameter = KnownNoiseParameter(3, 1.0, LinearAxis(300.0, 0.25));
        parameter.SetOption1(baseline);
        const CMSPeakList found = Search(x, y, parameter);
        ASSERT_EQ(found.size(), 2u);
        for (const CMSPeakEntry& e : found)
        {
            CArea area(0);
            double expected = 0.0;
            uint32_t status = 0;
            // The expected value comes from the same calculator, run over the stored borders with
            // the same baseline option. The test therefore pins which borders and which baseline
            // the search hands on, not the area formula itself.
            area.Area(&expected, x, y, static_cast<uint32_t>(e.m_iLeft), static_cast<uint32_t>(e.m_iRight),
                      baseline, &status);
            ASSERT_EQ(status, 1u);
            EXPECT_DOUBLE_EQ(e.m_dArea, expected) << baseline;
        }
        // The other settings stay as they were, so the mode alone accounts for the area of 0.0.
        parameter.SetOption2(kWithoutArea);
        for (const CMSPeakEntry& e : Search(x, y, parameter))
        {
            EXPECT_EQ(e.m_dArea, 0.0);
        }
    }
    // Any mode but 0, 1 and 3 stores nothing.
    EXPECT_TRUE(Search(x, y, InMode(2)).empty());
    EXPECT_TRUE(Search(x, y, InMode(7)).empty());
}

TEST(StandardPeakSearch, AnalysedModeTakesTheCentroidOfTheCentralService)
{
    std::vector<double> y(200, 0.0);
    AddGaussian(y, 50.5, 3.0, 400.0);
    AddGaussian(y, 140.0, 4.0, 300.0);
    CStandardFinderParameter parameter = InMode(kAnalysed, 3);
    parameter.SetCentroidLevelPercent(50.0);
    // The centre 50.5 lies midway between two samples, so the points above the level are still
    // symmetric and the centroid is exact. The highest sample there is only about 394.5, which is
    // why the exact height is checked on the second peak, whose apex falls on point 140.
    const CMSPeakList found = Search(Axis(200), y, parameter);
    ASSERT_EQ(found.size(), 2u);
    // Symmetric peaks: the centroid is the centre.
    EXPECT_NEAR(found[0].m_dPosition, 50.5, 1e-9);
    EXPECT_NEAR(found[1].m_dPosition, 140.0, 1e-9);
    EXPECT_DOUBLE_EQ(found[1].m_dIntensity, 300.0);
    EXPECT_DOUBLE_EQ(found[1].m_dSignalToNoise, 300.0);
    EXPECT_GT(found[1].m_dArea, 0.0);
}

TEST(StandardPeakSearch, DeferredModeFindsEachPeakOnceByEitherPass)
{
    std::vector<double> y(300, 0.0);
    AddGaussian(y, 50.5, 3.0, 400.0);
    AddGaussian(y, 140.0, 4.0, 300.0);
    AddGaussian(y, 230.25, 2.5, 500.0);
    for (const bool recentre : {false, true})
    {
        CStandardFinderParameter parameter = InMode(kAnalysed, 3);
        parameter.SetCentroidLevelPercent(50.0);
        parameter.SetFlag1(true);
        // Flag 1 puts the analysis off until all candidates are known, and flag 2 then chooses the
        // pass: recentring when set, merging when not.
        parameter.SetFlag2(recentre);
        const CMSPeakList found = Search(Axis(300), y, parameter);
        ASSERT_EQ(found.size(), 3u) << recentre;
        EXPECT_NEAR(found[0].m_dPosition, 50.5, 1e-9);
        EXPECT_NEAR(found[1].m_dPosition, 140.0, 1e-9);
        // The centre lies a quarter point off the samples, so the points above the level are not
        // symmetric around it and the centroid deviates slightly. That calls for a wider tolerance
        // than for the other two.
        EXPECT_NEAR(found[2].m_dPosition, 230.25, 0.05);
        for (const CMSPeakEntry& e : found)
        {
            EXPECT_GT(e.m_dWidth, 0.0);
            EXPECT_LT(e.m_iLeft, e.m_iRight);
        }
    }
}

TEST(StandardPeakSearch, HalfHeightWidthOutsideTheDataIsZero)
{
    CPeakFinder finder;
    finder.SetData(Axis(10), std::vector<double>(10, 1.0), 0.0);
    // The second and third arguments are the borders, and valid indices run from 0 to 9. A border
    // of -1 or 10 gives 0 instead of a read outside the data. A single point has no flank to
    // measure, so its width is 0 as well.
    EXPECT_EQ(finder.HalfHeightWidth(5, -1, 8, 3.0), 0.0);
    EXPECT_EQ(finder.HalfHeightWidth(5, 2, 10, 3.0), 0.0);
    CPeakFinder one;
    one.SetData({1.0}, {4.0}, 0.0);
    EXPECT_EQ(one.HalfHeightWidth(0, 0, 0, 4.0), 0.0);
}

TEST(StandardPeakSearch, CentroidEvaluationAboveTheLevel)
{
    std::vector<double> y(60, 0.0);
    AddTriangle(y, 30, 6, 100.0);
    CPeakFinder finder;
    finder.SetData(Axis(60, 10.0, 0.5), y, 0.0);
    CMSPeakEntry entry;
    // The arguments are the window, the level in percent, the index of the top, and the minimum
    // and maximum intensity. The return value is 0 on success and -1 on failure. Point 30 lies at
    // 10 + 0.5 * 30 = 25.
    ASSERT_EQ(finder.EvaluateCandidateByCentroid(20, 50.0, 30, 0.0, 1e9, &entry), 0);
    EXPECT_DOUBLE_EQ(entry.m_dPosition, 25.0);
    EXPECT_EQ(entry.m_dIntensity, 100.0);
    // The level of 50 is crossed 3 points from the apex on either side.
    EXPECT_EQ(entry.m_iLeft, 27);
    EXPECT_EQ(entry.m_iRight, 33);
    // A window that ends before the level is reached, a side that stops at
    // or above the maximum intensity, and a top without neighbours fail.
    EXPECT_EQ(finder.EvaluateCandidateByCentroid(4, 50.0, 30, 0.0, 1e9, &entry), -1);
    // At the crossing 3 points out the intensity is 50, still above a maximum of 30, so the side
    // counts as not having come down far enough.
    EXPECT_EQ(finder.EvaluateCandidateByCentroid(20, 50.0, 30, 0.0, 30.0, &entry), -1);
    EXPECT_EQ(finder.EvaluateCandidateByCentroid(20, 50.0, 0, 0.0, 1e9, &entry), -1);
}

// --- The deferred passes on lists of the test's own.

CMSPeakEntry Candidate(double position, double intensity, int32_t left, int32_t right)
{
    CMSPeakEntry e;
    e.m_dPosition = position;
    e.m_dIntensity = intensity;
    e.m_iLeft = left;
    e.m_iRight = right;
    // A marker value. The deferred passes compute the area anew for the entries they handle, so an
    // entry that still shows 123 was not touched.
    e.m_dArea = 123.0;
    return e;
}

// x = 95 + 0.1 i over 111 points with one Gaussian at 100.6 (index 56).
void PrepareMergeSpectrum(CPeakFinder& finder, double baseline = 1.0)
{
    // With the default baseline the top reaches 1 + 50 = 51. A baseline of -51 puts it at -1,
    // below the base of 0, which makes the analysis fail.
    std::vector<double> y(111, baseline);
    AddGaussian(y, 56.0, 5.0, 50.0);
    Prepare(finder, Axis(111, 95.0, 0.1), y, KnownNoiseParameter(2, 1.0, LinearAxis(95.0, 0.1)));
}

TEST(StandardPeakMerge, CloseFallingCandidatesBecomeOneSpan)
{
    CPeakFinder finder;
    PrepareMergeSpectrum(finder);
    CMSPeakList& list = finder.GetPeakList();
    list.push_back(Candidate(100.0, 50.0, 45, 54));
    list.push_back(Candidate(100.9, 40.0, 55, 63));
    list.push_back(Candidate(101.7, 30.0, 64, 75));
    list.push_back(Candidate(103.3, 20.0, 80, 86));
    // One top index for each entry, in the same order: point 50 is 95 + 5.0 = 100.0. Neighbours
    // 0.9 and 0.8 apart join, while the last one, 1.6 further on, stays alone. Its intensity goes
    // on falling, so the distance is what separates it.
    std::vector<int32_t> tops{50, 59, 67, 83};
    finder.MergePeakClusters(CStandardFinderParameter(), tops, 50.0);
    ASSERT_EQ(list.size(), 2u);
    // A group keeps the top of its first candidate, not the index 56 of the new apex, so that tops
    // and list still match one to one.
    EXPECT_EQ(tops, (std::vector<int32_t>{50, 83}));
    EXPECT_EQ(list[0].m_iLeft, 45);
    EXPECT_EQ(list[0].m_iRight, 75);
    // Position and height are measured anew in the spectrum over the joined span, since none of
    // the candidates stood at 100.6 or had a height of 51.
    EXPECT_NEAR(list[0].m_dPosition, 100.6, 1e-9);
    EXPECT_DOUBLE_EQ(list[0].m_dIntensity, 51.0);
    EXPECT_DOUBLE_EQ(list[0].m_dSignalToNoise, 51.0);
    EXPECT_GT(list[0].m_dWidth, 0.0);
    EXPECT_NE(list[0].m_dArea, 123.0);
    EXPECT_EQ(list[1].m_iLeft, 80);
    EXPECT_EQ(list[1].m_iRight, 86);
}

TEST(StandardPeakMerge, CandidateBelowTheLevelThatRisesAgainStartsANewGroup)
{
    CPeakFinder finder;
    PrepareMergeSpectrum(finder);
    CMSPeakList& list = finder.GetPeakList();
    list.push_back(Candidate(100.0, 100.0, 45, 52));
    list.push_back(Candidate(100.5, 10.0, 53, 57));
    list.push_back(Candidate(101.0, 20.0, 58, 62));
    std::vector<int32_t> tops{50, 55, 60};
    // With a level of 80 percent, the candidate of 10 lies below 80 percent of the group's 100 and
    // still joins, as it falls. The next one rises from 10 to 20, which marks a new peak, so it
    // opens its own group although it is just 0.5 away.
    finder.MergePeakClusters(CStandardFinderParameter(), tops, 80.0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_iLeft, 45);
    EXPECT_EQ(list[0].m_iRight, 57);
    EXPECT_EQ(list[1].m_iLeft, 58);
    EXPECT_EQ(list[1].m_iRight, 62);
    EXPECT_EQ(tops, (std::vector<int32_t>{50, 60}));
}

TEST(StandardPeakMerge, FailedGroupKeepsItsEntriesWithTheirAreas)
{
    CPeakFinder finder;
    // Nothing rises above the base of 0: every analysis fails.
    PrepareMergeSpectrum(finder, -51.0);
    CMSPeakList& list = finder.GetPeakList();
    list.push_back(Candidate(100.0, 100.0, 45, 52));
    list.push_back(Candidate(100.5, 90.0, 53, 57));
    list.push_back(Candidate(101.0, 20.0, 58, 62));
    std::vector<int32_t> tops{50, 55, 60};
    finder.MergePeakClusters(CStandardFinderParameter(), tops, 80.0);
    // A failed analysis undoes nothing and drops nothing: the three candidates stay separate with
    // their own positions, heights and tops.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(tops.size(), 3u);
    const std::vector<double>& x = finder.Positions();
    const std::vector<double>& y = finder.Intensities();
    for (const CMSPeakEntry& e : list)
    {
        CArea area(0);
        double expected = 0.0;
        uint32_t status = 0;
        area.Area(&expected, x, y, static_cast<uint32_t>(e.m_iLeft), static_cast<uint32_t>(e.m_iRight), 0, &status);
        // The area is still replaced, computed over each entry's own borders. It is negative
        // because the whole spectrum lies below 0.
        EXPECT_DOUBLE_EQ(e.m_dArea, expected);
        EXPECT_LT(e.m_dArea, 0.0);
    }
    EXPECT_EQ(list[1].m_dIntensity, 90.0);
    EXPECT_EQ(list[1].m_dPosition, 100.5);
}

// x = index over 60 points: a peak of 50 at 20 and one of 100 at 24.
void PrepareRecentreSpectrum(CPeakFinder& finder)
{
    std::vector<double> y(60, 0.0);
    // The peaks are 4 points or 5 sigma apart, so each adds almost nothing at the apex of the
    // other. A window that reaches point 24 from 20 therefore finds a clearly higher top there.
    AddGaussian(y, 20.0, 0.8, 50.0);
    AddGaussian(y, 24.0, 0.8, 100.0);
    Prepare(finder, Axis(60), y, KnownNoiseParameter(1));
}

TEST(StandardPeakRecentre, HalfWindowComesFromTheWidthInPointsOrThePeakWidth)
{
    struct Case
    {
        bool points;
        double value;
        double position;
    };
    // Five sevenths of 7 points is 5: the window reaches the higher peak at
    // 24; of 1 point it is 1. Half of a peak width of 10 (one point per
    // unit) is 5, of 2 it is 1.
    const Case cases[] = {{true, 7.0, 24.0}, {true, 1.0, 20.0}, {false, 10.0, 24.0}, {false, 2.0, 20.0}};
    // Both rules describe the same window. A peak width of 10 points becomes 7 by the factor 0.7,
    // and five sevenths of 7 is 5 again, half of the 10.
    for (const Case& c : cases)
    {
        CPeakFinder finder;
        PrepareRecentreSpectrum(finder);
        finder.GetPeakList().push_back(Candidate(20.0, 50.0, 18, 22));
        CStandardFinderParameter parameter;
        if (c.points)
        {
            parameter.SetPeakWidthPoints(static_cast<uint32_t>(c.value));
        }
        else
        {
            parameter.SetPeakWidth(c.value);
        }
        // The tops are const here: this pass reads them and, unlike the merge, does not shorten
        // them when candidates are dropped.
        const std::vector<int32_t> tops{20};
        finder.RecentrePeaks(parameter, tops, 50.0);
        ASSERT_EQ(finder.GetPeakList().size(), 1u) << c.value;
        EXPECT_NEAR(finder.GetPeakList()[0].m_dPosition, c.position, 1e-6) << c.value;
        EXPECT_EQ(tops, std::vector<int32_t>{20});
    }
}

TEST(StandardPeakRecentre, CandidateRecentredIntoThePeakBeforeIsDropped)
{
    CPeakFinder finder;
    PrepareRecentreSpectrum(finder);
    CMSPeakList& list = finder.GetPeakList();
    list.push_back(Candidate(24.0, 100.0, 22, 26));
    list.push_back(Candidate(25.0, 60.0, 24, 27));
    CStandardFinderParameter parameter;
    parameter.SetPeakWidthPoints(7);
    // The half-window is 5, so from point 25 the search covers 20 to 30 and finds its highest
    // value at 24. That lies between the first entry's borders 22 and 26, and keeping both would
    // list the same peak twice.
    finder.RecentrePeaks(parameter, {24, 25}, 50.0);
    // The second moves to 24, inside the first.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(list[0].m_dPosition, 24.0, 1e-6);
    EXPECT_EQ(list[0].m_iLeft, 22);
    EXPECT_EQ(list[0].m_iRight, 26);
    // The height is the sample at 24, including the tail of the smaller peak: (4 / 0.8)^2 = 25
    // goes into the exponent, which adds about 0.0002.
    EXPECT_DOUBLE_EQ(list[0].m_dIntensity, 100.0 + 50.0 * std::exp(-0.5 * 25.0));
}

TEST(StandardPeakRecentre, CandidateWhoseAnalysisFailsIsDropped)
{
    // Nothing rises above the base of 0.
    CPeakFinder finder;
    Prepare(finder, Axis(60), std::vector<double>(60, -3.0), KnownNoiseParameter(1));
    CMSPeakList& list = finder.GetPeakList();
    list.push_back(Candidate(20.0, 1.0, 18, 22));
    list.push_back(Candidate(40.0, 1.0, 38, 42));
    CStandardFinderParameter parameter;
    parameter.SetPeakWidthPoints(3);
    finder.RecentrePeaks(parameter, {20, 40}, 50.0);
    // Here a failed analysis removes the entry, whereas the merge keeps its candidates.
    EXPECT_TRUE(list.empty());
}

TEST(StandardPeakRecentre, PeakAtTheLastPointIsAnalysedWithinTheData)
{
    // The analysis runs from 0 to n, which it clamps to the last point.
    std::vector<double> y(30, 0.0);
    AddGaussian(y, 29.0, 1.5, 80.0);
    CPeakFinder finder;
    Prepare(finder, Axis(30), y, KnownNoiseParameter(1));
    finder.GetPeakList().push_back(Candidate(28.5, 80.0, 25, 29));
    CStandardFinderParameter parameter;
    parameter.SetPeakWidthPoints(7);
    finder.RecentrePeaks(parameter, {29}, 50.0);
    ASSERT_EQ(finder.GetPeakList().size(), 1u);
    EXPECT_LE(finder.GetPeakList()[0].m_iRight, 29);
    // Only the left half of the Gaussian is in the data, so the centroid is pulled to the left of
    // the apex at 29.
    EXPECT_LT(finder.GetPeakList()[0].m_dPosition, 29.0);
}

TEST(StandardPeakDeferred, PassesLeaveTheEntriesOfEarlierSearchesAlone)
{
    for (const bool recentre : {false, true})
    {
        CPeakFinder finder;
        PrepareRecentreSpectrum(finder);
        CMSPeakList& list = finder.GetPeakList();
        list.push_back(Candidate(1.0, 7.0, 0, 2));
        list.push_back(Candidate(2.0, 8.0, 1, 3));
        list.push_back(Candidate(24.0, 100.0, 22, 26));
        // The tops belong to the last entries of the list. With one top and three entries the pass
        // starts at index 2, and the two entries before it come from earlier searches.
        std::vector<int32_t> tops{24};
        CStandardFinderParameter parameter;
        parameter.SetPeakWidthPoints(3);
        if (recentre)
        {
            finder.RecentrePeaks(parameter, tops, 50.0);
        }
        else
        {
            finder.MergePeakClusters(parameter, tops, 50.0);
        }
        ASSERT_EQ(list.size(), 3u) << recentre;
        EXPECT_EQ(list[0].m_dArea, 123.0);
        EXPECT_EQ(list[1].m_dPosition, 2.0);
        EXPECT_EQ(list[1].m_dArea, 123.0);
        EXPECT_NEAR(list[2].m_dPosition, 24.0, 1e-6);

        // More tops than entries: nothing to pair them with.
        std::vector<int32_t> tooMany{1, 2, 3, 4, 5};
        finder.MergePeakClusters(parameter, tooMany, 50.0);
        finder.RecentrePeaks(parameter, tooMany, 50.0);
        EXPECT_EQ(list.size(), 3u);
        EXPECT_EQ(tooMany.size(), 5u);
    }
}

} // namespace
} // namespace KORU::TEST::FINDERS
