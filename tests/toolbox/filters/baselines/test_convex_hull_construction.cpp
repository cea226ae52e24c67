// The convex-hull construction: the linear-time walk and the unrolled
// refinement against the plain scan and recursion on small inputs, the
// zero-run and padding rules, the anchors and their thinning.
#include "HullOracle.h"
#include "toolbox/filters/baselines/ConvexHull.h"

#include "BaseLineTestSupport.h"
#include "tests/support/OmpThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;
using std::size_t;
using KORU::TEST::FILTERS::CHullOracle;
using KORU::TEST::FILTERS::ThinAnchorsByScan;

namespace
{

// Small sequences of the shapes that decide the walk: noise, small integers
// (exact ties and zero runs), a flat run, steps, a NaN.
std::vector<std::vector<double>> SmallSequences()
{
    // The fixed seed gives each caller the same sequences, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> real(-2.0, 5.0);
    std::uniform_int_distribution<int> small(0, 3);
    std::vector<std::vector<double>> out;
    for (int trial = 0; trial < 300; ++trial)
    {
        // Lengths cycle through 3 to 39, which keeps the slow reference scans affordable while
        // still reaching the shortest inputs.
        const size_t n = 3 + static_cast<size_t>(trial % 37);
        std::vector<double> y(n);
        for (double& v : y)
        {
            v = trial % 3 == 0 ? real(random) : static_cast<double>(small(random));
        }
        if (trial % 10 == 0)
        {
            // The zeros cover indexes 0 to n / 2 - 1, so the NaN written below at n / 2 survives
            // and follows the run directly when both apply. Trial 170 has 25 points: zeros at 0 to
            // 11 and the NaN at 12.
            std::fill(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n / 2), 0.0);
        }
        if (trial % 17 == 0)
        {
            y[n / 2] = std::numeric_limits<double>::quiet_NaN();
        }
        out.push_back(std::move(y));
    }
    out.push_back(std::vector<double>(12, 4.0));
    // This one has a leading zero run, a second run inside the data and a single peak between
    // them, so a rule meant for the leading run can be told from one that passes over zeros
    // anywhere.
    out.push_back({0.0, 0.0, 0.0, 5.0, 0.0, 0.0, 1.0});
    return out;
}


// Both vectors equal, NaN equal to NaN.
void ExpectSameValues(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // The size check has to stop the helper, because the loop indexes both vectors by the length
    // of the first. It ends only this helper, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k)
    {
        // NaN compares unequal to itself, so a plain equality check would fail exactly where both
        // sides agree.
        if (std::isnan(expected[k]))
        {
            EXPECT_TRUE(std::isnan(actual[k])) << k;
        }
        else
        {
            EXPECT_EQ(actual[k], expected[k]) << k;
        }
    }
}

std::vector<std::pair<double, double>> SortedPairs(const std::vector<double>& hx, const std::vector<double>& hy)
{
    std::vector<std::pair<double, double>> pairs;
    for (size_t k = 0; k < hx.size(); ++k)
    {
        pairs.emplace_back(hx[k], std::isnan(hy[k]) ? -1e300 : hy[k]);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

TEST(ConvexHullWalk, SuccessorsAreTheScansLeastSlopeWithTheFirstOfEqualSlopes)
{
    for (const auto& y : SmallSequences())
    {
        std::vector<double> xe;
        std::vector<double> ye;
        const auto last = static_cast<int32_t>(y.size()) - 1;
        BuildExtendedSequence(Axis(y.size(), 100.0, 0.5), y, 0, last, EHullForm::Recursive, xe, ye);
        const std::vector<int32_t> next = LowerHullSuccessors(ye);
        // The end is taken from the extended sequence, not from y, so the padding points are
        // checked as starting positions and as successors too.
        const auto end = static_cast<int32_t>(ye.size()) - 1;
        for (int32_t s = 0; s <= end; ++s)
        {
            ASSERT_EQ(next[static_cast<size_t>(s)], CHullOracle::ScanNext(ye, s, end)) << "position " << s;
        }
    }
}

// Sequences whose hulls cross block bounds in every way: the small shapes,
// noise over a sloped floor with peaks, a bowl (every point a hull vertex),
// a cap (only the ends), a staircase of exact ties, and non-finite points
// and values whose slopes pass the slope ceiling.
std::vector<std::vector<double>> BlockSequences()
{
    std::vector<std::vector<double>> out = SmallSequences();
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    const size_t n = 3000;
    std::vector<double> spectrum(n);
    std::vector<double> bowl(n);
    std::vector<double> cap(n);
    std::vector<double> stairs(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i);
        // The floor falls from 50 to about 38, and every 397 points a block of six stands 80
        // higher. The hull has to follow the noisy floor and pass beneath those blocks.
        spectrum[i] = 50.0 - 0.004 * t + noise(random) + (i % 397 < 6 ? 80.0 : 0.0);
        bowl[i] = (t - 1500.0) * (t - 1500.0) * 1e-3;
        cap[i] = -bowl[i];
        // Both operations are on integers: seven equal points per step, five steps, then back to
        // 0. Equal slopes are therefore exact ties, which is where the two tie rules give
        // different successors.
        stairs[i] = static_cast<double>((i / 7) % 5);
    }
    out.push_back(spectrum);
    out.push_back(bowl);
    out.push_back(cap);
    out.push_back(stairs);
    std::vector<double> odd = spectrum;
    odd[5] = std::numeric_limits<double>::infinity();
    // The NaN and the negative infinity are neighbours, so a slope between two non-finite points
    // occurs as well as slopes from finite points to them.
    odd[1200] = std::numeric_limits<double>::quiet_NaN();
    odd[1201] = -std::numeric_limits<double>::infinity();
    odd[2999] = 1e300;
    odd[2000] = -1e300;
    out.push_back(odd);
    return out;
}

TEST(ConvexHullWalk, SuccessorsFromBlocksEqualTheOnePassForEveryBlockCount)
{
    for (const auto& ye : BlockSequences())
    {
        const auto n = static_cast<int32_t>(ye.size());
        for (const bool farthestOfEqual : {false, true})
        {
            // One block is the single pass and serves as the reference, computed separately for
            // each tie rule because the successors may differ between them.
            const std::vector<int32_t> expected = LowerHullSuccessorsInBlocks(ye, farthestOfEqual, 1);
            // The count n gives each point a block of its own. For the short sequences, counts
            // such as 64 exceed the number of points, so surplus blocks must not change the result
            // either.
            for (const int32_t blocks : {2, 3, 4, 7, 13, 64, n})
            {
                EXPECT_EQ(LowerHullSuccessorsInBlocks(ye, farthestOfEqual, blocks), expected)
                    << "points " << n << " blocks " << blocks << " farthest " << farthestOfEqual;
            }
        }
    }
}

struct SFormCase
{
    EHullForm form;
    int32_t longSegmentLimit;
    int32_t archWidth;
};

TEST(ConvexHullConstruction, HullPointsEqualThePlainScanAndRecursionInEveryForm)
{
    // The arch widths 3, 255 and 1203 are what HullArchWidth gives for stiffness 0, 0.8 and 1. The
    // small segment limits make even these short sequences pass the limit, so both sides of that
    // choice are exercised.
    const SFormCase cases[] = {
        {EHullForm::Simple, 0, 255},    {EHullForm::Simple, 0, 3},     {EHullForm::Recursive, 0, 255},
        {EHullForm::Recursive, 3, 255}, {EHullForm::Recursive, 2, 3},  {EHullForm::Stacked, 0, 255},
        {EHullForm::Stacked, 4, 1203},  {EHullForm::Stacked, 1, 3},
    };
    for (const SFormCase& c : cases)
    {
        for (const auto& y : SmallSequences())
        {
            const std::vector<double> x = Axis(y.size(), 100.0, 0.5);
            const auto last = static_cast<int32_t>(y.size()) - 1;
            // Longer sequences start at index 1, so that the interval and the data do not begin at
            // the same point; mixing up the two would go unnoticed with a start of 0.
            const int32_t first = y.size() > 6 ? 1 : 0;
            CConvexHullConstruction hull;
            hull.SetCurvatureDivisor(4000.0);
            hull.SetLongSegmentLimit(c.longSegmentLimit);
            std::vector<double> hx;
            std::vector<double> hy;
            hull.BuildHullPoints(x, y, first, last, c.archWidth, c.form, hx, hy);

            // The oracle knows no stacked form. The recursive one stands in for it, since both
            // must find the same points.
            const EHullForm oracleForm = c.form == EHullForm::Stacked ? EHullForm::Recursive : c.form;
            CHullOracle oracle(4000.0, c.longSegmentLimit, oracleForm);
            std::vector<double> ox;
            std::vector<double> oy;
            oracle.Build(x, y, first, last, c.archWidth, ox, oy);
            if (c.form == EHullForm::Stacked)
            {
                // The stacked form is held to x order and to the same set of points, while the
                // order among points of equal x is left open. The other forms must match the
                // oracle position by position.
                EXPECT_TRUE(std::is_sorted(hx.begin(), hx.end()));
                EXPECT_EQ(SortedPairs(hx, hy), SortedPairs(ox, oy));
            }
            else
            {
                ExpectSameValues(hx, ox);
                ExpectSameValues(hy, oy);
            }
        }
    }
}

TEST(ConvexHullConstruction, FlatSpectrumMakesEveryIntervalPointAHullPointAndAnAnchor)
{
    const std::vector<double> y(30, 7.5);
    const std::vector<double> x = Axis(y.size(), 100.0, 0.5);
    for (const EHullForm form : {EHullForm::Simple, EHullForm::Recursive, EHullForm::Stacked})
    {
        CConvexHullConstruction hull;
        hull.SetCurvatureDivisor(4000.0);
        // With 30 points the limit is 30 / 8 = 3 by integer division, the same eighth of the data
        // that the longer tests use.
        hull.SetLongSegmentLimit(static_cast<int32_t>(y.size() / 8));
        std::vector<double> hx;
        std::vector<double> hy;
        hull.BuildHullPoints(x, y, 0, 29, 255, form, hx, hy);
        for (const double xi : x)
        {
            EXPECT_NE(std::find(hx.begin(), hx.end(), xi), hx.end()) << xi;
        }
        // The check covers the whole hull, so any padding points in it must carry the flat height
        // too and not some other filler.
        EXPECT_TRUE(std::all_of(hy.begin(), hy.end(), [](double v) { return v == 7.5; }));
        std::vector<double> bx;
        std::vector<double> by;
        CConvexHullConstruction::BuildAnchors(hx, hy, {x[0], x[0], x[29], x[29]}, bx, by);
        EXPECT_EQ(bx.front(), x[0]);
        EXPECT_TRUE(std::all_of(by.begin(), by.end(), [](double v) { return v == 7.5; }));
    }
}

TEST(ConvexHullConstruction, LeadingZeroRunIsPassedOverAndZeroEdgesArchHighInTheExtendedForm)
{
    // Nine zeros, a bump between two zeros, then a rise.
    std::vector<double> y{0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 2, 3, 4, 5};
    const std::vector<double> x = Axis(y.size(), 100.0, 0.5);
    // Each call builds a new construction, so the two forms are compared under the same settings
    // with nothing carried over.
    const auto hullOf = [&](EHullForm form) {
        CConvexHullConstruction hull;
        hull.SetCurvatureDivisor(4000.0);
        hull.SetLongSegmentLimit(100);
        std::vector<double> hx;
        std::vector<double> hy;
        hull.BuildHullPoints(x, y, 0, static_cast<int32_t>(y.size()) - 1, 255, form, hx, hy);
        return std::make_pair(hx, hy);
    };
    for (const EHullForm form : {EHullForm::Simple, EHullForm::Recursive})
    {
        const auto [hx, hy] = hullOf(form);
        ASSERT_GE(hx.size(), 2u);
        // The walk starts at the run's last zero: the first padding point
        // comes first, no zero of the run before the bump follows it.
        EXPECT_EQ(hx[0], x[0] - 100 * 0.5);
        // x[7] is 103.5, so the earliest point allowed here is x[8] = 104, the last zero of the
        // run.
        EXPECT_GT(hx[1], x[7]);
        const bool bumpKept = std::find(hx.begin(), hx.end(), x[9]) != hx.end();
        // c = (0 + 0) / D is 0 in the simple form, so the arch is the edge
        // and the bump above it stays out; the extended form's 100000.0
        // takes it in.
        EXPECT_EQ(bumpKept, form == EHullForm::Recursive);
    }
}

TEST(ConvexHullConstruction, StackedFormGivesTheRecursiveFormsAnchors)
{
    std::mt19937 random(13);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<double> y(3000);
    for (std::size_t i = 0; i < y.size(); ++i)
    {
        const double t = static_cast<double>(i);
        const double peak = 900.0 * std::exp(-0.5 * std::pow((t - 1200.0) / 5.0, 2.0));
        // The floor swings slowly between 80 and 120 under noise, which yields many hull points,
        // while the peak 900 high forces one wide gap between them.
        y[i] = 100.0 + 20.0 * std::cos(t / 400.0) + noise(random) + peak;
    }
    const std::vector<double> x = Axis(y.size(), 100.0, 0.5);
    const auto anchorsOf = [&](EHullForm form) {
        CConvexHullConstruction hull;
        hull.SetCurvatureDivisor(4000.0);
        hull.SetLongSegmentLimit(static_cast<int32_t>(y.size() / 8));
        std::vector<double> hx;
        std::vector<double> hy;
        hull.BuildHullPoints(x, y, 10, 2980, 255, form, hx, hy);
        std::vector<double> bx;
        std::vector<double> by;
        // The first and last values place the end anchors at x[10] = 105 and x[2979] = 1589.5,
        // while the middle two widen the bounds to the whole data.
        CConvexHullConstruction::BuildAnchors(hx, hy, {x[10], x[0], x[2999], x[2979]}, bx, by);
        return std::make_pair(bx, by);
    };
    const auto recursive = anchorsOf(EHullForm::Recursive);
    const auto stacked = anchorsOf(EHullForm::Stacked);
    // Without a minimum count, the two comparisons below would also pass on two empty or nearly
    // empty lists.
    EXPECT_GT(recursive.first.size(), 20u);
    EXPECT_EQ(stacked.first, recursive.first);
    EXPECT_EQ(stacked.second, recursive.second);
}

TEST(ConvexHullConstruction, ArchWidthFollowsTheStiffness)
{
    // A higher stiffness gives a wider arch. The values are exact integers, and other tests here
    // pass 255 and 1203 as literals, so a change to the function would leave those literals out of
    // step.
    EXPECT_EQ(HullArchWidth(0.0), 3);
    EXPECT_EQ(HullArchWidth(0.8), 255);
    EXPECT_EQ(HullArchWidth(1.0), 1203);
}

TEST(ConvexHullConstruction, RefinementOfAHundredThousandPointsRunsWithoutRecursion)
{
    // A concave rise: one hull edge that the arch splits level after level.
    const size_t n = 100000;
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        // The root climbs to about 316, and the ripple of 0.01 keeps the curve from being
        // perfectly smooth. Splitting with one call per level could go deep enough on such an edge
        // to exhaust the stack.
        y[i] = std::sqrt(static_cast<double>(i)) + 0.01 * std::sin(static_cast<double>(i));
    }
    const std::vector<double> x = Axis(n, 100.0, 0.5);
    for (const EHullForm form : {EHullForm::Simple, EHullForm::Recursive, EHullForm::Stacked})
    {
        CConvexHullConstruction hull;
        hull.SetCurvatureDivisor(4000.0);
        hull.SetLongSegmentLimit(static_cast<int32_t>(n / 8));
        std::vector<double> hx;
        std::vector<double> hy;
        hull.BuildHullPoints(x, y, 0, static_cast<int32_t>(n) - 1, 255, form, hx, hy);
        // The bare hull of a concave rise has few points, so a count above 100 shows that the
        // refinement really did split the edge.
        EXPECT_GT(hx.size(), 100u);
        EXPECT_TRUE(std::is_sorted(hx.begin(), hx.end()));
    }
}

TEST(ConvexHullConstruction, HullPointsOfALongSpectrumAreTheSameOnEveryThreadCount)
{
    // Concave rises of 60,000 points each with noise: long edges whose parts
    // are refined as tasks of their own, on a spectrum long enough for
    // several threads. Every thread count gives the points of one thread,
    // in x order.
    const size_t n = 420000;
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double within = static_cast<double>(i % 60000);
        // The root restarts every 60,000 points, falling from about 7,348 to near 0, and each rise
        // starts 5 higher than the one before. This makes seven separate long edges.
        y[i] = 30.0 * std::sqrt(within) + 0.5 * std::sin(0.7 * static_cast<double>(i)) +
               static_cast<double>(i / 60000) * 5.0;
    }
    const std::vector<double> x = Axis(n, 100.0, 0.01);
    for (const EHullForm form : {EHullForm::Simple, EHullForm::Recursive, EHullForm::Stacked})
    {
        const auto build = [&](int threads)
        {
            return KORU::TEST::OnThreads(threads,
                                         [&]
                                         {
                                             CConvexHullConstruction hull;
                                             hull.SetCurvatureDivisor(4000.0);
                                             // The limit is 420,000 / 8 = 52,500, less than the
                                             // 60,000 points of a rise, so an edge spanning a
                                             // whole rise counts as long.
                                             hull.SetLongSegmentLimit(static_cast<int32_t>(n / 8));
                                             std::pair<std::vector<double>, std::vector<double>> points;
                                             hull.BuildHullPoints(x, y, 0, static_cast<int32_t>(n) - 1, 255, form,
                                                                  points.first, points.second);
                                             return points;
                                         });
        };
        const auto one = build(1);
        EXPECT_GT(one.first.size(), 1000u);
        EXPECT_TRUE(std::is_sorted(one.first.begin(), one.first.end()));
        // Three threads are tried whatever the machine offers; where the maximum is 1, the second
        // entry simply repeats the reference.
        for (const int threads : {3, omp_get_max_threads()})
        {
            SCOPED_TRACE(testing::Message() << "form " << static_cast<int>(form) << " threads " << threads);
            const auto several = build(threads);
            // No tolerance is allowed: splitting the work into tasks may change who computes a
            // point, but not its value or its place.
            ExpectSameValues(several.first, one.first);
            ExpectSameValues(several.second, one.second);
        }
    }
}

TEST(ConvexHullAnchors, FirstInteriorAndEndAnchorsFollowTheBounds)
{
    // Hull points at 1 .. 6; the last never counts but for the end search.
    const std::vector<double> hx{1, 2, 3, 4, 5, 6};
    const std::vector<double> hy{10, 20, 30, 40, 50, 60};
    std::vector<double> bx;
    std::vector<double> by;
    // The outer values 2.5 and 4.2 become the end anchors themselves, with the heights 30 and 40
    // of the hull points at 3 and 4, which also stay as interior anchors. The point at 5 lies
    // beyond 4.5 and is left out.
    CConvexHullConstruction::BuildAnchors(hx, hy, {2.5, 2.0, 4.5, 4.2}, bx, by);
    EXPECT_EQ(bx, (std::vector<double>{2.5, 3, 4, 4.2}));
    EXPECT_EQ(by, (std::vector<double>{30, 30, 40, 40}));

    // One hull point: no first anchor, so no end anchor either.
    bx.clear();
    by.clear();
    // The point at 3 lies well inside the bounds of 2 to 4, yet yields nothing, because the last
    // hull point does not count and here it is the only one.
    CConvexHullConstruction::BuildAnchors({3.0}, {1.0}, {2.0, 2.0, 4.0, 4.0}, bx, by);
    EXPECT_TRUE(bx.empty());
}

TEST(ConvexHullThinning, FirstOfEqualGapsMergesFirst)
{
    for (const EHullForm form : {EHullForm::Recursive, EHullForm::Stacked})
    {
        // The gaps are 4, 4 and 9. Merging 0 and 4 gives 2 at height 2, then 2 and 8 give 5 at
        // height 3.5, and the remaining gap of 12 is wide enough. Starting with the second gap
        // instead would end at 3 and 17, so the result reveals which of the equal gaps went first.
        std::vector<double> bx{0, 4, 8, 17};
        std::vector<double> by{1, 3, 5, 7};
        CConvexHullConstruction::ThinAnchors(bx, by, 10.0, form);
        EXPECT_EQ(bx, (std::vector<double>{5, 17}));
        EXPECT_EQ(by, (std::vector<double>{3.5, 7}));
    }
}

TEST(ConvexHullThinning, MergesEqualThePlainScanPerMerge)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> gap(0.0, 6.0);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int trial = 0; trial < 400; ++trial)
    {
        const size_t n = 2 + static_cast<size_t>(trial % 60);
        std::vector<double> bx(n);
        // The heights are set to the anchor's index, so an averaged height shows which anchors
        // were merged, even where the positions alone would look alike.
        std::vector<double> by(n);
        double at = 0.0;
        for (size_t k = 0; k < n; ++k)
        {
            // Equal spacing with rounding noise makes near-equal gaps, where
            // the two rules part; now and then a pair out of order or a NaN.
            const int kind = pick(random);
            at += trial % 2 == 0 ? gap(random) : 0.1 * 3.0 + (kind == 0 ? 1e-12 : 0.0);
            // Only the stored position moves back by 20; the running position does not, so the
            // next anchor is in place again and the gap before this one is negative.
            bx[k] = kind == 1 && trial % 3 == 0 ? at - 20.0 : at;
            if (kind == 2 && trial % 7 == 0)
            {
                bx[k] = std::numeric_limits<double>::quiet_NaN();
            }
            by[k] = static_cast<double>(k);
        }
        for (const EHullForm form : {EHullForm::Recursive, EHullForm::Stacked})
        {
            // Thinning works in place, so each form and each method needs its own copy of the
            // anchors.
            std::vector<double> fx = bx;
            std::vector<double> fy = by;
            std::vector<double> sx = bx;
            std::vector<double> sy = by;
            // The limit matches the spacing. Random gaps average 3 against a limit of 5, and the
            // even steps of about 0.3 against 1, so several merges follow one another and later
            // ones depend on earlier ones.
            const double minGap = trial % 2 == 0 ? 5.0 : 1.0;
            CConvexHullConstruction::ThinAnchors(fx, fy, minGap, form);
            // The flag makes the scan use the stacked form's rule for near-equal gaps. With the
            // wrong rule the two could choose different pairs and part from there on.
            ThinAnchorsByScan(sx, sy, minGap, form == EHullForm::Stacked);
            SCOPED_TRACE(testing::Message() << "trial " << trial << " stacked " << (form == EHullForm::Stacked));
            ExpectSameValues(fx, sx);
            ExpectSameValues(fy, sy);
        }
    }
}

} // namespace
