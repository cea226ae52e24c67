/*
 * Checks how a charge is found for a window of isotope peaks, from the scores over trial charges
 * to the final ranking. ScoreChargeGrid fills a grid in steps of a third of a charge;
 * DetermineCharge takes the maxima of such a grid, looks for a chain of evenly spaced peaks for
 * each and ranks the charges that remain. Most ranking tests write the grid by hand, so that they
 * control which maxima exist, and reach DetermineCharge through Decide. The chain search, the grid
 * interpolation and the count of neighbouring charge states are also tested on their own.
 */
#include "toolbox/annotation/deisotoping/ChargeDetermination.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace KORU::QOR;

namespace
{

using Charges = CChargeDetermination<double, double>;
constexpr double kSpacing = 1.00235;

// The grid of the charge-grid scoring for a largest charge of 30, with the
// given scores at chosen grid indices and 0 elsewhere.
struct SGrid
{
    std::vector<double> x;
    std::vector<double> y;
};

// Index k stands for charge (k + 1) / 3, so whole charges sit at 2, 5, 8 and so on, and 3 x 30 + 1
// = 91 points are needed. Indices must stay below 91, since they are written without a check.
SGrid Grid(std::initializer_list<std::pair<uint32_t, double>> values)
{
    SGrid g;
    for (uint32_t k = 0; k < 91; ++k)
    {
        // Written as a product plus a third to get the same rounding as the real grid: index 5 is
        // 1.9999999999999998, not 2. The path A test relies on that.
        g.x.push_back(k * 0.3333333333333333 + 0.3333333333333333);
    }
    g.y.assign(91, 0.0);
    for (const auto& [k, v] : values)
    {
        g.y[k] = v;
    }
    return g;
}

// A peak window: masses ascending, intensities, initial intensities equal.
struct SPeaks
{
    std::vector<double> masses;
    std::vector<double> intensities;
};

// Adds at the end without sorting, so the caller must append groups in ascending mass to keep the
// window valid.
void Append(SPeaks& peaks, const std::vector<double>& masses, const std::vector<double>& intensities)
{
    peaks.masses.insert(peaks.masses.end(), masses.begin(), masses.end());
    peaks.intensities.insert(peaks.intensities.end(), intensities.begin(), intensities.end());
}

// Four peaks of charge 2 at 1000 whose spacings swing by 0.1 around the
// isotope spacing (a wide spread: the resolvable charge is 1), and four of
// charge 3 at 1003 at the exact spacing.
const std::vector<double> kJitteredCharge2{1000.0, 1000.40118, 1001.00236, 1001.40354};
// Neighbours are 0.501175 apart. Every second peak is a full isotope spacing away, so the same
// window also holds a charge-1 chain.
const std::vector<double> kExactCharge2{1000.0, 1000.0 + kSpacing / 2, 1000.0 + kSpacing,
                                        1000.0 + 1.5 * kSpacing};
const std::vector<double> kExactCharge3{1003.0, 1003.0 + kSpacing / 3, 1003.0 + 2 * kSpacing / 3,
                                        1003.0 + kSpacing};

SChargeDecision Decide(Charges& charges, const SGrid& g, const SPeaks& peaks, double tolerance = 0.12)
{
    SChargeDecision decision;
    const std::map<double, uint32_t> massIndex;
    // The intensities serve as current and as initial values, so no peak counts as depleted. The
    // last index is size - 1, which would wrap for an empty window: at least one peak is required.
    charges.DetermineCharge(g.x, g.y, static_cast<uint32_t>(g.x.size()), peaks.masses, peaks.intensities,
                            peaks.intensities, massIndex, 0, static_cast<uint32_t>(peaks.masses.size() - 1),
                            tolerance, 1.0072764521889999, 5.0, 0.2, decision);
    return decision;
}

} // namespace

TEST(ScoreChargeGrid, FillsThirdsUpToTheLargestChargeAndRefusesASmallCapacity)
{
    Charges charges;
    // The -1 fill makes writes visible: the entry after the last grid point must still be -1.
    std::vector<double> grid(800, -1.0);
    std::vector<double> scores(800, -1.0);
    uint32_t count = 0;
    ASSERT_EQ(charges.ScoreChargeGrid({1000.0}, {1.0}, 0, 0, 0.01, 30, grid, scores, 800, count), 0);
    EXPECT_EQ(count, 91u);
    EXPECT_EQ(grid[0], 0.3333333333333333);
    EXPECT_EQ(grid[5], 1.9999999999999998);
    EXPECT_NEAR(grid[90], 30.333333333333333, 1e-12);
    EXPECT_EQ(grid[91], -1.0);

    // A refused call answers 9 and must leave the count alone, which the 5 shows. The capacity of
    // 90 is one short of the 91 points needed.
    count = 5;
    EXPECT_EQ(charges.ScoreChargeGrid({1000.0}, {1.0}, 0, 0, 0.01, 30, grid, scores, 90, count), 9);
    EXPECT_EQ(count, 5u);
    // Lists shorter than the capacity claimed are not written past.
    std::vector<double> shortGrid(50);
    std::vector<double> shortScores(50);
    EXPECT_EQ(charges.ScoreChargeGrid({1000.0}, {1.0}, 0, 0, 0.01, 30, shortGrid, shortScores, 800, count),
              9);
    // 3 x Zmax + 1 is formed in 64 bits: it does not wrap to a small grid.
    EXPECT_EQ(charges.ScoreChargeGrid({1000.0}, {1.0}, 0, 0, 0.01, 0x55555555u, grid, scores, 800, count), 9);
}

TEST(ScoreChargeGrid, OnePeakGivesTheClosedFormAndAnEmptyWindowZero)
{
    Charges charges;
    std::vector<double> grid(100);
    std::vector<double> scores(100, 5.0);
    uint32_t count = 0;
    const double I = 3.0;
    const double w = 0.02;
    charges.ScoreChargeGrid({1000.0}, {I}, 0, 0, w, 30, grid, scores, 100, count);
    for (uint32_t j = 0; j < count; ++j)
    {
        const double d = Charges::kGridSpacing / grid[j];
        const double expected = I * I / (d * d + 0.25 * w * w) * I * I;
        EXPECT_NEAR(scores[j], expected, 1e-9 * expected) << j;
    }
    // First index 1 after last index 0 is an empty window. The scores still hold the positive
    // values of the call before, so the zeros below must really be written.
    charges.ScoreChargeGrid({1000.0, 1001.0}, {I, I}, 1, 0, w, 30, grid, scores, 100, count);
    for (uint32_t j = 0; j < count; ++j)
    {
        EXPECT_EQ(scores[j], 0.0);
    }
}

TEST(ScoreChargeGrid, EqualsThePlainDoubleLoopBitForBit)
{
    // The fixed seed gives the same peaks on each run with one standard library. The steps drawn
    // are positive, so the masses come out ascending.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> step(0.05, 0.3);
    std::uniform_real_distribution<double> height(1.0, 1000.0);
    std::vector<double> masses{1500.0};
    std::vector<double> intensities{height(random)};
    for (int k = 1; k < 40; ++k)
    {
        masses.push_back(masses.back() + step(random));
        intensities.push_back(height(random));
    }
    Charges charges;
    std::vector<double> grid(800);
    std::vector<double> scores(800);
    uint32_t count = 0;
    // The window leaves out peaks at both ends of the list, so a scorer that reads beyond its
    // limits gives other sums.
    const uint32_t first = 5;
    const uint32_t last = 34;
    const double w = 0.015;
    ASSERT_EQ(charges.ScoreChargeGrid(masses, intensities, first, last, w, 30, grid, scores, 800, count), 0);
    const double omega0 = 6.283185307179586 / 1.0023;
    for (uint32_t j = 0; j < count; ++j)
    {
        const double d = 1.0023 / grid[j];
        double correlation = 0.0;
        for (uint32_t p = first; p <= last; ++p)
        {
            for (uint32_t q = first; q <= last; ++q)
            {
                // Floating-point addition depends on the order of the terms. The result can agree
                // to the last bit only if the scorer's sums round as this loop does, so a
                // reordered or regrouped sum there may fail this test.
                correlation += intensities[p] * intensities[q] /
                               ((masses[p] - d - masses[q]) * (masses[p] - d - masses[q]) + 0.25 * w * w);
            }
        }
        double C = 0.0;
        double D = 0.0;
        for (uint32_t p = first; p <= last; ++p)
        {
            // With t the tangent of half the angle, (1 - t x t) / (1 + t x t) is the cosine and 2t
            // / (1 + t x t) the sine. Calling cos and sin instead could round differently and
            // break the exact comparison.
            const double t = std::tan(omega0 * grid[j] * masses[p] * 0.5);
            C += intensities[p] * (1 - t * t) / (t * t + 1);
            D += intensities[p] * 2 * t / (t * t + 1);
        }
        EXPECT_EQ(scores[j], (C * C + D * D) * correlation) << j;
    }
}

TEST(InterpolateGrid, IsLinearInsideTheGridAndZeroOutside)
{
    const std::vector<double> x{1.0, 2.0, 3.0};
    const std::vector<double> v{10.0, 20.0, 40.0};
    EXPECT_EQ(Charges::InterpolateGrid(x, v, 3, 0.99), 0.0);
    EXPECT_EQ(Charges::InterpolateGrid(x, v, 3, 3.01), 0.0);
    EXPECT_EQ(Charges::InterpolateGrid(x, v, 3, std::nan("")), 0.0);
    // A grid of one point has no interval to interpolate in, so even a query exactly on that point
    // gives 0.
    EXPECT_EQ(Charges::InterpolateGrid(x, v, 1, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(Charges::InterpolateGrid(x, v, 3, 2.5), 30.0);
    // The upper end belongs to the grid: 3.0 gives the last value, while 3.01 above gives 0.
    EXPECT_EQ(Charges::InterpolateGrid(x, v, 3, 3.0), 40.0);
}

TEST(ExpectedPeakCount, CapsByMassAndBySpan)
{
    // The limits 923 and 1707 belong to the higher class, and the mass cap goes from 2 straight to
    // 4. The span of 100 is wide enough not to limit these four results.
    EXPECT_EQ(Charges::ExpectedPeakCount(922.99, 100.0), 1u);
    EXPECT_EQ(Charges::ExpectedPeakCount(923.0, 100.0), 2u);
    EXPECT_EQ(Charges::ExpectedPeakCount(1706.99, 100.0), 2u);
    EXPECT_EQ(Charges::ExpectedPeakCount(1707.0, 100.0), 4u);
    // A span below 2.5 spacings gives b = 1.
    EXPECT_EQ(Charges::ExpectedPeakCount(5000.0, 2.4), 1u);
    EXPECT_EQ(Charges::ExpectedPeakCount(5000.0, std::nan("")), 1u);
}

TEST(FindIsotopeChain, EqualLengthsGoToTheLargerSumThenTheEarlierStart)
{
    CPatternWorkspace workspace;
    // Two charge-1 chains of two peaks interleave here: 0 with 2 and 1 with 3, each 1.00235 apart.
    const std::vector<double> masses{500.0, 500.3, 501.00235, 501.30235};
    struct SCase
    {
        std::vector<double> intensities;
        std::vector<uint32_t> chain;
    };
    // In the first case the sums are 10 + 10 = 20 and 10 + 20 = 30, so the later chain wins. In
    // the second both are 20 and the one starting at index 0 is taken.
    for (const SCase& c : {SCase{{10.0, 10.0, 10.0, 20.0}, {1, 3}}, SCase{{10.0, 10.0, 10.0, 10.0}, {0, 2}}})
    {
        std::vector<uint32_t> chain;
        double deviation = 1.0;
        double mean = 0.0;
        double spread = 0.0;
        double intensity = 0.0;
        workspace.FindIsotopeChain(masses, c.intensities, c.intensities, 0, 3, 0.05, 0.2, 1, chain, deviation,
                                   mean, spread, intensity);
        EXPECT_EQ(chain, c.chain);
        EXPECT_NEAR(mean, kSpacing, 1e-9);
        EXPECT_NEAR(deviation, 0.0, 1e-9);
    }
}

TEST(FindIsotopeChain, DepletedPeaksAndSinglePeaksGiveShortChains)
{
    CPatternWorkspace workspace;
    // The outputs start with values no result would have, so the checks tell a written output from
    // an untouched one.
    std::vector<uint32_t> chain{9};
    double deviation = 1.0;
    double mean = 7.0;
    double spread = 7.0;
    double intensity = 7.0;
    // Current intensity below 0.2 of the initial one: no member.
    workspace.FindIsotopeChain({500.0, 501.00235}, {1.0, 1.0}, {10.0, 10.0}, 0, 1, 0.05, 0.2, 1, chain,
                               deviation, mean, spread, intensity);
    // 1.0 is a tenth of the initial 10.0 and so below the ratio of 0.2. Both peaks drop out, and
    // the old entry 9 must be cleared.
    EXPECT_TRUE(chain.empty());
    workspace.FindIsotopeChain({500.0}, {5.0}, {5.0}, 0, 0, 0.05, 0.2, 1, chain, deviation, mean, spread,
                               intensity);
    EXPECT_EQ(chain, std::vector<uint32_t>{0});
    EXPECT_EQ(deviation, 0.0);
    EXPECT_EQ(intensity, 5.0);
    // A single peak has no spacing, so the spread is not written and keeps the caller's 7. A
    // caller must not read it after a chain of one.
    EXPECT_EQ(spread, 7.0);
    // Reversed and beyond-the-end ranges read nothing.
    workspace.FindIsotopeChain({500.0}, {5.0}, {5.0}, 1, 0, 0.05, 0.2, 1, chain, deviation, mean, spread,
                               intensity);
    EXPECT_TRUE(chain.empty());
    workspace.FindIsotopeChain({500.0}, {5.0}, {5.0}, 3, 9, 0.05, 0.2, 1, chain, deviation, mean, spread,
                               intensity);
    EXPECT_TRUE(chain.empty());
}

TEST(FindIsotopeChain, TrimmingStopsAtTheFirstStepWithTooMuchExcess)
{
    // Spacings 1.00235, 1.08235, 1.08235, 1.00235: the excess reaches 0.16
    // at the fourth member, which is kept; the fifth is cut.
    CPatternWorkspace workspace;
    std::vector<double> masses{500.0};
    for (double s : {kSpacing, kSpacing + 0.08, kSpacing + 0.08, kSpacing})
    {
        // Each mass builds on the one before, so the two excesses of 0.08 add up along the chain,
        // although each is within the tolerance of 0.1 by itself.
        masses.push_back(masses.back() + s);
    }
    const std::vector<double> intensities{10.0, 100.0, 50.0, 20.0, 5.0};
    std::vector<uint32_t> chain;
    double deviation = 0.0;
    double mean = 0.0;
    double spread = 0.0;
    double intensity = 0.0;
    workspace.FindIsotopeChain(masses, intensities, intensities, 0, 4, 0.1, 0.2, 1, chain, deviation, mean,
                               spread, intensity);
    EXPECT_EQ(chain, (std::vector<uint32_t>{0, 1, 2, 3}));
    // 10 + 100 + 50 + 20 = 180: the trimmed fifth peak must not count.
    EXPECT_NEAR(intensity, 180.0, 1e-12);
    // The three kept spacings are off by 0, 0.08 and 0.08. The root of the summed squares, about
    // 0.113, is divided by 3 after the root is taken, giving about 0.038.
    EXPECT_NEAR(deviation, std::sqrt(2 * 0.08 * 0.08) / 3, 1e-9);
}

TEST(EvaluateChargeCandidate, ChargesFromTheChainAndTheRequiredLength)
{
    Charges charges;
    SPeaks peaks;
    Append(peaks, kExactCharge2, {100.0, 90.0, 50.0, 20.0});
    SChainEvaluation out;
    charges.EvaluateChargeCandidate(peaks.masses, peaks.intensities, peaks.intensities, 0, 3, 0.05, 2.0, 0.2,
                                    2, out);
    EXPECT_EQ(out.length, 4u);
    EXPECT_EQ(out.basePeak, 0);
    EXPECT_EQ(out.estimatedCharge, 2u);
    EXPECT_EQ(out.lowestCharge, 2u);
    EXPECT_EQ(out.highestCharge, 2u);
    // z x window width = 4.0 is more than 2.5 spacings: b = 3; mass
    // 2 x 1000.5 caps at 4.
    EXPECT_EQ(out.requiredLength, 3u);
    charges.EvaluateChargeCandidate(peaks.masses, peaks.intensities, peaks.intensities, 0, 3, 0.05, 1.0, 0.2,
                                    2, out);
    // A width of 1.0 gives a span of 2 x 1.0 = 2.0, below 2.5 spacings. ExpectedPeakCount answers
    // 1 for such spans, yet a chain of two is still required.
    EXPECT_EQ(out.requiredLength, 2u);
}

TEST(DetermineCharge, ShortOrMonotoneGridsGiveNoCharge)
{
    Charges charges;
    SPeaks peaks;
    Append(peaks, kExactCharge2, {100.0, 90.0, 50.0, 20.0});
    SGrid g = Grid({});
    for (size_t k = 0; k < g.y.size(); ++k)
    {
        // A rising grid has no inner point higher than both neighbours, so there is no candidate
        // to evaluate.
        g.y[k] = static_cast<double>(k);
    }
    SChargeDecision decision;
    // Filled beforehand to show what a call without a result resets: the ranked charges are
    // cleared, while bestDeviation keeps its old 3.0 and means nothing unless a charge was found.
    decision.rankedCharges = {7};
    decision.bestDeviation = 3.0;
    const std::map<double, uint32_t> massIndex;
    charges.DetermineCharge(g.x, g.y, 91, peaks.masses, peaks.intensities, peaks.intensities, massIndex, 0, 3,
                            0.1, 1.007, 5.0, 0.2, decision);
    EXPECT_EQ(decision.bestCharge, 0u);
    EXPECT_EQ(decision.contrast, 0.0);
    EXPECT_TRUE(decision.rankedCharges.empty());
    EXPECT_EQ(decision.bestDeviation, 3.0);
    // Two points cannot hold a maximum with a neighbour on each side.
    charges.DetermineCharge(g.x, g.y, 2, peaks.masses, peaks.intensities, peaks.intensities, massIndex, 0, 3,
                            0.1, 1.007, 5.0, 0.2, decision);
    EXPECT_EQ(decision.bestCharge, 0u);
}

TEST(DetermineCharge, ADominantMaximumStandsAloneOtherwiseBothRank)
{
    // Charge 2 exact: a charge-1 chain (every second peak) exists as well.
    SPeaks peaks;
    Append(peaks, kExactCharge2, {100.0, 80.0, 40.0, 15.0});
    Charges charges;
    // Index 2 is charge 1, index 5 charge 2.
    SChargeDecision alone = Decide(charges, Grid({{2, 10.0}, {5, 100.0}}), peaks);
    // The charge-1 maximum is a tenth of the charge-2 one and is dropped; at a fifth, below, it
    // stays. With no rival left the contrast is 1.
    EXPECT_EQ(alone.bestCharge, 2u);
    EXPECT_EQ(alone.secondCharge, 0u);
    EXPECT_EQ(alone.contrast, 1.0);
    EXPECT_EQ(alone.rankedCharges, std::vector<uint32_t>{2});

    SChargeDecision both = Decide(charges, Grid({{2, 20.0}, {5, 100.0}}), peaks);
    EXPECT_EQ(both.bestCharge, 2u);
    EXPECT_EQ(both.secondCharge, 1u);
    EXPECT_EQ(both.rankedCharges, (std::vector<uint32_t>{2, 1}));
    // Exact spacings: ranked by chain intensity.
    EXPECT_DOUBLE_EQ(both.contrast, (235.0 - 140.0) / (235.0 + 140.0));
    // The charge-2 chain sums to 100 + 80 + 40 + 15 = 235 and the charge-1 chain, peaks 0 and 2,
    // to 140, so the contrast is 95 / 375, about 0.25. Both chains have peak 0 as their largest.
    EXPECT_EQ(both.rankedBasePeaks, (std::vector<uint32_t>{0, 0}));
}

TEST(DetermineCharge, TheMedianScreenDropsTheLowestOfThreeButNeitherOfTwo)
{
    // The maxima will be 20, 50 and 100 with median 50, so 20 falls out here although it survived
    // next to 100 alone in the test before. Charge 3 needs a step of about 0.334, and the peaks
    // 0.501 apart miss that by more than 0.12.
    SPeaks peaks;
    Append(peaks, kExactCharge2, {100.0, 80.0, 40.0, 15.0});
    Charges charges;
    // Charge 3 (index 8) finds no chain and is rejected; charge 1 is below
    // the median of three.
    SChargeDecision three = Decide(charges, Grid({{2, 20.0}, {5, 100.0}, {8, 50.0}}), peaks);
    EXPECT_EQ(three.rankedCharges, std::vector<uint32_t>{2});
    EXPECT_EQ(three.contrast, 1.0);
}

TEST(DetermineCharge, ChainsOfOnePeakAreAllRejected)
{
    SPeaks peaks;
    Append(peaks, {1000.0}, {100.0});
    Charges charges;
    const SChargeDecision decision = Decide(charges, Grid({{2, 20.0}, {5, 100.0}}), peaks);
    EXPECT_EQ(decision.bestCharge, 0u);
    EXPECT_TRUE(decision.rankedCharges.empty());
}

TEST(DetermineCharge, PathAMergesCandidatesOfOneChargePathBKeepsThemApart)
{
    // Two maxima (grid 1.667 and 2.333) whose vertices both round to 2.
    const SGrid g = Grid({{4, 100.0}, {5, 10.0}, {6, 80.0}});
    Charges charges;
    SPeaks exact;
    Append(exact, kExactCharge2, {100.0, 90.0, 80.0, 70.0});
    const SChargeDecision b = Decide(charges, g, exact);
    // Both candidates lead to the same chain and so to equal intensities, which makes the contrast
    // 0: a tie of charge 2 with itself.
    EXPECT_EQ(b.rankedCharges, (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(b.contrast, 0.0);

    SPeaks jittered;
    Append(jittered, kJitteredCharge2, {100.0, 90.0, 80.0, 70.0});
    const SChargeDecision a = Decide(charges, g, jittered);
    EXPECT_EQ(a.rankedCharges, std::vector<uint32_t>{2});
    EXPECT_EQ(a.contrast, 1.0);
    // Path A scores a charge by the grid at that charge (2.0 lies a hair
    // above the grid value 1.9999999999999998).
    ASSERT_EQ(a.rankedScores.size(), 1u);
    // 2.0 falls between index 5 with score 10 and index 6 with score 80, only a rounding error
    // past the first, so the interpolated score is 10 up to a tiny amount.
    EXPECT_NEAR(a.rankedScores[0], 10.0, 1e-9);
}

TEST(DetermineCharge, PathARanksByTheGridAndEqualZeroScoresGiveNaNContrast)
{
    SPeaks peaks;
    Append(peaks, kJitteredCharge2, {100.0, 90.0, 80.0, 70.0});
    Append(peaks, kExactCharge3, {60.0, 50.0, 40.0, 30.0});
    Charges charges;
    // Maxima at 1.667 (charge 2) and 2.667 (charge 3); the grid at the whole
    // charges 2 and 3 is 0.
    const SChargeDecision zero = Decide(charges, Grid({{4, 100.0}, {7, 80.0}}), peaks);
    // Both charges score 0, so the contrast is 0 / 0. The order still comes out as 2 before 3.
    EXPECT_EQ(zero.rankedCharges, (std::vector<uint32_t>{2, 3}));
    EXPECT_TRUE(std::isnan(zero.contrast));
    // Comparisons with NaN are false, so a threshold test written as "greater than" takes this tie
    // as undecided. Written the other way round, it would not.
    EXPECT_FALSE(zero.contrast > 0.02);

    const SChargeDecision scored = Decide(charges, Grid({{4, 100.0}, {5, 10.0}, {7, 80.0}}), peaks);
    EXPECT_EQ(scored.bestCharge, 2u);
    EXPECT_EQ(scored.secondCharge, 3u);
    // Charge 2 now scores about 10 and charge 3 still 0, so the contrast is 10 / 10 = 1 even
    // though two charges are ranked. A contrast of 1 therefore does not mean that there was no
    // second candidate.
    EXPECT_EQ(scored.contrast, 1.0);
    // Base peaks are positions in the whole list: 4 is the first of the charge-3 peaks, appended
    // after four others.
    EXPECT_EQ(scored.rankedBasePeaks, (std::vector<uint32_t>{0, 4}));
}

TEST(CountChargeStateSeries, CountsNeighbouringChargeStatesOfTheSpecies)
{
    // A species of neutral mass 2000 at charges 2, 3 and 4 (the base peak at
    // charge 3); charge 5 is too weak (below a tenth of charge 4's).
    const double proton = 1.0072764521889999;
    const double neutral = 2000.0;
    std::vector<double> masses;
    std::vector<double> intensities;
    // Listed from high to low charge because m/z falls as the charge grows: about 401, 501, 667.7
    // and 1001. The masses are thus ascending, and the base peak of charge 3 is index 2.
    const std::pair<uint32_t, double> states[] = {{5, 0.5}, {4, 40.0}, {3, 100.0}, {2, 30.0}};
    for (const auto& [z, intensity] : states)
    {
        masses.push_back(neutral / z + proton);
        intensities.push_back(intensity);
    }
    std::map<double, uint32_t> massIndex;
    for (uint32_t k = 0; k < masses.size(); ++k)
    {
        massIndex.emplace(masses[k], k);
    }
    CPatternWorkspace workspace;
    uint32_t count = 0;
    workspace.CountChargeStateSeries(proton, 0.01, false, 2, 3, 30, massIndex, masses, intensities, count);
    // Charges 2 and 4 count, the base peak itself does not. Charge 5 has intensity 0.5, where a
    // tenth of charge 4's would be 4.
    EXPECT_EQ(count, 2u);
    // In relative mode the tolerance is in ppm.
    workspace.CountChargeStateSeries(proton, 10.0, true, 2, 3, 30, massIndex, masses, intensities, count);
    // 10 ppm is about 0.01 at 1001 and less below that, so the exact masses still match.
    EXPECT_EQ(count, 2u);
    // The largest charge bounds the upward walk; no base peak counts nothing.
    workspace.CountChargeStateSeries(proton, 0.01, false, 2, 3, 3, massIndex, masses, intensities, count);
    EXPECT_EQ(count, 1u);
    workspace.CountChargeStateSeries(proton, 0.01, false, -1, 3, 30, massIndex, masses, intensities, count);
    // The count still held 1 from the call before, so the 0 has been written and not just left
    // over.
    EXPECT_EQ(count, 0u);
}
