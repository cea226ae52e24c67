// The polynomial isotope pattern model against its coefficient table
// evaluated exactly (make_polynomial_heights.py).
#include "toolbox/chemistry/isotopes/IsoDistPolynomial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

using namespace KORU::QOR;

namespace
{

// Checks the polynomial model, which turns an m/z, a charge and a threshold into at most seven
// evenly spaced peaks. Heights are compared with a fixture table read into a map from mass to the
// raw heights of its peaks, which may be negative. CalcPeaks has to run before the getters, and
// each call replaces the earlier result. The other tests cover where the reported list ends, how
// charge scales the spacing, and what is left when there are no peaks.
std::map<int, std::vector<double>> ReferenceHeights()
{
    std::map<int, std::vector<double>> heights;
    std::ifstream in(std::string(KORU_ISOTOPE_FIXTURES) + "/polynomial_heights.txt");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        std::istringstream fields(line);
        int mass = 0;
        int peak = 0;
        double h = 0.0;
        fields >> mass >> peak >> h;
        // The row order within a mass gives the index; the peak number is read only to step over
        // its column. Rows of one mass must therefore stand in peak order.
        heights[mass].push_back(h);
    }
    return heights;
}

} // namespace

TEST(IsoDistPolynomial, HeightsFollowTheCoefficientTableAsALeadingRun)
{
    const auto reference = ReferenceHeights();
    // Also catches a fixture that could not be opened: the map would be empty and the loop below
    // would check nothing.
    ASSERT_EQ(reference.size(), 7U);
    for (const auto& [mass, heights] : reference)
    {
        SCOPED_TRACE(mass);
        CIsoDistPolynomial model;
        model.CalcPeaks(static_cast<double>(mass), 1, 0.0);
        std::vector<double> intensities;
        model.GetIntensities(intensities);
        // With threshold 0 the model stops at the first height that is not positive, so the
        // expected count is the length of that run and not the number of positive heights. At
        // 1500, where peak 6 is negative, it is 6.
        size_t run = 0;
        while (run < heights.size() && heights[run] > 0.0)
        {
            ++run;
        }
        ASSERT_EQ(intensities.size(), run);
        for (size_t j = 0; j < run; ++j)
        {
            EXPECT_NEAR(intensities[j], heights[j], 1e-6);
        }
    }
    CIsoDistPolynomial small;
    small.CalcPeaks(50.0, 1, 0.0);
    EXPECT_LE(small.GetNumberOfPeaks(), 2U);
    CIsoDistPolynomial top;
    top.CalcPeaks(2000.0, 1, 0.001);
    EXPECT_EQ(top.GetIndexOfMaxIntensity(), 1U);
    // The range runs from the first to the last reported peak: 6 steps of 1.000273, so all seven
    // peaks passed the threshold of 0.001.
    EXPECT_NEAR(top.GetMassRange(), 6.001638, 1e-12);
}

TEST(IsoDistPolynomial, BelowEveryHeightAllSevenPeaksAreReportedClampedToZeroAndOne)
{
    // 1500 has a negative peak 6; 50 has peaks zeroed by their minimum mass.
    for (const auto& [mass, heights] : ReferenceHeights())
    {
        SCOPED_TRACE(mass);
        CIsoDistPolynomial model;
        // Clamped heights are never below 0, so a threshold of -1 lets all seven through.
        model.CalcPeaks(static_cast<double>(mass), 1, -1.0);
        std::vector<double> intensities;
        std::vector<double> masses;
        model.GetIntensities(intensities);
        model.GetMasses(masses);
        ASSERT_EQ(intensities.size(), 7U);
        ASSERT_EQ(masses.size(), 7U);
        for (size_t j = 0; j < 7; ++j)
        {
            // The table holds unclamped values, so the expectation is clamped here before
            // comparing.
            EXPECT_NEAR(intensities[j], std::clamp(heights[j], 0.0, 1.0), 1e-6) << j;
            EXPECT_DOUBLE_EQ(masses[j], mass + static_cast<double>(j) * 1.000273) << j;
        }
    }
}

TEST(IsoDistPolynomial, OnlyTheLeadingRunAboveTheThresholdIsReported)
{
    struct SCase
    {
        double mass;
        double threshold;
        size_t peaks;
    };
    // The list is a prefix: the first peak that fails the threshold ends it, even if later ones
    // are higher. A peak's place in the list thus stays its number of steps above the first.
    const SCase cases[] = {
        {50.0, 0.0, 2},    // peaks 2 to 6 lie below their minimum masses
        {50.0, -1.0, 7},   // zeroed peaks still pass a negative threshold
        {1500.0, 0.0, 6},  // peak 6 is negative there
        {2000.0, 0.03, 5}, // peak 5 (0.02997) ends the run
        {4000.0, 0.5, 0},  // peak 0 (0.394) ends it; peaks 1 to 4, above 0.5, are not reported
        {4000.0, 0.39, 5}, // just below peak 0: up to peak 5 (0.286)
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mass << " " << c.threshold);
        CIsoDistPolynomial model;
        model.CalcPeaks(c.mass, 1, c.threshold);
        std::vector<double> masses;
        model.GetMasses(masses);
        EXPECT_EQ(masses.size(), c.peaks);
        EXPECT_EQ(model.GetNumberOfPeaks(), c.peaks);
    }
}

TEST(IsoDistPolynomial, ChargesDivideTheStepsByTheirMagnitude)
{
    struct SCase
    {
        int charge;
        double step;
    };
    // The sign does not matter, and charge 0 counts as 1: 1.000273 / 2 = 0.5001365 for both 2 and
    // -2.
    for (const SCase& c : {SCase{2, 0.5001365}, SCase{-2, 0.5001365}, SCase{0, 1.000273}, SCase{1, 1.000273},
                           SCase{-3, 1.000273 / 3.0}})
    {
        SCOPED_TRACE(c.charge);
        CIsoDistPolynomial model;
        model.CalcPeaks(500.0, c.charge, 0.0);
        std::vector<double> masses;
        model.GetMasses(masses);
        ASSERT_GE(masses.size(), 3U);
        // The given m/z is the first peak as it stands; no electron or proton mass is applied.
        EXPECT_DOUBLE_EQ(masses[0], 500.0);
        EXPECT_NEAR(masses[1], 500.0 + c.step, 1e-12);
        EXPECT_NEAR(masses[2], 500.0 + 2 * c.step, 1e-12);
        // The heights are those of the neutral mass |z| x mz.
        CIsoDistPolynomial neutral;
        // Charge -3 at m/z 500 has the heights of mass 1500. Charge 0 needs its own branch, as its
        // magnitude would give mass 0.
        neutral.CalcPeaks(500.0 * (c.charge == 0 ? 1.0 : std::abs(c.charge)), 1, 0.0);
        std::vector<double> heights;
        std::vector<double> neutralHeights;
        model.GetIntensities(heights);
        neutral.GetIntensities(neutralHeights);
        EXPECT_EQ(heights, neutralHeights);
    }
}

TEST(IsoDistPolynomial, AThresholdAboveEveryHeightGivesNoPeaks)
{
    CIsoDistPolynomial model;
    model.CalcPeaks(2000.0, 1, 1.0);
    // Starts with an element so that a getter which leaves the vector alone or appends to it is
    // noticed.
    std::vector<double> masses{1.0};
    model.GetMasses(masses);
    EXPECT_TRUE(masses.empty());
    EXPECT_EQ(model.GetMassRange(), 0.0);
    // Index 0 is also the answer for an empty list, so it does not prove that a peak exists; the
    // peak count does.
    EXPECT_EQ(model.GetIndexOfMaxIntensity(), 0U);
}

TEST(IsoDistPolynomial, NonFiniteMassesOrThresholdsGiveNoPeaksAndReplaceTheOldOnes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct SCase
    {
        const char* name;
        double mz;
        double threshold;
    };
    // 1e300 is itself finite, but its square already overflows a double, and it has to end like
    // the infinite inputs.
    const SCase cases[] = {
        {"m/z NaN", nan, 0.0},  {"m/z +inf", inf, 0.0},          {"m/z -inf", -inf, 0.0},
        {"m/z huge", 1e300, 0.0}, {"threshold NaN", 2000.0, nan}, {"threshold +inf", 2000.0, inf},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CIsoDistPolynomial model;
        // A valid calculation first, so that peaks left over from it would show up after the
        // refused one.
        model.CalcPeaks(2000.0, 1, 0.0);
        ASSERT_GT(model.GetNumberOfPeaks(), 0U);
        model.CalcPeaks(c.mz, 1, c.threshold);
        std::vector<double> masses{1.0};
        std::vector<double> intensities{1.0};
        model.GetMasses(masses);
        model.GetIntensities(intensities);
        EXPECT_TRUE(masses.empty());
        EXPECT_TRUE(intensities.empty());
        EXPECT_EQ(model.GetMassRange(), 0.0);
    }
}
