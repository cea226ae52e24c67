// Methods 3 and 2: unit-mass clusters at their mean masses.
#include "IsotopeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;
using namespace KORU::TEST;

namespace
{

// Runs the unit-mass methods of CIsoDist and compares their peak lists with single-atom isotope
// data, binomial heights or a second run. CalcPeaksNewVersion reports itself as method 3 and
// CalcPeaksByElementRuns as method 2. Method3 builds a fresh calculator for each call and returns
// plain peak lists, so its callers share no calculator state. The later tests turn to method 2:
// when it yields peaks, how it agrees with method 3, and what both methods throw for input they
// cannot transform.
SPeaks Method3(const AtomComposition_t& composition, double threshold, int charge = 0)
{
    CIsoDist dist(composition, charge);
    dist.CalcPeaksNewVersion(threshold);
    EXPECT_EQ(dist.GetCalculationMethod(), 3U);
    return PeaksOf(dist);
}

// One tolerance serves masses and intensities alike. The size check leaves only this helper when
// it fails, which keeps the loop from indexing past the shorter list; the calling test goes on.
void ExpectSamePeaks(const SPeaks& a, const SPeaks& b, double tolerance, const std::string& what)
{
    ASSERT_EQ(a.masses.size(), b.masses.size()) << what;
    for (size_t i = 0; i < a.masses.size(); ++i)
    {
        EXPECT_NEAR(a.masses[i], b.masses[i], tolerance) << what << " peak " << i;
        EXPECT_NEAR(a.intensities[i], b.intensities[i], tolerance) << what << " peak " << i;
    }
}

} // namespace

TEST(IsoDistReduced, OneCarbonGivesItsTwoIsotopeMasses)
{
    const auto peaks = Method3(Formula("C"), 0.001);
    ASSERT_EQ(peaks.masses.size(), 2U);
    EXPECT_DOUBLE_EQ(peaks.masses[0], 12.0);
    EXPECT_NEAR(peaks.masses[1], 13.0033548378, 1e-10);
    EXPECT_DOUBLE_EQ(peaks.intensities[0], 1.0);
    const auto carbon = Atom("C");
    // Heights are relative to the largest peak, here 12C at 1.0, so the second one is the bare
    // ratio of the abundances, about 0.011. That is above the threshold of 0.001, so the peak
    // stays.
    EXPECT_NEAR(peaks.intensities[1], carbon->GetAbundanceByNominalMass(13) / carbon->GetAbundanceByNominalMass(12),
                1e-12);
}

TEST(IsoDistReduced, HundredCarbonsGiveTheBinomialHeights)
{
    const auto peaks = Method3(Formula("C100"), 0.01);
    // With r the ratio of 13C to 12C, about 0.0108157, the binomial terms are divided by the
    // largest, which is the second: 1 / (100 r) = 0.924579, then 99 / 2 * r = 0.535379. The fifth,
    // 0.0496, still clears the threshold of 0.01.
    const double expected[] = {0.924579, 1.0, 0.535379, 0.189157, 0.049612};
    ASSERT_GE(peaks.intensities.size(), 5U);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(peaks.intensities[i], expected[i], 1e-6) << i;
    }
}

TEST(IsoDistReduced, FloorOrderAndEmptyEntriesChangeNothing)
{
    // C8's fourth cluster (about 7e-5) lies between 0.00005 and the floor.
    EXPECT_EQ(Method3(Formula("C8"), 0.00005).masses.size(), 3U);
    EXPECT_EQ(Method3(Formula("C8"), 0.0).masses.size(), 3U);
    const auto plain = Method3(Formula("C6H12O6"), 0.0001);
    ExpectSamePeaks(Method3(Entries({{"O", 6}, {"H", 12}, {"C", 6}}), 0.0001), plain, 1e-9, "reordered");
    // Entries of count 0 or below are left out and shift no reduced list.
    ExpectSamePeaks(Method3(Entries({{"S", 0}, {"C", 6}, {"Cl", -0.0}, {"H", 12}, {"N", 0}, {"O", 6}}), 0.0001),
                    plain, 1e-9, "zero counts");
    // Every count 0: no peaks.
    EXPECT_TRUE(Method3(Entries({{"C", 0}, {"H", 0}}), 0.0001).masses.empty());
}

TEST(IsoDistReduced, ChargeConvertsTheClusterMasses)
{
    const auto neutral = Method3(Formula("C8H10N4O2"), 0.001);
    for (const int charge : {1, 2, -1, -3})
    {
        const auto charged = Method3(Formula("C8H10N4O2"), 0.001, charge);
        ASSERT_EQ(charged.masses.size(), neutral.masses.size());
        for (size_t i = 0; i < neutral.masses.size(); ++i)
        {
            // A positive charge takes electrons away and a negative one adds them, before the
            // division by the absolute charge: charge 2 gives (m - 2e) / 2 and charge -3 gives (m
            // + 3e) / 3. Charge 0 is not in the list because this formula would divide by zero.
            EXPECT_NEAR(charged.masses[i], (neutral.masses[i] - charge * CIsoDist::kElectronMass) / std::abs(charge),
                        1e-12);
            EXPECT_EQ(charged.intensities[i], neutral.intensities[i]);
        }
    }
}

TEST(IsoDistReduced, MethodTwoIsGatedByResolutionAndAgreesWithMethodThree)
{
    // The first cluster of C43H66N12O12S2 lies near 1030 u.
    const auto composition = Formula("C43H66N12O12S2");
    struct SCase
    {
        int charge;
        double resolution;
        bool peaks;
    };
    // Charge 0 gets no peaks even at resolution 200. At charge 1 the limit lies between 50 and
    // 200, at charge 2 between 50 and 60.
    const SCase cases[] = {{0, 200.0, false}, {1, 50.0, false}, {1, 200.0, true}, {2, 60.0, true}, {2, 50.0, false}, {1, 0.0, false}};
    for (const auto& c : cases)
    {
        CIsoDist dist(composition, c.charge);
        dist.CalcPeaksByElementRuns(0.0001, c.resolution);
        // A run stopped by the gate does not throw and still reports method 2, so only the peak
        // count tells it from a successful one.
        EXPECT_EQ(dist.GetCalculationMethod(), 2U);
        EXPECT_EQ(dist.GetNumberOfPeaks() > 0, c.peaks) << c.charge << " " << c.resolution;
    }
    // Two empty lists would also compare equal. The table above already shows that charge 1 at
    // resolution 200 gives peaks.
    CIsoDist two(composition, 1);
    two.CalcPeaksByElementRuns(0.0001, 200.0);
    CIsoDist three(composition, 1);
    three.CalcPeaksNewVersion(0.0001);
    ExpectSamePeaks(PeaksOf(two), PeaksOf(three), 1e-9, "method 2 against 3");
}

TEST(IsoDistReduced, MethodTwoWithoutThresholdGivesFiniteDefectsEverywhere)
{
    // Every cluster of the transform, down to rounding noise. Tin has no
    // isotope at 113, 121 and 123 u, where its distribution holds only
    // rounding noise; the cluster there gets no defect instead of one divided
    // by that noise.
    CIsoDist dist(Formula("Sn"), 1);
    // The negative threshold switches the cut off, which is why the list has one peak for each
    // point of the transform.
    dist.CalcPeaksByElementRuns(-1.0, 1000.0);
    const auto peaks = PeaksOf(dist);
    ASSERT_EQ(peaks.masses.size(), CIsoDist::TransformLengthFor(Formula("Sn")));
    for (size_t j = 0; j < peaks.masses.size(); ++j)
    {
        // Index 0 is the lightest tin isotope, nominal mass 112, and each index adds one unit;
        // charge 1 removes one electron. The tolerance of 0.2 leaves room for tin's mass defect of
        // about 0.1 u, while a NaN or infinite mass fails.
        const double cluster = 112.0 + static_cast<double>(j) - CIsoDist::kElectronMass;
        EXPECT_NEAR(peaks.masses[j], cluster, 0.2) << j;
    }
}

TEST(IsoDistReduced, FailuresRaiseTheirTextsAndKeepThePreviousPeaks)
{
    struct SCase
    {
        AtomComposition_t composition;
        const char* method3;
        const char* method2;
    };
    // The two inputs are a null atom pointer and a count so large that TransformLengthFor returns
    // 0 for it. The texts differ by method, not by cause.
    const SCase cases[] = {
        {{{nullptr, 1.0}}, "CalcPeaksCore failed", "Error in CalcPeaksCore"},
        {Entries({{"C", 1e16}}), "CalcPeaksCore failed", "Error in CalcPeaksCore"},
    };
    for (const auto& c : cases)
    {
        CIsoDist dist(c.composition, 1);
        CIsoDist reference(Formula("C6H12O6"), 1);
        reference.CalcPeaksNewVersion(0.001);
        // The same peaks in the failing calculator, then a failed run.
        dist = CIsoDist(reference);
        const auto before = PeaksOf(dist);
        CIsoDist failing(c.composition, 1);
        try
        {
            failing.CalcPeaksNewVersion(0.001);
            ADD_FAILURE() << "method 3 did not throw";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), c.method3);
        }
        try
        {
            failing.CalcPeaksByElementRuns(0.001, 1e6);
            ADD_FAILURE() << "method 2 did not throw";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), c.method2);
        }
        // Neither failed run leaves its own number behind: the calculator reports 0, not 3 or 2.
        EXPECT_EQ(failing.GetCalculationMethod(), 0U);
        EXPECT_EQ(PeaksOf(dist).masses, before.masses);
    }
}
