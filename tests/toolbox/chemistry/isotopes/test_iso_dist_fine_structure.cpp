// Method 7: the isotopologues one by one.
#include "IsotopeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;
using namespace KORU::TEST;

namespace
{

SPeaks Method7(const AtomComposition_t& composition, double threshold, int charge = 0)
{
    CIsoDist dist(composition, charge);
    dist.CalcPeaksFineStructure(threshold);
    EXPECT_EQ(dist.GetCalculationMethod(), 7U);
    return PeaksOf(dist);
}

} // namespace

TEST(IsoDistFineStructure, CarbonGivesItsIsotopesAndMergesEqualMasses)
{
    const auto carbon = Atom("C");
    const double a12 = carbon->GetAbundanceByNominalMass(12);
    const double a13 = carbon->GetAbundanceByNominalMass(13);
    const double m13 = carbon->GetMassByNominalMass(13);
    struct SCase
    {
        const char* formula;
        std::vector<double> masses;
        std::vector<double> probabilities;
    };
    const SCase cases[] = {
        {"C", {12.0, m13}, {a12, a13}},
        // 12C13C and 13C12C are one isotopologue; 13C2 (1.2e-4) is listed
        // as well, although it lies beyond method 1's last cluster (M+1).
        {"C2", {24.0, 12.0 + m13, 2.0 * m13}, {a12 * a12, 2 * a12 * a13, a13 * a13}},
    };
    for (const auto& c : cases)
    {
        const auto peaks = Method7(Formula(c.formula), 0.001);
        ASSERT_EQ(peaks.masses.size(), c.masses.size()) << c.formula;
        for (size_t i = 0; i < c.masses.size(); ++i)
        {
            EXPECT_NEAR(peaks.masses[i], c.masses[i], 1e-9) << c.formula << " " << i;
            EXPECT_NEAR(peaks.intensities[i], c.probabilities[i], 1e-15) << c.formula << " " << i;
        }
    }
}

TEST(IsoDistFineStructure, CountsArePartsOfAtomsAndFloorsHold)
{
    // 0.4 atoms contribute nothing, 1.9 one atom.
    EXPECT_EQ(Method7(Entries({{"C", 1}, {"Cl", 0.4}}), 0.001).masses, Method7(Formula("C"), 0.001).masses);
    const auto co = Method7(Formula("CO"), 0.001);
    const auto partial = Method7(Entries({{"C", 1}, {"O", 1.9}}), 0.001);
    ASSERT_GE(partial.masses.size(), co.masses.size());
    for (size_t i = 0; i < co.masses.size(); ++i)
    {
        EXPECT_EQ(partial.masses[i], co.masses[i]);
        EXPECT_EQ(partial.intensities[i], co.intensities[i]);
    }
    EXPECT_LT(partial.masses.back(), 40.0);
    // The output floor is the threshold squared: 1e-6 at the lowest.
    for (const double p : Method7(Formula("C43H66N12O12S2"), 0.0).intensities)
    {
        EXPECT_GT(p, 1e-6);
    }
}

TEST(IsoDistFineStructure, NegativeChargeGivesTheSameIsotopologues)
{
    const auto neutral = Method7(Formula("C8H10N4O2"), 0.001);
    const auto plus = Method7(Formula("C8H10N4O2"), 0.001, 1);
    const auto minus = Method7(Formula("C8H10N4O2"), 0.001, -1);
    ASSERT_EQ(plus.masses.size(), neutral.masses.size());
    ASSERT_EQ(minus.masses.size(), neutral.masses.size());
    for (size_t i = 0; i < neutral.masses.size(); ++i)
    {
        EXPECT_NEAR(plus.masses[i], neutral.masses[i] - CIsoDist::kElectronMass, 1e-9);
        EXPECT_NEAR(minus.masses[i], neutral.masses[i] + CIsoDist::kElectronMass, 1e-9);
        EXPECT_EQ(plus.intensities[i], minus.intensities[i]);
    }
}

TEST(IsoDistFineStructure, HugeCountsEndWhenTheListRunsEmpty)
{
    // An element whose only isotope has the abundance 1e-7 leaves every
    // probability below the element floor, so the list runs empty at the
    // next atom; the ten billion hydrogens after it end at once instead of
    // building ten billion empty lists.
    auto rare = std::make_shared<CAtoms>("Xr", 203);
    rare->AddIsotope(300.0, 1e-7, 1);
    rare->UpdateStatistics();
    CIsoDist dist({{rare, 1.0}, {Atom("H"), 1e10}}, 0);
    dist.CalcPeaksFineStructure(0.001);
    EXPECT_EQ(dist.GetCalculationMethod(), 7U);
    EXPECT_EQ(dist.GetNumberOfPeaks(), 0U);
    // A count beyond every bound is refused by the transform first.
    CIsoDist absurd(Entries({{"C", 1e20}}), 0);
    EXPECT_THROW(absurd.CalcPeaksFineStructure(0.001), std::runtime_error);
}
