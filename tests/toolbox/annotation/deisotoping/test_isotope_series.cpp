/*
 * Checks how isotope series are found, grouped and used, on synthetic peak lists whose right
 * answer is known from how they were built. The series finder is compared with a slow reference
 * written here, which tests membership against the whole open series. Further tests cover the
 * linking of series into groups, the estimate of the spacing tolerance from peak pairs, and the
 * noise estimate that rests on finder and grouping together. Small builders produce ascending
 * masses with parallel intensity and signal-to-noise columns, and every index in a test refers to
 * that order.
 */
#include "toolbox/annotation/deisotoping/IsotopeSeries.h"
#include "toolbox/annotation/deisotoping/PatternWorkspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

using namespace KORU::QOR;

namespace
{

// Distance between neighbouring isotope peaks at charge 1. At charge z the peaks lie kSpacing / z
// apart, so charge 2 gives 0.501175.
constexpr double kSpacing = 1.00235;

// Each mass is computed from the first one, not from its predecessor, so rounding errors do not
// add up along a long series.
std::vector<double> Spaced(double first, double step, size_t count)
{
    std::vector<double> masses;
    for (size_t k = 0; k < count; ++k)
    {
        masses.push_back(first + static_cast<double>(k) * step);
    }
    return masses;
}

// The finder with the plain member test: every member of the open series
// is compared with the peak.
void PlainFindIsotopeSeries(const std::vector<double>& m, uint32_t first, uint32_t last, double tol,
                            bool relative, uint32_t zMin, uint32_t zMax, uint32_t minLength,
                            CIsotopeSeriesList& out)
{
    // A relative tolerance is multiplied by the sum of two masses further down, hence 5e-7 and not
    // 1e-6: half a ppm of the sum is one ppm of the mean. With tol 12 and two masses near 500, e
    // is 6e-6 and the allowed deviation 1000 * 6e-6 = 0.006.
    const double e = relative ? tol * 5e-7 : tol;
    const double ratio = (1 + e) / (1 - e);
    for (uint32_t z = zMin; z <= zMax; ++z)
    {
        const double step = kSpacing / z;
        // The marks start afresh for every charge, so a peak may serve several charges but only
        // one series of each.
        std::vector<bool> taken(m.size(), false);
        bool productive = true;
        // A pass collects one open series at a time, and interleaved series need further passes.
        // The loop ends because every productive pass marks at least two more peaks as taken.
        while (productive)
        {
            productive = false;
            // Ordered, so the last element is the heaviest member and the recorded peaks come out
            // ascending.
            std::set<uint32_t> S;
            // Ends the open series. A series that is too short is not recorded, but its peaks are
            // still marked as taken and cannot join a later series of this charge. Only a recorded
            // series asks for another pass.
            auto close = [&]()
            {
                if (S.size() >= std::max<uint32_t>(minLength, 2))
                {
                    CIsotopeSeries s;
                    s.m_uCharge = z;
                    for (uint32_t k : S)
                    {
                        s.m_vPeaks.push_back(k);
                        s.m_vMasses.push_back(m[k]);
                    }
                    out.m_vSeries.push_back(s);
                    productive = true;
                }
                for (uint32_t k : S)
                {
                    taken[k] = true;
                }
                S.clear();
            };
            for (uint32_t i = first; i < last; ++i)
            {
                if (taken[i])
                {
                    continue;
                }
                if (!S.empty())
                {
                    const uint32_t k = *S.rbegin();
                    // Furthest distance from the heaviest member at which a peak can still
                    // continue the series: one step plus the tolerance.
                    const double limit = relative ? (m[k] + m[i]) * e + step : step + e;
                    if (m[i] - m[k] > limit)
                    {
                        close();
                        // The peak that ends a series does not open the next one in the same pass.
                        // It stays free, and only a later pass can start from it.
                        continue;
                    }
                    bool member = false;
                    for (uint32_t s : S)
                    {
                        // The distance to a member is compared with the tolerance alone, without
                        // the step: the peak must be a member itself or lie practically on top of
                        // one. Only such peaks may extend the series.
                        member = member || (relative ? std::fabs(m[i] - m[s]) < (m[s] + m[i]) * e
                                                     : std::fabs(m[i] - m[s]) < e);
                    }
                    if (!member)
                    {
                        continue;
                    }
                }
                // The window for the next peak solves |m[j] - m[i] - step| <= (m[i] + m[j]) * e
                // for m[j]. The tolerance depends on m[j] too, which is where the ratio and the
                // divisions by 1 + e and 1 - e come from. In the absolute case it is simply step
                // plus or minus e.
                const double lo = relative ? m[i] / ratio + step / (1 + e) : m[i] + step - e;
                const double hi = relative ? m[i] * ratio + step / (1 - e) : m[i] + step + e;
                for (uint32_t j = i + 1; j < last; ++j)
                {
                    if (taken[j])
                    {
                        continue;
                    }
                    if (m[j] > hi)
                    {
                        // The masses ascend, so no later peak can fall back into the window.
                        break;
                    }
                    if (m[j] < lo)
                    {
                        continue;
                    }
                    // The start peak enters only together with a partner, so a peak without a
                    // successor never opens a series. Repeated insertions have no effect on the
                    // set.
                    S.insert(i);
                    S.insert(j);
                }
            }
            // A series that reaches the end of the range meets no gap that would close it.
            close();
        }
    }
}

} // namespace

TEST(FindIsotopeSeries, RefusesEmptyRangesAndChargeRanges)
{
    CPatternWorkspace workspace;
    CIsotopeSeriesList list;
    const std::vector<double> masses = Spaced(500.0, kSpacing, 20);
    // First above last, then lowest charge above highest: both give code 3 and leave the list
    // empty.
    EXPECT_EQ(workspace.FindIsotopeSeries(masses, 5, 4, 0.01, false, 1, 3, 2, false, list), 3);
    EXPECT_EQ(workspace.FindIsotopeSeries(masses, 0, 19, 0.01, false, 4, 3, 2, false, list), 3);
    EXPECT_TRUE(list.m_vSeries.empty());
}

TEST(FindIsotopeSeries, TheLastPeakTakesNoPartAndPeaksServeSeveralCharges)
{
    // Twenty peaks half a spacing apart: charge 2 links all but the last,
    // charge 1 every second peak in two passes.
    const std::vector<double> masses = Spaced(500.0, kSpacing / 2, 20);
    CPatternWorkspace workspace;
    CIsotopeSeriesList list;
    // Index 19 is the exclusive end, so peaks 0 to 18 count. At charge 1 the first pass takes the
    // ten even peaks and the second the nine odd ones, just enough for the minimal length of 9.
    // Were the end inclusive, peak 19 would join the odd series.
    ASSERT_EQ(workspace.FindIsotopeSeries(masses, 0, 19, 0.005, false, 1, 2, 9, false, list), 0);
    ASSERT_EQ(list.m_vSeries.size(), 3u);
    EXPECT_EQ(list.m_vSeries[0].m_uCharge, 1u);
    EXPECT_EQ(list.m_vSeries[0].m_vPeaks, (std::vector<uint32_t>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
    EXPECT_EQ(list.m_vSeries[1].m_vPeaks, (std::vector<uint32_t>{1, 3, 5, 7, 9, 11, 13, 15, 17}));
    EXPECT_EQ(list.m_vSeries[2].m_uCharge, 2u);
    EXPECT_EQ(list.m_vSeries[2].m_vPeaks.size(), 19u);
    EXPECT_EQ(list.m_vSeries[2].m_vPeaks.back(), 18u);
    // A series shorter than the minimal length is not recorded.
    CIsotopeSeriesList none;
    // Charge 2 links 19 peaks, one short of the required 20.
    workspace.FindIsotopeSeries(masses, 0, 19, 0.005, false, 2, 2, 20, false, none);
    EXPECT_TRUE(none.m_vSeries.empty());
}

TEST(FindIsotopeSeries, AgreesWithThePlainMemberTest)
{
    // The fixed seed makes the list the same on every run with the same standard library.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(-0.004, 0.004);
    std::uniform_real_distribution<double> noise(400.0, 700.0);
    std::vector<double> masses;
    for (int z = 1; z <= 3; ++z)
    {
        for (int k = 0; k < 40; ++k)
        {
            // Three ladders start at 470, 540 and 610 for charges 1 to 3. Two neighbours can
            // deviate by up to 0.008 from their spacing, more than the tolerance of 0.006, so
            // ladders may also break, and the noise peaks add false partners.
            masses.push_back(400.0 + 70.0 * z + k * kSpacing / z + jitter(random));
        }
    }
    for (int k = 0; k < 200; ++k)
    {
        masses.push_back(noise(random));
    }
    std::sort(masses.begin(), masses.end());
    const uint32_t last = static_cast<uint32_t>(masses.size() - 1);
    for (const bool relative : {false, true})
    {
        // At the masses used here, 12 ppm is about 0.006 to 0.008, so both modes meet similarly
        // hard decisions.
        const double tol = relative ? 12.0 : 0.006;
        CPatternWorkspace workspace;
        CIsotopeSeriesList fast;
        CIsotopeSeriesList plain;
        workspace.FindIsotopeSeries(masses, 0, last, tol, relative, 1, 4, 10, false, fast);
        PlainFindIsotopeSeries(masses, 0, last, tol, relative, 1, 4, 10, plain);
        ASSERT_EQ(fast.m_vSeries.size(), plain.m_vSeries.size()) << relative;
        // Two empty lists would agree as well and prove nothing.
        ASSERT_FALSE(fast.m_vSeries.empty());
        for (size_t s = 0; s < fast.m_vSeries.size(); ++s)
        {
            EXPECT_EQ(fast.m_vSeries[s].m_uCharge, plain.m_vSeries[s].m_uCharge);
            EXPECT_EQ(fast.m_vSeries[s].m_vPeaks, plain.m_vSeries[s].m_vPeaks);
        }
    }
}

namespace
{

// The peak numbers start at 0 in every series and do not refer to a common list. In the grouping
// tests, series therefore differ only by charge and masses.
CIsotopeSeries Series(uint32_t z, std::vector<double> masses)
{
    CIsotopeSeries s;
    s.m_uCharge = z;
    s.m_vMasses = std::move(masses);
    for (uint32_t k = 0; k < s.m_vMasses.size(); ++k)
    {
        s.m_vPeaks.push_back(k);
    }
    return s;
}

} // namespace

TEST(GroupSeries, LinksSameChargeSeriesAcrossWholeSpacingGaps)
{
    CIsotopeSeriesList list;
    // The old entry shows that the output is cleared even when a single series yields no group.
    std::vector<std::vector<uint32_t>> groups{{9}};
    list.m_vSeries = {Series(1, Spaced(500.0, kSpacing, 5))};
    list.GroupSeries(0.01, false, 3, kSpacing, groups);
    EXPECT_TRUE(groups.empty());

    // A continues after a gap of 3 spacings (linked); B overlaps A (not
    // linked); C has another charge.
    const std::vector<double> a = Spaced(500.0, kSpacing, 5);
    // The second and fourth series start at the same mass, three spacings after the end of the
    // first, so only the charge keeps the fourth out of the group. Series without a link still
    // form groups of their own.
    list.m_vSeries = {Series(1, a), Series(1, Spaced(a.back() + 3 * kSpacing, kSpacing, 5)),
                      Series(1, Spaced(502.0, kSpacing, 5)),
                      Series(2, Spaced(a.back() + 3 * kSpacing, kSpacing / 2, 5))};
    list.GroupSeries(0.01, false, 3, kSpacing, groups);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(groups[1], std::vector<uint32_t>{2});
    EXPECT_EQ(groups[2], std::vector<uint32_t>{3});

    // A gap of 5 spacings is too long for a maximal gap of 3.
    list.m_vSeries = {Series(1, a), Series(1, Spaced(a.back() + 5 * kSpacing, kSpacing, 5))};
    list.GroupSeries(0.01, false, 3, kSpacing, groups);
    EXPECT_EQ(groups.size(), 2u);
}

TEST(GroupSeries, ADenseLinkGraphEndsAndListsEachSeriesOnce)
{
    // Sixty two-peak series one spacing apart: each links to the next two,
    // so the paths from the first number in the billions.
    CIsotopeSeriesList list;
    for (int k = 0; k < 60; ++k)
    {
        // Series k covers positions 2k and 2k + 1. The next series starts 1 spacing after its end,
        // the one after that 3 spacings, and the third 5, beyond the maximal gap of 3. Visiting
        // each series once keeps the work small; following every path would not finish in
        // reasonable time.
        list.m_vSeries.push_back(Series(1, {500.0 + 2 * k * kSpacing, 500.0 + (2 * k + 1) * kSpacing}));
    }
    std::vector<std::vector<uint32_t>> groups;
    list.GroupSeries(0.01, false, 3, kSpacing, groups);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 60u);
    // The size alone could hide a series listed twice in place of another, so the distinct numbers
    // are counted too.
    const std::set<uint32_t> distinct(groups[0].begin(), groups[0].end());
    EXPECT_EQ(distinct.size(), 60u);
    EXPECT_EQ(groups[0][0], 0u);
    EXPECT_EQ(groups[0][1], 1u);
}

namespace
{

// Pairs of peaks of charge 1, ten mass units apart, deviating by the given
// values from the isotope spacing.
struct SPairs
{
    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<double> sn;
};

SPairs Pairs(const std::vector<double>& deviations, double snFirst, double snSecond)
{
    SPairs p;
    for (size_t k = 0; k < deviations.size(); ++k)
    {
        const double m = 300.0 + 10.0 * static_cast<double>(k);
        // For k = 0 and deviation 1e-4 the pair is 300 and 301.00245. Ten units between pairs keep
        // peaks of different pairs from being matched.
        p.masses.insert(p.masses.end(), {m, m + kSpacing + deviations[k]});
        p.intensities.insert(p.intensities.end(), {100.0, 60.0});
        p.sn.insert(p.sn.end(), {snFirst, snSecond});
    }
    return p;
}

double Estimate(const SPairs& p, int& result)
{
    CPatternWorkspace workspace;
    // Starts at an impossible value, so an expected 0.0 proves that a refusal writes the
    // tolerance.
    double tolerance = -1.0;
    // Here the last index is inclusive, unlike in the series finder: thirty pairs are only reached
    // when the final peak counts. For an empty list size() - 1 wraps round and the cast gives -1,
    // an empty range.
    result = workspace.EstimateSpacingTolerance(
        p.masses, p.intensities, p.sn, 0, static_cast<int32_t>(p.masses.size() - 1), false, 4, tolerance);
    return tolerance;
}

std::vector<double> Alternating(size_t n, double mean, double sd)
{
    std::vector<double> d;
    for (size_t k = 0; k < n; ++k)
    {
        // For even n the mean is exact and the spread about it equals sd, so the expected
        // tolerance can be written down directly.
        d.push_back(mean + (k % 2 == 0 ? sd : -sd));
    }
    return d;
}

} // namespace

TEST(EstimateSpacingTolerance, NeedsThirtyCleanPairsWithEnoughSignal)
{
    int result = 0;
    // One pair short of thirty is refused with code 2 and tolerance 0. In the next case there are
    // enough pairs, but a stronger peak at exactly 5.0 is not enough signal. With 5.1 and 2.1, in
    // either order, the pairs count and the result is 3 * 1e-4.
    EXPECT_EQ(Estimate(Pairs(Alternating(29, 0.0, 1e-4), 10.0, 10.0), result), 0.0);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(Estimate(Pairs(Alternating(30, 0.0, 1e-4), 5.0, 4.0), result), 0.0);
    EXPECT_EQ(result, 2);
    EXPECT_NEAR(Estimate(Pairs(Alternating(30, 0.0, 1e-4), 5.1, 2.1), result), 3e-4, 1e-9);
    EXPECT_EQ(result, 0);
    EXPECT_NEAR(Estimate(Pairs(Alternating(30, 0.0, 1e-4), 2.1, 5.1), result), 3e-4, 1e-9);
    EXPECT_EQ(Estimate(Pairs({}, 10.0, 10.0), result), 0.0);
    EXPECT_EQ(result, 2);
}

TEST(EstimateSpacingTolerance, ASharedBiasIsTrimmedAboutTheMeanAndCovered)
{
    struct SCase
    {
        size_t pairs;
        double bias;
        double sd;
    };
    // The cases with sd 0 have deviations equal but for the rounding of their
    // masses: their spread is 0, so the trim must keep every pair.
    for (const SCase c : {SCase{40, 0.0, 1e-4}, SCase{40, 2e-4, 1e-4}, SCase{40, 5e-4, 1e-4},
                          SCase{40, 3e-4, 0.0}, SCase{40, 2e-4, 0.0}, SCase{60, 3e-4, 0.0},
                          SCase{30, 7e-4, 0.0}, SCase{40, 7e-4, 0.0}, SCase{60, 7e-4, 0.0}})
    {
        int result = 0;
        const double tolerance =
            Estimate(Pairs(Alternating(c.pairs, c.bias, c.sd), 10.0, 10.0), result);
        EXPECT_EQ(result, 0) << c.pairs << " pairs, bias " << c.bias;
        // The tolerance is three times the root mean square deviation from the nominal spacing,
        // not from the mean. Bias 2e-4 and sd 1e-4 give 3 * sqrt(5e-8) = 6.7e-4. The trim must go
        // about the mean: with bias 5e-4, a trim at 2.5 spreads about zero would discard every
        // pair.
        EXPECT_NEAR(tolerance, 3.0 * std::sqrt(c.sd * c.sd + c.bias * c.bias), 1e-9)
            << c.pairs << " pairs, bias " << c.bias;
        // Every deviation lies within the tolerance.
        EXPECT_GE(tolerance, c.bias + c.sd) << c.pairs << " pairs, bias " << c.bias;
    }
}

TEST(EstimateSpacingTolerance, ASingleDeviationOffByRoundingIsKept)
{
    // 29 pairs share one deviation and the 30th differs from it by one unit
    // of the last digit of its masses: all 30 are the same deviation, and a
    // trim at 2.5 spreads would drop the 30th.
    std::vector<double> deviations(30, 2e-4);
    SPairs p = Pairs(deviations, 10.0, 10.0);
    // Moves the second peak of the last pair, near 591, up by about 1e-13. Dropping that pair
    // would leave 29, too few for an estimate, so the result would be code 2 and not 3 * 2e-4 =
    // 6e-4.
    p.masses.back() = std::nextafter(p.masses.back(), 1e9);
    int result = 0;
    EXPECT_NEAR(Estimate(p, result), 6e-4, 1e-9);
    EXPECT_EQ(result, 0);
}

TEST(EstimateSpacingTolerance, PeaksNextToAStrongNeighbourAreNoMaxima)
{
    // The first peak of every pair has a neighbour 0.05 below with 90 % of
    // its intensity: no pair.
    SPairs p = Pairs(Alternating(30, 0.0, 1e-4), 10.0, 10.0);
    SPairs q;
    for (size_t k = 0; k < p.masses.size(); k += 2)
    {
        // The neighbour goes in front of its peak to keep the masses ascending. All
        // signal-to-noise values are high, so the refusal comes from the neighbour and not from
        // weak signal.
        q.masses.insert(q.masses.end(), {p.masses[k] - 0.05, p.masses[k], p.masses[k + 1]});
        q.intensities.insert(q.intensities.end(), {90.0, 100.0, 60.0});
        q.sn.insert(q.sn.end(), {10.0, 10.0, 10.0});
    }
    int result = 0;
    EXPECT_EQ(Estimate(q, result), 0.0);
    EXPECT_EQ(result, 2);
}

namespace
{

// The 1/3 percentile by the nearest rank: the k-th smallest,
// k = trunc(n / 3 + 0.5), at least 1.
double LowerThird(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // 101 values give trunc(33.67 + 0.5) = 34, 52 values give trunc(17.83) = 17. The lower bound
    // of 1 keeps k - 1 from wrapping round for a single value; the list must not be empty.
    const size_t k = std::max<size_t>(1, static_cast<size_t>(static_cast<double>(values.size()) / 3.0 + 0.5));
    return values[k - 1];
}

} // namespace

TEST(ReestimateSeriesNoise, LongGroupsAreAssignedWindowByWindow)
{
    // The lengths lie around the window size: 20 is too short to be used, 100 and 101 fit into one
    // window, and 102 is the first length that needs a second.
    for (const size_t n : {size_t{20}, size_t{100}, size_t{101}, size_t{102}})
    {
        // n peaks of one series, a second series of 20 (one series alone
        // forms no group) and a last, unused peak far away.
        std::vector<double> masses = Spaced(200.0, kSpacing, n);
        const std::vector<double> second = Spaced(600.0, kSpacing, 20);
        masses.insert(masses.end(), second.begin(), second.end());
        masses.push_back(900.0);
        const size_t total = masses.size();
        std::vector<double> intensities;
        for (size_t k = 0; k < total; ++k)
        {
            // 37 and 101 share no factor, so the first 101 intensities are the values 10 to 110,
            // each once and in mixed order. Windows over different peaks thus tend to have
            // different percentiles.
            intensities.push_back(10.0 + static_cast<double>((k * 37) % 101));
        }
        // A computed ratio is positive here, so -1 marks the entries that were not touched.
        std::vector<double> sn(total, -1.0);
        CPatternWorkspace workspace;
        ASSERT_EQ(workspace.ReestimateSeriesNoise(masses, intensities, sn, 0,
                                                  static_cast<uint32_t>(total - 1), 0.01, false, 1, 1),
                  0);
        // The short group keeps its values.
        for (size_t k = n; k < total; ++k)
        {
            EXPECT_EQ(sn[k], -1.0) << n;
        }
        if (n < 30)
        {
            // Shorter than the minimal series length: unchanged.
            EXPECT_EQ(sn[0], -1.0);
            continue;
        }
        std::vector<double> expected(n);
        if (n <= 101)
        {
            const double q = LowerThird(
                std::vector<double>(intensities.begin(), intensities.begin() + static_cast<long>(n)));
            for (size_t k = 0; k < n; ++k)
            {
                expected[k] = intensities[k] / q;
            }
        }
        else
        {
            // The windows cover peaks 0 to 100 and 50 to 101, with the second cut off at the end
            // of the series. Their nominal centres are 50 and 100, and each peak takes the noise
            // of the nearer one; peak 75, halfway between, already belongs to the second.
            const double q0 = LowerThird(std::vector<double>(intensities.begin(), intensities.begin() + 101));
            const double q1 =
                LowerThird(std::vector<double>(intensities.begin() + 50, intensities.begin() + 102));
            for (size_t k = 0; k < n; ++k)
            {
                expected[k] = intensities[k] / (k < 75 ? q0 : q1);
            }
        }
        for (size_t k = 0; k < n; ++k)
        {
            EXPECT_DOUBLE_EQ(sn[k], expected[k]) << n << " " << k;
        }
    }
}

TEST(ReestimateSeriesNoise, PassesOnTheFindersRefusal)
{
    CPatternWorkspace workspace;
    std::vector<double> sn{1.0, 2.0};
    // First index 1 and last index 0 form an empty range. The finder's code 3 comes back
    // unchanged, and the signal-to-noise values keep their contents.
    EXPECT_EQ(workspace.ReestimateSeriesNoise({500.0, 501.0}, {1.0, 1.0}, sn, 1, 0, 0.01, false, 1, 30), 3);
    EXPECT_EQ(sn, (std::vector<double>{1.0, 2.0}));
}
