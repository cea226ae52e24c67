#include "toolbox/annotation/deisotoping/PatternChecks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;

TEST(GetWindowThresholds, FollowsTheRowsOfTheThreshold)
{
    struct SCase
    {
        double threshold;
        double count;
        double strong;
    };
    const SCase cases[] = {{0.5, 0.5, 1.0}, {1.0, 1.0, 1.5}, {1.5, 1.0, 1.5},         {2.0, 1.0, 1.5},
                           {2.2, 1.2, 1.5}, {2.5, 1.5, 1.5}, {3.0, 2.0, 2.0},         {3.5, 2.0, 2.5},
                           {4.0, 2.0, 3.0}, {5.0, 2.0, 3.0}, {std::nan(""), 2.0, 3.0}};
    for (const SCase& c : cases)
    {
        double count = 0.0;
        double strong = 0.0;
        GetWindowThresholds(c.threshold, count, strong);
        EXPECT_DOUBLE_EQ(count, c.count) << c.threshold;
        EXPECT_DOUBLE_EQ(strong, c.strong) << c.threshold;
    }
}

namespace
{

bool Window(const std::vector<double>& masses, const std::vector<double>& sn, double lowMassLimit = 0.0,
            std::vector<double> intensities = {})
{
    if (intensities.empty())
    {
        intensities.assign(masses.size(), 10.0);
    }
    const std::vector<double> initial(masses.size(), 10.0);
    return CheckIsotopeWindow(masses, intensities, initial, sn, 1.0, 1.5, 0,
                              static_cast<uint32_t>(masses.size() - 1), lowMassLimit);
}

} // namespace

TEST(CheckIsotopeWindow, SignificantPeaksPassWhenOneOfTheFirstTwoIsStrong)
{
    // Spacings that never repeat, so only step 2 can answer.
    const std::vector<double> masses{500.0, 500.5, 502.0, 505.0};
    EXPECT_TRUE(Window(masses, {0.0, 1.0, 2.0, 0.0}));
    EXPECT_TRUE(Window(masses, {2.0, 0.0, 1.0, 0.0}));
    // The first two significant peaks are both below the strong level: the
    // spacing test decides, although a later peak is strong.
    EXPECT_FALSE(Window(masses, {1.0, 1.2, 9.0, 0.0}));
    // Below the low-mass limit every window passes; limit 0 never answers.
    EXPECT_TRUE(Window(masses, {0.0, 0.0, 0.0, 0.0}, 500.0));
    EXPECT_FALSE(Window(masses, {0.0, 0.0, 0.0, 0.0}, 0.0));
}

TEST(CheckIsotopeWindow, RepeatingSpacingsPassWhenTheyMakeAThirdOfAll)
{
    const std::vector<double> none(8, 0.0);
    // D = {1, 1, 1}: best 2, 3 x 2 >= 3.
    EXPECT_TRUE(Window({500.0, 501.0, 502.0, 503.0}, {0.0, 0.0, 0.0, 0.0}));
    // D = {0.5, 1, 1, 1, 2, 3, 4}: best 2, 6 < 7.
    EXPECT_FALSE(Window({500.0, 500.5, 501.5, 502.5, 503.5, 505.5, 508.5, 512.5}, none));
    // A peak that lost more than half its intensity gives no spacing to
    // either neighbour: D = {1} only.
    EXPECT_FALSE(Window({500.0, 501.0, 502.0, 503.0}, {0.0, 0.0, 0.0, 0.0}, 0.0, {10.0, 10.0, 10.0, 4.0}));
    // One or two peaks have at most one spacing.
    EXPECT_FALSE(Window({500.0, 501.0}, {0.0, 0.0}));
    // A range beyond the lists is refused.
    EXPECT_FALSE(CheckIsotopeWindow({500.0}, {1.0}, {1.0}, {9.0}, 1.0, 1.5, 0, 3, 0.0));
}

TEST(ComputeGoodness, CombinesScoreSpreadAndSignalToNoise)
{
    EXPECT_DOUBLE_EQ(ComputeGoodness(1.0, 0.0, 0.01, 1.0), 0.25);
    // No fit: spread and width 0 give NaN, which fails every minimum.
    const double none = ComputeGoodness(5.0, 0.0, 0.0, 10.0);
    EXPECT_TRUE(std::isnan(none));
    EXPECT_FALSE(none > 0.0);
    // Width 0 with a spread: a = infinity, goodness 0.
    EXPECT_EQ(ComputeGoodness(5.0, 0.001, 0.0, 10.0), 0.0);
}

TEST(IsNewPattern, RejectsRepeatsAndWithTheSwitchShiftedRepeatsOfStrongerRecords)
{
    const auto same = [](const SPatternSummary& s) { return s; };
    const std::vector<SPatternSummary> none;
    EXPECT_TRUE(IsNewPatternAmong(none, same, {2, 1000.0, 10.0}, true));

    const std::vector<SPatternSummary> near{{2, 1000.0099, 1.0}};
    EXPECT_FALSE(IsNewPatternAmong(near, same, {2, 1000.0, 10.0}, false));
    const std::vector<SPatternSummary> apart{{2, 1000.015625, 1.0}, {3, 1000.0, 1.0}};
    EXPECT_TRUE(IsNewPatternAmong(apart, same, {2, 1000.0, 10.0}, false));

    // Charge 2, an earlier record at m + 1.0 (d = -1.0, x = -2.0) with
    // 0.15 x its signal-to-noise above the candidate's.
    const std::vector<SPatternSummary> above{{2, 1001.0, 100.0}};
    EXPECT_FALSE(IsNewPatternAmong(above, same, {2, 1000.0, 10.0}, true));
    EXPECT_TRUE(IsNewPatternAmong(above, same, {2, 1000.0, 10.0}, false));
    EXPECT_TRUE(IsNewPatternAmong(above, same, {2, 1000.0, 20.0}, true));
    // One at m - 0.5 (d = 0.5) is too far below.
    const std::vector<SPatternSummary> below{{2, 999.5, 100.0}};
    EXPECT_TRUE(IsNewPatternAmong(below, same, {2, 1000.0, 10.0}, true));
}
