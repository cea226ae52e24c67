// The column-wise sum result: its columns, sorting and truncation, border
// intensities, erasing, the conversions to and from records and the
// comparison.

#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

// Tests CSumPeakFinderResult, which keeps peaks as one column per quantity instead of one record
// per peak. A column can be absent, held but empty, or of another length than the rest, and the
// tests show how these states affect counting, sorting, truncating, copying and erasing. A sort
// key and a sorted flag go with the columns; conversion from a list keeps them and AppendResult
// resets them. In the conversions a missing floating-point value is -1.0 in a column and a cleared
// flag in a record.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A column that is absent and one that is held but empty both come back as an empty vector;
// HoldsColumn tells them apart.
std::vector<double> Column(const CSumPeakFinderResult& sum, SumColumn column)
{
    std::vector<double> values;
    sum.GetColumn(column, values);
    return values;
}

TEST(SumPeakResult, NewResultAndColumnCounts)
{
    CSumPeakFinderResult sum;
    EXPECT_EQ(sum.GetType(), 4u);
    EXPECT_EQ(sum.GetNumPeaks(), 0u);
    EXPECT_EQ(sum.GetSortKey(), 8u);
    EXPECT_FALSE(sum.IsSorted());
    for (uint32_t key = 0; key <= 12; ++key)
    {
        sum.SetSortKey(key);
        EXPECT_FALSE(sum.IsSortKeyUsable()) << key;
    }

    sum.SetMasses({1.0, 2.0, 3.0, 4.0, 5.0});
    // The area column is now held with no entries. The peak count still comes from the masses and
    // stays 5.
    sum.SetAreas({});
    EXPECT_EQ(sum.GetNumPeaks(), 5u);
    EXPECT_EQ(sum.GetPeakCount(), 5u);
    sum.SetSortKey(2);
    EXPECT_TRUE(sum.IsSortKeyUsable()); // an empty column that holds values counts
    EXPECT_TRUE(std::isnan(sum.GetArea(0)));
    // Filling on an empty column stays inside it.
    sum.SetArea(0, 1.0);
    sum.CopyPeak(0, 1);
    EXPECT_TRUE(Column(sum, SumColumn::Area).empty());

    CSumPeakFinderResult three;
    three.SetMasses({7.0, 8.0, 9.0});
    EXPECT_EQ(three.GetNumPeaks(), 3u);
    EXPECT_EQ(three.GetMass(0), 7.0);
    three.SetMass(3, 1.0);
    EXPECT_EQ(Column(three, SumColumn::Mass).size(), 3u);
    EXPECT_TRUE(std::isnan(three.GetFwhm(0)));
}

TEST(SumPeakResult, SortByKeyReordersEveryColumnOrNothing)
{
    CSumPeakFinderResult sum;
    sum.SetMasses({300.0, 100.0, 200.0});
    sum.SetAreas({3.0, 1.0, 2.0});
    // Key 1 orders by mass, rising; the areas follow by the same permutation.
    ASSERT_TRUE(sum.SortByKey(1));
    EXPECT_EQ(Column(sum, SumColumn::Mass), (std::vector<double>{100.0, 200.0, 300.0}));
    EXPECT_EQ(Column(sum, SumColumn::Area), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_TRUE(sum.IsSorted());
    EXPECT_TRUE(sum.SortByKey(1));

    // No values in the key column: false, key kept.
    EXPECT_FALSE(sum.SortByKey(6));
    EXPECT_EQ(sum.GetSortKey(), 1u);
    EXPECT_FALSE(sum.SortByKey(12));

    // A column of another length: false before anything moves.
    sum.SetFwhms({0.1, 0.2});
    EXPECT_FALSE(sum.SortByKey(0));
    EXPECT_EQ(Column(sum, SumColumn::Mass), (std::vector<double>{100.0, 200.0, 300.0}));
    EXPECT_EQ(sum.GetSortKey(), 1u);
    EXPECT_FALSE(sum.SortAndTruncate(0, 2));
    EXPECT_EQ(Column(sum, SumColumn::Area), (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST(SumPeakResult, SortAndTruncateKeepsTheStrongestInEveryColumn)
{
    CSumPeakFinderResult sum;
    sum.SetDoubleIndexes({10.0, 20.0, 30.0, 40.0, 50.0});
    sum.SetAbsIntensities({5.0, 50.0, 1.0, 40.0, 7.0});
    sum.SetColumn(SumColumn::LeftY, {0.5, 5.0, 0.1, 4.0, 0.7});
    sum.SetColumn(SumColumn::RightY, {1.5, 15.0, 1.1, 14.0, 1.7});
    // Key 4 orders by intensity, falling. The second and fourth peaks, 50.0 and 40.0, are kept,
    // and their positions 20.0 and 40.0 and both border columns move with them.
    ASSERT_TRUE(sum.SortAndTruncate(4, 2));
    EXPECT_EQ(Column(sum, SumColumn::AbsIntensity), (std::vector<double>{50.0, 40.0}));
    EXPECT_EQ(Column(sum, SumColumn::DoubleIndex), (std::vector<double>{20.0, 40.0}));
    EXPECT_EQ(Column(sum, SumColumn::LeftY), (std::vector<double>{5.0, 4.0}));
    EXPECT_EQ(Column(sum, SumColumn::RightY), (std::vector<double>{15.0, 14.0}));
    EXPECT_EQ(sum.GetSortKey(), 4u);
    EXPECT_FALSE(sum.SortAndTruncate(4, 0));

    // Without fractional positions the peaks are kept all the same (the
    // count bounds the truncation, not that column).
    CSumPeakFinderResult noPositions;
    noPositions.SetMasses({1.0, 3.0, 2.0});
    noPositions.SetAbsIntensities({10.0, 30.0, 20.0});
    ASSERT_TRUE(noPositions.SortAndTruncate(0, 2));
    EXPECT_EQ(Column(noPositions, SumColumn::Mass), (std::vector<double>{3.0, 2.0}));
    EXPECT_EQ(Column(noPositions, SumColumn::AbsIntensity), (std::vector<double>{30.0, 20.0}));
}

TEST(SumPeakResult, CopyPeakCopiesOnlyColumnsThatHoldValues)
{
    CSumPeakFinderResult sum;
    sum.Resize(3);
    sum.SetColumn(SumColumn::RightIndex, {1.0, 2.0, 3.0});
    sum.SetMasses({1.0, 2.0, 3.0});
    sum.CopyPeak(0, 1);
    EXPECT_EQ(Column(sum, SumColumn::RightIndex), (std::vector<double>{1.0, 1.0, 3.0}));
    EXPECT_TRUE(Column(sum, SumColumn::LeftIndex).empty());
    sum.CopyPeak(0, 3); // outside: nothing
    EXPECT_EQ(Column(sum, SumColumn::Mass), (std::vector<double>{1.0, 1.0, 3.0}));
}

TEST(SumPeakResult, ErasePeaksLeavesShortColumnsAndEmptyRanges)
{
    CSumPeakFinderResult sum;
    sum.SetMasses({0.0, 1.0, 2.0, 3.0, 4.0});
    sum.SetFwhms({0.0, 1.0});
    // The range is half open: peaks 1 and 2 go and 3 stays. The width column has two entries and
    // does not reach the end of the range, so it is left whole.
    sum.ErasePeaks(1, 3);
    EXPECT_EQ(Column(sum, SumColumn::Mass), (std::vector<double>{0.0, 3.0, 4.0}));
    EXPECT_EQ(Column(sum, SumColumn::Fwhm), (std::vector<double>{0.0, 1.0}));
    sum.ErasePeaks(2, 1);
    sum.ErasePeaks(1, 1);
    EXPECT_EQ(Column(sum, SumColumn::Mass).size(), 3u);
}

TEST(SumPeakResult, BorderIntensitiesSkipPlaceholdersAndPointsOutside)
{
    CSumPeakFinderResult sum;
    sum.SetMasses({1.0, 2.0, 3.0, 4.0, 5.0});
    // Positions are rounded to the nearest point: 0.4 reads y[0] = 10.0 and 1.6 reads y[2] = 30.0,
    // where cutting off would give 20.0. The placeholder -1.0, NaN and 1e300 have no point in y
    // and give 0.0.
    sum.SetColumn(SumColumn::LeftIndex, {0.4, -1.0, kNaN, 1e300, 1.6});
    sum.SetColumn(SumColumn::RightIndex, {});
    const std::vector<double> y{10.0, 20.0, 30.0};
    sum.FillBorderIntensities(&y);
    EXPECT_EQ(Column(sum, SumColumn::LeftY), (std::vector<double>{10.0, 0.0, 0.0, 0.0, 30.0}));
    // The right border column holds values but is empty: nothing is read.
    EXPECT_EQ(Column(sum, SumColumn::RightY), (std::vector<double>(5, 0.0)));
    EXPECT_TRUE(sum.HoldsColumn(SumColumn::RightY));
    sum.FillBorderIntensities(nullptr);
}

TEST(SumPeakResult, PeakListRoundTripKeepsMissingValuesMissing)
{
    CPeakFinderResult list;
    tagPeakFinderResult first;
    first.SetMass(100.0);
    first.SetFwhm(0.1);
    tagPeakFinderResult second;
    second.SetMass(200.0);
    second.SetArea(7.0);
    second.SetIndex(12);
    list.AppendPeak(first);
    list.AppendPeak(second);
    ASSERT_TRUE(list.SortByKey(1));

    const CSumPeakFinderResult sum(list);
    EXPECT_TRUE(sum.IsSorted());
    EXPECT_EQ(sum.GetSortKey(), 1u);
    // A column is made when at least one peak has the value, and the peaks that lack it get -1.0;
    // Goodness is set in neither peak, so it gets no column.
    EXPECT_EQ(Column(sum, SumColumn::Area), (std::vector<double>{-1.0, 7.0}));
    EXPECT_EQ(Column(sum, SumColumn::Fwhm), (std::vector<double>{0.1, -1.0}));
    EXPECT_FALSE(sum.HoldsColumn(SumColumn::Goodness));

    const CPeakFinderResult back(sum);
    ASSERT_EQ(back.GetNumPeaks(), 2u);
    EXPECT_TRUE(back.IsSorted());
    EXPECT_FALSE(back.GetPeaks()[0].m_bHasArea);
    EXPECT_TRUE(back.GetPeaks()[1].m_bHasArea);
    EXPECT_FALSE(back.GetPeaks()[1].m_bHasFwhm);
    EXPECT_EQ(back.GetPeaks()[1].m_nIndex, 12u);
    // The integer index placeholder passes on as a value.
    EXPECT_EQ(back.GetPeaks()[0].m_nIndex, 0xFFFFFFFFu);

    // Without fractional positions the peaks are not lost.
    CSumPeakFinderResult masses;
    masses.SetMasses({1.0, 2.0});
    CPeakFinderResult fromMasses;
    // The peak put in first has to be gone afterwards: assigning replaces the content, so the
    // count is 2 and not 3.
    fromMasses.AppendPeak(tagPeakFinderResult());
    fromMasses.AssignFromSumResult(masses);
    EXPECT_EQ(fromMasses.GetNumPeaks(), 2u);
    tagPeakFinderResult record;
    masses.GetPeakRecord(5, record);
    EXPECT_FALSE(record.m_bHasMass);
}

TEST(SumPeakResult, AppendResultResizeAndComparison)
{
    CSumPeakFinderResult a;
    a.SetMasses({1.0, 2.0});
    a.SetSignalToNoises({5.0, 6.0});
    CSumPeakFinderResult b(a);
    EXPECT_TRUE(a.IsEqual(b, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9));
    b.SetSignalToNoise(1, 6.5);
    // With the last tolerance on, 6.0 against 6.5 is too far apart for 0.01; the next check turns
    // that test off and the change goes unseen.
    EXPECT_FALSE(a.IsEqual(b, -1, -1, -1, -1, -1, -1, -1, -1, 0.01));
    EXPECT_TRUE(a.IsEqual(b, 1e-9, -1, -1, -1, -1, -1, -1, -1, -1));
    b.SetFwhms({0.1, 0.2});
    // Which columns are held is compared even with every test off.
    EXPECT_FALSE(a.IsEqual(b, -1, -1, -1, -1, -1, -1, -1, -1, -1));

    ASSERT_TRUE(a.SortByKey(0));
    // The result is appended to itself, so its two peaks must be added once and not followed as
    // the list grows. The joined list no longer counts as sorted and goes back to key 8, the value
    // of a new result.
    a.AppendResult(a);
    EXPECT_EQ(Column(a, SumColumn::Mass), (std::vector<double>{2.0, 1.0, 2.0, 1.0}));
    EXPECT_FALSE(a.IsSorted());
    EXPECT_EQ(a.GetSortKey(), 8u);
    a.Resize(6);
    EXPECT_EQ(a.GetNumPeaks(), 6u);
    // Growing from 4 to 6 fills the mass column with 0.0, not with the placeholder -1.0.
    EXPECT_EQ(Column(a, SumColumn::Mass)[5], 0.0);
    a.Clear();
    EXPECT_FALSE(a.HoldsColumn(SumColumn::Mass));
    EXPECT_EQ(a.GetNumPeaks(), 0u);
}

} // namespace
} // namespace KORU::TEST::PEAKS
