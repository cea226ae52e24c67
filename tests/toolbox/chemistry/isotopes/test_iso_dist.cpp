// The calculator's state: getters, the charge conversion and the listing.
#include "IsotopeTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace KORU::QOR;
using namespace KORU::TEST;

TEST(IsoDist, NewCalculatorHasNoPeaks)
{
    const CIsoDist dist(Formula("C6H12O6"), -2);
    EXPECT_EQ(dist.GetCharge(), -2);
    EXPECT_EQ(dist.GetCalculationMethod(), 0U);
    EXPECT_EQ(dist.GetMassRange(), 0.0);
    EXPECT_EQ(dist.GetIndexOfMaxIntensity(), 0U);
    EXPECT_EQ(dist.GetClusterTree(), nullptr);
    // The vector starts with a value so that a getter which merely appends, or does nothing when
    // there are no peaks, fails the test.
    std::vector<double> masses{1.0};
    dist.GetMasses(masses);
    EXPECT_TRUE(masses.empty());
}

TEST(IsoDist, RangeAndLargestPeakFollowThePeaks)
{
    struct SCase
    {
        const char* formula;
        double threshold;
        size_t largest;
    };
    // One peak: index 0; C100's M+1 is the largest; the first of equal
    // heights would win (max_element).
    const SCase cases[] = {{"F", 0.001, 0}, {"C", 0.001, 0}, {"C100", 0.01, 1}, {"C8H10N4O2", 0.001, 0}};
    // For C100, with about 1.07 % 13C, the ratio of M+1 to M is about 100 * 0.0107 / 0.9893 =
    // 1.08, so index 1 wins. A single carbon stays at index 0.
    for (const auto& c : cases)
    {
        CIsoDist dist(Formula(c.formula), 0);
        dist.CalcPeaksNewVersion(c.threshold);
        const auto peaks = PeaksOf(dist);
        EXPECT_EQ(dist.GetIndexOfMaxIntensity(), c.largest) << c.formula;
        // Last minus first equals the range only while the masses ascend. The single peak of F
        // gives 0.
        EXPECT_DOUBLE_EQ(dist.GetMassRange(), peaks.masses.back() - peaks.masses.front()) << c.formula;
    }
}

TEST(IsoDist, ChargeRemovesOrAddsElectronsAndDivides)
{
    CIsoDist neutral(Formula("C"), 0);
    neutral.CalcPeaksNewVersion(0.001);
    for (const int z : {0, 1, -2, 3})
    {
        CIsoDist charged(Formula("C"), z);
        charged.CalcPeaksNewVersion(0.001);
        // Charge 0 is kept apart because it would divide by zero. For z = -2 the result is (12 +
        // 0.001097159822) / 2 = 6.000548579911; for z = 3 it is (12 - 0.001645739733) / 3 =
        // 3.999451420089.
        const double expected = z == 0 ? 12.0 : (12.0 - z * 0.000548579911) / std::abs(z);
        EXPECT_DOUBLE_EQ(PeaksOf(charged).masses[0], expected) << z;
    }
}

TEST(IsoDist, ListingWritesChargeHeaderAndOneLinePerPeak)
{
    CIsoDist dist(Formula("C"), 1);
    dist.CalcPeaksNewVersion(0.001);
    std::ostringstream out;
    // Both streams need the same precision because the texts are compared. The listing has to
    // honour the caller's setting.
    out.precision(10);
    out << dist;
    const auto peaks = PeaksOf(dist);
    std::ostringstream expected;
    expected.precision(10);
    expected << "Charge: 1\nMasses\tIntensities\n"
             << peaks.masses[0] << '\t' << peaks.intensities[0] << '\n'
             << peaks.masses[1] << '\t' << peaks.intensities[1] << '\n';
    EXPECT_EQ(out.str(), expected.str());
}
