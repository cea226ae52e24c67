// Method 7: the isotopologues one by one.
#include "IsotopeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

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

// Every isotopologue of a small composition, one by one: each element's
// isotope counts in full, multiplied out, then those at or above t^2 sorted
// by mass and merged within 1e-6 u of a group's lightest, groups above t^2.
SPeaks BruteForce(const AtomComposition_t& composition, double t)
{
    std::vector<std::pair<double, double>> all{{0.0, 1.0}};
    for (const auto& [atom, count] : composition)
    {
        std::vector<double> masses;
        std::vector<double> abundances;
        for (uint64_t i = atom->GetLightestIndex(); i <= atom->GetLastPositiveIndex(); ++i)
        {
            if (atom->GetIsotopeAbundance(i) > 0.0)
            {
                masses.push_back(atom->GetIsotopeMass(i));
                abundances.push_back(atom->GetIsotopeAbundance(i));
            }
        }
        const auto n = static_cast<int>(count);
        std::vector<std::pair<double, double>> element;
        std::vector<int> c(masses.size(), 0);
        std::function<void(size_t, int)> fill = [&](size_t i, int left) {
            if (i + 1 == masses.size())
            {
                c[i] = left;
                double logP = std::lgamma(n + 1.0);
                double mass = 0.0;
                for (size_t j = 0; j < c.size(); ++j)
                {
                    logP += c[j] * std::log(abundances[j]) - std::lgamma(c[j] + 1.0);
                    mass += c[j] * masses[j];
                }
                element.emplace_back(mass, std::exp(logP));
                return;
            }
            for (int k = 0; k <= left; ++k)
            {
                c[i] = k;
                fill(i + 1, left - k);
            }
        };
        fill(0, n);
        std::vector<std::pair<double, double>> product;
        for (const auto& [m, p] : all)
        {
            for (const auto& [em, ep] : element)
            {
                product.emplace_back(m + em, p * ep);
            }
        }
        all.swap(product);
    }
    const double floor = t * t;
    std::erase_if(all, [&](const auto& e) { return e.second < floor; });
    std::sort(all.begin(), all.end());
    SPeaks peaks;
    for (size_t i = 0; i < all.size();)
    {
        const double groupMass = all[i].first;
        double sum = 0.0;
        for (; i < all.size() && all[i].first - groupMass < 1e-6; ++i)
        {
            sum += all[i].second;
        }
        if (sum > floor)
        {
            peaks.masses.push_back(groupMass);
            peaks.intensities.push_back(sum);
        }
    }
    return peaks;
}

// Two made-up elements whose heavy isotopes add 0.6 u and 1.0 u for one
// nominal mass unit each: from M+2 on, the isotopologues of one nominal
// mass reach below the heaviest of the one before.
AtomComposition_t OverlappingClusters()
{
    auto x = std::make_shared<CAtoms>("Xa", 201);
    x->AddIsotope(10.0, 0.6, 1);
    x->AddIsotope(10.6, 0.4, 1);
    x->UpdateStatistics();
    auto y = std::make_shared<CAtoms>("Xb", 202);
    y->AddIsotope(20.0, 0.7, 1);
    y->AddIsotope(21.0, 0.3, 1);
    y->UpdateStatistics();
    return {{x, 6.0}, {y, 5.0}};
}

} // namespace

TEST(IsoDistFineStructure, EveryIsotopologueAboveTheFloorIsListedInMassOrder)
{
    struct SCase
    {
        const char* what;
        AtomComposition_t composition;
        double t;
    };
    // Carbon carries the nominal sweep; CH2Cl2 has a second two-isotope
    // element of nominal step 2; Br2Cl3 has only such elements and SO4 none
    // of two isotopes (both sorted in full); the made-up pair has nominal
    // clusters that overlap.
    const SCase cases[] = {
        {"C6H12O6", Formula("C6H12O6"), 0.001},
        {"CH2Cl2", Formula("CH2Cl2"), 0.001},
        {"C10H16N5O13P3", Formula("C10H16N5O13P3"), 0.001},
        {"C20H30N4O6S2 at 0.01", Formula("C20H30N4O6S2"), 0.01},
        {"Br2Cl3", Formula("Br2Cl3"), 0.001},
        {"SO4", Formula("SO4"), 0.001},
        {"overlapping clusters", OverlappingClusters(), 0.001},
    };
    for (const auto& c : cases)
    {
        const auto expected = BruteForce(c.composition, c.t);
        const auto peaks = Method7(c.composition, c.t);
        ASSERT_EQ(peaks.masses.size(), expected.masses.size()) << c.what;
        for (size_t i = 0; i < expected.masses.size(); ++i)
        {
            EXPECT_NEAR(peaks.masses[i], expected.masses[i], 1e-9) << c.what << " " << i;
            EXPECT_NEAR(peaks.intensities[i], expected.intensities[i], 1e-12 * expected.intensities[i])
                << c.what << " " << i;
        }
    }
}

TEST(IsoDistFineStructure, RepeatedCalculationsGiveTheSameIsotopologues)
{
    // Working lists and peak lists are reused from call to call: a larger
    // and a smaller calculation in between change nothing.
    CIsoDist peptide(Formula("C222H349N61O66S2"), 0);
    peptide.CalcPeaksFineStructure(0.001);
    const auto first = PeaksOf(peptide);
    CIsoDist larger(Formula("C444H698N122O132S4"), 0);
    larger.CalcPeaksFineStructure(0.001);
    CIsoDist smaller(Formula("C8H10N4O2"), 0);
    smaller.CalcPeaksFineStructure(0.001);
    peptide.CalcPeaksFineStructure(0.01);
    peptide.CalcPeaksFineStructure(0.001);
    const auto again = PeaksOf(peptide);
    EXPECT_EQ(again.masses, first.masses);
    EXPECT_EQ(again.intensities, first.intensities);
    EXPECT_EQ(peptide.GetNumberOfPeaks(), first.masses.size());
    EXPECT_EQ(PeaksOf(smaller).masses, Method7(Formula("C8H10N4O2"), 0.001).masses);
}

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
