// The polynomial isotope pattern model against its coefficient table
// evaluated exactly (make_polynomial_heights.py).
#include "toolbox/chemistry/isotopes/IsoDistPolynomial.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace KORU::QOR;

namespace
{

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
        heights[mass].push_back(h);
    }
    return heights;
}

} // namespace

TEST(IsoDistPolynomial, HeightsFollowTheCoefficientTableAsALeadingRun)
{
    const auto reference = ReferenceHeights();
    ASSERT_EQ(reference.size(), 6U);
    for (const auto& [mass, heights] : reference)
    {
        SCOPED_TRACE(mass);
        CIsoDistPolynomial model;
        model.CalcPeaks(static_cast<double>(mass), 1, 0.0);
        std::vector<double> intensities;
        model.GetIntensities(intensities);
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
    EXPECT_NEAR(top.GetMassRange(), 6.001638, 1e-12);
}

TEST(IsoDistPolynomial, ChargesDivideTheStepsByTheirMagnitude)
{
    struct SCase
    {
        int charge;
        double step;
    };
    for (const SCase& c : {SCase{2, 0.5001365}, SCase{-2, 0.5001365}, SCase{0, 1.000273}, SCase{1, 1.000273}})
    {
        SCOPED_TRACE(c.charge);
        CIsoDistPolynomial model;
        model.CalcPeaks(500.0, c.charge, 0.0);
        std::vector<double> masses;
        model.GetMasses(masses);
        ASSERT_GE(masses.size(), 3U);
        EXPECT_DOUBLE_EQ(masses[0], 500.0);
        EXPECT_NEAR(masses[1], 500.0 + c.step, 1e-12);
        EXPECT_NEAR(masses[2], 500.0 + 2 * c.step, 1e-12);
    }
}

TEST(IsoDistPolynomial, AThresholdAboveEveryHeightGivesNoPeaks)
{
    CIsoDistPolynomial model;
    model.CalcPeaks(2000.0, 1, 1.0);
    std::vector<double> masses{1.0};
    model.GetMasses(masses);
    EXPECT_TRUE(masses.empty());
    EXPECT_EQ(model.GetMassRange(), 0.0);
    EXPECT_EQ(model.GetIndexOfMaxIntensity(), 0U);
}
