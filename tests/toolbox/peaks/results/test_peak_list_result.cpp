// The peak list result and the removal of peaks by position of the result
// base.

#include "toolbox/peaks/results/PeakFinderResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Only mass and intensity get their flags; tests below rely on the area, width and noise ratio
// being unset.
tagPeakFinderResult Peak(double mass, double intensity)
{
    tagPeakFinderResult r;
    r.SetMass(mass);
    r.SetAbsIntensity(intensity);
    return r;
}

// Masses 100, 101, ... with the given intensities.
CPeakFinderResult List(const std::vector<double>& intensities)
{
    CPeakFinderResult list;
    for (size_t i = 0; i < intensities.size(); ++i)
    {
        list.AppendPeak(Peak(100.0 + static_cast<double>(i), intensities[i]));
    }
    return list;
}

std::vector<double> Masses(const CPeakFinderResult& list)
{
    std::vector<double> masses;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_EQ(list.GetMasses(masses), 1u);
    return masses;
}

TEST(RemovePeaks, RemovesTheListedPeaksKeepsTheOrderAndLeavesTheListSorted)
{
    const struct
    {
        std::vector<uint32_t> positions;
        uint32_t peaks;
        std::vector<double> kept;
        std::vector<uint32_t> listAfter;
    } cases[] = {
        {{3, 1, 3}, 5, {100, 102, 104}, {1, 3}},
        {{0}, 3, {101, 102}, {0}},
        {{2}, 3, {100, 101}, {2}},
        {{2, 0, 1, 0}, 3, {}, {0, 1, 2}},
        {{}, 0, {}, {}},
    };
    // RemovePeaks also rewrites its argument: {3, 1, 3} comes back as {1, 3}, sorted and without
    // the repeat, and masses 101 and 103 are gone. Removing nothing from an empty list is a
    // success.
    for (const auto& c : cases)
    {
        CPeakFinderResult list = List(std::vector<double>(c.peaks, 1.0));
        // A copy, since the call changes the list of positions it is given.
        std::vector<uint32_t> positions = c.positions;
        EXPECT_EQ(list.RemovePeaks(positions), 1u);
        EXPECT_EQ(Masses(list), c.kept);
        EXPECT_EQ(positions, c.listAfter);
    }
}

TEST(RemovePeaks, APositionAtTheCountChangesNothing)
{
    for (const std::vector<uint32_t>& given : {std::vector<uint32_t>{5}, {1, 5, 0}, {5, 4}})
    {
        CPeakFinderResult list = List({1, 2, 3, 4, 5});
        std::vector<uint32_t> positions = given;
        EXPECT_EQ(list.RemovePeaks(positions), kPeakPositionOutside);
        // With five peaks, 5 is the first position outside. One such entry refuses the whole call,
        // even among valid ones, and the given list is not even sorted.
        EXPECT_EQ(positions, given);
        EXPECT_EQ(list.GetNumPeaks(), 5u);
    }
}

TEST(PeakListResult, PerPeakAccessAnswersNaNOutsideTheListOrForUnsetValues)
{
    CPeakFinderResult list = List({7.0});
    EXPECT_TRUE(std::isnan(list.GetMass(1)));
    EXPECT_TRUE(std::isnan(list.GetArea(0)));
    list.SetArea(1, 3.0); // outside: nothing
    list.SetArea(0, 3.0);
    // The per-peak setter also sets the flag; otherwise the getter would still answer NaN.
    EXPECT_EQ(list.GetArea(0), 3.0);
    EXPECT_EQ(list.GetAbsIntensity(0), 7.0);
}

TEST(PeakListResult, ColumnsFollowTheFirstRecordAndSettersLeaveTheFlags)
{
    CPeakFinderResult list = List({1.0, 2.0, 3.0});
    list.SetArea(1, 5.0);
    std::vector<double> areas{9.0};
    // Only the second record has an area, but the first one decides for the column. The call
    // succeeds and empties the vector, old content included.
    EXPECT_EQ(list.GetAreas(areas), 1u);
    EXPECT_TRUE(areas.empty()); // the first record has no area

    // The fourth mass has no record to go to; a column setter does not make the list longer.
    list.SetMasses({1.0, 2.0, 3.0, 4.0});
    EXPECT_EQ(Masses(list), (std::vector<double>{1.0, 2.0, 3.0}));
    list.SetAreas({6.0, 7.0});
    EXPECT_TRUE(std::isnan(list.GetArea(0))); // written but still unset
    // This flag comes from the single SetArea above, so the value written by the column setter is
    // visible here.
    EXPECT_EQ(list.GetArea(1), 7.0);
}

TEST(PeakListResult, SortByKeyOrdersAndStoresTheKey)
{
    CPeakFinderResult list = List({3.0, 1.0, 2.0});
    // Key 4 is descending intensity: 3, 2, 1 belong to masses 100, 102, 101. Key 1 is ascending
    // mass.
    EXPECT_TRUE(list.SortByKey(4));
    EXPECT_TRUE(list.IsSorted());
    EXPECT_EQ(Masses(list), (std::vector<double>{100.0, 102.0, 101.0}));
    EXPECT_TRUE(list.SortByKey(1));
    EXPECT_EQ(Masses(list), (std::vector<double>{100.0, 101.0, 102.0}));

    // An unusable key still returns true and is stored, so a caller learns only from IsSorted or
    // IsSortKeyUsable that nothing was ordered.
    EXPECT_TRUE(list.SortByKey(12));
    EXPECT_EQ(list.GetSortKey(), 12u);
    EXPECT_FALSE(list.IsSorted());
    EXPECT_FALSE(list.IsSortKeyUsable());

    CPeakFinderResult empty;
    // Sorting an empty list succeeds but stores the default key, not the one asked for.
    EXPECT_TRUE(empty.SortByKey(0));
    EXPECT_EQ(empty.GetSortKey(), kDefaultSortKey);

    CPeakFinderResult noMass;
    // Resize makes records without any flag. Unlike the empty list, this one stores the key given
    // and counts as sorted, even though no record has a mass.
    noMass.Resize(3);
    EXPECT_TRUE(noMass.SortByKey(0));
    EXPECT_EQ(noMass.GetSortKey(), 0u);
    EXPECT_TRUE(noMass.IsSorted());
}

TEST(PeakListResult, SortingWithUnsetOrNaNKeysPutsThemLast)
{
    // The fixed seed gives the same list on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    std::vector<double> intensities(2000);
    for (size_t i = 0; i < intensities.size(); ++i)
    {
        intensities[i] = i % 7 == 0 ? kNaN : value(random);
    }
    CPeakFinderResult list = List(intensities);
    // Starts at 3, so the first record keeps its flag. These unset values and the NaN at every
    // seventh position both read back as NaN.
    for (uint32_t i = 3; i < list.GetNumPeaks(); i += 11)
    {
        list.GetPeaks()[i].m_bHasAbsIntensity = false;
    }
    ASSERT_TRUE(list.SortByKey(5));
    uint32_t numbers = 0;
    while (numbers < list.GetNumPeaks() && !std::isnan(list.GetAbsIntensity(numbers)))
    {
        ++numbers;
    }
    for (uint32_t i = numbers; i < list.GetNumPeaks(); ++i)
    {
        EXPECT_TRUE(std::isnan(list.GetAbsIntensity(i))) << i;
    }
    for (uint32_t i = 1; i < numbers; ++i)
    {
        EXPECT_LE(list.GetAbsIntensity(i - 1), list.GetAbsIntensity(i));
    }
    // Keeps the checks above from passing on a nearly empty range. 286 NaN and 182 cleared values,
    // 26 of them in common, leave 1558 numbers.
    EXPECT_GT(numbers, 1000u);

    // The cut to 1900 drops 100 records from the end, where the 442 without a number stand, so no
    // number is lost.
    ASSERT_TRUE(list.SortAndTruncate(4, 1900));
    EXPECT_EQ(list.GetNumPeaks(), 1900u);
    EXPECT_GE(list.GetAbsIntensity(0), list.GetAbsIntensity(1));
}

TEST(PeakListResult, SortAndTruncateKeepsTheStrongestOrRefusesAnUnusableKey)
{
    CPeakFinderResult list = List({3.0, 5.0, 1.0, 4.0, 2.0});
    EXPECT_TRUE(list.SortAndTruncate(4, 3));
    // The three strongest stay in order of intensity, 5, 4, 3, and not of mass.
    EXPECT_EQ(Masses(list), (std::vector<double>{101.0, 103.0, 100.0}));
    EXPECT_TRUE(list.IsSorted());

    CPeakFinderResult unusable = List({3.0, 5.0, 1.0, 4.0, 2.0});
    // The first record's flag decides whether the key can be used. Without it nothing is cut, yet
    // key 4 is stored and the list counts as unsorted.
    unusable.GetPeaks()[0].m_bHasAbsIntensity = false;
    EXPECT_FALSE(unusable.SortAndTruncate(4, 3));
    EXPECT_EQ(unusable.GetNumPeaks(), 5u);
    EXPECT_EQ(unusable.GetSortKey(), 4u);
    EXPECT_FALSE(unusable.IsSorted());

    CPeakFinderResult few = List({1.0, 2.0});
    EXPECT_TRUE(few.SortAndTruncate(5, 10));
    EXPECT_EQ(few.GetNumPeaks(), 2u);
}

TEST(PeakListResult, AppendGrowsTheCapacityByHalfPlusOneHundred)
{
    CPeakFinderResult list;
    list.AppendPeak(Peak(1.0, 1.0));
    // From nothing the growth is 0 + 0 + 100; from 200 below it is 200 + 100 + 100 = 400.
    EXPECT_EQ(list.GetPeaks().capacity(), 100u);

    std::vector<tagPeakFinderResult> full(200);
    full.shrink_to_fit();
    list.SetPeakList(full);
    list.GetPeaks().shrink_to_fit();
    // shrink_to_fit is only a request, so the starting capacity is checked before the growth is
    // measured.
    ASSERT_EQ(list.GetPeaks().capacity(), 200u);
    list.AppendPeak(Peak(1.0, 1.0));
    EXPECT_EQ(list.GetPeaks().capacity(), 400u);
}

TEST(PeakListResult, CombinePeaksSumsOrWeighsAndDerivesTheRatioFromTheNoise)
{
    CPeakFinderResult list = List({10.0, 30.0});
    list.GetPeaks()[0].SetSignalToNoise(5.0); // noise 2
    list.GetPeaks()[1].SetSignalToNoise(10.0); // noise 3
    list.GetPeaks()[1].SetFwhm(0.2); // not in every record

    const tagPeakFinderResult plain = list.CombineAllPeaks({});
    // Without weights the masses are summed, 100 + 101, and not averaged.
    EXPECT_EQ(plain.m_dMass, 201.0);
    EXPECT_EQ(plain.m_dAbsIntensity, 40.0);
    EXPECT_TRUE(plain.m_bHasSignalToNoise);
    // The noises add up to 2 + 3 = 5, and the summed intensity of 40 divided by that gives 8.
    EXPECT_EQ(plain.m_dSignalToNoise, 8.0);
    EXPECT_FALSE(plain.m_bHasFwhm);

    CPeakFinderResult two;
    two.AppendPeak(Peak(100.0, 1.0));
    two.AppendPeak(Peak(102.0, 1.0));
    EXPECT_EQ(two.CombineAllPeaks({}).m_dMass, 202.0);
    // With weights the mass is the weighted mean: (1 * 100 + 3 * 102) / 4 = 101.5.
    EXPECT_EQ(two.CombineAllPeaks({1.0, 3.0}).m_dMass, 101.5);
    EXPECT_FALSE(two.CombineAllPeaks({1.0, 3.0}).m_bHasSignalToNoise);
    EXPECT_EQ(two.CombinePeaks({1.0, 3.0}, 1, 99).m_dMass, 102.0); // last cut at the end

    // A range whose first position lies after its last gives a mass of 0 with the flag set,
    // whereas combining an empty list leaves the mass unset.
    const tagPeakFinderResult nothing = two.CombinePeaks({}, 2, 1);
    EXPECT_TRUE(nothing.m_bHasMass);
    EXPECT_EQ(nothing.m_dMass, 0.0);
    EXPECT_FALSE(nothing.m_bHasSignalToNoise);
    EXPECT_FALSE(CPeakFinderResult().CombineAllPeaks({}).m_bHasMass);
}

TEST(PeakListResult, FillsIntensitiesOnlyFromPointsInsideTheSpectrum)
{
    const std::vector<double> y{0.0, 10.0, 20.0, 30.0, 40.0};
    CPeakFinderResult list;
    const struct
    {
        double left;
        double right;
        bool leftSet;
        bool rightSet;
        // Positions are rounded to the nearest of the points 0 to 4: 3.5 becomes 4 and reads 40,
        // while -0.6 and 4.6 round to -1 and 5, outside. NaN and 1e300 have no integer to convert
        // to and must be caught before a conversion.
        double leftY;
    } borders[] = {{3.5, 4.2, true, true, 40.0}, {-0.6, 4.6, false, false, 0.0}, {kNaN, 1e300, false, false, 0.0}};
    for (const auto& b : borders)
    {
        tagPeakFinderResult r;
        r.SetLeftIndex(b.left);
        r.SetRightIndex(b.right);
        list.AppendPeak(r);
    }
    list.FillBorderIntensities(&y);
    // A call without a spectrum must leave what the call before has filled in; the checks below
    // run after both.
    list.FillBorderIntensities(nullptr);
    for (uint32_t i = 0; i < list.GetNumPeaks(); ++i)
    {
        const tagPeakFinderResult& r = list.GetPeaks()[i];
        EXPECT_EQ(r.m_bHasLeftY, borders[i].leftSet) << i;
        EXPECT_EQ(r.m_bHasRightY, borders[i].rightSet) << i;
        if (r.m_bHasLeftY)
        {
            EXPECT_EQ(r.m_dLeftY, borders[i].leftY);
        }
    }

    CPeakFinderResult peaks;
    tagPeakFinderResult byIndex;
    byIndex.SetIndex(2);
    // The integer index wins over the fractional position: the result is y[2] = 20, not y[0].
    byIndex.SetDoubleIndex(0.0);
    tagPeakFinderResult outside;
    outside.SetIndex(9); // no fall-back to the fractional position
    outside.SetDoubleIndex(1.0);
    tagPeakFinderResult byPosition;
    byPosition.SetDoubleIndex(2.6);
    for (const auto& r : {byIndex, outside, byPosition})
    {
        peaks.AppendPeak(r);
    }
    peaks.FillAbsIntensities(&y);
    EXPECT_EQ(peaks.GetAbsIntensity(0), 20.0);
    EXPECT_TRUE(std::isnan(peaks.GetAbsIntensity(1)));
    EXPECT_EQ(peaks.GetAbsIntensity(2), 30.0);
}

TEST(PeakListResult, GaussianAreasSetEveryAreaFlag)
{
    CPeakFinderResult list = List({100.0, 5.0});
    list.SetFwhm(0, 2.0);
    list.ComputeGaussianAreas();
    EXPECT_DOUBLE_EQ(list.GetArea(0), 2.0 * 100.0 * 0.4246609001440095 * 2.506628274631001);
    // The second peak has no width and gets an area of 0, not NaN: the flag is set for it too.
    EXPECT_EQ(list.GetArea(1), 0.0);
}

TEST(PeakListResult, ClearResetAndComparison)
{
    CPeakFinderResult a = List({1.0, 2.0});
    CPeakFinderResult b = a;
    EXPECT_TRUE(a.IsEqual(b, 0.1, 0.1, 0.1, 0, 0, 0, 0, 0, 0));
    b.SetMass(1, 101.5);
    // A negative tolerance switches the comparison of that value off. Only the masses are compared
    // here, and 101 against 101.5 exceeds 0.1.
    EXPECT_FALSE(a.IsEqual(b, 0.1, -1, -1, -1, -1, -1, -1, -1, -1));
    b.Resize(1);
    // Even with every value switched off, lists of different lengths are not equal.
    EXPECT_FALSE(a.IsEqual(b, -1, -1, -1, -1, -1, -1, -1, -1, -1));

    a.SortByKey(0);
    // A reset keeps the number of records but empties them and drops the sort state; Clear below
    // removes the records themselves.
    a.ResetAllPeaks();
    EXPECT_EQ(a.GetNumPeaks(), 2u);
    EXPECT_FALSE(a.IsSorted());
    EXPECT_EQ(a.GetSortKey(), kDefaultSortKey);
    EXPECT_TRUE(std::isnan(a.GetMass(0)));
    a.Clear();
    EXPECT_EQ(a.GetNumPeaks(), 0u);
}

} // namespace
} // namespace KORU::TEST::PEAKS
