/*
 * Checks the steps of pattern scoring from the smallest up: nearest-peak search, isotope run,
 * charge, score, candidate shifts and the complete fit. MidpointPattern lays out the theoretical
 * pattern with a zero entry between neighbouring isotope peaks, so isotope k sits at index 2k, and
 * DescendingOrder supplies the intensity ranking that ScorePeakMatch takes next to it. Observed
 * lists are then placed at known offsets from the pattern, which makes deviation, shift and counts
 * computable by hand. Out parameters are often preset to odd values to show whether a call writes
 * them or leaves them alone.
 */
#include "toolbox/annotation/deisotoping/PatternScoring.h"

#include "toolbox/chemistry/isotopes/IsotopePatternAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

using namespace KORU::QOR;

namespace
{

using Scoring = CPatternScoring<double, double>;
constexpr double kSpacing = 1.00235;

// Isotope peaks at first + k spacing / z in the midpoint layout.
struct SPattern
{
    std::vector<double> masses;
    std::vector<double> intensities;
};

// For 500.0, charge 1 and isotopes 1.0 and 0.5 this gives masses 500.0, 500.501175, 501.00235 with
// intensities 1.0, 0.0, 0.5. Thus n isotopes make 2n - 1 entries, which is where the lengths 3, 9
// and 11 passed to CheckIsotopeRun come from.
SPattern MidpointPattern(double first, uint32_t z, const std::vector<double>& isotopes)
{
    SPattern p;
    for (size_t k = 0; k < isotopes.size(); ++k)
    {
        if (k > 0)
        {
            // The midpoint goes in before its isotope peak to keep the masses ascending.
            p.masses.push_back(first + (static_cast<double>(k) - 0.5) * kSpacing / z);
            p.intensities.push_back(0.0);
        }
        p.masses.push_back(first + static_cast<double>(k) * kSpacing / z);
        p.intensities.push_back(isotopes[k]);
    }
    return p;
}

std::vector<uint32_t> DescendingOrder(const std::vector<double>& values)
{
    std::vector<uint32_t> order(values.size());
    std::iota(order.begin(), order.end(), 0u);
    // Stable, so equal values keep the lower index first; the zero midpoints tie with each other.
    // Intensities 0.5, 0, 1.0, 0, 0.9 rank as 2, 4, 0, 1, 3.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return values[a] > values[b]; });
    return order;
}

// One search and its expected outcome. The end index is inclusive, and the deviation is peak minus
// target, so a peak below the target gives a negative one.
struct SNearestCase
{
    const char* name;
    uint32_t start;
    uint32_t end;
    double target;
    double tolerance;
    uint32_t index;
    double deviation;
};

} // namespace

TEST(FindNearestPeak, FindsOnlyPeaksStrictlyInsideTheToleranceAndPrefersTheLowerOfTwoEqualOnes)
{
    const std::vector<double> masses{100.0, 100.5, 101.0, 101.5};
    const std::vector<double> intensities{1.0, 2.0, 3.0, 4.0};
    // 100.75 lies 0.25 from both 100.5 and 101.0, and these numbers are exact in binary, so the
    // strict comparison is tested without rounding. In the empty and out-of-range cases a peak
    // does sit on the target; the index range alone keeps it from being found.
    const SNearestCase cases[] = {
        {"zero tolerance", 0, 3, 100.5, 0.0, Scoring::kNoPeak, 0.0},
        {"negative tolerance", 0, 3, 100.5, -1.0, Scoring::kNoPeak, 0.0},
        {"exactly the tolerance away", 0, 3, 100.75, 0.25, Scoring::kNoPeak, 0.0},
        {"tie just inside: the lower", 0, 3, 100.75, 0.2500001, 1, -0.25},
        {"nearest of several", 0, 3, 101.4, 0.6, 3, 0.1},
        {"empty range would hold the end", 3, 2, 101.0, 0.1, Scoring::kNoPeak, 0.0},
        {"range beyond the arrays", 7, 9, 101.5, 0.1, Scoring::kNoPeak, 0.0},
        {"end cut to the arrays", 2, 0xFFFFFFFFu, 101.5, 0.1, 3, 0.0},
    };
    Scoring scoring;
    for (const SNearestCase& c : cases)
    {
        // Preset to values that no case expects, which shows that both are written even when
        // nothing is found.
        uint32_t index = 12345;
        double deviation = 99.0;
        const double found = scoring.FindNearestPeak(masses, intensities, c.start, c.end, c.target,
                                                     c.tolerance, index, deviation);
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_NEAR(deviation, c.deviation, 1e-9) << c.name;
        // Without a peak the return value is 0.0; the condition also keeps kNoPeak from being used
        // as an index.
        EXPECT_EQ(found, c.index == Scoring::kNoPeak ? 0.0 : intensities[c.index]) << c.name;
    }
}

TEST(FindNearestPeak, AnEmptyPeakListReadsNothing)
{
    Scoring scoring;
    uint32_t index = 0;
    double deviation = 1.0;
    // A count of 0 makes the caller's end wrap to 0xFFFFFFFF.
    EXPECT_EQ(scoring.FindNearestPeak({}, {}, 0, 0xFFFFFFFFu, 100.0, 1.0, index, deviation), 0.0);
    EXPECT_EQ(index, Scoring::kNoPeak);
    EXPECT_EQ(deviation, 0.0);
}

TEST(CheckIsotopeRun, NoPatternGivesZeroRunAndZeroExpected)
{
    CPatternWorkspace workspace;
    uint32_t run = 7;
    uint32_t expected = 7;
    EXPECT_EQ(workspace.CheckIsotopeRun({100.0}, {1.0}, 0, 0, {}, {}, 0, 1.0, 0.1, run, expected), 0);
    EXPECT_EQ(run, 0u);
    EXPECT_EQ(expected, 0u);
}

TEST(CheckIsotopeRun, RunIsTheLongestStretchOfMatchedIsotopePeaks)
{
    // Partners for the isotope peaks 0, 2, 3 and 5 of six: flags 1,0,1,1,0,1.
    const SPattern p = MidpointPattern(500.0, 1, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0});
    std::vector<double> masses;
    std::vector<double> intensities;
    // The gaps at 1 and 4 split the matches into stretches of 1, 2 and 1, so the longest run is 2,
    // while the demand counts the six isotope peaks.
    for (int k : {0, 2, 3, 5})
    {
        masses.push_back(500.0 + k * kSpacing + 0.001);
        intensities.push_back(100.0);
    }
    CPatternWorkspace workspace;
    uint32_t run = 0;
    uint32_t expected = 0;
    workspace.CheckIsotopeRun(masses, intensities, 0, 3, p.masses, p.intensities, 11, 1.0, 0.01, run,
                              expected);
    EXPECT_EQ(run, 2u);
    EXPECT_EQ(expected, 6u);
}

TEST(CheckIsotopeRun, PartnersOfIntensityZeroMatchNothing)
{
    const SPattern p = MidpointPattern(500.0, 1, {1.0, 0.5});
    CPatternWorkspace workspace;
    uint32_t run = 9;
    uint32_t expected = 9;
    // The observed masses sit on the pattern, so their zero intensity is the one reason for a run
    // of 0. The demand still comes out as 1, which a run of 0 does not meet.
    workspace.CheckIsotopeRun({500.0, 501.00235}, {0.0, 0.0}, 0, 1, p.masses, p.intensities, 3, 1.0, 0.01,
                              run, expected);
    EXPECT_EQ(run, 0u);
    EXPECT_EQ(expected, 1u);
}

TEST(CheckIsotopeRun, TwoStrongPeaksAtThePatternSpacingLowerTheDemandToTwo)
{
    // Five isotope peaks expected, only the two most intense observed.
    const SPattern p = MidpointPattern(800.0, 1, {0.6, 1.0, 0.9, 0.5, 0.3});
    const std::vector<double> masses{800.0 + kSpacing, 800.0 + 2 * kSpacing};
    CPatternWorkspace workspace;
    uint32_t run = 0;
    uint32_t expected = 0;
    workspace.CheckIsotopeRun(masses, {100.0, 90.0}, 0, 1, p.masses, p.intensities, 9, 1.0, 0.02, run,
                              expected);
    EXPECT_EQ(run, 2u);
    EXPECT_EQ(expected, 2u);

    // The same peaks off the pattern's spacing by more than half the
    // tolerance keep the demand.
    const std::vector<double> off{800.0 + kSpacing - 0.006, 800.0 + 2 * kSpacing + 0.006};
    // Each peak is 0.006 off and so still matches within 0.02, which keeps the run at 2. Their
    // distance, however, is 0.012 over the spacing, more than half the tolerance (0.01), so the
    // demand stays at 5.
    workspace.CheckIsotopeRun(off, {100.0, 90.0}, 0, 1, p.masses, p.intensities, 9, 1.0, 0.02, run, expected);
    EXPECT_EQ(run, 2u);
    EXPECT_EQ(expected, 5u);
}

TEST(PatternCharge, FollowsTheSpacingOfTheMidpointLayout)
{
    // The charge comes from the distance between entries 0 and 2, two neighbouring isotope peaks.
    // Here 1.00235 / 0.50118 is just under 2, so the ratio has to be rounded; cutting it would
    // give 1. With two entries there is no second isotope peak, and the charge is 1.
    EXPECT_EQ(Scoring::PatternCharge({1000.0, 1000.25059, 1000.50118}), 2u);
    EXPECT_EQ(Scoring::PatternCharge({1000.0, 1000.5, 1001.00235}), 1u);
    EXPECT_EQ(Scoring::PatternCharge({1000.0, 1000.5}), 1u);
    // Coinciding isotope masses would divide by zero: charge 1.
    EXPECT_EQ(Scoring::PatternCharge({1000.0, 1000.0, 1000.0}), 1u);
}

TEST(ScorePeakMatch, ShortPatternsAndMismatchedArrays)
{
    Scoring scoring;
    SPeakMatch out;
    // A one-entry pattern is not an error: the call returns 0 and sets both scores to 100.0.
    EXPECT_EQ(scoring.ScorePeakMatch({500.0}, {1.0}, {1.0}, 0.0, 1e9, 0, 1, 1, {500.0}, {1.0}, {0}, false,
                                     0.01, 1.0, out),
              0u);
    EXPECT_EQ(out.score, 100.0);
    EXPECT_EQ(out.alternativeScore, 100.0);

    SPeakMatch untouched;
    untouched.score = 7.0;
    untouched.meanDeviation = 8.0;
    untouched.topPeakCount = 9;
    SPeakMatch copy = untouched;
    // Two pattern masses with one intensity give return code 3, and the preset fields show that
    // the result is left as it was.
    EXPECT_EQ(scoring.ScorePeakMatch({500.0}, {1.0}, {1.0}, 0.0, 1e9, 0, 1, 1, {500.0, 501.0}, {1.0}, {0, 1},
                                     false, 0.01, 1.0, copy),
              3u);
    EXPECT_EQ(copy.score, 7.0);
    EXPECT_EQ(copy.meanDeviation, 8.0);
    EXPECT_EQ(copy.topPeakCount, 9u);
}

TEST(ScorePeakMatch, TheSearchWindowIsAQuarterSpacingOfTheCharge)
{
    // Charge 2 (spacing 0.50118): a tolerance of 0.3 is cut to 0.125 for
    // reading the observed intensities.
    const SPattern p = MidpointPattern(1000.0, 2, {1.0, 0.8, 0.4});
    const std::vector<uint32_t> order = DescendingOrder(p.intensities);
    Scoring scoring;
    // The two offsets lie on either side of the quarter spacing, but both are within the tolerance
    // of 0.3, so the run check passes each time and the narrower window makes the difference.
    for (double offset : {0.1, 0.15})
    {
        std::vector<double> masses;
        for (int k = 0; k < 3; ++k)
        {
            masses.push_back(1000.0 + k * kSpacing / 2 + offset);
        }
        const std::vector<double> intensities{100.0, 80.0, 40.0};
        SPeakMatch out;
        scoring.ScorePeakMatch(masses, intensities, intensities, 0.0, 1e9, 0, 3, 3, p.masses, p.intensities,
                               order, false, 0.3, 1.0, out);
        if (offset < 0.125)
        {
            // The three peaks share one offset, so their weighted mean deviation is that offset.
            EXPECT_NEAR(out.meanDeviation, offset, 1e-9);
            EXPECT_GT(out.score, 0.0);
        }
        else
        {
            // Run found within 0.3, but nothing within 0.125 of the most
            // intense (first) entry: ratio -1.
            EXPECT_EQ(out.intensityRatio, -1.0);
            EXPECT_EQ(out.score, 0.0);
        }
    }
}

TEST(ScorePeakMatch, APerfectMatchWithoutNoiseScoresZeroAndNoiseKeepsItPositive)
{
    const SPattern p = MidpointPattern(1200.0, 1, {1.0, 0.5, 0.25});
    const std::vector<double> masses{1200.0, 1200.0 + kSpacing, 1200.0 + 2 * kSpacing};
    const std::vector<double> intensities{4.0, 2.0, 1.0};
    const std::vector<uint32_t> order = DescendingOrder(p.intensities);
    Scoring scoring;
    SPeakMatch out;
    scoring.ScorePeakMatch(masses, intensities, intensities, 0.0, 1e9, 0, 3, 3, p.masses, p.intensities,
                           order, false, 0.01, 0.0, out);
    EXPECT_EQ(out.score, 0.0);
    EXPECT_EQ(out.alternativeScore, 0.0);
    // The scale maps observed to pattern intensities by least squares: (4 x 1 + 2 x 0.5 + 1 x
    // 0.25) / (16 + 4 + 1) = 5.25 / 21 = 0.25.
    EXPECT_EQ(out.leastSquaresScale, 0.25);

    scoring.ScorePeakMatch(masses, intensities, intensities, 0.0, 1e9, 0, 3, 3, p.masses, p.intensities,
                           order, false, 0.01, 1.0, out);
    // A score of 0.0 is also what a pattern without a peak at its most intense entry gets, so it
    // is the noise term that keeps a perfect match apart from a failed one.
    EXPECT_GT(out.score, 0.0);
    EXPECT_GT(out.alternativeScore, 0.0);
    EXPECT_EQ(out.topPeakCount, 1u);
}

TEST(ScorePeakMatch, NoPeakNearTheMostIntenseEntryGivesLowPeakFractionOne)
{
    // The most intense entry (isotope 1) is unobserved; the run of isotopes
    // 2 and 3 meets the demand of 2 because only isotope 1 is expected
    // above 5 x noise, and no peak lies within 0.75 of isotope 1.
    const SPattern p = MidpointPattern(900.0, 1, {0.5, 1.0, 0.9, 0.8});
    const std::vector<double> masses{900.0 + 2 * kSpacing, 900.0 + 3 * kSpacing};
    const std::vector<double> intensities{90.0, 80.0};
    const std::vector<uint32_t> order = DescendingOrder(p.intensities);
    // Index 2 is isotope 1 in the midpoint layout. If another entry ranked first, the case of an
    // unobserved top entry would not be tested.
    ASSERT_EQ(order[0], 2u);
    Scoring scoring;
    SPeakMatch out;
    scoring.ScorePeakMatch(masses, intensities, intensities, 0.0, 1e9, 0, 2, 2, p.masses, p.intensities,
                           order, false, 0.01, 17.1, out);
    EXPECT_GT(out.score, 0.0);
    EXPECT_EQ(out.topPeakCount, 0u);
    // With no peak counted, the fraction has no denominator and is defined as 1.0 instead of
    // becoming 0 / 0.
    EXPECT_EQ(out.lowPeakFraction, 1.0);
}

TEST(ScorePeakMatch, TopPeakCountEqualsTheFullScanOfThePeakList)
{
    // The count stops at the first peak past the upper bound; the plain
    // form scans to the end of the list.
    std::mt19937 random(7);
    // The standard fixes the engine's numbers but not how a distribution maps them, so the list
    // can differ between libraries. The expected counts are therefore computed below and not
    // written down. Steps of at most 0.4 put several peaks into the window of 1.5.
    std::uniform_real_distribution<double> step(0.05, 0.4);
    std::uniform_real_distribution<double> height(1.0, 100.0);
    std::vector<double> masses{995.0};
    while (masses.back() < 1010.0)
    {
        masses.push_back(masses.back() + step(random));
    }
    std::vector<double> intensities(masses.size());
    for (double& v : intensities)
    {
        v = height(random);
    }
    Scoring scoring;
    for (double first : {998.0, 1001.3, 1004.7})
    {
        const SPattern p = MidpointPattern(first, 1, {1.0, 0.8, 0.5});
        // Observed peaks right on the pattern so that the score is reached.
        std::vector<double> m = masses;
        std::vector<double> y = intensities;
        for (size_t k = 0; k < 3; ++k)
        {
            const double target = first + static_cast<double>(k) * kSpacing;
            const auto it = std::lower_bound(m.begin(), m.end(), target);
            // The position is taken before the insert, which invalidates the iterator, so that the
            // height lands at the same index in y. Isotope k is read at 2k, giving heights of 200,
            // 160 and 100.
            const size_t at = static_cast<size_t>(it - m.begin());
            m.insert(it, target);
            y.insert(y.begin() + static_cast<long>(at), 200.0 * p.intensities[2 * k]);
        }
        const uint32_t n = static_cast<uint32_t>(m.size());
        const std::vector<uint32_t> order = DescendingOrder(p.intensities);
        SPeakMatch out;
        scoring.ScorePeakMatch(m, y, y, 0.0, 1e9, n / 2, n, n, p.masses, p.intensities, order, false, 0.02,
                               1.0, out);
        ASSERT_GT(out.score, 0.0);
        // The plain form: the start lowered to the pattern, then one step
        // back over the lower bound, then every later peak up to the bound.
        const double c = p.masses[order[0]];
        // The search starts in the middle of the list, which may lie above the pattern, so the
        // start first has to come down to below the first pattern mass.
        uint32_t start = n / 2;
        while (start > 0 && m[start] >= p.masses[0] - 0.05)
        {
            --start;
        }
        uint32_t j0 = start;
        while (j0 > 0 && m[j0] > c - 0.75)
        {
            --j0;
        }
        // The loop stops on a peak at or below the lower bound, or at index 0. A peak strictly
        // below is stepped over; one exactly on the bound stays in.
        j0 += m[j0] < c - 0.75 ? 1u : 0u;
        uint32_t top = 0;
        uint32_t low = 0;
        for (uint32_t j = j0; j < n; ++j)
        {
            if (m[j] <= c + 0.75)
            {
                ++top;
                // The reciprocal of the scale is the observed height of a pattern entry of 1.0, so
                // peaks below 1.2 times that height count as low. A scale of 0.005 would put the
                // limit at 240.
                low += y[j] < 1.2 / out.leastSquaresScale ? 1u : 0u;
            }
        }
        EXPECT_EQ(out.topPeakCount, top);
        // The division is sound because an inserted peak sits exactly on c, so top is at least 1.
        EXPECT_DOUBLE_EQ(out.lowPeakFraction, static_cast<double>(low) / top);
    }
}

TEST(CollectCandidateShifts, SpacingMultiplesGrowWithTheMassOfTheTopPeak)
{
    Scoring scoring;
    struct SCase
    {
        double mass;
        int K;
    };
    for (const SCase c : {SCase{5000.0, 2}, SCase{12000.0, 4}, SCase{3000.0, 1}, SCase{7000.0, 3}})
    {
        const SPattern p = MidpointPattern(c.mass, 1, {1.0, 0.9, 0.5});
        std::vector<double> shifts;
        // The anchor is the window's only (and last) peak: no offsets, the
        // zero shift enters as the multiple t = 0.
        scoring.CollectCandidateShifts({c.mass}, p.masses, 0, 0, 0, 0, shifts);
        // K multiples on each side plus the zero shift make 2K + 1 values, 5 for mass 5000.0. The
        // check also guards the indexing below, which relies on ascending order with multiple t at
        // index t + K.
        ASSERT_EQ(shifts.size(), static_cast<size_t>(2 * c.K + 1)) << c.mass;
        for (int t = -c.K; t <= c.K; ++t)
        {
            EXPECT_NEAR(shifts[static_cast<size_t>(t + c.K)], t * kSpacing, 1e-9);
        }
    }
    // An offset within a tenth of a spacing of a multiple keeps the multiple
    // out; the window's last peak gives no offset.
    const SPattern p = MidpointPattern(3000.0, 1, {1.0, 0.9, 0.5});
    std::vector<double> shifts;
    // The peak at 3001.05 gives the offset 1.05, which is 0.048 from one spacing and so within the
    // limit of 0.1; the multiple 1.00235 is dropped in its favour. The last peak would have given
    // 3.0.
    scoring.CollectCandidateShifts({3000.0, 3001.05, 3003.0}, p.masses, 0, 0, 0, 2, shifts);
    ASSERT_EQ(shifts.size(), 3u);
    EXPECT_NEAR(shifts[0], -kSpacing, 1e-9);
    EXPECT_NEAR(shifts[1], 0.0, 1e-12);
    EXPECT_NEAR(shifts[2], 1.05, 1e-9);
}

TEST(FitPatternToPeaks, ReportsTheRefinedShiftAndMatchedPeaks)
{
    // Observed peaks 0.004 above a pattern placed 1.00235 below them: the
    // best candidate is one spacing up, refined by the mean deviation.
    const SPattern p = MidpointPattern(1499.0, 1, {1.0, 0.8, 0.4, 0.1});
    // A peak off the pattern comes first, so the anchor passed to the fit is index 1, the first
    // observed isotope peak.
    std::vector<double> masses{1497.3};
    std::vector<double> intensities{5.0};
    const double observedFirst = 1499.0 + kSpacing + 0.004;
    for (int k = 0; k < 3; ++k)
    {
        masses.push_back(observedFirst + k * kSpacing);
        intensities.push_back(100.0 * p.intensities[static_cast<size_t>(2 * k)]);
    }
    const std::vector<double> areas{1.0, 20.0, 16.0, 0.0};
    const std::vector<double> widths{0.05, 0.02, 0.04, 0.03};
    // The third isotope keeps its mass in the list but loses its intensity, which separates a peak
    // found at intensity 0 from one not found.
    intensities[3] = 0.0;
    Scoring scoring;
    SPatternFit fit;
    CIsotopePatternAttributes matched;
    ASSERT_EQ(scoring.FitPatternToPeaks(masses, intensities, intensities, &areas, &widths, 4, 0.0, 1e9, 0, 4,
                                        1, p.masses, p.intensities, false, 1.0, 0.02, 2.0, 3.0, fit, matched),
              0u);
    ASSERT_GT(fit.match.score, 0.0);
    // The unobserved fourth isotope weighs in with deviation 0.
    const double meanDeviation = 0.004 * 2.2 / 2.3;
    // The weights are the pattern intensities: 1.0 + 0.8 + 0.4 = 2.2 for the isotopes found, out
    // of 2.3 in total. The third counts as found despite its zero intensity. The result is about
    // 0.003826.
    EXPECT_NEAR(fit.match.meanDeviation, meanDeviation, 1e-9);
    EXPECT_NEAR(fit.shift, kSpacing + meanDeviation, 1e-9);
    // Matched: the two observed isotope peaks, the third of current
    // intensity 0 (area share 0), the fourth unobserved at its own mass.
    ASSERT_EQ(matched.MassesRef().size(), 4u);
    EXPECT_NEAR(matched.MassesRef()[0], masses[1], 1e-12);
    EXPECT_EQ(matched.IntensitiesRef()[0], 100.0);
    EXPECT_NEAR(matched.ExtraValuesRef()[0], 1.0 * 20.0 / 100.0, 1e-12);
    // Area and intensity are both 0 here, and a plain division would yield NaN.
    EXPECT_EQ(matched.ExtraValuesRef()[2], 0.0);
    // The fourth isotope is three spacings above the pattern's first mass, and the fitted shift
    // adds one more spacing plus the mean deviation.
    EXPECT_NEAR(matched.MassesRef()[3], 1499.0 + 4 * kSpacing + meanDeviation, 1e-9);
    EXPECT_EQ(matched.IntensitiesRef()[3], 0.0);
    // Unlike the mean deviation, the width is averaged over the isotopes found, so the divisor is
    // 2.2 and the unobserved fourth has no share.
    EXPECT_NEAR(fit.meanWidth, (0.02 * 1.0 + 0.04 * 0.8 + 0.03 * 0.4) / 2.2, 1e-12);
}

TEST(FitPatternToPeaks, ShortPatternsBadAnchorsAndAbsentColumns)
{
    Scoring scoring;
    SPatternFit fit;
    CIsotopePatternAttributes matched;
    // Preset to show that a pattern too short to fit returns 0 without touching the matched peaks.
    matched.SetMasses({42.0});
    EXPECT_EQ(scoring.FitPatternToPeaks({500.0}, {1.0}, {1.0}, nullptr, nullptr, 1, 0.0, 1e9, 0, 1, 0,
                                        {500.0}, {1.0}, false, 1.0, 0.01, 2.0, 3.0, fit, matched),
              0u);
    EXPECT_EQ(fit.match.score, 100.0);
    EXPECT_EQ(matched.MassesRef(), std::vector<double>{42.0});

    const SPattern p = MidpointPattern(500.0, 1, {1.0, 0.5});
    // The anchor index 1 lies outside a list of one peak, which gives return code 3; so does the
    // next call, where three pattern masses come with one intensity.
    EXPECT_EQ(scoring.FitPatternToPeaks({500.0}, {1.0}, {1.0}, nullptr, nullptr, 1, 0.0, 1e9, 0, 1, 1,
                                        p.masses, p.intensities, false, 1.0, 0.01, 2.0, 3.0, fit, matched),
              3u);
    EXPECT_EQ(scoring.FitPatternToPeaks({500.0}, {1.0}, {1.0}, nullptr, nullptr, 1, 0.0, 1e9, 0, 1, 0,
                                        p.masses, {1.0}, false, 1.0, 0.01, 2.0, 3.0, fit, matched),
              3u);

    // Without areas and widths: mean width 0, the areas left as they were.
    const std::vector<double> masses{500.0, 500.0 + kSpacing};
    const std::vector<double> intensities{100.0, 50.0};
    // With no area column this old value survives next to two newly written masses, so a caller
    // that reuses the object must not take it for an area of the current fit.
    matched.SetExtraValues({7.0});
    ASSERT_EQ(scoring.FitPatternToPeaks(masses, intensities, intensities, nullptr, nullptr, 2, 0.0, 1e9, 0, 2,
                                        0, p.masses, p.intensities, false, 1.0, 0.01, 2.0, 3.0, fit, matched),
              0u);
    ASSERT_GT(fit.match.score, 0.0);
    EXPECT_EQ(fit.meanWidth, 0.0);
    EXPECT_EQ(matched.ExtraValuesRef(), std::vector<double>{7.0});
    // Two isotopes from three pattern entries: the zero midpoint is not reported as a matched
    // peak.
    EXPECT_EQ(matched.MassesRef().size(), 2u);
}
