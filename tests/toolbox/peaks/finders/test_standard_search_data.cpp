// The peak entries and peak list of the standard search and its spectrum
// data holder.

#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/peaks/finders/DataFinder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/finders/MSPeakList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// Exercises two containers: a peak list with sort keys, duplicate removal and erasing by index,
// and a spectrum holder that keeps positions and intensities at equal length together with the
// intensity extremes. Each test builds its own objects, fills them through push_back or SetData,
// and compares what comes back with literal values or with a reference computed separately in the
// test. Two helpers build entries and reduce a list to its positions, so that list tests can
// compare plain vectors. Only the two differentiation tests call RegisterPeakFinders first.
CMSPeakEntry Entry(double position, double intensity = 0.0, double width = 0.0)
{
    CMSPeakEntry entry;
    entry.m_dPosition = position;
    entry.m_dIntensity = intensity;
    entry.m_dWidth = width;
    return entry;
}

// Copies in list order, so comparing the result checks the order of the entries as well as which
// ones remain.
std::vector<double> PositionsOf(const CMSPeakList& list)
{
    std::vector<double> out;
    for (const CMSPeakEntry& e : list)
    {
        out.push_back(e.m_dPosition);
    }
    return out;
}

TEST(MSPeakList, HasPeaksFollowsAppendAndClear)
{
    CMSPeakList list;
    EXPECT_FALSE(list.HasPeaks());
    list.push_back(Entry(1.0));
    EXPECT_TRUE(list.HasPeaks());
    list.Clear();
    EXPECT_FALSE(list.HasPeaks());
}

TEST(MSPeakList, SortKeyOutsideOneToThreeIsStoredAsNoneWithoutComparison)
{
    struct Case
    {
        uint32_t key;
        uint32_t stored;
        CMSPeakList::CompareFunction compare;
    };
    const Case cases[] = {{0, 0, nullptr},
                          {1, 1, &CMSPeakList::ComparePosition},
                          {2, 2, &CMSPeakList::CompareIntensity},
                          {3, 3, &CMSPeakList::CompareWidth},
                          {7, 0, nullptr}};
    for (const Case& c : cases)
    {
        CMSPeakList list;
        // Starting from 99 proves that SetSortKey writes the key itself: the expected 0 for keys 0
        // and 7 cannot be a leftover initial value.
        list.m_SortKey = 99;
        EXPECT_EQ(list.SetSortKey(c.key), c.compare) << c.key;
        EXPECT_EQ(list.GetSortKey(), c.stored) << c.key;
    }
}

TEST(MSPeakList, ComparisonsOrderAscendingAndTieAtZero)
{
    const CMSPeakEntry low = Entry(1.0, 5.0, 0.5);
    const CMSPeakEntry high = Entry(2.0, 7.0, 0.9);
    // Shares only its intensity with low. The tie at 0 therefore shows that CompareIntensity does
    // not fall back on position or width.
    const CMSPeakEntry sameIntensity = Entry(3.0, 5.0, 0.1);
    EXPECT_EQ(CMSPeakList::ComparePosition(&low, &high), -1);
    EXPECT_EQ(CMSPeakList::ComparePosition(&high, &low), 1);
    EXPECT_EQ(CMSPeakList::CompareWidth(&low, &high), -1);
    EXPECT_EQ(CMSPeakList::CompareIntensity(&high, &low), 1);
    EXPECT_EQ(CMSPeakList::CompareIntensity(&low, &sameIntensity), 0);
}

TEST(MSPeakList, RemoveDuplicatePositionsKeepsOneOfEachRun)
{
    CMSPeakList list;
    // Three equal positions in a row matter: a pass that stepped on after each removal would leave
    // a second 1.0 behind.
    for (const double p : {1.0, 1.0, 1.0, 2.0})
    {
        list.push_back(Entry(p));
    }
    EXPECT_TRUE(list.RemoveDuplicatePositions());
    EXPECT_EQ(PositionsOf(list), (std::vector<double>{1.0, 2.0}));
}

TEST(MSPeakList, EraseOfARangeKeepsTheOrderOfTheRest)
{
    CMSPeakList list;
    for (const double p : {1.0, 2.0, 3.0, 4.0, 5.0})
    {
        list.push_back(Entry(p));
    }
    // The arguments are a first index and an end index that is not erased: 1 and 3 remove 2.0 and
    // 3.0. Were the 3 a count, 4.0 would go too.
    list.erase(1, 3);
    EXPECT_EQ(PositionsOf(list), (std::vector<double>{1.0, 4.0, 5.0}));
    // The end 10 exceeds the three remaining entries and is cut to the list's end, so only 5.0 at
    // index 2 goes.
    list.erase(2, 10);
    EXPECT_EQ(PositionsOf(list), (std::vector<double>{1.0, 4.0}));
}

TEST(DataFinder, SetDataTakesMinimumAndMaximum)
{
    CDataFinder data;
    data.SetData({0.0, 1.0, 2.0}, {5.0, 4.0, 3.0});
    EXPECT_EQ(data.GetMinIntensity(), 3.0);
    EXPECT_EQ(data.GetMaxIntensity(), 5.0);
    // The extremes must start afresh with each SetData. Folding 7.0 into the earlier ones would
    // leave the minimum at 3.0.
    data.SetData({10.0}, {7.0});
    EXPECT_EQ(data.GetMinIntensity(), 7.0);
    EXPECT_EQ(data.GetMaxIntensity(), 7.0);
}

TEST(DataFinder, IntensitiesAlonePutThePointsAtTheirIndexes)
{
    CDataFinder data;
    data.SetData(std::vector<double>{9.0, 8.0, 7.0, 6.0});
    EXPECT_EQ(data.Positions(), (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
}

TEST(DataFinder, FewerIntensitiesThanPositionsKeepTheShorterLength)
{
    CDataFinder data;
    data.SetData({1.0, 2.0, 3.0, 4.0, 5.0}, {10.0, 20.0, 30.0});
    EXPECT_EQ(data.Positions(), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(data.Intensities(), (std::vector<double>{10.0, 20.0, 30.0}));
    // The opposite mismatch: two positions cut three intensities, so 30.0 is dropped.
    data.SetData({1.0, 2.0}, {10.0, 20.0, 30.0});
    EXPECT_EQ(data.Size(), 2u);
    EXPECT_EQ(data.Positions().size(), 2u);
}

TEST(DataFinder, ClearEmptiesTheDataButKeepsTheExtremes)
{
    CDataFinder data;
    data.SetData({1.0, 2.0}, {3.0, 8.0});
    data.Clear();
    EXPECT_EQ(data.Size(), 0u);
    EXPECT_TRUE(data.Positions().empty());
    // The old maximum outlives the data, so a non-zero extreme does not mean that points are held;
    // Size tells that.
    EXPECT_EQ(data.GetMaxIntensity(), 8.0);
}

TEST(DataFinder, IndexOfGivesTheNearestPointAndTheDistanceBeyondTheEnds)
{
    CDataFinder data;
    data.SetData({100.0, 101.0, 102.0, 103.0}, {1.0, 1.0, 1.0, 1.0});
    struct Case
    {
        double position;
        int32_t index;
        double distance;
    };
    // The distance is 0 anywhere between the first and last point, even off a point: 101.4 gives
    // index 1 and 0. Only beyond the ends is it counted, as for 104.5, which is 1.5 past 103.
    const Case cases[] = {{101.4, 1, 0.0}, {101.6, 2, 0.0}, {100.4, 0, 0.0}, {99.0, 0, 1.0},
                          {104.5, 3, 1.5}, {100.0, 0, 0.0}, {103.0, 3, 0.0}, {102.2, 2, 0.0}};
    for (const Case& c : cases)
    {
        int32_t index = -7;
        EXPECT_DOUBLE_EQ(data.IndexOf(c.position, &index), c.distance) << c.position;
        EXPECT_EQ(index, c.index) << c.position;
    }
}

TEST(DataFinder, IndexOfIsTheNearestPointOnAnUnevenAxis)
{
    // A square axis as the time-of-flight spectra have it; the nearest
    // point by brute force is the reference.
    std::vector<double> x;
    for (int i = 0; i < 5000; ++i)
    {
        // The spacing grows from about 0.6 to 1.6, so a guess from the mean spacing of 1.1 is far
        // off: 3025 lies at index 2500, while the guess gives about 1932.
        const double r = 30.0 + 0.01 * i;
        x.push_back(r * r);
    }
    CDataFinder data;
    data.SetData(x, std::vector<double>(x.size(), 1.0));
    // The first position, 900.3, lies just below 900.30005, the middle of the first gap, so
    // rounding to the wrong neighbour shows at once.
    for (double position = x.front() + 0.3; position < x.back(); position += 37.77)
    {
        size_t nearest = 0;
        for (size_t i = 1; i < x.size(); ++i)
        {
            if (std::fabs(x[i] - position) < std::fabs(x[nearest] - position))
            {
                nearest = i;
            }
        }
        int32_t index = -1;
        data.IndexOf(position, &index);
        EXPECT_EQ(static_cast<size_t>(index), nearest) << position;
    }
}

TEST(DataFinder, IndexOfEndsInsideTheDataForPositionsThatDoNotIncrease)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each axis breaks the ascending order a search relies on: unordered values, a plateau with
    // zero spacing, NaN, which fails every ordered comparison, and alternation. Only termination
    // and a valid index are required here, not a particular point.
    const std::vector<std::vector<double>> axes = {
        {5.0, 1.0, 9.0, 2.0, 8.0, 3.0, 7.0, 4.0, 10.0},
        {0.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 10.0},
        {0.0, nan, 2.0, nan, 4.0, nan, 10.0},
        {0.0, 10.0, 0.0, 10.0, 0.0, 10.0, 0.0, 10.0},
    };
    for (const auto& x : axes)
    {
        CDataFinder data;
        data.SetData(x, std::vector<double>(x.size(), 1.0));
        for (const double position : {0.5, 2.5, 3.0, 4.5, 6.0, 9.5, nan})
        {
            // An index that IndexOf failed to write stays -1 and fails the lower bound.
            int32_t index = -1;
            data.IndexOf(position, &index);
            EXPECT_GE(index, 0);
            EXPECT_LT(static_cast<size_t>(index), x.size());
        }
    }
}

TEST(DataFinder, IndexOfWithoutDataIsZero)
{
    CDataFinder data;
    int32_t index = 5;
    EXPECT_EQ(data.IndexOf(3.0, &index), 0.0);
    // Index 0 with distance 0 looks like a hit on the first point, so a caller has to check Size
    // before using the index.
    EXPECT_EQ(index, 0);
}

TEST(DataFinder, PointsPerUnitIsZeroWithoutADensity)
{
    struct Case
    {
        std::vector<double> x;
        double expected;
    };
    std::vector<double> eleven;
    for (int i = 0; i <= 10; ++i)
    {
        eleven.push_back(500.0 + i);
    }
    const double inf = std::numeric_limits<double>::infinity();
    // The density is the number of intervals over the span: eleven points from 500 to 510 give 10
    // / 10 = 1, and three over one unit give 2. A span that is missing, zero, infinite or NaN
    // gives 0 instead of a division result.
    const Case cases[] = {{eleven, 1.0},
                          {{0.0, 0.5, 1.0}, 2.0},
                          {{}, 0.0},
                          {{4.0}, 0.0},
                          {{4.0, 5.0, 4.0}, 0.0},
                          {{0.0, inf}, 0.0},
                          {{std::numeric_limits<double>::quiet_NaN(), 1.0}, 0.0}};
    for (const Case& c : cases)
    {
        CDataFinder data;
        data.SetData(c.x, std::vector<double>(c.x.size(), 1.0));
        EXPECT_DOUBLE_EQ(data.PointsPerUnit(), c.expected) << c.x.size();
    }
}

TEST(DataFinder, DifferentiateGivesTheSavitzkyGolayDerivativeOnTheSamePositions)
{
    RegisterPeakFinders();
    std::vector<double> x;
    std::vector<double> y;
    for (int i = 0; i < 60; ++i)
    {
        x.push_back(200.0 + 0.25 * i);
        // The peak's centre at 27.3 falls between samples and sits on a slope, so the derivative
        // has no symmetry that could hide a shift or a sign error.
        y.push_back(100.0 * std::exp(-0.5 * std::pow((i - 27.3) / 4.0, 2.0)) + 0.3 * i);
    }
    for (const int32_t width : {1, 3, 7})
    {
        CDataFinder data;
        data.SetData(x, y);
        data.Differentiate(width);

        CSGDerivativeParameter parameter;
        parameter.SetWidth(width);
        uint32_t status = 0;
        CFilter filter(17, parameter, &status);
        // Filter overwrites its intensities in place, so it works on a copy and y stays intact for
        // the next width.
        std::vector<double> expected = y;
        filter.Filter(&x, &expected, &status);
        ASSERT_EQ(status, 1u);

        EXPECT_EQ(data.Positions(), x);
        // Exact equality is intended: Differentiate has to give the filter's values without any
        // rounding difference.
        EXPECT_EQ(data.Intensities(), expected);
        EXPECT_EQ(data.GetMinIntensity(), *std::min_element(expected.begin(), expected.end()));
        EXPECT_EQ(data.GetMaxIntensity(), *std::max_element(expected.begin(), expected.end()));
    }
}

TEST(DataFinder, DifferentiateOfASpectrumShorterThanTheWindowIsFlat)
{
    RegisterPeakFinders();
    CDataFinder data;
    data.SetData({1.0, 2.0, 3.0, 4.0}, {1.0, 5.0, 9.0, 2.0});
    data.Differentiate(2);
    // Four points are too few for the window of width 2, so the intensities become zeros instead
    // of keeping their old values, and the maximum drops from 9.0 to 0.
    EXPECT_EQ(data.Intensities(), std::vector<double>(4, 0.0));
    EXPECT_EQ(data.GetMaxIntensity(), 0.0);
}

TEST(DataFinder, CopiesShareThePositionsAndOwnTheirIntensities)
{
    CDataFinder data;
    data.SetData({1.0, 2.0, 3.0}, {4.0, 5.0, 6.0});
    CDataFinder copy;
    copy = data;
    // Comparing addresses shows that both holders refer to one position vector, not to equal
    // copies.
    EXPECT_EQ(&copy.Positions(), &data.Positions());
    // New data must replace the shared vector, not write into it, or the copy would now show 7.0
    // and 8.0.
    data.SetData({7.0, 8.0}, {1.0, 1.0});
    EXPECT_EQ(copy.Positions(), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(copy.Intensities(), (std::vector<double>{4.0, 5.0, 6.0}));
}

TEST(DataFinder, RangeSkewnessAndRelativeIntensity)
{
    CDataFinder data;
    data.SetData({10.0, 11.0, 12.0, 13.0, 14.0}, {0.0, 1.0, 4.0, 1.0, 0.0});
    double first = 0.0;
    double last = 0.0;
    data.GetRange(&first, &last);
    EXPECT_EQ(first, 10.0);
    EXPECT_EQ(last, 14.0);
    // A symmetric peak has no skewness about its centre.
    EXPECT_NEAR(data.IndexSkewness(2.0), 0.0, 1e-12);
    double percent = 0.0;
    EXPECT_TRUE(data.RelativeIntensity(1.0, &percent));
    // 1.0 against the maximum of 4.0 gives 25, a percentage and not a fraction.
    EXPECT_DOUBLE_EQ(percent, 25.0);
    CDataFinder empty;
    // Without data the skewness is 1.0, which keeps an empty holder distinct from a symmetric
    // peak's 0.
    EXPECT_EQ(empty.IndexSkewness(0.0), 1.0);
}

} // namespace
} // namespace KORU::TEST::FINDERS
