// The sum peak finder's multi-pass search over falling peak widths or
// rising resolutions, and the merging of a pass into the peaks found so far.

#include "tests/toolbox/peaks/finders/SumFinderTestSupport.h"

#include "toolbox/peaks/finders/Finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

constexpr double kMissing = CSumPeakFinderResult::kMissing;

// Records the width settings that each detection pass sees; fails or
// throws at a chosen pass.
class CPassRecorder : public CSumFinderProbe
{
public:
    using CSumFinderProbe::CSumFinderProbe;

    struct Pass
    {
        double resolution = 0.0;
        uint32_t points = 0;
        double width = 0.0;
        uint32_t widthPoints = 0;
    };
    std::vector<Pass> passes;
    // Pass numbers counted from 1. With 0 the pass never fails or throws, since the list holds at
    // least one entry when the numbers are compared.
    size_t failAt = 0;
    size_t throwAt = 0;

protected:
    uint32_t RunDetector(const std::vector<double>& y, const SWidthSegments& segments,
                         const SSumSearchState& state) override
    {
        Pass pass;
        m_Parameter.GetOption1(pass.resolution, pass.points);
        m_Parameter.GetPeakWidth(pass.width);
        m_Parameter.GetPeakWidthPoints(pass.widthPoints);
        // Recorded before the failure checks, so a pass that fails or throws is in the list as
        // well.
        passes.push_back(pass);
        if (passes.size() == throwAt)
        {
            throw std::runtime_error("detector failed");
        }
        if (passes.size() == failAt)
        {
            return kSumFinderNoData;
        }
        return CSumFinderProbe::RunDetector(y, segments, state);
    }
};

// For the 4000 points of Spectrum this axis runs from 100 to 139.99, with the four peaks at the
// masses 105, 115, 125 and 133.
const AreaWidthTransformatorPtr& Axis()
{
    static const AreaWidthTransformatorPtr axis = LinearAxis(100.0, 0.01);
    return axis;
}

// Narrow and wide Gaussians on mass = 100 + 0.01 i.
std::vector<double> Spectrum()
{
    std::vector<double> y(4000, 0.0);
    AddGaussian(y, 500.0, 3.0, 1000.0);
    AddGaussian(y, 1500.0, 12.0, 800.0);
    AddGaussian(y, 2500.0, 5.0, 600.0);
    AddGaussian(y, 3300.0, 20.0, 900.0);
    return y;
}

// Base settings without any width. Each test adds a resolution or a peak width, and that choice
// decides what the passes vary; with neither of them there is only one pass.
CSumPeakFinderParameter MultiPass()
{
    CSumPeakFinderParameter p;
    p.SetCalibrationTransformator(Axis());
    p.SetMultiPass(1);
    return p;
}

// Search takes the finder by reference, so that its recorded passes, result and parameter set can
// be examined afterwards. Each search gets a newly built spectrum because Find receives y through
// a non-const pointer.
class SumFinderMultiPass : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterPeakFinders(); }

    static uint32_t Search(CSumFinderProbe& finder)
    {
        std::vector<double> y = Spectrum();
        uint32_t status = 0;
        finder.Find(nullptr, &y, &status);
        return status;
    }
};

// The five passes use 1, 1.5, 2, 3 and 4 times the given resolution. The smallest width of 2
// points holds for the first pass only and is 3 in the later ones.
TEST_F(SumFinderMultiPass, ResolutionPassesRiseFromTheGivenOne)
{
    CSumPeakFinderParameter p = MultiPass();
    p.SetOption1(5000.0, 2);
    CPassRecorder finder(p);
    ASSERT_EQ(Search(finder), 1u);
    const std::vector<std::pair<double, uint32_t>> expected = {
        {5000.0, 2}, {7500.0, 3}, {10000.0, 3}, {15000.0, 3}, {20000.0, 3}};
    ASSERT_EQ(finder.passes.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_DOUBLE_EQ(finder.passes[k].resolution, expected[k].first) << k;
        EXPECT_EQ(finder.passes[k].points, expected[k].second) << k;
    }
}

TEST_F(SumFinderMultiPass, WidthPassesFallFromTheGivenOne)
{
    CSumPeakFinderParameter p = MultiPass();
    p.SetPeakWidth(0.2);
    CPassRecorder finder(p);
    ASSERT_EQ(Search(finder), 1u);
    // The given width times 1, 0.66, 0.5, 0.33 and 0.25. The matching windows are 16, 11, 8, 5 and
    // 4 points; for the second pass 0.8 * 0.132 / 0.01 = 10.56, plus 0.5 and truncated, gives 11.
    // A width in points goes before a mass width, so a leftover 16 would decide all later passes.
    const std::vector<double> expected = {0.2, 0.132, 0.1, 0.066, 0.05};
    ASSERT_EQ(finder.passes.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_DOUBLE_EQ(finder.passes[k].width, expected[k]) << k;
        // Setting a pass's width clears the width in points, so each pass
        // detects with the window of its own width: 0.8 w / 0.01 points.
        EXPECT_EQ(finder.passes[k].widthPoints, static_cast<uint32_t>(0.8 * expected[k] / 0.01 + 0.5)) << k;
    }
}

// The search overwrites the finder's own width settings for every pass and has to put them back on
// each way out, including the unwinding of an exception.
TEST_F(SumFinderMultiPass, ParameterSetIsTheSameAfterTheSearch)
{
    enum class End
    {
        Success,
        FailedPass,
        Exception
    };
    for (const End end : {End::Success, End::FailedPass, End::Exception})
    {
        CSumPeakFinderParameter p = MultiPass();
        p.SetPeakWidth(0.2);
        CPassRecorder finder(p);
        // The third pass is chosen because the width is 0.1 by then, so a missing restore shows up
        // as a difference from 0.2.
        finder.failAt = end == End::FailedPass ? 3 : 0;
        finder.throwAt = end == End::Exception ? 3 : 0;
        if (end == End::Exception)
        {
            // The exception has to reach the caller of Find and must not be turned into a status.
            EXPECT_THROW(Search(finder), std::runtime_error);
        }
        else
        {
            // One failing pass fails the whole search, and its status is the one that Find
            // reports.
            EXPECT_EQ(Search(finder), end == End::Success ? 1u : kSumFinderNoData);
        }
        const CSumPeakFinderParameter& after = finder.GetParameterSet();
        uint32_t multiPass = 0;
        EXPECT_TRUE(after.GetMultiPass(multiPass));
        EXPECT_EQ(multiPass, 1u);
        double width = 0.0;
        EXPECT_TRUE(after.GetPeakWidth(width));
        EXPECT_DOUBLE_EQ(width, 0.2);
        // No width in points was set at the start, so none derived during a pass may stay behind;
        // it would take precedence over the mass width in a later search.
        uint32_t points = 0;
        EXPECT_FALSE(after.GetPeakWidthPoints(points));
    }
}

// Runs real detections and checks the merged outcome. The later passes meet the same four peaks
// again, so a count of exactly one near each centre shows that repeated finds were dropped.
TEST_F(SumFinderMultiPass, MergedResultIsInAscendingMassOrder)
{
    CSumPeakFinderParameter p = MultiPass();
    p.SetPeakWidth(0.25);
    CSumFinderProbe finder(p);
    ASSERT_EQ(Search(finder), 1u);
    const CSumPeakFinderResult& r = finder.Result();
    const std::vector<double> masses = Column(r, SumColumn::Mass);
    ASSERT_GE(masses.size(), 4u);
    EXPECT_TRUE(std::is_sorted(masses.begin(), masses.end()));
    EXPECT_TRUE(r.IsSorted());
    EXPECT_EQ(r.GetSortKey(), 1u);
    // Every peak found once, each between its borders.
    const std::vector<double> index = Column(r, SumColumn::DoubleIndex);
    const std::vector<double> left = Column(r, SumColumn::LeftIndex);
    const std::vector<double> right = Column(r, SumColumn::RightIndex);
    for (const double centre : {500.0, 1500.0, 2500.0, 3300.0})
    {
        EXPECT_EQ(std::count_if(index.begin(), index.end(),
                                [centre](double i) { return std::fabs(i - centre) < 2.0; }),
                  1)
            << centre;
    }
    for (size_t k = 0; k < index.size(); ++k)
    {
        EXPECT_LE(left[k], index[k]);
        EXPECT_GE(right[k], index[k]);
    }

    // A single pass keeps the order of detection, unsorted.
    CSumPeakFinderParameter single = p;
    // The counterpart with a single pass: nothing is merged, so the result is not marked as
    // sorted.
    single.SetMultiPass(0);
    CSumFinderProbe once(single);
    ASSERT_EQ(Search(once), 1u);
    EXPECT_FALSE(once.Result().IsSorted());
}

// A hand-made pass result: rows (index, left, right) on the identity axis,
// index = mass.
CSumPeakFinderResult Pass(const std::vector<std::vector<double>>& rows)
{
    // Every row fills the same columns once, so all of them have equal length. Each row becomes
    // one peak whose mass equals its index, which lets the merge tests reason in plain index
    // numbers.
    CSumPeakFinderResult r;
    for (const std::vector<double>& row : rows)
    {
        r.IndexValues().push_back(static_cast<uint32_t>(row[0] + 0.5));
        r.ColumnValues(SumColumn::DoubleIndex).push_back(row[0]);
        r.ColumnValues(SumColumn::Mass).push_back(row[0]);
        r.ColumnValues(SumColumn::AbsIntensity).push_back(10.0);
        r.ColumnValues(SumColumn::LeftIndex).push_back(row[1]);
        r.ColumnValues(SumColumn::RightIndex).push_back(row[2]);
        // A placeholder that differs from the width of the range, so a test can tell a recomputed
        // area from one left alone.
        r.ColumnValues(SumColumn::Area).push_back(1.0);
        // A tenth of the border's index, so that a border height shows which border it belongs to:
        // after a border moves to 17, its height has to be 1.7.
        r.ColumnValues(SumColumn::LeftY).push_back(row[1] / 10.0);
        r.ColumnValues(SumColumn::RightY).push_back(row[2] / 10.0);
    }
    for (const SumColumn c :
         {SumColumn::Index, SumColumn::DoubleIndex, SumColumn::Mass, SumColumn::AbsIntensity,
          SumColumn::LeftIndex, SumColumn::RightIndex, SumColumn::Area, SumColumn::LeftY, SumColumn::RightY})
    {
        r.SetHoldsColumn(c, true);
    }
    return r;
}

// A count of 2 means that the later peak was dropped, 3 that it was added. All cases fit one rule:
// a later peak is dropped when its index lies strictly between the borders of an earlier one. Thus
// 21 is dropped although its own range of 14 to 30 is the wider one, while 25, exactly on a
// border, is added.
TEST_F(SumFinderMultiPass, LaterPeakIsAddedUnlessAnEarlierOneCoversIt)
{
    struct Case
    {
        const char* name;
        std::vector<double> later;
        size_t rows;
    };
    // The accumulated peaks: 20 (borders 15 .. 25) and 60 (55 .. 65).
    const Case cases[] = {
        {"strictly inside an earlier peak", {22.0, 21.0, 23.0}, 2},
        {"on an earlier peak's border", {25.0, 25.0, 28.0}, 3},
        {"holding an earlier peak inside", {21.0, 14.0, 30.0}, 2},
        {"between the earlier peaks", {40.0, 36.0, 44.0}, 3},
        {"beyond the last earlier peak", {90.0, 85.0, 95.0}, 3},
        {"inside the last earlier peak", {62.0, 61.0, 63.0}, 2},
        {"before the first earlier peak", {5.0, 2.0, 8.0}, 3},
    };
    const std::vector<double> y(100, 1.0);
    for (const Case& c : cases)
    {
        // Built anew for each case because MergeResults changes the accumulated peaks in place.
        CSumPeakFinderResult accumulated = Pass({{20.0, 15.0, 25.0}, {60.0, 55.0, 65.0}});
        CSumPeakFinderResult later = Pass({c.later});
        CSumFinderProbe finder;
        finder.MergeResults(accumulated, later, IdentityAxis(), y, true, true, false);
        EXPECT_EQ(accumulated.GetNumPeaks(), c.rows) << c.name;
        const std::vector<double> masses = Column(accumulated, SumColumn::Mass);
        // Guards the place of insertion: 5 has to go in front of 20, and 40 between 20 and 60.
        EXPECT_TRUE(std::is_sorted(masses.begin(), masses.end())) << c.name;
    }
}

// Neither 8 nor 28 lies strictly between 15 and 25, so both are added even though their ranges
// overlap that of the earlier peak, which is then trimmed on both sides.
TEST_F(SumFinderMultiPass, OverlappingNeighboursShareABorder)
{
    // Accumulated 20 (15 .. 25); a later peak at 28 (23 .. 33) is added and
    // keeps its left border, the earlier one's right border gives way; a
    // later peak at 8 (5 .. 17) is added and the earlier peak's left border
    // moves to its right border. Trimmed areas are recomputed over the new
    // borders (y = 1: the width of the range).
    CSumPeakFinderResult accumulated = Pass({{20.0, 15.0, 25.0}});
    CSumPeakFinderResult later = Pass({{8.0, 5.0, 17.0}, {28.0, 23.0, 33.0}});
    const std::vector<double> y(100, 1.0);
    CSumFinderProbe finder;
    finder.MergeResults(accumulated, later, IdentityAxis(), y, true, true, false);
    ASSERT_EQ(accumulated.GetNumPeaks(), 3u);
    EXPECT_EQ(Column(accumulated, SumColumn::Mass), (std::vector<double>{8.0, 20.0, 28.0}));
    EXPECT_EQ(Column(accumulated, SumColumn::LeftIndex), (std::vector<double>{5.0, 17.0, 23.0}));
    EXPECT_EQ(Column(accumulated, SumColumn::RightIndex), (std::vector<double>{17.0, 23.0, 33.0}));
    EXPECT_EQ(Column(accumulated, SumColumn::LeftY), (std::vector<double>{0.5, 1.7, 2.3}));
    EXPECT_EQ(Column(accumulated, SumColumn::RightY), (std::vector<double>{1.7, 2.3, 3.3}));
    // Only the trimmed peak gets a new area, 23 - 17 = 6. Its neighbours keep the placeholder 1.0,
    // although their own ranges are 12 and 10 wide.
    EXPECT_EQ(Column(accumulated, SumColumn::Area), (std::vector<double>{1.0, 6.0, 1.0}));
    EXPECT_TRUE(accumulated.IsSorted());
    EXPECT_EQ(accumulated.GetSortKey(), 1u);
}

// Covers both empty sides: an empty later pass leaves the accumulated peak as it is, and an empty
// accumulated result takes over all peaks of the later pass.
TEST_F(SumFinderMultiPass, EmptyPassesMergeAsWholes)
{
    const std::vector<double> y(100, 1.0);
    CSumFinderProbe finder;
    CSumPeakFinderResult accumulated = Pass({{20.0, 15.0, 25.0}});
    CSumPeakFinderResult empty;
    finder.MergeResults(accumulated, empty, IdentityAxis(), y, true, true, false);
    EXPECT_EQ(accumulated.GetNumPeaks(), 1u);

    CSumPeakFinderResult none;
    CSumPeakFinderResult later = Pass({{8.0, 5.0, 17.0}, {28.0, 23.0, 33.0}});
    finder.MergeResults(none, later, IdentityAxis(), y, true, true, false);
    EXPECT_EQ(Column(none, SumColumn::Mass), (std::vector<double>{8.0, 28.0}));
}

TEST_F(SumFinderMultiPass, MultiPassWithoutWidthsIsOneSearch)
{
    // The multi-pass option alone (no resolution pair, no peak width): one
    // pass.
    CPassRecorder finder(MultiPass());
    ASSERT_EQ(Search(finder), 1u);
    EXPECT_EQ(finder.passes.size(), 1u);
    std::vector<double> y = Spectrum();
    uint32_t status = 0;
    CPassRecorder direct(MultiPass());
    // Calls the multi-pass search directly instead of through Find, to show that it too settles
    // for one pass when there is no width to vary, and that the multi-pass option is still 1
    // afterwards.
    direct.SearchMultiPass(nullptr, &y, &status, true, true, nullptr);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(direct.passes.size(), 1u);
    uint32_t multiPass = 0;
    EXPECT_TRUE(direct.GetParameterSet().GetMultiPass(multiPass));
    EXPECT_EQ(multiPass, 1u);
}

} // namespace
} // namespace KORU::TEST::FINDERS
