/*
 * Peaks become result records by two routes, and both are checked here: low-mass peaks are taken
 * straight from the peak list, while fitted candidates pass through AppendFitResults. PeakList
 * builds the input of the first route, CFitSetUp the parallel columns, candidates, amplitudes and
 * misfits of the second. The fit tests vary one quantity at a time and keep the others well clear
 * of their limits, so that a single rule decides whether a record appears. Scoring and
 * residue-mass matching, which the acceptance rules build on, are tested first on their own.
 */
#include "toolbox/annotation/deisotoping/InternalResults.h"
#include "toolbox/annotation/deisotoping/PatternFit.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;
using namespace KORU::QOR::PatternFit;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct CPeak
{
    double mass;
    double intensity;
    double signalToNoise;
    // The low-mass test expects this width and the area below in its records, so changing either
    // default breaks it.
    double fwhm = 0.1;
    double area = 50.0;
};

CSumPeakFinderResult PeakList(const std::vector<CPeak>& peaks)
{
    std::vector<double> mass;
    std::vector<double> intensity;
    std::vector<double> sn;
    std::vector<double> fwhm;
    std::vector<double> area;
    for (const CPeak& p : peaks)
    {
        mass.push_back(p.mass);
        intensity.push_back(p.intensity);
        sn.push_back(p.signalToNoise);
        fwhm.push_back(p.fwhm);
        area.push_back(p.area);
    }
    // Row i of every column comes from peaks[i]; the five columns therefore have equal length.
    CSumPeakFinderResult result;
    result.SetMasses(mass);
    result.SetAbsIntensities(intensity);
    result.SetSignalToNoises(sn);
    result.SetFwhms(fwhm);
    result.SetAreas(area);
    return result;
}

// The columns of the candidates' peaks, one candidate per peak with the
// given reference masses and amplitudes, and a zero misfit.
struct CFitSetUp
{
    // Entry i of cluster, candidates, amplitudes and misfit belongs to the same peak, and
    // cluster[i] is its row in the columns. Add keeps them in step.
    CPeakColumns columns;
    Cluster cluster;
    std::vector<tagFitCandidate> candidates;
    std::vector<double> amplitudes;
    DenseVector misfit;

    void Add(double reference, double amplitude, double intensity, double signalToNoise, double misfitValue = 0.0)
    {
        // Must come before the mass is appended: the size is then still the row that the new peak
        // is about to take.
        cluster.push_back(columns.mass.size());
        columns.mass.push_back(reference);
        columns.intensity.push_back(intensity);
        columns.signalToNoise.push_back(signalToNoise);
        columns.fwhm.push_back(0.2);
        columns.area.push_back(40.0);
        tagFitCandidate c;
        c.referenceMass = reference;
        c.patternMasses = {reference, reference + 1.00235};
        c.patternIntensities = {1.0, 0.5};
        candidates.push_back(c);
        amplitudes.push_back(amplitude);
        // The vector is rebuilt one entry longer, with the old values copied and the last one set,
        // so no entry depends on what the constructor leaves in it.
        DenseVector grown(misfit.Count() + 1);
        for (uint64_t i = 0; i < misfit.Count(); ++i)
        {
            grown[i] = misfit[i];
        }
        grown[misfit.Count()] = misfitValue;
        misfit = grown;
    }

    std::vector<CInternalResults> Run(const CWisp2Parameter& parameter = CWisp2Parameter()) const
    {
        // A fresh list per call lets a test run the same set-up repeatedly with different
        // parameters.
        std::vector<CInternalResults> results;
        AppendFitResults(results, columns, cluster, candidates, amplitudes, misfit, parameter);
        return results;
    }
};

} // namespace

TEST(PatternFitResults, ScoreOfSignalToNoise)
{
    EXPECT_EQ(SignalToNoiseScore(0.0), 0.0);
    EXPECT_DOUBLE_EQ(SignalToNoiseScore(1.0), 0.7071067811865476);
    // The score rises with signal-to-noise but stays below 1, even at 1e9.
    EXPECT_LT(SignalToNoiseScore(10.0), SignalToNoiseScore(100.0));
    EXPECT_LT(SignalToNoiseScore(1e9), 1.0);
    // Below 0 and NaN the root has no value: they score 0, not NaN.
    EXPECT_EQ(SignalToNoiseScore(-2.0), 0.0);
    EXPECT_EQ(SignalToNoiseScore(kNaN), 0.0);
}

TEST(PatternFitResults, ResidueTableHoldsProlineAndMatchesWithinTolerance)
{
    // The stale 1.0 must disappear: if kept, it would sort to the front and move proline from
    // index 3 to 4.
    std::vector<double> table{1.0};
    FillResidueMassTable(table);
    ASSERT_EQ(table.size(), 19u);
    EXPECT_EQ(table[3], 97.052764);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    struct Case
    {
        double difference;
        bool matches;
    };
    const Case cases[] = {{57.0, true}, {57.321, true}, {56.72, false}, {97.05, true}, {95.04, false},
                          {0.0, false}, {186.37, true}, {186.38, false}, {kNaN, false}};
    // With tolerance 0.3, glycine (57.021464) reaches from 56.721464 to 57.321464, so 57.321
    // matches and 56.72 just misses. The difference 0.0 must fail, or a peak would count as its
    // own partner.
    for (const Case& c : cases)
    {
        EXPECT_EQ(MatchesResidueMass(table, c.difference, 0.3), c.matches) << c.difference;
    }
    // The list contains the tested mass itself, as a cluster does; its difference of 0 is no
    // match, so 557.02 has to supply the partner.
    EXPECT_TRUE(HasResidueMassPartner(table, 500.0, 0.3, {500.0, 557.02}));
    EXPECT_FALSE(HasResidueMassPartner(table, 500.0, 0.3, {500.0, 595.04}));
}

TEST(PatternFitResults, CollectPeakColumnsDropsNaNMassesAndKeepsOtherNaNs)
{
    const CSumPeakFinderResult peaks =
        PeakList({{100.0, 1.0, 1.0}, {kNaN, 2.0, 2.0}, {130.0, 3.0, kNaN}, {200.0, 4.0, 4.0}});
    CPeakColumns columns;
    // The lower bound is inclusive, which keeps 130.0. Its NaN signal-to-noise does not remove the
    // row; a NaN mass does.
    EXPECT_EQ(CollectPeakColumns(peaks, 130.0, kHighMassEnd, columns), 2u);
    EXPECT_EQ(columns.mass, (std::vector<double>{130.0, 200.0}));
    EXPECT_TRUE(std::isnan(columns.signalToNoise[0]));
    // With an exclusive upper bound, the ranges below and from 130.0 share no peak. The columns
    // still hold the previous call's rows, which must be replaced.
    EXPECT_EQ(CollectPeakColumns(peaks, 0.0, 130.0, columns, UpperBound::Exclusive), 1u);
    EXPECT_EQ(columns.mass, (std::vector<double>{100.0}));
}

TEST(PatternFitResults, LowMassPeaksNeedStrictlyMoreThanTheThresholds)
{
    const CSumPeakFinderResult peaks = PeakList({{50.0, 10.0, 5.0},
                                                 {60.0, 20.0, 4.0},
                                                 {70.0, 5.0, 8.0},
                                                 {80.0, 30.0, 9.0},
                                                 {129.9, 30.0, 9.0},
                                                 {130.0, 30.0, 9.0}});
    CWisp2Parameter parameter;
    parameter.SetThreshSN(5.0);
    parameter.SetMinimumIntensity(5.0);
    // Three records are present beforehand and two are expected afterwards, so AddLowMassPeaks
    // replaces the contents and does not append.
    std::vector<CInternalResults> results(3);
    AddLowMassPeaks(peaks, parameter, results, 0.0, 130.0);
    // 50.0 (S/N at the threshold), 60.0 (below) and 70.0 (intensity at the
    // minimum) are not taken; 130.0 belongs to the fitted range.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].GetMass(), 80.0);
    EXPECT_EQ(results[1].GetMass(), 129.9);
    EXPECT_TRUE(results[0].GetAccepted());
    // No pattern was fitted, so the goodness is the plain score, without a misfit factor.
    EXPECT_DOUBLE_EQ(results[0].GetGoodness(), SignalToNoiseScore(9.0));
    EXPECT_EQ(results[0].GetWidth(), 0.1);
    EXPECT_EQ(results[0].GetArea(), 50.0);
}

TEST(PatternFitResults, LowMassPeaksWithoutParametersNeedPositiveValues)
{
    // Each of the first two peaks has one value at exactly 0. The third passes with a
    // signal-to-noise of 0.1, far below the 3.0 that a fitted candidate needs without parameters.
    const CSumPeakFinderResult peaks = PeakList({{50.0, 0.0, 5.0}, {60.0, 1.0, 0.0}, {70.0, 0.5, 0.1}});
    std::vector<CInternalResults> results;
    AddLowMassPeaks(peaks, CWisp2Parameter(), results, 0.0, 130.0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].GetMass(), 70.0);
}

TEST(PatternFitResults, FitCandidatesNeedAtLeastTheThresholds)
{
    struct Case
    {
        double amplitude;
        double signalToNoise;
        bool accepted;
    };
    // Peak intensity 100: the fitted S/N is amplitude / 100 x S/N. Without
    // parameters 3.0 is needed, and reached exactly suffices.
    const Case cases[] = {{100.0, 3.0, true}, {100.0, 2.999, false}, {50.0, 6.0, true}, {20.0, 100.0, false}};
    // 50 / 100 x 6.0 gives exactly 3.0 and passes. The last case reaches 20.0 and still fails,
    // because its amplitude is just a fifth of the peak intensity.
    for (const Case& c : cases)
    {
        CFitSetUp s;
        s.Add(700.0, c.amplitude, 100.0, c.signalToNoise);
        EXPECT_EQ(s.Run().size(), c.accepted ? 1u : 0u) << c.amplitude << " " << c.signalToNoise;
    }
    // An amplitude of exactly the minimum intensity is taken.
    CWisp2Parameter parameter;
    parameter.SetMinimumIntensity(80.0);
    CFitSetUp s;
    s.Add(700.0, 80.0, 100.0, 10.0);
    // Equality passes here, unlike for low-mass peaks, which must exceed the minimum.
    EXPECT_EQ(s.Run(parameter).size(), 1u);
    parameter.SetMinimumIntensity(80.5);
    EXPECT_EQ(s.Run(parameter).size(), 0u);
    // The relative base-peak threshold is a percentage of the largest
    // amplitude of the cluster.
    CWisp2Parameter relative;
    relative.SetRelativeThresholdBasePeak(50.0);
    CFitSetUp t;
    t.Add(700.0, 100.0, 100.0, 10.0);
    // Half of the largest amplitude is 50, so 49 falls short. The fitted signal-to-noise of 49 /
    // 60 x 20, about 16.3, would pass, and a step of 100.0 is no residue mass, which leaves the
    // relative threshold to decide.
    t.Add(800.0, 49.0, 60.0, 20.0);
    ASSERT_EQ(t.Run(relative).size(), 1u);
    EXPECT_EQ(t.Run(relative)[0].GetMass(), 700.0);
}

TEST(PatternFitResults, ResidueLadderIsAcceptedBelowTheThresholds)
{
    struct Case
    {
        double step;
        size_t accepted;
    };
    // S/N far below 3.0; a glycine or proline step makes both a ladder.
    const Case cases[] = {{57.0, 2}, {97.05, 2}, {95.04, 0}};
    for (const Case& c : cases)
    {
        CFitSetUp s;
        s.Add(700.0, 50.0, 100.0, 1.0);
        s.Add(700.0 + c.step, 50.0, 100.0, 1.0);
        const std::vector<CInternalResults> results = s.Run();
        // Partnership is mutual, so the two candidates are accepted or refused together.
        EXPECT_EQ(results.size(), c.accepted) << c.step;
        for (const CInternalResults& r : results)
        {
            // The fitted S/N 0.5 scores, never NaN.
            EXPECT_DOUBLE_EQ(r.GetGoodness(), SignalToNoiseScore(0.5));
        }
    }
}

TEST(PatternFitResults, LadderCandidateWithNegativeSignalToNoiseHasGoodnessZero)
{
    CFitSetUp s;
    // The fitted value is 50 / 100 x -4.0 = -2.0. The glycine step to the next candidate gets it
    // accepted all the same, so its score must be a number.
    s.Add(700.0, 50.0, 100.0, -4.0);
    s.Add(757.021464, 50.0, 100.0, 1.0);
    const std::vector<CInternalResults> results = s.Run();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].GetGoodness(), 0.0);
}

TEST(PatternFitResults, FiveStrongerNeighboursCrowdACandidateFourDoNot)
{
    for (int stronger : {4, 5})
    {
        CFitSetUp s;
        // The candidate under test, a ladder partner of the first neighbour
        // would not save it.
        s.Add(700.0, 50.0, 100.0, 100.0);
        for (int i = 0; i < stronger; ++i)
        {
            // The neighbours lie at 705, 708, 711, 714 and, in the second round, 717, with ten
            // times the amplitude. No two masses are more than 17 apart, well below the smallest
            // residue mass, so ladders play no part.
            s.Add(705.0 + 3.0 * i, 500.0, 600.0, 100.0);
        }
        const std::vector<CInternalResults> results = s.Run();
        // Records follow the order of the candidates: if 700.0 was crowded out, the first record
        // is a neighbour.
        const bool kept = !results.empty() && results[0].GetMass() == 700.0;
        EXPECT_EQ(kept, stronger == 4) << stronger;
    }
}

TEST(PatternFitResults, ZeroAmplitudeAndZeroOrNaNPeakIntensityAreRejected)
{
    CFitSetUp s;
    s.Add(700.0, 0.0, 100.0, 100.0);
    // The glycine step would make the pair a ladder, so the zero amplitude itself has to cause the
    // refusal.
    s.Add(757.021464, 0.0, 100.0, 100.0);
    EXPECT_TRUE(s.Run().empty());
    // Dividing by these intensities gives infinity or NaN. Infinity exceeds every lower limit, and
    // NaN slips through a test that rejects what is below one, so they need a refusal of their
    // own.
    for (double intensity : {0.0, kNaN})
    {
        CFitSetUp t;
        t.Add(700.0, 50.0, intensity, 100.0);
        t.Add(757.021464, 50.0, intensity, 100.0);
        EXPECT_TRUE(t.Run().empty());
    }
    // A share of exactly a fifth is not enough.
    CFitSetUp u;
    // The fitted signal-to-noise is 0.2 x 1000 = 200, so nothing but the share can reject it.
    u.Add(700.0, 20.0, 100.0, 1000.0);
    EXPECT_TRUE(u.Run().empty());
}

TEST(PatternFitResults, MisfitSetsTheGoodnessFactor)
{
    struct Case
    {
        double misfit;
        double factor;
    };
    // The factors agree with 1 - misfit held at a floor of 0.75: 0.1 gives 0.9, while 0.5 and 1.0
    // both give 0.75. The factor enters squared, so the floor costs 0.5625 of the score.
    const Case cases[] = {{0.5, 0.75}, {0.1, 0.9}, {0.0, 1.0}, {1.0, 0.75}};
    for (const Case& c : cases)
    {
        CFitSetUp s;
        s.Add(700.0, 80.0, 100.0, 10.0, c.misfit);
        const std::vector<CInternalResults> results = s.Run();
        ASSERT_EQ(results.size(), 1u) << c.misfit;
        EXPECT_DOUBLE_EQ(results[0].GetGoodness(), SignalToNoiseScore(8.0) * c.factor * c.factor);
    }
}

TEST(PatternFitResults, AcceptedRecordCarriesTheScaledPatternAndArea)
{
    CFitSetUp s;
    s.Add(700.0, 80.0, 100.0, 10.0);
    const std::vector<CInternalResults> results = s.Run();
    ASSERT_EQ(results.size(), 1u);
    const CInternalResults& r = results[0];
    EXPECT_EQ(r.GetMass(), 700.0);
    EXPECT_TRUE(r.GetAccepted());
    // The ratio 80 / 100 scales signal-to-noise (10 to 8) and area (40 to 32); the width is
    // carried over unscaled. The pattern {1.0, 0.5} is multiplied by the amplitude itself.
    EXPECT_DOUBLE_EQ(r.GetSignalToNoise(), 8.0);
    EXPECT_EQ(r.GetWidth(), 0.2);
    EXPECT_DOUBLE_EQ(r.GetArea(), 32.0);
    EXPECT_EQ(r.GetPattern().MassesRef(), (std::vector<double>{700.0, 701.00235}));
    EXPECT_EQ(r.GetPattern().IntensitiesRef(), (std::vector<double>{80.0, 40.0}));
}

TEST(PatternFitResults, CandidateWithoutPatternIsNoLadderPartner)
{
    // A failed candidate keeps reference 0.0; 163.063329 from it is a residue
    // mass, which must not make the other a ladder.
    CFitSetUp s;
    s.Add(163.063329, 50.0, 100.0, 1.0);
    s.Add(400.0, 50.0, 100.0, 1.0);
    // Replaced after Add, so the second row of columns, amplitudes and misfit stays and just the
    // pattern is absent. Both candidates have a fitted signal-to-noise of 0.5, which leaves a
    // ladder as the one way to be accepted.
    s.candidates[1] = tagFitCandidate();
    EXPECT_TRUE(s.Run().empty());
}
