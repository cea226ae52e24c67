// The unit-mass distribution by Fourier transform, its transform length and
// method 1.
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/IsotopeSums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

using namespace KORU::QOR;
using namespace KORU::TEST;

namespace
{

double Abundance(const std::string& symbol, int nominal)
{
    const auto atom = Atom(symbol);
    for (uint64_t i = 0; i < atom->GetIsotopeCount(); ++i)
    {
        if (atom->GetIsotopeNominalMass(i) == nominal)
        {
            return atom->GetIsotopeAbundance(i);
        }
    }
    return 0.0;
}

std::vector<double> Distribution(const AtomComposition_t& composition, bool toMaximum)
{
    CIsoDist dist(composition, 0);
    std::vector<double> d(CIsoDist::TransformLengthFor(composition), 0.0);
    EXPECT_EQ(dist.CalcDistribution(composition, d, toMaximum), 1U);
    return d;
}

// Two isotopes span apart, the heavy one rare: a small variance over a
// wide span.
std::shared_ptr<const CAtoms> WideAtom(int span)
{
    auto atom = std::make_shared<CAtoms>("Xw", 200);
    atom->AddIsotope(100.0, 0.9999, 1);
    atom->AddIsotope(100.0 + span, 0.0001, 1);
    atom->UpdateStatistics();
    return atom;
}

} // namespace

TEST(IsoDistTransform, TransformLengthFollowsSpreadSpanAndPosition)
{
    struct SCase
    {
        const char* formula;
        size_t length;
    };
    // Organic formulas keep the spread rule (averagine up to 250 kDa: 512);
    // heavy elements whose distribution sits far above index 0 get longer
    // transforms so that nothing wraps around.
    const SCase cases[] = {
        {"C", 32},
        {"H2O", 32},
        {"C222H349N61O66S2", 64},
        {"C11111H17456N3055O3324S94", 512},
        {"U8", 64},
        {"Ba16O16", 256},
        {"Ba16", 256},
    };
    for (const auto& c : cases)
    {
        const auto composition = Formula(c.formula);
        EXPECT_EQ(CIsoDist::TransformLengthFor(composition), c.length) << c.formula;
        EXPECT_EQ(CIsoDist::GetTransformLength(ComputeMassVariance(Formula("C"))), 32);
    }
    // A user atom spanning 32 or more nominal masses gets a longer input
    // vector instead of a write past it.
    EXPECT_EQ(CIsoDist::TransformLengthFor({{WideAtom(50), 1.0}}), 64U);
    EXPECT_EQ(CIsoDist::TransformLengthFor({{WideAtom(31), 1.0}}), 32U);
    EXPECT_EQ(CIsoDist::TransformLengthFor({{WideAtom(32), 1.0}}), 64U);
    CIsoDist wide({{WideAtom(50), 3.0}}, 0);
    wide.CalcPeaksNewVersion(0.0);
    const auto peaks = PeaksOf(wide);
    ASSERT_EQ(peaks.masses.size(), 2U);
    EXPECT_NEAR(peaks.masses[1], 350.0, 1e-9);
    // Beyond the bound: refused (0) before anything is allocated.
    EXPECT_EQ(CIsoDist::TransformLengthFor(Entries({{"C", 1e16}})), 0U);
    EXPECT_EQ(CIsoDist::TransformLengthFor(Entries({{"C", HUGE_VAL}})), 0U);
}

TEST(IsoDistTransform, PlainLengthRuleAndItsEnds)
{
    EXPECT_EQ(CIsoDist::GetTransformLength(0.0), 32);
    EXPECT_EQ(CIsoDist::GetTransformLength(1.0), 64);    // round(25 sqrt 2) = 35
    EXPECT_EQ(CIsoDist::GetTransformLength(-1.0), 1);
    EXPECT_EQ(CIsoDist::GetTransformLength(1e300), 1 << 30);
}

TEST(IsoDistTransform, OneCarbonHoldsItsTwoAbundances)
{
    const auto d = Distribution(Formula("C"), false);
    ASSERT_EQ(d.size(), 32U);
    EXPECT_NEAR(d[0], Abundance("C", 12), 1e-12);
    EXPECT_NEAR(d[1], Abundance("C", 13), 1e-12);
    for (size_t k = 2; k < d.size(); ++k)
    {
        EXPECT_NEAR(d[k], 0.0, 1e-14) << k;
    }
}

TEST(IsoDistTransform, ScalingOrderAndZeroCountsDoNotChangeTheDistribution)
{
    const auto sum = Distribution(Formula("C6H12O6"), false);
    const auto top = Distribution(Formula("C6H12O6"), true);
    EXPECT_NEAR(std::accumulate(sum.begin(), sum.end(), 0.0), 1.0, 1e-12);
    EXPECT_EQ(*std::max_element(top.begin(), top.end()), 1.0);
    const auto reordered = Distribution(Entries({{"O", 6}, {"H", 12}, {"C", 6}}), false);
    const auto withZero = Distribution(Entries({{"C", 6}, {"S", 0}, {"H", 12}, {"O", 6}}), false);
    ASSERT_EQ(reordered.size(), sum.size());
    for (size_t k = 0; k < sum.size(); ++k)
    {
        EXPECT_NEAR(reordered[k], sum[k], 1e-14) << k;
        EXPECT_NEAR(withZero[k], sum[k], 1e-14) << k;
    }
}

TEST(IsoDistTransform, HeavyFormulasDoNotWrapAround)
{
    // Against an exact convolution of the nominal distributions: U8 puts 94 %
    // of its probability beyond the 32 points of the spread rule.
    for (const char* formula : {"U8", "Ba16O16", "C100"})
    {
        const auto d = Distribution(Formula(formula), false);
        const auto exact = FixtureRows("exactbin", formula);
        ASSERT_FALSE(exact.empty()) << formula;
        double covered = 0.0;
        for (const auto& row : exact)
        {
            const auto k = static_cast<size_t>(row[0]);
            ASSERT_LT(k, d.size()) << formula;
            EXPECT_NEAR(d[k], row[1], 1e-9) << formula << " k=" << k;
            covered += row[1];
        }
        EXPECT_NEAR(covered, 1.0, 1e-9);
    }
    // The largest U8 cluster lies 32 u above the lightest isotopologue.
    CIsoDist u8(Formula("U8"), 0);
    u8.CalcPeaksNewVersion(0.0);
    const auto peaks = PeaksOf(u8);
    EXPECT_NEAR(peaks.masses[u8.GetIndexOfMaxIntensity()], 8 * Atom("U")->GetMassByNominalMass(238), 1e-3);
}

TEST(IsoDistTransform, MethodOneGivesRelativeHeightsOnAStretchedGrid)
{
    CIsoDist carbon(Formula("C"), 0);
    carbon.CalcPeaksCore(0.001);
    const auto peaks = PeaksOf(carbon);
    ASSERT_EQ(peaks.masses.size(), 2U);
    EXPECT_EQ(carbon.GetCalculationMethod(), 1U);
    EXPECT_EQ(carbon.GetNumberOfPeaks(), 2U);
    EXPECT_DOUBLE_EQ(peaks.intensities[0], 1.0);
    EXPECT_NEAR(peaks.intensities[1], Abundance("C", 13) / Abundance("C", 12), 1e-12);
    // One carbon: the grid is stretched onto the two exact masses.
    EXPECT_NEAR(peaks.masses[0], 12.0, 1e-9);
    EXPECT_NEAR(peaks.masses[1], Atom("C")->GetMassByNominalMass(13), 1e-9);

    // C4's third cluster (about 7e-4) lies between 0.0005 and the floor.
    for (const double threshold : {0.0005, 0.0, 0.001})
    {
        CIsoDist c4(Formula("C4"), 0);
        c4.CalcPeaksCore(threshold);
        EXPECT_EQ(PeaksOf(c4).masses.size(), 2U) << threshold;
    }
}

TEST(IsoDistTransform, FailuresRaiseTheMethodTextAndKeepThePreviousPeaks)
{
    struct SCase
    {
        AtomComposition_t composition;
    };
    const SCase cases[] = {
        {{{nullptr, 1.0}}},
        {{{Atom("C"), 6.0}, {nullptr, 2.0}}},
        {Entries({{"C", 1e16}})},
    };
    for (const auto& c : cases)
    {
        CIsoDist dist(c.composition, 1);
        // No peaks before; the failure leaves none and method 0.
        EXPECT_THROW(
            {
                try
                {
                    dist.CalcPeaksCore(0.01);
                }
                catch (const std::runtime_error& e)
                {
                    EXPECT_STREQ(e.what(), "Error in CalcPeaksCore.");
                    throw;
                }
            },
            std::runtime_error);
        EXPECT_EQ(dist.GetCalculationMethod(), 0U);
        EXPECT_EQ(dist.GetNumberOfPeaks(), 0U);
    }
    // A calculator whose composition cannot be transformed keeps what an
    // earlier, assigned calculator computed.
    CIsoDist good(Formula("C6H12O6"), 1);
    good.CalcPeaksCore(0.01);
    CIsoDist failing(Entries({{"C", 1e16}}), 1);
    const auto before = PeaksOf(good);
    failing = good;
    EXPECT_EQ(PeaksOf(failing).masses, before.masses);
}

TEST(IsoDistTransform, UncalledMembersFollowTheirFormulas)
{
    for (const double angle : {0.3, -1.2, 2.5})
    {
        double s = 0.0;
        double c = 0.0;
        CIsoDist::HalfAngleSinCos(angle, s, c);
        EXPECT_NEAR(s, std::sin(angle), 1e-14);
        EXPECT_NEAR(c, std::cos(angle), 1e-14);
    }
    // One carbon, direct sums at the absolute nominal masses, conjugated and
    // rotated by the shift.
    const auto carbon = Formula("C");
    const CIsoDist dist(carbon, 0);
    std::vector<double> re(8);
    std::vector<double> im;
    const double shift = 1.5;
    dist.CalcMuDomainDirect(carbon, re, im, 32, shift);
    ASSERT_EQ(im.size(), re.size());
    for (size_t k = 0; k < re.size(); ++k)
    {
        const double f = 2.0 * std::numbers::pi * static_cast<double>(k) / 32.0;
        const std::complex<double> x = Abundance("C", 12) * std::polar(1.0, f * 12.0) +
                                       Abundance("C", 13) * std::polar(1.0, f * 13.0);
        const std::complex<double> expected = std::conj(x * std::polar(1.0, f * shift));
        EXPECT_NEAR(re[k], expected.real(), 1e-12) << k;
        EXPECT_NEAR(im[k], expected.imag(), 1e-12) << k;
    }
    // A single-isotope element sits at offset 0 in every bin.
    std::vector<double> fre(4);
    std::vector<double> fim;
    dist.CalcMuDomainExactMasses(Formula("F2"), fre, fim, 32);
    for (size_t k = 0; k < fre.size(); ++k)
    {
        EXPECT_NEAR(fre[k], 1.0, 1e-14);
        EXPECT_NEAR(fim[k], 0.0, 1e-14);
    }
}
