#include "toolbox/numerics/RunningPercentile.h"

#include "tests/toolbox/numerics/fixtures/running_percentile_fixture.inc"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

using KORU::QOR::RunningPercentileFilter;

// The rank the filter reports for window w and fraction p.
size_t TargetRank(size_t w, double p)
{
    const size_t even = w % 2 == 0 ? w : w + 1;
    auto q = static_cast<size_t>(std::floor(static_cast<double>(even) * p + 0.5));
    if (q > 0)
    {
        --q;
    }
    if (q >= w)
    {
        --q;
    }
    return q;
}

// Every window ordered from scratch: rank q, and for even w the mean with
// rank q + 1 when p is not 0 and that rank exists.
std::vector<double> BruteForceWindows(const std::vector<double>& x, size_t w, double p)
{
    const size_t q = TargetRank(w, p);
    const bool average = w % 2 == 0 && p != 0.0 && q + 1 < w;
    std::vector<double> out;
    std::vector<double> window(w);
    for (size_t t = 0; t + w <= x.size(); ++t)
    {
        std::copy(x.begin() + static_cast<std::ptrdiff_t>(t), x.begin() + static_cast<std::ptrdiff_t>(t + w),
                  window.begin());
        const auto rank = window.begin() + static_cast<std::ptrdiff_t>(q);
        std::nth_element(window.begin(), rank, window.end());
        out.push_back(average ? (*rank + *std::min_element(rank + 1, window.end())) / 2.0 : *rank);
    }
    return out;
}

TEST(RunningPercentileFilter, CentredMediansOfTheShortSignal)
{
    const std::vector<double> x = {1, 5, 2, 8, 3, 9, 4};
    struct Case
    {
        uint64_t w;
        bool centred;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {3, true, {2, 2, 5, 3, 8, 4, 4}},
        {4, true, {3.5, 3.5, 3.75, 4.75, 5.75, 6, 6}},
        {3, false, {2, 5, 3, 8, 4}},
        {4, false, {3.5, 4, 5.5, 6}},
        {7, true, {4, 4, 4, 4, 4, 4, 4}},
        {7, false, {4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "w " << c.w << " centred " << c.centred);
        std::vector<double> out;
        ASSERT_EQ(RunningPercentileFilter(x, c.w, 0.5, out, c.centred, false), 1u);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(RunningPercentileFilter, RefusesBadWindowsAndFractions)
{
    const std::vector<double> x = {1, 5, 2, 8, 3, 9, 4};
    struct Case
    {
        const char* name;
        uint64_t w;
        double p;
        uint32_t status;
    };
    const Case cases[] = {
        {"window one", 1, 0.5, 1811},
        {"window above the sample count", 8, 0.5, 1811},
        {"fraction above one", 3, 1.5, 1801},
        {"negative fraction", 3, -0.01, 1801},
        {"NaN fraction", 3, std::numeric_limits<double>::quiet_NaN(), 1801},
        {"window zero", 0, 0.5, 1810},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> out;
        EXPECT_EQ(RunningPercentileFilter(x, c.w, c.p, out, true, false), c.status);
    }
    std::vector<double> out;
    EXPECT_EQ(RunningPercentileFilter({}, 0, 0.5, out, true, false), 1810u);
}

TEST(RunningPercentile, MissingArraysAreRefused)
{
    const double x[3] = {1, 2, 3};
    double out[3];
    KORU::QOR::SPercentileNode nodes[3];
    KORU::QOR::SValueIndexPair pairs[3];
    uint64_t index[3];
    double work[1];
    EXPECT_EQ(KORU::QOR::RunningPercentile(x, 3, 3, 0.5, out, nodes, pairs, index, true, nullptr), 1810u);
    EXPECT_EQ(KORU::QOR::RunningPercentile(nullptr, 3, 3, 0.5, out, nodes, pairs, index, false, work), 1810u);
    EXPECT_EQ(KORU::QOR::RunningPercentile(x, 3, 3, 0.5, out, nodes, pairs, index, true, work), 1u);
    EXPECT_EQ(out[0], 2.0);
}

TEST(RunningPercentileFilter, ExtremeFractionsTakeTheWindowEnds)
{
    const std::vector<double> x = {4, 1, 7, 3, 9, 2, 8};
    struct Case
    {
        uint64_t w;
        double p;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {4, 0.0, {1, 1, 2, 2}}, // even window, p 0: rank 0 without averaging
        {4, 1.0, {7, 9, 9, 9}},
        {3, 0.0, {1, 1, 3, 2, 2}},
        {3, 1.0, {7, 7, 9, 9, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "w " << c.w << " p " << c.p);
        std::vector<double> out;
        ASSERT_EQ(RunningPercentileFilter(x, c.w, c.p, out, false, false), 1u);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(RunningPercentileFilter, MatchesTheReferenceRankFilterAtEveryWindowCentre)
{
    for (const SRankFilterCase& c : kRankFilterCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> out;
        ASSERT_EQ(RunningPercentileFilter(*c.input, c.w, c.p, out, false, false), 1u);
        EXPECT_EQ(out, *c.windows);
        // Centred, the interior outputs are the same window results.
        ASSERT_EQ(RunningPercentileFilter(*c.input, c.w, c.p, out, true, false), 1u);
        const size_t h = (c.w - 1) / 2;
        EXPECT_EQ(std::vector<double>(out.begin() + static_cast<std::ptrdiff_t>(h),
                                      out.end() - static_cast<std::ptrdiff_t>(h)),
                  *c.windows);
    }
}

TEST(RunningPercentileFilter, LongRandomSignalsEqualSortedWindows)
{
    std::mt19937_64 rng(42);
    std::vector<double> ties(100000);
    std::vector<double> continuous(100000);
    for (size_t i = 0; i < ties.size(); ++i)
    {
        ties[i] = static_cast<double>(std::uniform_int_distribution<int>(0, 30)(rng));
        continuous[i] = std::normal_distribution<double>(0.0, 1.0)(rng);
    }
    struct Case
    {
        const std::vector<double>* x;
        uint64_t w;
        double p;
    };
    const Case cases[] = {
        {&ties, 101, 0.5}, {&ties, 64, 0.3}, {&ties, 2, 1.0}, {&ties, 16, 0.0},
        {&continuous, 101, 0.5}, {&continuous, 50, 0.75},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "w " << c.w << " p " << c.p);
        std::vector<double> out;
        ASSERT_EQ(RunningPercentileFilter(*c.x, c.w, c.p, out, false, false), 1u);
        ASSERT_EQ(out, BruteForceWindows(*c.x, c.w, c.p));
    }
}

TEST(RunningPercentileFilter, RunsOfEqualValuesKeepReturningThatValue)
{
    std::vector<double> x(40, 3.0);
    x[0] = 1.0;
    x[39] = 7.0;
    std::vector<double> out;
    ASSERT_EQ(RunningPercentileFilter(x, 5, 0.5, out, false, false), 1u);
    EXPECT_EQ(out, std::vector<double>(36, 3.0));
}

TEST(RunningPercentileFilter, SkippedNearZeroSamplesTakeTheResultOfTheLastKeptOne)
{
    // Kept: 5 1 9 3 7 2 (m = 6 of 10); the window 5 shrinks to 3, and the
    // reduced signal is filtered centred whatever the flag says.
    const std::vector<double> x = {0, 5, 0.2, 1, 9, 0, 3, 7, -0.3, 2};
    for (bool centred : {true, false})
    {
        std::vector<double> out;
        ASSERT_EQ(RunningPercentileFilter(x, 5, 0.5, out, centred, true), 1u);
        EXPECT_EQ(out, (std::vector<double>{5, 5, 5, 5, 3, 3, 7, 3, 3, 3}));
    }
}

TEST(RunningPercentileFilter, SkipNearZeroWithoutKeptSamplesOrWithATooSmallWindow)
{
    std::vector<double> out = {1, 2, 3};
    EXPECT_EQ(RunningPercentileFilter({0.1, -0.5, 0.5, 0.0}, 3, 0.5, out, true, true), 1u);
    EXPECT_TRUE(out.empty());
    // Four kept samples of ten scale the window 3 to 1.
    EXPECT_EQ(RunningPercentileFilter({4, 0, 0, 5, 0, 0, 6, 0, 0, 7}, 3, 0.5, out, true, true), 1811u);
    EXPECT_EQ(RunningPercentileFilter({4, 0, 5}, 4, 0.5, out, true, true), 1811u);
}

TEST(CompareValueIndexPairs, OrdersByValueThenByDescendingPosition)
{
    KORU::QOR::SValueIndexPair pairs[] = {{2.0, 0}, {1.0, 1}, {2.0, 2}, {1.0, 3}, {0.5, 4}};
    std::qsort(pairs, 5, sizeof(pairs[0]), KORU::QOR::CompareValueIndexPairs);
    const uint64_t order[] = {4, 3, 1, 2, 0};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(pairs[i].position, order[i]);
    }
    EXPECT_NE(KORU::QOR::CompareValueIndexPairs(&pairs[0], &pairs[0]), 0);
}

} // namespace

namespace
{

// The results of the engine with w nodes and one node more past them that
// holds `past`: the engine must never read it.
std::vector<double> ResultsWithNodePast(const std::vector<double>& x, uint64_t w, double p, double past)
{
    std::vector<KORU::QOR::SPercentileNode> nodes(w + 1);
    nodes[w] = KORU::QOR::SPercentileNode{past, w, w};
    std::vector<KORU::QOR::SValueIndexPair> pairs(w);
    std::vector<uint64_t> index(w);
    std::vector<double> out(x.size() - w + 1, 0.0);
    EXPECT_EQ(KORU::QOR::RunningPercentile(x.data(), x.size(), w, p, out.data(), nodes.data(), pairs.data(),
                                           index.data(), false, nullptr),
              1u);
    return out;
}

} // namespace

// A NaN spoils the order of the sorted window, and an even window's average
// could then take the successor of the last node, past the w nodes: the
// results must not depend on what lies there (nor differ from one call to
// the next). A short signal that reached it, then random signals with NaNs.
TEST(RunningPercentile, NaNInTheSignalReadsNothingPastTheNodes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        std::vector<double> x;
        uint64_t w;
        double p;
    };
    std::vector<Case> cases{{{0.0, 1.0, nan, 0.0, 0.0}, 2, 0.5}};
    std::mt19937_64 random(5);
    for (int k = 0; k < 500; ++k)
    {
        const uint64_t n = 5 + random() % 60;
        Case c{std::vector<double>(n), 2 + random() % (n - 1), static_cast<double>(random() % 5) / 4.0};
        for (double& v : c.x)
        {
            v = random() % 7 == 0 ? nan : static_cast<double>(random() % 10);
        }
        cases.push_back(std::move(c));
    }
    for (size_t k = 0; k < cases.size(); ++k)
    {
        const Case& c = cases[k];
        const std::vector<double> high = ResultsWithNodePast(c.x, c.w, c.p, 1e300);
        const std::vector<double> low = ResultsWithNodePast(c.x, c.w, c.p, -1e300);
        ASSERT_EQ(high.size(), low.size());
        EXPECT_EQ(std::memcmp(high.data(), low.data(), high.size() * sizeof(double)), 0)
            << "case " << k << ", n " << c.x.size() << ", w " << c.w << ", p " << c.p;
    }
}

// Centred, the filter may write its output over its input: the results are
// those into a vector of their own, on short signals, an even window, a
// window of the whole signal and a long signal whose windows are split into
// stretches on the caller's threads; a refusal leaves the input as it was.
TEST(RunningPercentileFilter, CentredOutputMayBeTheInput)
{
    std::mt19937_64 rng(7);
    const auto signal = [&rng](size_t n)
    {
        std::vector<double> x(n);
        for (double& v : x)
        {
            v = static_cast<double>(std::uniform_int_distribution<int>(0, 1000)(rng)) / 8.0;
        }
        return x;
    };
    struct Case
    {
        std::vector<double> x;
        uint64_t w;
        double p;
    };
    const Case cases[] = {
        {signal(7), 3, 0.5}, {signal(50), 8, 0.25}, {signal(40), 40, 0.75}, {signal(300000), 300, 0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "n " << c.x.size() << " w " << c.w << " p " << c.p);
        std::vector<double> apart;
        ASSERT_EQ(RunningPercentileFilter(c.x, c.w, c.p, apart, true, false), 1u);
        std::vector<double> inPlace = c.x;
        ASSERT_EQ(RunningPercentileFilter(inPlace, c.w, c.p, inPlace, true, false), 1u);
        EXPECT_EQ(inPlace, apart);
    }
    struct Refusal
    {
        uint64_t w;
        double p;
        uint32_t status;
    };
    for (const Refusal& r : {Refusal{60, 0.5, 1811u}, Refusal{1, 0.5, 1811u},
                             Refusal{5, std::numeric_limits<double>::quiet_NaN(), 1801u}})
    {
        const std::vector<double> before = cases[1].x;
        std::vector<double> x = before;
        EXPECT_EQ(RunningPercentileFilter(x, r.w, r.p, x, true, false), r.status) << r.w;
        EXPECT_EQ(x, before) << r.w;
    }
}
