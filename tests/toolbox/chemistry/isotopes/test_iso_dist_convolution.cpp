// The convolution distribution, its normalisation and method 8.
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/Atoms.h"
#include "toolbox/chemistry/isotopes/IsoDistConvolution.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;
using namespace KORU::TEST;

namespace
{

// Checks the convolution distribution, the normalisation helpers and method 8 of CIsoDist against
// values worked out by hand or against each other. The convolution lists nominal mass positions
// from the lightest up, with intensities relative to the tallest, which is 1. Each result is read
// out of a local object after Calculate has filled it. The default threshold of 1e-99 keeps
// practically the whole distribution, so the same helper supplies the reference from which the
// method 8 tests pick the peaks they expect.
SPeaks Convolved(const AtomComposition_t& composition, double threshold = 1e-99)
{
    CIsoDistConvolution convolution(composition);
    convolution.Calculate(threshold);
    return {*convolution.GetMasses(), *convolution.GetIntensities()};
}

} // namespace

TEST(IsoDistConvolution, SmallCompositionsGiveTheirExactDistributions)
{
    const auto carbon = Atom("C");
    const double a = carbon->GetAbundanceByNominalMass(12);
    const double b = carbon->GetAbundanceByNominalMass(13);
    const double m = carbon->GetMassByNominalMass(13);
    struct SCase
    {
        AtomComposition_t composition;
        std::vector<double> masses;
        std::vector<double> intensities;
    };
    // Expected intensities are isotopologue probabilities divided by that of the all-12C one. For
    // C3 the terms a^3, 3a^2b, 3ab^2 and b^3 become 1, 3b/a, 3b^2/a^2 and b^3/a^3, and mass 24 + m
    // is two 12C plus one 13C. An empty composition is one peak of mass 0, the neutral element of
    // the convolution.
    const SCase cases[] = {
        {{}, {0.0}, {1.0}},
        {Formula("C"), {12.0, m}, {1.0, b / a}},
        // Three atoms: a square and a product; positions 0 to 3, binomial.
        {Formula("C3"), {36.0, 24.0 + m, 12.0 + 2 * m, 3 * m},
         {1.0, 3 * b / a, 3 * b * b / (a * a), b * b * b / (a * a * a)}},
        // Below one atom the element contributes nothing.
        {Entries({{"C", 1}, {"N", 0.9}}), {12.0, m}, {1.0, b / a}},
    };
    for (const auto& c : cases)
    {
        const auto peaks = Convolved(c.composition);
        ASSERT_EQ(peaks.masses.size(), c.masses.size());
        for (size_t i = 0; i < c.masses.size(); ++i)
        {
            EXPECT_NEAR(peaks.masses[i], c.masses[i], 1e-10) << i;
            EXPECT_NEAR(peaks.intensities[i], c.intensities[i], 1e-14) << i;
        }
    }
}

TEST(IsoDistConvolution, EmptyPositionsInsideTheListKeepTheirMarkerMass)
{
    // Chlorine's range 35 to 37 holds 36Cl with abundance 0.
    const auto peaks = Convolved(Formula("Cl"));
    // The position stays because 37Cl follows it; dropping it would move 37Cl to index 1 and break
    // the link between index and nominal mass.
    ASSERT_EQ(peaks.masses.size(), 3U);
    EXPECT_EQ(peaks.intensities[1], 0.0);
    // An exact comparison, since the marker is a constant and not a mean computed from isotope
    // masses.
    EXPECT_EQ(peaks.masses[1], CIsoDistConvolution::kEmptyPositionMass);
    EXPECT_DOUBLE_EQ(peaks.intensities[0], 1.0);
}

TEST(IsoDistConvolution, RepeatedSymbolsCountEveryEntry)
{
    // The carbon entries add up to C3 although hydrogen stands between them. The tolerances below
    // leave room for another order of multiplication.
    const auto split = Convolved(Entries({{"C", 1}, {"H", 4}, {"C", 2}}));
    const auto whole = Convolved(Formula("C3H4"));
    ASSERT_EQ(split.masses.size(), whole.masses.size());
    for (size_t i = 0; i < whole.masses.size(); ++i)
    {
        EXPECT_NEAR(split.masses[i], whole.masses[i], 1e-9);
        EXPECT_NEAR(split.intensities[i], whole.intensities[i], 1e-12);
    }
    // 0.6 + 0.6 atoms make one.
    EXPECT_EQ(Convolved(Entries({{"C", 0.6}, {"C", 0.6}})).masses.size(), 2U);
}

TEST(IsoDistConvolution, RefusalsAndEdges)
{
    // The constructor itself refuses the null atom, before Calculate runs, even though a valid
    // entry comes first.
    EXPECT_THROW(CIsoDistConvolution({{Atom("C"), 1.0}, {nullptr, 2.0}}), std::runtime_error);
    // Every peak at or below the threshold: empty, no exception.
    EXPECT_TRUE(Convolved(Formula("C2"), 2.0).masses.empty());
    // Counts beyond the 32-bit range saturate at 2^32 - 1 atoms (fluorine
    // has one isotope, so the lists stay one long).
    for (const double count : {1e20, HUGE_VAL})
    {
        const auto huge = Convolved(Entries({{"F", count}}));
        ASSERT_EQ(huge.masses.size(), 1U);
        // The mass is near 8.2e10 u, so the check is on the ratio to the expected value; 1e-12 of
        // it still allows about 0.08 u.
        EXPECT_NEAR(huge.masses[0] / (4294967295.0 * Atom("F")->GetLightestMass()), 1.0, 1e-12);
    }
}

TEST(IsoDistConvolution, NormalizationFactorsAndTheirRefusal)
{
    const std::vector<double> values{1.0, 4.0, 3.0};
    // Mode 0 divides by the largest value: 1/4.
    EXPECT_DOUBLE_EQ(GetNormalizationFactor(values.begin(), values.end(), 0, 0.0), 0.25);
    // Mode 1 divides by the sum plus the last argument: 1/(1 + 4 + 3 + 2).
    EXPECT_DOUBLE_EQ(GetNormalizationFactor(values.begin(), values.end(), 1, 2.0), 0.1);
    // Here the result is 1/5, from the last argument and not from the maximum 4 or the sum 8.
    EXPECT_DOUBLE_EQ(GetNormalizationFactor(values.begin(), values.end(), 7, 5.0), 0.2);
    const std::vector<double> zeros{0.0, 0.0};
    // A plain try block instead of EXPECT_THROW, because the message is compared too.
    try
    {
        GetNormalizationFactor(zeros.begin(), zeros.end(), 0, 0.0);
        FAIL() << "no exception";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "Division by zero during normalization.");
    }
    // Sized beforehand, because Normalize is given a plain iterator into it and cannot grow the
    // vector.
    std::vector<double> out(3);
    Normalize(values.begin(), values.end(), out.begin(), 1);
    EXPECT_DOUBLE_EQ(out[1], 0.5);
    std::vector<double> inPlace = values;
    // Input and output are the same range, so the factor 1/4 has to be fixed before the first
    // element is overwritten.
    Normalize(inPlace.begin(), inPlace.end(), inPlace.begin(), 0);
    EXPECT_EQ(inPlace, (std::vector<double>{0.25, 1.0, 0.75}));
}

TEST(IsoDistConvolution, MethodEightPrunesSortsAndCharges)
{
    CIsoDist dist(Formula("C8H10N4O2"), -2);
    dist.CalcPeaksConvolution(0.01);
    EXPECT_EQ(dist.GetCalculationMethod(), 8U);
    const auto peaks = PeaksOf(dist);
    const auto neutral = Convolved(Formula("C8H10N4O2"));
    size_t kept = 0;
    for (size_t i = 0; i < neutral.masses.size(); ++i)
    {
        // Strictly greater: an intensity equal to the threshold is not a peak.
        if (neutral.intensities[i] > 0.01)
        {
            ASSERT_LT(kept, peaks.masses.size());
            // Charge -2 adds two electrons and divides by the magnitude: 194.080 u becomes about
            // 97.041.
            EXPECT_NEAR(peaks.masses[kept], (neutral.masses[i] + 2 * CIsoDist::kElectronMass) / 2, 1e-12);
            // Compared exactly, because charge and pruning may change which peaks are listed and
            // where, but not their heights.
            EXPECT_EQ(peaks.intensities[kept], neutral.intensities[i]);
            ++kept;
        }
    }
    EXPECT_EQ(kept, peaks.masses.size());
    // A threshold above every intensity: no peaks.
    dist.CalcPeaksConvolution(1.0);
    // The tallest intensity is 1 and does not exceed 1.0, so it goes as well. The object held
    // peaks from the first call, which must not survive the second.
    EXPECT_EQ(dist.GetNumberOfPeaks(), 0U);
    EXPECT_EQ(dist.GetCalculationMethod(), 8U);
}

// Method 8 trims the convolution far below the reported peaks (at
// 1e-25 x threshold where that is above 1e-99); its peaks are those of the
// distribution trimmed at 1e-99, pruned at the threshold.
TEST(IsoDistConvolution, MethodEightReportsThePeaksOfTheFullyKeptDistribution)
{
    for (const char* formula : {"C2000H3000N500O600S10", "C3552H5584N976O1056S32", "C8H10N4O2", "C60Cl40Br30Sn4"})
    {
        const auto full = Convolved(Formula(formula));
        for (const double threshold : {0.001, 1e-6, 1e-12})
        {
            SCOPED_TRACE(::testing::Message() << formula << " at " << threshold);
            CIsoDist dist(Formula(formula), 0);
            dist.CalcPeaksConvolution(threshold);
            const auto peaks = PeaksOf(dist);
            size_t kept = 0;
            for (size_t i = 0; i < full.masses.size(); ++i)
            {
                if (full.intensities[i] > threshold)
                {
                    ASSERT_LT(kept, peaks.masses.size());
                    // Both tolerances are relative because the formulas run from about 194 u to
                    // about 80,000 u, where 1e-12 allows 8e-8 u.
                    EXPECT_NEAR(peaks.masses[kept], full.masses[i], 1e-12 * full.masses[i]);
                    EXPECT_NEAR(peaks.intensities[kept], full.intensities[i], 1e-13 * full.intensities[i]);
                    ++kept;
                }
            }
            // Catches surplus peaks at the end, which the loop over the reference would not
            // notice.
            EXPECT_EQ(kept, peaks.masses.size());
        }
    }
}

// The squarings of an element are kept across calculations by its isotope
// data: an atom of the same symbol with other abundances gets its own.
TEST(IsoDistConvolution, KeptSquaringsServeOnlyTheirOwnIsotopeData)
{
    auto even = std::make_shared<CAtoms>("C", 6);
    even->AddIsotope(12.0, 0.5, 4);
    even->AddIsotope(13.0033548378, 0.5, 4);
    // Calculated before the made-up carbon, so that squarings of the natural one already exist
    // when the same symbol comes with other abundances.
    const auto natural = Convolved(Entries({{"C", 10}}));
    const auto mixed = Convolved({{even, 10.0}});
    // With both abundances 0.5, k heavy atoms have probability binomial[k] / 1024. Scaling the
    // tallest, 252 / 1024, to 1 cancels the 1024, so k = 0 gives 1 / 252.
    const double binomial[] = {1, 10, 45, 120, 210, 252, 210, 120, 45, 10, 1};
    ASSERT_EQ(mixed.intensities.size(), 11U);
    for (size_t k = 0; k <= 10; ++k)
    {
        EXPECT_NEAR(mixed.intensities[k], binomial[k] / 252.0, 1e-12) << k;
    }
    // The reverse direction: the made-up carbon must not have replaced what belongs to the natural
    // one, so the repeat has to match to the last bit.
    EXPECT_EQ(Convolved(Entries({{"C", 10}})).intensities, natural.intensities);
}
