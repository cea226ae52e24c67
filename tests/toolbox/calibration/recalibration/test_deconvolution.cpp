// The deconvolution calibration: neutral masses, pattern statistics and
// splits, grouping, the residue distances, isotope offsets, deconvoluted
// peaks, and the fits end to end under an FT-ICR calibrator.

#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/calibration/recalibration/Deconvolution.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

// Feeds hand-made peak lists and pattern records to single steps of the deconvolution and compares
// what they write back with values worked out from the input. Peaks are appended to a CWispResult
// first, and pattern records then name them by their position in that order. The cases mostly use
// carrier 0, so a peak at M / z has exactly the neutral mass M and the expected numbers stay
// simple. Grouping and residue matching read a neutral mass map, which has to be built from the
// same result beforehand. The steps report through the pattern records, the peaks' m_nExtra6 and
// output arguments, some preset to values that a skipped write would leave visible.
tagWispFinderResult Charged(double mz, int32_t charge, double intensity = 100.0, double s2n = 10.0)
{
    tagWispFinderResult r;
    r.SetMass(mz);
    r.SetAbsIntensity(intensity);
    r.SetSignalToNoise(s2n);
    r.m_nCharge = charge;
    r.m_bHasCharge = true;
    return r;
}

// A record whose neutral mass is M at charge z with carrier 0.
tagWispFinderResult Neutral(double mass, int32_t charge = 1, double intensity = 100.0)
{
    // The division undoes the multiplication by the charge that yields the neutral mass: 3000.0 at
    // charge 2 is stored as 1500.0. The charge must not be 0.
    return Charged(mass / charge, charge, intensity);
}

tagWispPatternRecord Members(std::vector<uint32_t> members)
{
    // Positions count from 0 in the order in which the peaks are appended, so changing that order
    // changes what a pattern means.
    tagWispPatternRecord p;
    p.SetPeakPositions(std::move(members));
    return p;
}

double NeutralOf(const tagWispPatternRecord& p)
{
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. After
    // a failure the caller goes on with whatever m holds.
    double m = -1.0;
    EXPECT_TRUE(p.GetNeutralMass(m));
    return m;
}

TEST(DeconvolutionMasses, NeutralAndIonMassFollowThePolarity)
{
    double mass = 0.0;
    // With the polarity flag false the carriers are added back: 500 x 2 + 2 x 1 = 1002. With true
    // they are taken off: 1000 - 2 = 998. The ion mass then applies one carrier the other way,
    // giving 1001 and 999.
    ASSERT_TRUE(NeutralMassOf(Charged(500.0, -2), 1.0, false, mass));
    EXPECT_EQ(mass, 1002.0);
    EXPECT_EQ(IonMassOf(mass, 1.0, false), 1001.0);
    ASSERT_TRUE(NeutralMassOf(Charged(500.0, 2), 1.0, true, mass));
    EXPECT_EQ(mass, 998.0);
    EXPECT_EQ(IonMassOf(mass, 1.0, true), 999.0);
    tagWispFinderResult noCharge = Charged(500.0, 2);
    // The charge value is still 2, so this shows that the flag decides whether a neutral mass
    // exists.
    noCharge.m_bHasCharge = false;
    EXPECT_FALSE(NeutralMassOf(noCharge, 1.0, true, mass));
}

TEST(DeconvolutionPatterns, EvaluationOfSingleAndMultiMemberPatterns)
{
    const CDeconvolution deconvolution;
    CWispResult result;
    // Both start at 7.0 so that the zeros after an empty result prove that the outputs were
    // written.
    double f = 7.0;
    double g = 7.0;
    deconvolution.EvaluatePatterns(result, 0.0, true, f, g);
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(g, 0.0);

    // Five members of one neutral mass: deviation 0, not NaN.
    for (int z = 1; z <= 5; ++z)
    {
        // The intensities 10 to 50 add up to the 150 checked below. Dividing by z and multiplying
        // back may round, so the neutral mass is compared with a tolerance while the deviation has
        // to be exactly 0.
        result.AppendWispPeak(Neutral(7459.57, z, 10.0 * z));
    }
    tagWispFinderResult single = Neutral(3000.0);
    single.SetArea(5.0);
    result.AppendWispPeak(single);
    result.SetPatternRecords({Members({0, 1, 2, 3, 4}), Members({5})});
    deconvolution.EvaluatePatterns(result, 0.0, true, f, g);
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(g, 0.0);
    const auto& patterns = result.GetPatternRecords();
    double value = -1.0;
    ASSERT_TRUE(patterns[0].GetDeviation(value));
    EXPECT_EQ(value, 0.0);
    EXPECT_NEAR(NeutralOf(patterns[0]), 7459.57, 1e-9);
    ASSERT_TRUE(patterns[0].GetSummedIntensity(value));
    EXPECT_EQ(value, 150.0);
    ASSERT_TRUE(patterns[1].GetSummedArea(value));
    EXPECT_EQ(value, 5.0);
    ASSERT_TRUE(patterns[1].GetDeviationPpm(value));
    EXPECT_EQ(value, 0.0);
    double ion = 0.0;
    ASSERT_TRUE(patterns[1].GetIonMass(ion));
    EXPECT_EQ(ion, 3000.0);

    // Two members 0.2 apart with equal weights: sd of the pair; F and G from
    // this pattern alone.
    CWispResult spread;
    spread.AppendWispPeak(Neutral(1000.0, 1));
    spread.AppendWispPeak(Neutral(1000.2, 2));
    spread.SetPatternRecords({Members({0, 1})});
    deconvolution.EvaluatePatterns(spread, 0.0, true, f, g);
    // The mean is 1000.1 and each member lies 0.1 away, so the squares sum to 0.02. Divided by n -
    // 1 = 1 this gives an sd of about 0.1414, or about 141.4 ppm of the mean.
    const double sd = std::sqrt(0.01 * 2.0);
    EXPECT_NEAR(f, sd, 1e-9);
    EXPECT_NEAR(g, sd * 1e6 / 1000.1, 1e-6);

    // Weights that sum to 0 give no deviation and add nothing.
    CWispResult zero;
    zero.AppendWispPeak(Neutral(1000.0, 1, 1.0));
    zero.AppendWispPeak(Neutral(1002.0, 2, -1.0));
    zero.SetPatternRecords({Members({0, 1})});
    // The intensities 1 and -1 cancel, which leaves no weight to divide by. Since f still holds
    // 0.1414 from the case before, the 0 below also shows that it is reset.
    deconvolution.EvaluatePatterns(zero, 0.0, true, f, g);
    EXPECT_EQ(f, 0.0);
    EXPECT_FALSE(zero.GetPatternRecords()[0].GetDeviation(value));
}

TEST(DeconvolutionPatterns, MixedChargesSplitIntoSinglePatterns)
{
    CWispResult result;
    result.AppendWispPeak(Neutral(2000.0, 2));
    result.AppendWispPeak(Neutral(2000.0, 3));
    result.AppendWispPeak(Neutral(2000.1, 3));
    result.AppendWispPeak(Neutral(3000.0, 1));
    result.AppendWispPeak(Neutral(3000.0, 2));
    // The first pattern has charge 3 twice and is split; the second has charges 1 and 2 once each
    // and stays whole.
    result.SetPatternRecords({Members({0, 1, 2}), Members({3, 4})});
    CDeconvolution().SplitMixedChargePatterns(result);
    const auto& patterns = result.GetPatternRecords();
    ASSERT_EQ(patterns.size(), 4u);
    // The split pattern keeps its first member at its old index, and its other members follow as
    // new patterns at the end. Pattern 1 therefore keeps its index.
    EXPECT_EQ(patterns[0].m_vPeakPositions, std::vector<uint32_t>{0});
    EXPECT_EQ(patterns[1].m_vPeakPositions, (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(patterns[2].m_vPeakPositions, std::vector<uint32_t>{1});
    EXPECT_EQ(patterns[3].m_vPeakPositions, std::vector<uint32_t>{2});
    // The peaks' m_nExtra6 has to follow the split: peaks 1 and 2 now belong to the appended
    // patterns 2 and 3.
    EXPECT_EQ(result.GetWispPeaks()[1].m_nExtra6, 2u);
    EXPECT_EQ(result.GetWispPeaks()[2].m_nExtra6, 3u);
    EXPECT_TRUE(result.GetWispPeaks()[2].m_bHasExtra6);
}

TEST(DeconvolutionGrouping, GapsAboveTheToleranceOrHalfAMassUnitOpenAPattern)
{
    const struct
    {
        std::vector<double> masses;
        std::vector<std::vector<uint32_t>> groups;
    } cases[] = {
        {{1000.0, 1000.1, 1000.3, 1001.0}, {{0, 1, 2}, {3}}},
        {{5000.0, 5000.6}, {{0}, {1}}},
        {{5000.0, 5000.4}, {{0, 1}}},
    };
    for (const auto& c : cases)
    {
        // Distinct charges, so that the split after the grouping keeps the
        // patterns.
        CWispResult result;
        for (size_t k = 0; k < c.masses.size(); ++k)
        {
            result.AppendWispPeak(Neutral(c.masses[k], static_cast<int32_t>(k + 1)));
        }
        NeutralMassMap map;
        const CDeconvolution deconvolution;
        deconvolution.BuildNeutralMassMap(result, map, 0.0, true);
        // A calibrator without a usable transformator is enough here, because mode 0 groups
        // without fitting; the pass still has to return 0.
        CCalibrator unused(5u);
        double f = 0.0;
        double g = 0.0;
        EXPECT_EQ(deconvolution.RunPass(result, map, unused, 0, 0.0, true, 0.0, 200.0, f, g), 0u);
        const auto& patterns = result.GetPatternRecords();
        ASSERT_EQ(patterns.size(), c.groups.size());
        for (size_t k = 0; k < patterns.size(); ++k)
        {
            EXPECT_EQ(patterns[k].m_vPeakPositions, c.groups[k]);
            for (uint32_t member : c.groups[k])
            {
                // Peaks and patterns refer to each other, so the index stored in the peak must
                // agree with the pattern that lists it.
                EXPECT_EQ(result.GetWispPeaks()[member].m_nExtra6, k);
            }
        }
    }
}

TEST(DeconvolutionResidues, PairsOfOneChargeMatchTheClosestResidue)
{
    const CDeconvolution deconvolution;
    std::vector<double> residues;
    CDeconvolution::GetResidueMasses(residues);
    ASSERT_EQ(residues.size(), 23u);
    EXPECT_EQ(residues[1], 71.037114);

    // Many pairs of the 71.037114 step (deviations 0 to 9e-5) and one of
    // 113.06 between the two 113 residues, closer to the later one.
    CWispResult result;
    for (int k = 0; k < 5; ++k)
    {
        result.AppendWispPeak(Neutral(1000.0 + 300.0 * k));
        // Step k misses the residue by 6e-6 + k x 1e-5. Each deviation occurs twice among the ten
        // candidates, so the median is that of k = 2, and the pairs of k = 0 and 1 remain, in both
        // orders: four entries.
        result.AppendWispPeak(Neutral(1000.0 + 300.0 * k + 71.03712 + 1e-5 * k));
    }
    NeutralMassMap map;
    deconvolution.BuildNeutralMassMap(result, map, 0.0, true);
    std::vector<double> accepted;
    ResiduePairs pairs;
    deconvolution.CollectResidueDistances(result, map, residues, accepted, pairs, 0.0, 200.0);
    // Ten candidates (each pair twice); those below the median stay.
    EXPECT_EQ(pairs.size(), 4u);
    for (size_t k = 0; k < pairs.size(); ++k)
    {
        // Entry k of accepted belongs to entry k of pairs and holds the residue's table mass, not
        // the measured step.
        EXPECT_EQ(accepted[k], 71.037114);
    }

    // Between the two 113 residues the closer one wins; candidates at or
    // above the median deviation are dropped: six 71 steps off by 0.03
    // (twelve candidates) against two 113.066 steps (four candidates, 0.018
    // from 113.084064).
    CWispResult ladder;
    for (int k = 0; k < 6; ++k)
    {
        ladder.AppendWispPeak(Neutral(2000.0 + 1000.0 * k));
        ladder.AppendWispPeak(Neutral(2000.0 + 1000.0 * k + 71.067114));
    }
    for (int k = 0; k < 2; ++k)
    {
        ladder.AppendWispPeak(Neutral(9000.0 + 1000.0 * k));
        ladder.AppendWispPeak(Neutral(9000.0 + 1000.0 * k + 113.066));
    }
    deconvolution.BuildNeutralMassMap(ladder, map, 0.0, true);
    // The outputs still hold the four entries of the first case. The size of exactly 4 below
    // therefore also requires that they are emptied first.
    deconvolution.CollectResidueDistances(ladder, map, residues, accepted, pairs, 0.05, 0.0);
    ASSERT_EQ(pairs.size(), 4u);
    for (double r : accepted)
    {
        EXPECT_EQ(r, 113.084064);
    }
    // Both orders of a pair are there.
    EXPECT_EQ(pairs[0].first, pairs[1].second);
    EXPECT_EQ(pairs[0].second, pairs[1].first);

    // Signal-to-noise of exactly 4.0 never pairs; no candidates leave both
    // outputs empty and the scale fit gives 6.
    CWispResult quiet;
    quiet.AppendWispPeak(Charged(1000.0, 1, 100.0, 4.0));
    // The step fits a residue closely, so the signal-to-noise limit alone keeps this pair out.
    quiet.AppendWispPeak(Charged(1071.03712, 1, 100.0, 4.0));
    deconvolution.BuildNeutralMassMap(quiet, map, 0.0, true);
    deconvolution.CollectResidueDistances(quiet, map, residues, accepted, pairs, 0.0, 200.0);
    EXPECT_TRUE(pairs.empty());
    EXPECT_TRUE(accepted.empty());
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    // A working calibrator is passed so that the 6 below comes from the lack of pairs and not from
    // an unusable calibrator.
    CCalibrator icr(KORU::TEST::WUN::ICRConstants());
    double fit = 0.0;
    double mean = 0.0;
    EXPECT_EQ(deconvolution.FitScale(quiet, map, icr, fit, mean, 0.0, true, 0.0, 200.0), 6u);
}

TEST(DeconvolutionIsotopes, OffsetsMoveOnlyChargesTheOtherPatternLacks)
{
    const CDeconvolution deconvolution;
    const struct
    {
        const char* name;
        double keptMass;
        double lonelyMass;
        int32_t lonelyCharge;
        bool moves;
        double shift;
    } cases[] = {
        {"charge present in the other pattern", 2000.0, 1998.998, 2, false, 0.0},
        {"charge missing in the other pattern", 2000.0, 1998.998, 4, true, 1.00235},
        {"two spacings below 6000", 5000.0, 5000.0 - 2.0047, 4, false, 0.0},
        {"two spacings above 6000", 7000.0, 7000.0 - 2.0047, 4, true, 2.0047},
        {"a member without charge", 2000.0, 1998.998, 0, false, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CWispResult result;
        for (int z = 1; z <= 3; ++z)
        {
            result.AppendWispPeak(Neutral(c.keptMass, z));
        }
        // The lower bound of 1 avoids a division by 0 in the case with charge 0.
        result.AppendWispPeak(Charged(c.lonelyMass / std::max(c.lonelyCharge, 1), c.lonelyCharge));
        tagWispPatternRecord kept = Members({0, 1, 2});
        // No evaluation runs in this test, so the neutral masses that the correction compares are
        // set by hand.
        kept.SetNeutralMass(c.keptMass);
        tagWispPatternRecord lonely = Members({3});
        lonely.SetNeutralMass(c.lonelyMass);
        result.SetPatternRecords({kept, lonely});
        const double before = result.GetWispPeaks()[3].m_dMass;
        // Starting from true shows that the cases without a move write false.
        bool changed = true;
        deconvolution.CorrectIsotopeOffsets(result, changed);
        EXPECT_EQ(changed, c.moves);
        if (c.moves)
        {
            EXPECT_NEAR(result.GetWispPeaks()[3].m_dMass, before + c.shift / c.lonelyCharge, 1e-12);
            // The emptied record stays in the list, so the indices of other patterns do not shift.
            EXPECT_TRUE(result.GetPatternRecords()[1].m_vPeakPositions.empty());
        }
        else
        {
            EXPECT_EQ(result.GetWispPeaks()[3].m_dMass, before);
            EXPECT_EQ(result.GetPatternRecords()[1].m_vPeakPositions.size(), 1u);
        }
    }
}

TEST(DeconvolutionIsotopes, DeconvolutedPeaksBinMultiMemberPatterns)
{
    CWispResult result;
    tagWispFinderResult a = Neutral(1000.0, 1);
    a.m_vMassExtra2 = {1000.2, 1001.2, 1002.2};
    // The third mass, 1002.2, has no intensity and is left out of the expected list.
    a.m_vIntensityExtra3 = {1.0, 0.5}; // shorter: read to its length
    tagWispFinderResult b = Neutral(1000.0, 2);
    // An isotope m/z that is no number joins no bin.
    b.m_vMassExtra2 = {500.2, std::numeric_limits<double>::quiet_NaN()};
    b.m_vIntensityExtra3 = {3.0, 9.0};
    result.AppendWispPeak(a);
    result.AppendWispPeak(b);
    result.AppendWispPeak(Neutral(3000.0, 1)); // no isotope peaks
    result.AppendWispPeak(Neutral(4000.0, 2));
    tagWispFinderResult c = Neutral(5000.0, 1);
    c.m_vMassExtra2 = {5000.2, 5000.4};
    c.m_vIntensityExtra3 = {2.0, 2.0};
    result.AppendWispPeak(c);
    result.SetPatternRecords({Members({0, 1}), Members({2, 3}), Members({4}), tagWispPatternRecord()});
    CDeconvolution().BuildDeconvolutedPeaks(result, 0.0, true);
    const auto& patterns = result.GetPatternRecords();
    tagWispPatternRecord::MassIntensityPairs pairs;
    ASSERT_TRUE(patterns[0].GetDeconvolutedPeaks(pairs));
    ASSERT_EQ(pairs.size(), 2u);
    // 1000.2 (1) and 1000.4 (3) share a bin.
    EXPECT_NEAR(pairs[0].first, 1000.35, 1e-9);
    EXPECT_EQ(pairs[0].second, 4.0);
    EXPECT_NEAR(pairs[1].first, 1001.2, 1e-9);
    ASSERT_TRUE(patterns[1].GetDeconvolutedPeaks(pairs));
    // Members without isotope peaks give a list that is present but empty, whereas the record
    // without members below gets no list.
    EXPECT_TRUE(pairs.empty());
    // A single member keeps every isotope peak.
    ASSERT_TRUE(patterns[2].GetDeconvolutedPeaks(pairs));
    // These two are 0.2 apart, the distance that was merged in the first pattern, so the binning
    // is not applied to a single member.
    EXPECT_EQ(pairs.size(), 2u);
    EXPECT_FALSE(patterns[3].GetDeconvolutedPeaks(pairs));
}

} // namespace
} // namespace KORU::TEST::PEAKS
