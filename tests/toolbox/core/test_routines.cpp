#include "toolbox/core/DoubleFunctor.h"
#include "toolbox/core/Routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;

TEST(DropSamplesInBand, KeepsSamplesOutsideTheBandWithTheirPositions)
{
    std::vector<double> kept{7.0};
    std::vector<uint64_t> positions{7};
    EXPECT_EQ(DropSamplesInBand({0.1, 2.0, -3.0, 0.2, 5.0}, kept, positions, -0.5, 0.5), 1u);
    EXPECT_EQ(kept, (std::vector<double>{2.0, -3.0, 5.0}));
    EXPECT_EQ(positions, (std::vector<uint64_t>{0, 0, 1, 1, 2}));
    // The band is closed: values on its ends are dropped.
    EXPECT_EQ(DropSamplesInBand({-0.5, 0.5, 0.6}, kept, positions, -0.5, 0.5), 1u);
    EXPECT_EQ(kept, (std::vector<double>{0.6}));
    EXPECT_EQ(positions, (std::vector<uint64_t>{0, 0, 0}));
}

TEST(DropSamplesInBand, NothingOutsideOrNothingAtAllEmptiesBothOutputs)
{
    const std::vector<double> inputs[] = {{0.1, -0.2, 0.5}, {}};
    for (const std::vector<double>& in : inputs)
    {
        std::vector<double> kept{1.0, 2.0};
        std::vector<uint64_t> positions{3, 4};
        EXPECT_EQ(DropSamplesInBand(in, kept, positions, -0.5, 0.5), 1u);
        EXPECT_TRUE(kept.empty());
        EXPECT_TRUE(positions.empty());
    }
}

TEST(FindIndexRange, FindsTheValuesInsideTheRangeFromAnyHint)
{
    const double v[] = {1.0, 2.0, 2.0, 3.0, 4.0, 5.0};
    const uint32_t none = kNoIndex;
    struct Case
    {
        double low, high;
        int32_t hint;
        uint32_t first, last;
    };
    const Case cases[] = {
        {2.0, 4.0, -1, 1, 4},   // binary search start; equal values at low are included
        {2.0, 4.0, 5, 1, 4},    // a hint beyond the range walks back
        {2.0, 4.0, 0, 1, 4},    // a hint before it walks forward
        {2.0, 4.0, 99, 1, 4},   // a hint outside [0, n) is ignored
        {0.0, 10.0, 3, 0, 5},   // everything
        {4.5, 4.9, -1, none, none}, // a gap between two values
        {6.0, 7.0, -1, none, none}, // above every value
        {-2.0, -1.0, 2, none, none}, // below every value
        {5.0, 5.0, -1, 5, 5},   // the last value alone
        {3.0, 2.0, -1, none, none}, // an empty range
    };
    for (const Case& c : cases)
    {
        uint32_t first = 7, last = 7;
        FindIndexRange(v, 6, c.low, c.high, c.hint, first, last);
        EXPECT_EQ(first, c.first) << c.low << " " << c.high << " hint " << c.hint;
        EXPECT_EQ(last, c.last) << c.low << " " << c.high << " hint " << c.hint;
    }
    uint32_t first = 7, last = 7;
    FindIndexRange(v, 0, 0.0, 10.0, 0, first, last);
    EXPECT_EQ(first, none);
    EXPECT_EQ(last, none);
}

TEST(FractionToPercent, RoundsAndSaturates)
{
    struct Case
    {
        double fraction;
        int32_t percent;
    };
    const Case cases[] = {
        {0.0, 1},
        {0.14, 15},
        {0.5, 51},
        {1.0, 100},
        {std::nan(""), 0},
        {1e300, std::numeric_limits<int32_t>::max()},
        {-1e300, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FractionToPercent(c.fraction), c.percent) << c.fraction;
    }
}

namespace
{

class CRecordingFunctor : public CDoubleFunctor
{
public:
    double Value(double x) override { return x; }
    uint32_t Values(const std::vector<double>&, std::vector<double>&) override { return 0; }
    void SetFirstParameter(double value) override
    {
        ++m_nFirstCalls;
        CDoubleFunctor::SetFirstParameter(value);
    }
    int m_nFirstCalls = 0;
};

} // namespace

TEST(DoubleFunctor, BoundsAreTheTwoStoredRealsAndStartAtZero)
{
    CRecordingFunctor f;
    EXPECT_EQ(f.GetFirstParameter(), 0.0);
    EXPECT_EQ(f.GetSecondParameter(), 0.0);
    EXPECT_EQ(f.GetIntegerParameter(), 0u);
    f.SetLowerBound(3.0);
    f.SetUpperBound(9.0);
    EXPECT_EQ(f.GetFirstParameter(), 3.0);
    EXPECT_EQ(f.GetSecondParameter(), 9.0);
    // The bound setters go through the overridable setters.
    EXPECT_EQ(f.m_nFirstCalls, 1);
}

TEST(FindMassDifferenceGroups, OneGroupPerStrongRecordWithTheNearestPartners)
{
    //                           0      1      2       3      4      5       6
    const std::vector<double> masses{100.0, 101.15, 102.05, 200.0, 201.1, 300.0, 101.0};
    const std::vector<double> sn{10, 1, 1, 10, 10, 10, 1};
    const std::vector<double> differences{0.0, 1.0, 2.0};
    std::vector<std::vector<int32_t>> groups{{99}};
    FindMassDifferenceGroups(masses, sn, 7, differences, 3, 5.0, 0.2, 2, groups);
    // Record 0: 101.0 is nearer to 101 than 101.15; 102.05 lies within 0.2.
    // Record 3: 201.1 fits, 202 has no partner; two members are enough.
    // Records 4 and 5 have no partner; 1, 2 and 6 are below the threshold.
    const std::vector<std::vector<int32_t>> expected{{0, 6, 2}, {3, 4, -1}};
    EXPECT_EQ(groups, expected);

    FindMassDifferenceGroups(masses, sn, 7, differences, 3, 5.0, 0.2, 3, groups);
    EXPECT_EQ(groups, (std::vector<std::vector<int32_t>>{{0, 6, 2}}));
    // Counts beyond the vectors are cut to them.
    FindMassDifferenceGroups(masses, sn, 1000, differences, 1000, 5.0, 0.2, 3, groups);
    EXPECT_EQ(groups, (std::vector<std::vector<int32_t>>{{0, 6, 2}}));
    FindMassDifferenceGroups(masses, sn, 0, differences, 3, 5.0, 0.2, 1, groups);
    EXPECT_TRUE(groups.empty());
}
