// The assignment of observed peaks to a theoretical isotope pattern: the
// score of one assignment (mass agreement, match bonus, gap penalties,
// intensity agreement) and the search that keeps the best one, checked
// against a plain enumeration of every rising assignment.
#include "toolbox/annotation/wisp/WispPatternMatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <utility>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr uint32_t U = CWispPatternMatcher::kUnassigned;
constexpr double kSigma = 0.0849321800288019;
constexpr double kWindow = 1.5;

struct SScore
{
    double mass = 0.0;
    double intensity = 0.0;
    double offset = 0.0;
    double penalty = 0.0;
};

SScore Score(const std::vector<double>& tm, const std::vector<double>& ti, const std::vector<double>& om,
             const std::vector<double>& oi, const std::vector<uint32_t>& assignment)
{
    SScore s;
    CWispPatternMatcher().ScorePatternAssignment(tm, ti, om, oi, assignment, kSigma, s.mass, s.intensity, s.offset,
                                                 s.penalty);
    return s;
}

struct SMatch
{
    std::vector<uint32_t> assignment;
    double match = 0.0;
    double mass = 0.0;
    double intensity = 0.0;
    double offset = 0.0;
    double penalty = 0.0;
};

SMatch Match(const std::vector<double>& tm, const std::vector<double>& ti, const std::vector<double>& om,
             const std::vector<double>& oi, uint32_t first, uint32_t last, SMatch start = {})
{
    SMatch m = std::move(start);
    CWispPatternMatcher().MatchPatternToPeaks(tm, ti, om, oi, first, last, kSigma, kWindow, m.assignment, m.match,
                                              m.mass, m.intensity, m.offset, m.penalty);
    return m;
}

// The plain reading: every choice vector in lexicographic order (-1 first,
// then the candidates in ascending index), those whose chosen indexes rise
// strictly, the all-unassigned one left out; single-peak vectors replaced by
// the strongest pairing; the first strict maximum of the product kept.
SMatch PlainMatch(const std::vector<double>& tm, const std::vector<double>& ti, const std::vector<double>& om,
                  const std::vector<double>& oi, uint32_t first, uint32_t last)
{
    SMatch best;
    const size_t n = tm.size();
    std::vector<std::vector<uint32_t>> lists(n);
    for (size_t i = 0; i < n; ++i)
    {
        lists[i].push_back(U);
        for (uint32_t j = first; j <= last; ++j)
        {
            if (std::fabs(om[j] - tm[i]) < kWindow)
            {
                lists[i].push_back(j);
            }
        }
    }
    size_t strongestTheory = 0;
    double top = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        if (ti[i] > top)
        {
            top = ti[i];
            strongestTheory = i;
        }
    }
    uint32_t strongestObserved = 0;
    top = 0.0;
    for (uint32_t j = first; j <= last; ++j)
    {
        if (oi[j] > top)
        {
            top = oi[j];
            strongestObserved = j;
        }
    }
    std::vector<uint32_t> choice(n, U);
    std::function<void(size_t)> visit = [&](size_t i)
    {
        if (i == n)
        {
            size_t set = 0;
            int64_t previous = -1;
            for (uint32_t c : choice)
            {
                if (c == U)
                {
                    continue;
                }
                if (static_cast<int64_t>(c) <= previous)
                {
                    return;
                }
                previous = c;
                ++set;
            }
            if (set == 0)
            {
                return;
            }
            std::vector<uint32_t> a = choice;
            if (set == 1)
            {
                a.assign(n, U);
                a[strongestTheory] = strongestObserved;
            }
            const SScore s = Score(tm, ti, om, oi, a);
            if (s.mass * s.intensity > best.match)
            {
                best = {a, s.mass * s.intensity, s.mass, s.intensity, s.offset, s.penalty};
            }
            return;
        }
        for (uint32_t c : lists[i])
        {
            choice[i] = c;
            visit(i + 1);
        }
        choice[i] = U;
    };
    visit(0);
    return best;
}

} // namespace

TEST(WispPatternMatcher, ThreePerfectPeaksMatchAllWithTheBonusOfThreeMatches)
{
    const std::vector<double> tm{1000.0, 1001.0, 1002.0};
    const std::vector<double> ti{1.0, 0.6, 0.2};
    const std::vector<double> oi{500.0, 300.0, 100.0};
    const SMatch m = Match(tm, ti, tm, oi, 0, 2);
    EXPECT_EQ(m.assignment, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(m.offset, 0.0);
    double expected = 1.0;
    for (int k = 0; k < 3; ++k)
    {
        expected *= CWispPatternMatcher::kMassFactor;
    }
    expected *= std::pow(2.5, 2.0);
    EXPECT_DOUBLE_EQ(expected, 17.677669529663692);
    EXPECT_DOUBLE_EQ(m.mass, 17.677669529663692);
    EXPECT_DOUBLE_EQ(m.intensity, 1.0);
    EXPECT_DOUBLE_EQ(m.match, m.mass * m.intensity);
    EXPECT_EQ(m.penalty, 1.0);
}

TEST(WispPatternMatcher, GapsAndMissingPeaksCostTheirFactors)
{
    const std::vector<double> tm{1000.0, 1001.0, 1002.0};
    const std::vector<double> ti{1.0, 1.0, 1.0};
    // Observed peaks at the three theoretical masses and one between the
    // first two, so that an assignment can skip an observed peak.
    const std::vector<double> om{1000.0, 1000.5, 1001.0, 1002.0};
    const std::vector<double> oi{100.0, 1.0, 100.0, 100.0};
    const SScore adjacent = Score(tm, ti, {1000.0, 1001.0}, {100.0, 100.0}, {0, 1, U});
    const SScore skipping = Score(tm, ti, om, oi, {0, 2, U});
    EXPECT_DOUBLE_EQ(skipping.mass, adjacent.mass * 0.25);
    EXPECT_EQ(skipping.penalty, 2.0 * adjacent.penalty);

    // A theoretical peak left out between two matches: x 0.5, penalty x 3.
    const SScore holed = Score(tm, ti, {1000.0, 1002.0}, {100.0, 100.0}, {0, U, 1});
    EXPECT_DOUBLE_EQ(holed.mass, adjacent.mass * 0.5);
    EXPECT_EQ(holed.penalty, 3.0);

    // A missing monoisotopic peak halves the score and negates the penalty
    // only when its theoretical intensity is above 0.2.
    struct SCase
    {
        double first;
        bool halved;
    };
    for (const SCase c : {SCase{0.21, true}, SCase{0.2, false}})
    {
        const std::vector<double> tiC{c.first, 1.0, 1.0};
        const SScore s = Score(tm, tiC, {1001.0, 1002.0}, {100.0, 100.0}, {U, 0, 1});
        const double base = CWispPatternMatcher::kMassFactor * CWispPatternMatcher::kMassFactor * 2.5;
        EXPECT_DOUBLE_EQ(s.mass, c.halved ? base * 0.5 : base) << c.first;
        EXPECT_EQ(s.penalty, c.halved ? -1.0 : 1.0) << c.first;
    }
}

TEST(WispPatternMatcher, IntensityScoreFallsWithEveryDeviationAndTheUnmatchedShare)
{
    const std::vector<double> tm{1000.0, 1001.0};
    const std::vector<double> ti{1.0, 1.0};
    // Ratios 4/3 and 2/3 against the scale 1.5: (3/4)^2 x (2/3)^2.
    const SScore s = Score(tm, ti, tm, {2.0, 1.0}, {0, 1});
    EXPECT_NEAR(s.intensity, (9.0 / 16.0) * (4.0 / 9.0), 1e-15);
    // Half the pattern matched: (1/2)^4.
    const SScore half = Score(tm, ti, {1000.0}, {5.0}, {0, U});
    EXPECT_DOUBLE_EQ(half.intensity, 0.0625);
    EXPECT_DOUBLE_EQ(half.mass, 1.0);
    // A matched theoretical intensity of 0 makes the ratio infinite.
    const SScore zero = Score(tm, {1.0, 0.0}, tm, {1.0, 1.0}, {0, 1});
    EXPECT_EQ(zero.intensity, 0.0);
    // No match: all 0, the penalty 1.
    const SScore none = Score(tm, ti, tm, {1.0, 1.0}, {U, U});
    EXPECT_EQ(none.mass, 0.0);
    EXPECT_EQ(none.intensity, 0.0);
    EXPECT_EQ(none.offset, 0.0);
    EXPECT_EQ(none.penalty, 1.0);
}

TEST(WispPatternMatcher, SinglePeakAssignmentsAllScoreAsTheStrongestPairing)
{
    // Only one observed peak is near the pattern; the strongest observed
    // peak of the range is the one that is paired, wherever it lies.
    const std::vector<double> tm{1000.0, 1001.0, 1002.0};
    const std::vector<double> ti{0.5, 1.0, 0.3};
    const std::vector<double> om{1001.02, 1010.0};
    const std::vector<double> oi{50.0, 80.0};
    const SMatch m = Match(tm, ti, om, oi, 0, 1);
    EXPECT_EQ(m.assignment, (std::vector<uint32_t>{U, 1, U}));
    EXPECT_LE(m.mass, 1.0);
    EXPECT_GT(m.match, 0.0);
}

TEST(WispPatternMatcher, NothingNearOrDegenerateInputLeavesZerosAndTheCallersOffset)
{
    const std::vector<double> tm{1000.0, 1001.0};
    const std::vector<double> ti{1.0, 0.5};
    SMatch start;
    start.assignment = {7, 7};
    start.offset = 3.25;
    struct SCase
    {
        const char* name;
        std::vector<double> tm, ti, om, oi;
        uint32_t first, last;
    };
    const std::vector<SCase> cases{
        {"far away", tm, ti, {1010.0, 1011.0}, {5.0, 5.0}, 0, 1},
        {"lengths differ", tm, {1.0}, tm, {5.0, 5.0}, 0, 1},
        {"empty pattern", {}, {}, tm, {5.0, 5.0}, 0, 1},
        {"inverted range", tm, ti, tm, {5.0, 5.0}, 1, 0},
        {"range past the data", tm, ti, tm, {5.0, 5.0}, 2, 9},
    };
    for (const SCase& c : cases)
    {
        const SMatch m = Match(c.tm, c.ti, c.om, c.oi, c.first, c.last, start);
        EXPECT_EQ(m.match, 0.0) << c.name;
        EXPECT_EQ(m.mass, 0.0) << c.name;
        EXPECT_EQ(m.intensity, 0.0) << c.name;
        EXPECT_EQ(m.penalty, 0.0) << c.name;
        EXPECT_EQ(m.offset, 3.25) << c.name;
        EXPECT_EQ(m.assignment, start.assignment) << c.name;
    }
    // A range reaching past the observed vectors is cut to them.
    const SMatch cut = Match(tm, ti, tm, {2.0, 1.0}, 0, 50);
    EXPECT_EQ(cut.assignment, (std::vector<uint32_t>{0, 1}));
}

TEST(WispPatternMatcher, EqualProductsKeepTheFirstAssignmentInVisitingOrder)
{
    // Two observed peaks at the same mass and intensity: pairing the first
    // theoretical peak with either gives the same product; the earlier
    // choice in lexicographic order (the lower index) is kept.
    const std::vector<double> tm{1000.0, 1001.0};
    const std::vector<double> ti{1.0, 1.0};
    const std::vector<double> om{1000.0, 1000.0, 1001.0};
    const std::vector<double> oi{10.0, 10.0, 10.0};
    const SMatch m = Match(tm, ti, om, oi, 0, 2);
    const SMatch plain = PlainMatch(tm, ti, om, oi, 0, 2);
    EXPECT_EQ(m.assignment, plain.assignment);
    EXPECT_EQ(m.assignment, (std::vector<uint32_t>{1, 2}));
}

TEST(WispPatternMatcher, AgreesWithThePlainEnumerationOnRandomInputs)
{
    std::mt19937_64 random(20261228);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 300; ++trial)
    {
        const size_t n = 1 + random() % 5;
        const int charge = 1 + static_cast<int>(random() % 4);
        const double spacing = 1.00235 / charge;
        std::vector<double> tm(n), ti(n);
        for (size_t i = 0; i < n; ++i)
        {
            tm[i] = 800.0 + spacing * static_cast<double>(i);
            ti[i] = (trial % 7 == 0 && i == 1) ? 0.0 : unit(random);
        }
        const size_t observed = 1 + random() % 9;
        std::vector<double> om(observed), oi(observed);
        double mass = 799.0;
        for (size_t j = 0; j < observed; ++j)
        {
            mass += 0.05 + unit(random) * 0.6;
            om[j] = mass;
            // Some ties of intensity, to exercise the first-of-equals rules.
            oi[j] = (trial % 5 == 0) ? 10.0 : std::round(unit(random) * 20.0);
        }
        const uint32_t first = static_cast<uint32_t>(random() % observed);
        const uint32_t last = first + static_cast<uint32_t>(random() % (observed - first));
        const SMatch m = Match(tm, ti, om, oi, first, last);
        const SMatch plain = PlainMatch(tm, ti, om, oi, first, last);
        ASSERT_EQ(m.match, plain.match) << trial;
        EXPECT_EQ(m.assignment, plain.assignment) << trial;
        EXPECT_EQ(m.mass, plain.mass) << trial;
        EXPECT_EQ(m.intensity, plain.intensity) << trial;
        EXPECT_EQ(m.offset, plain.offset) << trial;
        EXPECT_EQ(m.penalty, plain.penalty) << trial;
    }
}

TEST(WispPatternMatcher, LeavingOutHopelessBranchesKeepsTheWinnerOfDenseHighChargeInputs)
{
    // Charge-4 patterns among dense observed peaks, where most rising
    // assignments are hopeless and the search leaves their branches out:
    // the kept assignment and its scores are the plain enumeration's.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> jitter(0.0, 0.01);
    for (int trial = 0; trial < 40; ++trial)
    {
        const size_t n = 5 + static_cast<size_t>(trial % 2);
        const double spacing = 1.00235 / 4.0;
        std::vector<double> tm(n), ti(n);
        for (size_t i = 0; i < n; ++i)
        {
            tm[i] = 1500.0 + spacing * static_cast<double>(i);
            const double k = static_cast<double>(i) - 2.0;
            ti[i] = std::exp(-0.5 * k * k / 3.0);
        }
        std::vector<std::pair<double, double>> peaks;
        for (size_t i = 0; i < n; ++i)
        {
            if (unit(random) < 0.85)
            {
                peaks.emplace_back(tm[i] + jitter(random), 1000.0 * ti[i] * (0.8 + 0.4 * unit(random)));
            }
        }
        for (int k = 0; k < 4; ++k)
        {
            peaks.emplace_back(1499.5 + 3.0 * unit(random), 400.0 * unit(random));
        }
        std::sort(peaks.begin(), peaks.end());
        std::vector<double> om, oi;
        for (const auto& p : peaks)
        {
            om.push_back(p.first);
            oi.push_back(p.second);
        }
        const uint32_t last = static_cast<uint32_t>(om.size() - 1);
        const SMatch m = Match(tm, ti, om, oi, 0, last);
        const SMatch plain = PlainMatch(tm, ti, om, oi, 0, last);
        ASSERT_EQ(m.match, plain.match) << trial;
        EXPECT_EQ(m.assignment, plain.assignment) << trial;
        EXPECT_EQ(m.offset, plain.offset) << trial;
        EXPECT_EQ(m.penalty, plain.penalty) << trial;
    }
}
