// The sum peak finder's slots through the finder handle and directly: the
// parameter check, the search near one mass, the copy-out into peak lists
// and sum results, the search of integer data, the refit and copies.

#include "tests/toolbox/peaks/finders/SumFinderTestSupport.h"

#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/FinderParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// The rows finder writes this marker where a row has no value; the copy into a peak list then
// leaves the matching m_bHas flag false.
constexpr double kMissing = CSumPeakFinderResult::kMissing;

// A finder whose detector reports the test's rows (fractional positions
// and, when given, fwhm values) instead of scanning.
class CRowsFinder : public CSumFinderProbe
{
public:
    using CSumFinderProbe::CSumFinderProbe;
    std::vector<double> rows;
    std::vector<double> fwhm;
    // Extra masses beyond the rows (a mass column longer than the others).
    size_t extraMasses = 0;

protected:
    // The search calls this in place of the real detector, so the rows become the result whatever
    // the intensities hold. The columns filled here get one value per row, apart from a lengthened
    // mass column, and the return value 1 is the success status that the tests expect.
    uint32_t RunDetector(const std::vector<double>&, const SWidthSegments&, const SSumSearchState&) override
    {
        for (const double r : rows)
        {
            // Adding 0.5 before the cast rounds to the nearest point: 989.849 becomes 990, while
            // DoubleIndex keeps the fraction.
            m_Result.IndexValues().push_back(static_cast<uint32_t>(r + 0.5));
            m_Result.ColumnValues(SumColumn::DoubleIndex).push_back(r);
            m_Result.ColumnValues(SumColumn::AbsIntensity).push_back(10.0);
            m_Result.ColumnValues(SumColumn::SignalToNoise).push_back(kMissing);
            m_Result.ColumnValues(SumColumn::Area).push_back(5.0);
        }
        for (const SumColumn c : {SumColumn::Index, SumColumn::DoubleIndex, SumColumn::AbsIntensity,
                                  SumColumn::SignalToNoise, SumColumn::Area})
        {
            m_Result.SetHoldsColumn(c, !rows.empty());
        }
        if (!fwhm.empty())
        {
            m_Result.ColumnValues(SumColumn::Fwhm) = fwhm;
            m_Result.SetHoldsColumn(SumColumn::Fwhm, true);
        }
        FillMassColumn(m_Result);
        // With extraMasses at 0 the resize keeps one mass per row. With two rows and three extra
        // masses the column ends with five entries, the last three of them 1.0.
        m_Result.ColumnValues(SumColumn::Mass).resize(rows.size() + extraMasses, 1.0);
        return 1;
    }
};

// mass = index.
CSumPeakFinderParameter Identity()
{
    CSumPeakFinderParameter p;
    DetectOnly(p);
    // LinearAxis takes the mass of point 0 and the step per point. With 0 and 1 a row at 998.0 has
    // mass 998, so the tests can state mass windows directly as row positions.
    p.SetCalibrationTransformator(LinearAxis(0.0, 1.0));
    return p;
}

class SumFinderSlots : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterPeakFinders(); }

    // The highest row used, 1050.151, still lies inside 1200 points. The zeros hold no peak, so a
    // find on this spectrum can come only from the rows of CRowsFinder.
    static std::vector<double> Flat(size_t n = 1200) { return std::vector<double>(n, 0.0); }
};

TEST_F(SumFinderSlots, ParameterOfAnotherTypeLeavesTheParameterSet)
{
    CSumPeakFinderParameter p = Identity();
    p.SetPeakWidth(0.3);
    CSumFinderProbe finder;
    uint32_t status = 0;
    finder.SetParameter(p, &status);
    ASSERT_EQ(status, 1u);
    const CStandardFinderParameter other;
    finder.SetParameter(other, &status);
    EXPECT_EQ(status, kSumFinderWrongParameter);
    double width = 0.0;
    EXPECT_TRUE(finder.GetParameterSet().GetPeakWidth(width));
    EXPECT_DOUBLE_EQ(width, 0.3);
}

// One successful search puts a peak into the handle. An empty vector and a null pointer are then
// refused with the same status, and neither may clear the old result, or GetResult would deliver
// no peak.
TEST_F(SumFinderSlots, SearchWithoutIntensitiesKeepsTheResult)
{
    CFinder finder(kSumPeakFinderType);
    uint32_t status = 0;
    finder.SetParameter(Identity(), &status);
    std::vector<double> y = Triangle();
    finder.Find(nullptr, &y, &status);
    ASSERT_EQ(status, 1u);
    std::vector<double> empty;
    finder.Find(nullptr, &empty, &status);
    EXPECT_EQ(status, kSumFinderNoData);
    finder.Find(nullptr, nullptr, &status);
    EXPECT_EQ(status, kSumFinderNoData);
    CSumPeakFinderResult result;
    finder.GetResult(result, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(result.GetNumPeaks(), 1u);
}

// Without a calibration mass 5 cannot be related to a point, so the call fails with a status of
// its own. The second half separates that from an ordinary miss: the return value is false both
// times, and only the status tells them apart.
TEST_F(SumFinderSlots, SearchAtMassNeedsATransformator)
{
    CSumPeakFinderParameter p;
    CSumFinderProbe finder(p);
    finder.SetData(nullptr, &Triangle(), nullptr);
    CPeakFinderResult out;
    uint32_t status = 0;
    EXPECT_FALSE(finder.FindPeakAtMass(5.0, out, &status));
    EXPECT_EQ(status, kSumFinderNoTransformator);

    // With one, a spectrum without peaks is no failure.
    CSumFinderProbe flat(Identity());
    const std::vector<double> y = Flat();
    flat.SetData(nullptr, &y, nullptr);
    EXPECT_FALSE(flat.FindPeakAtMass(5.0, out, &status));
    EXPECT_EQ(status, 1u);
}

TEST_F(SumFinderSlots, SearchAtMassLooksInAWindowAroundTheMass)
{
    // Mass 1000: 0.15 + 1 % to either side, 4 % more with Flag1.
    struct Case
    {
        const char* name;
        double row;
        bool wide;
        bool found;
    };
    // Around mass 1000 the half width is 0.15 + 10 = 10.15, so the window runs from 989.85 to
    // 1010.15. The wide one has 0.15 + 50 = 50.15 and runs from 949.85 to 1050.15. Each row lies
    // 0.001 inside or outside one of these limits.
    const Case cases[] = {
        {"below the window", 989.849, false, false},
        {"low end", 989.851, false, true},
        {"high end", 1010.149, false, true},
        {"above the window", 1010.151, false, false},
        {"below the wide window", 949.849, true, false},
        {"wide low end", 949.851, true, true},
        {"wide high end", 1050.149, true, true},
        {"above the wide window", 1050.151, true, false},
    };
    const std::vector<double> y = Flat();
    for (const Case& c : cases)
    {
        CSumPeakFinderParameter p = Identity();
        p.SetFlag1(c.wide);
        CRowsFinder finder(p);
        finder.rows = {c.row};
        finder.SetData(nullptr, &y, nullptr);
        CPeakFinderResult out;
        uint32_t status = 0;
        EXPECT_EQ(finder.FindPeakAtMass(1000.0, out, &status), c.found) << c.name;
        EXPECT_EQ(status, 1u) << c.name;
        EXPECT_EQ(out.GetNumPeaks(), c.found ? 1u : 0u) << c.name;
    }
}

// The distances to mass 1000 are 5, 2, 2 and 4. Rows 998 and 1002 tie and the earlier one wins, so
// a later peak may replace the best one only when it is strictly nearer.
TEST_F(SumFinderSlots, SearchAtMassTakesTheNearestPeakAndTheLowerRowOnATie)
{
    const std::vector<double> y = Flat();
    CRowsFinder finder(Identity());
    finder.rows = {995.0, 998.0, 1002.0, 1004.0};
    finder.SetData(nullptr, &y, nullptr);
    CSumPeakFinderResult out;
    uint32_t status = 0;
    ASSERT_TRUE(finder.FindPeakAtMass(1000.0, out, &status));
    ASSERT_EQ(out.GetNumPeaks(), 1u);
    EXPECT_DOUBLE_EQ(Column(out, SumColumn::DoubleIndex)[0], 998.0);
    // The finder's result stays the whole search.
    EXPECT_EQ(finder.Result().GetNumPeaks(), 4u);

    // A WISP result takes no peaks.
    CWispResult wisp;
    EXPECT_FALSE(finder.FindPeakAtMass(1000.0, wisp, &status));
    EXPECT_EQ(status, kSumFinderWrongResult);
}

// A limit of 1 could drop the nearest peak before it is compared, so the search at a mass runs
// without it. The limit is removed from the finder's own parameter set and stays removed after the
// call; setting the parameter again brings it back.
TEST_F(SumFinderSlots, SearchAtMassClearsThePeakLimitUntilTheNextParameter)
{
    CSumPeakFinderParameter p = Identity();
    p.SetMaxNumberOfPeaks(1);
    p.SetOption9(4);
    const std::vector<double> y = Flat();
    CRowsFinder finder(p);
    finder.rows = {995.0, 998.0};
    finder.SetData(nullptr, &y, nullptr);
    CPeakFinderResult out;
    uint32_t status = 0;
    ASSERT_TRUE(finder.FindPeakAtMass(1000.0, out, &status));
    uint32_t most = 0;
    EXPECT_FALSE(finder.GetParameterSet().GetMaxNumberOfPeaks(most));
    finder.SetParameter(p, &status);
    EXPECT_TRUE(finder.GetParameterSet().GetMaxNumberOfPeaks(most));
}

TEST_F(SumFinderSlots, StoredSpectrumIsNotChangedBySearches)
{
    // A sliding baseline on the stored data: the search works on a copy.
    CSumPeakFinderParameter p = Identity();
    const CSlidingBaseLineParameter sliding;
    p.SetBaseLineParameter(&sliding);
    std::vector<double> y(200, 50.0);
    AddGaussian(y, 100.0, 3.0, 500.0);
    CSumFinderProbe finder(p);
    finder.SetData(nullptr, &y, nullptr);
    CPeakFinderResult first;
    CPeakFinderResult second;
    uint32_t status = 0;
    const bool a = finder.FindPeakAtMass(100.0, first, &status);
    const bool b = finder.FindPeakAtMass(100.0, second, &status);
    // If the first search had subtracted the baseline from the stored data, the second would start
    // from an already lowered spectrum and could report other heights.
    EXPECT_EQ(a, b);
    ASSERT_EQ(first.GetNumPeaks(), second.GetNumPeaks());
    for (size_t k = 0; k < first.GetPeaks().size(); ++k)
    {
        EXPECT_DOUBLE_EQ(first.GetPeaks()[k].m_dAbsIntensity, second.GetPeaks()[k].m_dAbsIntensity);
    }
}

TEST_F(SumFinderSlots, PeakListLeavesUndeterminedValuesUnset)
{
    const std::vector<double> y = Flat();
    CRowsFinder finder(Identity());
    finder.rows = {100.0, 200.0};
    finder.fwhm = {kMissing, 0.5};
    ASSERT_EQ(FindOn(finder, y), 1u);
    CPeakFinderResult list;
    uint32_t status = 0;
    finder.GetResult(list, &status);
    ASSERT_EQ(status, 1u);
    ASSERT_EQ(list.GetNumPeaks(), 2u);
    const tagPeakFinderResult& a = list.GetPeaks()[0];
    const tagPeakFinderResult& b = list.GetPeaks()[1];
    EXPECT_TRUE(a.m_bHasIndex);
    EXPECT_EQ(a.m_nIndex, 100u);
    EXPECT_TRUE(a.m_bHasDoubleIndex);
    EXPECT_TRUE(a.m_bHasMass);
    EXPECT_TRUE(a.m_bHasAbsIntensity);
    EXPECT_FALSE(a.m_bHasFwhm);
    EXPECT_FALSE(a.m_bHasSignalToNoise);
    // The false flags have two causes: fwhm and signal to noise hold kMissing in this row, while
    // the left index column was never filled.
    EXPECT_FALSE(a.m_bHasLeftIndex);
    EXPECT_TRUE(a.m_bHasArea);
    EXPECT_TRUE(b.m_bHasFwhm);
    EXPECT_DOUBLE_EQ(b.m_dFwhm, 0.5);
}

TEST_F(SumFinderSlots, SumResultTakesTheColumnsButNotTheCorrectionFactors)
{
    const std::vector<double> y = Flat();
    CRowsFinder finder(Identity());
    finder.rows = {100.0, 200.0};
    std::vector<double> data = y;
    uint32_t status = 0;
    finder.Find(nullptr, &data, &status);
    // The detector above does not fill this column, so the test adds it after the search. The held
    // flag has to be set as well, or its absence from the copy would prove nothing.
    finder.Result().ColumnValues(SumColumn::ExtraIntensity) = {0.5, 0.5};
    finder.Result().SetHoldsColumn(SumColumn::ExtraIntensity, true);
    CSumPeakFinderResult out;
    finder.GetResult(out, &status);
    ASSERT_EQ(status, 1u);
    EXPECT_EQ(Column(out, SumColumn::DoubleIndex), (std::vector<double>{100.0, 200.0}));
    EXPECT_EQ(out.IndexValues(), (std::vector<uint32_t>{100, 200}));
    EXPECT_TRUE(out.HoldsColumn(SumColumn::Mass));
    EXPECT_FALSE(out.HoldsColumn(SumColumn::ExtraIntensity));
    EXPECT_FALSE(out.HoldsColumn(SumColumn::Fwhm));
}

TEST_F(SumFinderSlots, ResultsOfOtherClassesAreRefused)
{
    CFinder finder(kSumPeakFinderType);
    uint32_t status = 0;
    CWispResult wisp;
    finder.GetResult(wisp, &status);
    EXPECT_EQ(status, kSumFinderWrongResult);
}

TEST_F(SumFinderSlots, EmptyResultCopiesOutEmpty)
{
    // No search yet: nothing to copy, into either class.
    CFinder finder(kSumPeakFinderType);
    uint32_t status = 0;
    CPeakFinderResult list;
    // The list starts with one peak, so a count of 0 shows that GetResult clears its target even
    // when it has nothing to add.
    list.AppendPeak(tagPeakFinderResult());
    finder.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(list.GetNumPeaks(), 0u);
    CSumPeakFinderResult sum;
    finder.GetResult(sum, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(sum.GetNumPeaks(), 0u);
}

TEST_F(SumFinderSlots, IntegerDataIsSearchedBetweenItsBounds)
{
    std::vector<uint32_t> data(40, 0);
    const std::vector<uint32_t> triangle{0, 0, 0, 10, 20, 30, 20, 10, 0, 0, 0};
    // The triangle covers points 20 to 30 with its top at point 25. The finder reports 25 - 20 =
    // 5, so positions count from the first bound and not from the start of the data.
    std::copy(triangle.begin(), triangle.end(), data.begin() + 20);
    CSumPeakFinderParameter p = Identity();
    p.SetPeakWidthPoints(2);
    CSumFinderProbe finder(p);
    uint32_t status = 0;
    finder.SearchIntegerData(data, 20, 30, &status, false, false);
    ASSERT_EQ(status, 1u);
    ASSERT_EQ(finder.Result().GetNumPeaks(), 1u);
    EXPECT_DOUBLE_EQ(Column(finder.Result(), SumColumn::DoubleIndex)[0], 5.0);

    struct Case
    {
        uint32_t first, last;
    };
    // In the first case the bounds are the wrong way round. In the second, 40 is one past the last
    // index of 40 values: the last bound is an index, not an end position.
    for (const Case c : {Case{30, 20}, Case{20, 40}})
    {
        finder.SearchIntegerData(data, c.first, c.last, &status, false, false);
        EXPECT_EQ(status, kSumFinderNoData) << c.first << " .. " << c.last;
    }
}

// Point 1000.3 lies at mass 100 + 0.01 * 1000.3 = 110.003 and point 2000 at 120. The refit orders
// by descending mass, so entry 1 is the higher Gaussian with sigma 6: height 1000 and a full width
// of 6 * 2.35482 * 0.01 = 0.1413.
TEST_F(SumFinderSlots, RefitReplacesMassesWidthsAndHeights)
{
    const AreaWidthTransformatorPtr axis = LinearAxis(100.0, 0.01);
    std::vector<double> y(3000, 0.0);
    AddGaussian(y, 1000.3, 6.0, 1000.0);
    AddGaussian(y, 2000.0, 8.0, 500.0);
    std::vector<double> x;
    axis->IndexRangeToMasses(0, 2999, x);
    CSumPeakFinderParameter p;
    p.SetCalibrationTransformator(axis);
    p.SetPeakWidth(0.15);
    CSumFinderProbe finder(p);
    ASSERT_EQ(FindOn(finder, y), 1u);
    uint32_t status = 0;
    finder.RefinePeaks(&x, &y, &status);
    ASSERT_EQ(status, 1u);
    // Descending mass after the refit.
    const std::vector<double> mass = Column(finder.Result(), SumColumn::Mass);
    const std::vector<double> height = Column(finder.Result(), SumColumn::AbsIntensity);
    const std::vector<double> fwhm = Column(finder.Result(), SumColumn::Fwhm);
    ASSERT_EQ(mass.size(), 2u);
    EXPECT_NEAR(mass[0], 120.0, 1e-4);
    EXPECT_NEAR(mass[1], 110.003, 1e-4);
    EXPECT_NEAR(height[1], 1000.0, 1.0);
    EXPECT_NEAR(fwhm[1], 6.0 * 2.35482 * 0.01, 1e-3);

    finder.RefinePeaks(nullptr, &y, &status);
    EXPECT_EQ(status, kSumFinderNoData);
}

TEST_F(SumFinderSlots, RefitWritesNothingWhenItsValuesDoNotFitTheRows)
{
    // A mass column longer than the rows: the refit gives one value per row,
    // which is not one per mass, so the columns stay.
    const std::vector<double> y = Flat();
    CRowsFinder finder(Identity());
    finder.rows = {100.0, 200.0};
    // Two rows and three extra masses make a column of five, while the refit has two values to
    // offer. Writing them would change the length of the column, which the comparison of sizes at
    // the end would show.
    finder.extraMasses = 3;
    std::vector<double> data = y;
    uint32_t status = 0;
    finder.Find(nullptr, &data, &status);
    const std::vector<double> before = finder.Result().ColumnValues(SumColumn::Mass);
    std::vector<double> x(y.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        x[i] = static_cast<double>(i);
    }
    finder.RefinePeaks(&x, &y, &status);
    EXPECT_EQ(finder.Result().ColumnValues(SumColumn::Mass).size(), before.size());
}

TEST_F(SumFinderSlots, CopiedHandleDeliversTheSamePeaksAndOwnsItsParts)
{
    CFinder finder(kSumPeakFinderType);
    uint32_t status = 0;
    CSumPeakFinderParameter p = Identity();
    p.SetFlag4(true);
    p.SetFlag5(true);
    const CSlidingBaseLineParameter sliding;
    p.SetBaseLineParameter(&sliding);
    finder.SetParameter(p, &status);
    std::vector<double> y(300, 5.0);
    AddGaussian(y, 150.0, 4.0, 400.0);
    finder.Find(nullptr, &y, &status);
    ASSERT_EQ(status, 1u);
    const CFinder copy(finder);
    CPeakFinderResult a;
    CPeakFinderResult b;
    finder.GetResult(a, &status);
    // GetResult is called on a temporary because copy is const, so the peaks have passed through
    // two copies when they are compared.
    CFinder(copy).GetResult(b, &status);
    ASSERT_EQ(a.GetNumPeaks(), 1u);
    EXPECT_TRUE(a.IsEqual(b, -1.0, -1.0, -1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0));

    // The implementation's own copy: no baseline filter, its own calculator.
    CSumFinderProbe source(p);
    std::vector<double> z = y;
    source.Find(nullptr, &z, &status);
    ASSERT_TRUE(source.HasBaselineFilter());
    ASSERT_TRUE(source.HasAreaWidth());
    const CSumFinderProbe copied(source);
    EXPECT_FALSE(copied.HasBaselineFilter());
    EXPECT_TRUE(copied.HasAreaWidth());
    // This pair covers a source without a calculator: the copy must then have none either, rather
    // than fail or make one.
    const CSumFinderProbe fresh;
    const CSumFinderProbe copiedFresh(fresh);
    EXPECT_FALSE(copiedFresh.HasAreaWidth());
}

} // namespace
} // namespace KORU::TEST::FINDERS
