// The peak-shape options' setters: their clamps, the window-length mask, and
// the bound that keeps points and width inside the window (4 W + 2 P + 2 <=
// N), which SetPoints and SetWidth keep by shrinking each other.
#include "toolbox/functions/PeakShapeOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;

TEST(PeakShapeOptions, SettersClampTheirValues)
{
    struct Case
    {
        int32_t in;
        int32_t mask;
    };
    // The result is the smallest 2^k - 1 that is not below the input, held between 127 and 4095:
    // 128 needs 255, while 255 already has that form and stays.
    for (const Case c : {Case{100, 127}, Case{128, 255}, Case{255, 255}, Case{5000, 4095}, Case{-7, 127}})
    {
        tagPeakShapeOptions o;
        o.SetFirstIntegerOption(c.in);
        EXPECT_EQ(o.GetFirstIntegerOption(), c.mask) << c.in;
        // Mask plus one is a power of two, 128 for the smallest mask.
        EXPECT_EQ(o.GetFirstIntegerOptionPlusOne(), c.mask + 1);
    }
    tagPeakShapeOptions o;
    o.SetSecondIntegerOption(0);
    EXPECT_EQ(o.GetSecondIntegerOption(), 1);
    o.SetSecondIntegerOption(250);
    EXPECT_EQ(o.GetSecondIntegerOption(), 100);
    o.SetSecondIntegerOption(7);
    EXPECT_EQ(o.GetSecondIntegerOption(), 7);
    o.SetSecondWidth(1.7);
    EXPECT_EQ(o.GetSecondWidth(), 1.0);
    o.SetSecondWidth(-0.3);
    EXPECT_EQ(o.GetSecondWidth(), 0.0);
    // NaN fails ordinary comparisons, so a clamp has to catch it deliberately; here it ends at the
    // lower limit.
    o.SetSecondWidth(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(o.GetSecondWidth(), 0.0);
    o.SetExtraValue1(-2.0);
    EXPECT_EQ(o.GetExtraValue1(), 0.0);
    o.SetExtraValue1(2.0);
    EXPECT_EQ(o.GetExtraValue1(), 2.0);
    o.SetExtraValue3(-1.0);
    EXPECT_EQ(o.GetExtraValue3(), 0.0);
    o.SetRangeLength(0);
    EXPECT_EQ(o.GetRangeLength(), 0);
    o.SetRangeLength(50);
    EXPECT_EQ(o.GetRangeLength(), 50);
}

TEST(PeakShapeOptions, WidthIsBoundedByTheWindowLength)
{
    // The numbers below rest on the defaults of a new object, a mask of 127 and one point.
    tagPeakShapeOptions o;
    // (127 - 2 - 2) / 4.
    o.SetWidth(80.0);
    EXPECT_DOUBLE_EQ(o.GetWidth(), 30.75);
    o.SetWidth(0.1);
    EXPECT_DOUBLE_EQ(o.GetWidth(), 0.5);
    // NaN goes to the lower limit and infinity to the upper one, so neither is ever stored as the
    // width.
    o.SetWidth(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(o.GetWidth(), 0.5);
    o.SetWidth(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(o.GetWidth(), 30.75);
}

TEST(PeakShapeOptions, PointsAndWidthShrinkEachOtherToFitTheWindow)
{
    tagPeakShapeOptions o;
    // The smallest width leaves the most room for points: 127 - 2 - 1 = 124, hence 62.
    o.SetWidth(0.5);
    // trunc(127 - 2 - 1) / 2.
    o.SetPoints(100);
    EXPECT_EQ(o.GetPoints(), 62);
    // (127 - 124 - 2) / 4 < 0.5: the points are halved to 31 first.
    o.SetWidth(10.0);
    // With 31 points the room is (127 - 62 - 2) / 4 = 15.75, so the requested width of 10 is kept
    // without being cut.
    EXPECT_EQ(o.GetPoints(), 31);
    EXPECT_DOUBLE_EQ(o.GetWidth(), 10.0);
    o.SetPoints(0);
    EXPECT_EQ(o.GetPoints(), 1);

    // The bound holds after every setter, whatever the order.
    for (const int32_t mask : {127, 255, 4095})
    {
        for (const double w : {0.5, 3.0, 40.0, 900.0})
        {
            for (const int32_t p : {1, 5, 60, 2000})
            {
                tagPeakShapeOptions a;
                // The mask comes first because the limits of the two setters after it are computed
                // from it.
                a.SetFirstIntegerOption(mask);
                a.SetPoints(p);
                a.SetWidth(w);
                // SetWidth ran last, so its limit is checked here. With mask 4095 and 2000 points
                // a width of 40 is cut to (4095 - 4000 - 2) / 4 = 23.25, which meets the bound
                // exactly.
                EXPECT_LE(4.0 * a.width + 2.0 * a.points + 2.0, static_cast<double>(a.ringMask));
                // Setting the points again, now against the new width, takes the path in which the
                // points have to give way. The check uses the form of the limit that SetPoints
                // itself applies.
                a.SetPoints(p);
                EXPECT_LE(2 * a.points, static_cast<int32_t>(std::trunc(a.ringMask - 4.0 * a.width - 1.0)));
                EXPECT_GE(a.points, 1);
                EXPECT_GE(a.width, 0.5);
            }
        }
    }
}

TEST(PeakShapeOptions, DerivedValuesAndAliases)
{
    tagPeakShapeOptions o;
    o.SetRangeLength(50);
    // min(50 - 1 - 1, trunc(4 * 2.5 + 0.5) + 1).
    EXPECT_EQ(o.GetFitPoints(), 11);
    o.SetPoints(5);
    EXPECT_EQ(o.GetOffsetA(), -3);
    EXPECT_EQ(o.GetOffsetB(), -4);
    EXPECT_EQ(o.GetOffsetC(), -1);
    EXPECT_EQ(o.GetOffsetD(), -2);
    // An odd count splits unevenly, 5 into 2 and 3, and the two halves add up to the points again.
    EXPECT_EQ(o.GetHalfPoints(), 2);
    EXPECT_EQ(o.GetUpperHalfPoints(), 3);
    EXPECT_EQ(o.GetExtendedPoints(), 8);
}

TEST(PeakShapeOptions, ResetRestoresTheDefaultsAndEqualityComparesEveryField)
{
    tagPeakShapeOptions o;
    EXPECT_EQ(o, tagPeakShapeOptions());
    // Equality is exact, without a tolerance, so even 1e-300 in a single field makes two option
    // sets differ.
    o.SetExtraValue3(1e-300);
    EXPECT_NE(o, tagPeakShapeOptions());
    o.SetPoints(4);
    o.SetFirstIntegerOption(1000);
    // Points, mask and extra value have all left their defaults by now, so a field that Reset
    // forgot among them would show.
    o.Reset();
    EXPECT_EQ(o, tagPeakShapeOptions());
}
