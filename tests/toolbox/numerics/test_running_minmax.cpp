/*
 * Checks the running minimum and maximum filters, with one window or with a window per segment,
 * against a direct search of every window. The filters overwrite their data and use work arrays
 * supplied by the caller, so the helpers size those arrays and keep a copy of the input for the
 * comparison. Near the ends a window is cut to the data. Status 0 means done; a refusal leaves the
 * data as it was.
 */
#include "toolbox/numerics/RunningMinMax.h"

#include "tests/toolbox/numerics/fixtures/running_minmax_fixture.inc"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{

using KORU::QOR::CMorphologyFilter;
using KORU::QOR::CRunningMinMax;

// The extreme of x over [max(0, i - h_i), min(n - 1, i + h_i)] for every i.
std::vector<double> BruteForce(const std::vector<double>& x, const std::vector<int>& halfWidths, bool maximum)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> out(x.size());
    for (int i = 0; i < n; ++i)
    {
        const auto first = x.begin() + std::max(0, i - halfWidths[static_cast<size_t>(i)]);
        // The extra 1 makes the end exclusive, as the iterator range needs. With n = 8, i = 7 and
        // half-width 2 the range is x[5] to x[7].
        const auto last = x.begin() + std::min(n - 1, i + halfWidths[static_cast<size_t>(i)]) + 1;
        out[static_cast<size_t>(i)] = maximum ? *std::max_element(first, last) : *std::min_element(first, last);
    }
    return out;
}

// Half-width of every sample for segments laid end to end from 0.
std::vector<int> SegmentHalfWidths(const std::vector<int>& sizes, int n)
{
    std::vector<int> h;
    for (int s : sizes)
    {
        // The last segment may reach past the data; its samples stop at n, but each keeps the
        // half-width of the full size.
        for (int j = 0; j < s && static_cast<int>(h.size()) < n; ++j)
        {
            h.push_back(s / 2);
        }
    }
    return h;
}

// Overwrites x and returns the filter's status. The tail has w - 1 entries, with a minimum of one
// so that a window of 1 still gets an array.
int RunFilter(std::vector<double>& x, int w, bool maximum)
{
    const size_t n = x.size();
    std::vector<double> prefix(n);
    std::vector<double> suffix(n);
    std::vector<double> tail(static_cast<size_t>(std::max(w - 1, 1)));
    CRunningMinMax filter;
    return filter.Apply(x.data(), prefix.data(), suffix.data(), tail.data(), static_cast<int32_t>(n), w, maximum);
}

// The tails are sized exactly as the filter's contract states, so that the
// sanitizer catches a write beyond them.
int RunSegmented(std::vector<double>& x, const std::vector<int>& sizes, bool maximum)
{
    const int n = static_cast<int>(x.size());
    int used = 0;
    size_t k = 0;
    // For sizes {3, 3, 5} and n = 8 the loop stops at k = 2 with 6 samples used; tailA then gets 3
    // - 1 = 2 entries and tailB 5 - 1 = 4.
    while (k + 1 < sizes.size() && used + sizes[k] <= n)
    {
        used += sizes[k];
        ++k;
    }
    // k is the partial segment when the list reaches past the end.
    const size_t full = k == 0 ? 0 : k - 1;
    std::vector<double> prefix(x.size());
    std::vector<double> suffix(x.size());
    std::vector<double> tailA(static_cast<size_t>(std::max(sizes[full] - 1, 1)));
    std::vector<double> tailB(static_cast<size_t>(std::max(sizes[k] - 1, 1)));
    CMorphologyFilter filter;
    return filter.Apply(x.data(), prefix.data(), suffix.data(), tailA.data(), tailB.data(), sizes.data(), n,
                        static_cast<int32_t>(sizes.size()), maximum);
}

TEST(RunningMinMax, SevenSamplesWindowThreeGiveTheCutWindowExtremes)
{
    const std::vector<double> input = {1, 5, 2, 0, 3, 0, 9};
    std::vector<double> maximum = input;
    ASSERT_EQ(RunFilter(maximum, 3, true), 0);
    // The ends show the cut: the first window holds only {1, 5} and the last only {0, 9}.
    EXPECT_EQ(maximum, (std::vector<double>{5, 5, 5, 3, 3, 9, 9}));
    std::vector<double> minimum = input;
    ASSERT_EQ(RunFilter(minimum, 3, false), 0);
    EXPECT_EQ(minimum, (std::vector<double>{1, 1, 0, 0, 0, 0, 0}));
}

TEST(RunningMinMax, RefusedOrTrivialSizesLeaveTheDataUnchanged)
{
    struct Case
    {
        const char* name;
        int n;
        int w;
        int status;
    };
    // The order of the checks shows here: no samples succeeds although the window 3 is larger than
    // n, while a negative n is refused even for window one.
    const Case cases[] = {
        {"window one", 7, 1, 0},
        {"no samples", 0, 3, 0},
        {"even window", 7, 2, 2},
        {"window above n", 7, 9, 2},
        {"negative odd window", 7, -3, 2},
        {"negative n with odd window", -5, 3, 2},
        {"negative n with window one", -5, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> data = {1, 5, 2, 0, 3, 0, 9};
        const std::vector<double> before = data;
        std::vector<double> prefix(7);
        std::vector<double> suffix(7);
        // Room for w - 1 entries of the largest window listed, 9.
        std::vector<double> tail(8);
        CRunningMinMax filter;
        EXPECT_EQ(filter.Apply(data.data(), prefix.data(), suffix.data(), tail.data(), c.n, c.w, true), c.status);
        EXPECT_EQ(data, before);
    }
}

TEST(RunningMinMax, WindowAsLongAsTheDataIsOneCutBlock)
{
    const std::vector<double> input = {4, -1, 7, 3, 8, 2, 6, 0, 5};
    for (bool maximum : {true, false})
    {
        std::vector<double> x = input;
        ASSERT_EQ(RunFilter(x, 9, maximum), 0);
        // The half-width is 4, so the first output sees x[0] to x[4] and the middle one sees
        // everything.
        EXPECT_EQ(x, BruteForce(input, std::vector<int>(9, 4), maximum));
    }
}

TEST(RunningMinMax, MatchesTheNearestModeFiltersOfTheReference)
{
    for (size_t c = 0; c < kMinMaxWindows.size(); ++c)
    {
        const int w = kMinMaxWindows[c];
        SCOPED_TRACE(w);
        // The pointers have to follow the order of kMinMaxWindows, since c indexes both. Repeating
        // the edge sample, as nearest mode does, adds no new value to a window, so its extremes
        // equal those of the cut window.
        const std::vector<double>* expectedMax[] = {&kMaximumW3, &kMaximumW5, &kMaximumW21, &kMaximumW99,
                                                    &kMaximumW201};
        const std::vector<double>* expectedMin[] = {&kMinimumW3, &kMinimumW5, &kMinimumW21, &kMinimumW99,
                                                    &kMinimumW201};
        std::vector<double> maximum = kMinMaxInput;
        ASSERT_EQ(RunFilter(maximum, w, true), 0);
        EXPECT_EQ(maximum, *expectedMax[c]);
        std::vector<double> minimum = kMinMaxInput;
        ASSERT_EQ(RunFilter(minimum, w, false), 0);
        EXPECT_EQ(minimum, *expectedMin[c]);
    }
}

TEST(RunningMaximum, CarvesItsWorkArraysOutOfOneBuffer)
{
    const std::vector<double> input = {3, 9, 1, 4, 4, 0, 2, 8, 7, 1, 5};
    for (int w : {1, 3, 5, 11})
    {
        SCOPED_TRACE(w);
        std::vector<double> x = input;
        const int n = static_cast<int>(x.size());
        // Prefix and suffix take max(n, w) entries each and the tail w - 1; for n = 11 and w = 3
        // that is 22 + 2 = 24.
        std::vector<double> work(static_cast<size_t>(2 * std::max(n, w) + w - 1));
        KORU::QOR::RunningMaximum(x.data(), work.data(), n, w);
        EXPECT_EQ(x, BruteForce(input, std::vector<int>(input.size(), w / 2), true));
    }
}

TEST(RunningOpening, RemovesPeaksNarrowerThanTheWindowAndRefusesAnEvenOne)
{
    // A two-point peak under a window of 3 goes; a four-point plateau stays.
    std::vector<double> data = {1, 1, 9, 9, 1, 1, 5, 5, 5, 5, 1};
    // The running minimum leaves 5 only at indices 7 and 8, and the running maximum widens it back
    // to 6 to 9. The nines are gone after the first pass and cannot return.
    ASSERT_EQ(KORU::QOR::RunningOpening(data.data(), static_cast<int32_t>(data.size()), 3), 0);
    EXPECT_EQ(data, (std::vector<double>{1, 1, 1, 1, 1, 1, 5, 5, 5, 5, 1}));
    const std::vector<double> before = data;
    EXPECT_EQ(KORU::QOR::RunningOpening(data.data(), static_cast<int32_t>(data.size()), 4), 2);
    EXPECT_EQ(data, before);
}

TEST(MorphologyFilter, PartialLastSegmentUsesItsOwnWindow)
{
    const std::vector<double> input = {6, 2, 9, 4, 1, 8, 3, 5};
    // The third segment starts at 6 and has only two samples inside the data, yet its half-width
    // stays 2, from the listed size 5.
    const std::vector<int> sizes = {3, 3, 5};
    for (bool maximum : {true, false})
    {
        std::vector<double> x = input;
        ASSERT_EQ(RunSegmented(x, sizes, maximum), 0);
        EXPECT_EQ(x, BruteForce(input, SegmentHalfWidths(sizes, 8), maximum));
        EXPECT_EQ(x[7], maximum ? 8.0 : 3.0); // the extreme of x[5 .. 7]
    }
}

TEST(MorphologyFilter, RefusedSizeListsLeaveTheDataUnchanged)
{
    struct Case
    {
        const char* name;
        std::vector<int> sizes;
        int status;
    };
    // Status 3 is the rule for neighbours: 9 is more than 2 * 3 + 1 = 7, in either order. Status 4
    // asks for a sum above n = 10, so a sum of exactly 10 is refused as well. A bad single size
    // gives 2 first: {3, 11} also breaks the neighbour rule and {3, 2, 5} also adds up to 10.
    const std::vector<Case> cases = {
        {"three next to nine", {3, 9}, 3},
        {"nine next to three", {9, 3}, 3},
        {"sizes adding up to n", {3, 3, 3, 1}, 4},
        {"sizes adding up to less than n", {3, 3}, 4},
        {"even size", {3, 2, 5}, 2},
        {"size above n", {3, 11}, 2},
        {"negative odd size", {3, -3, 5}, 2},
        {"zero size", {0, 9}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> data = {6, 2, 9, 4, 1, 8, 3, 5, 7, 0};
        const std::vector<double> before = data;
        std::vector<double> prefix(10);
        std::vector<double> suffix(10);
        std::vector<double> tailA(12);
        std::vector<double> tailB(12);
        CMorphologyFilter filter;
        EXPECT_EQ(filter.Apply(data.data(), prefix.data(), suffix.data(), tailA.data(), tailB.data(), c.sizes.data(),
                               10, static_cast<int32_t>(c.sizes.size()), true),
                  c.status);
        EXPECT_EQ(data, before);
    }
}

TEST(MorphologyFilter, ThreeNextToSevenIsAccepted)
{
    const std::vector<double> input = {6, 2, 9, 4, 1, 8, 3, 5, 7, 0};
    // 7 = 2 * 3 + 1 is the largest size allowed next to 3. The first two segments already end at
    // 10, so the third covers no sample; it is listed because the sum has to exceed n.
    const std::vector<int> sizes = {3, 7, 7};
    std::vector<double> x = input;
    ASSERT_EQ(RunSegmented(x, sizes, true), 0);
    EXPECT_EQ(x, BruteForce(input, SegmentHalfWidths(sizes, 10), true));
}

TEST(MorphologyFilter, RandomSegmentListsMatchTheCutWindowsOfTheirSegments)
{
    // A fixed seed makes a failing trial repeatable.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 600; ++trial)
    {
        const int n = std::uniform_int_distribution<int>(1, 70)(rng);
        // Odd sizes that keep the factor rule with their neighbour, until the
        // list reaches past the end of the data.
        std::vector<int> sizes = {2 * std::uniform_int_distribution<int>(0, 7)(rng) + 1};
        int sum = sizes[0];
        // Going on until the sum is above n avoids the refusal with status 4.
        while (sum <= n)
        {
            const int previous = sizes.back();
            // The lower bound keeps the rule in the other direction, with the previous size at
            // most 2 * next + 1. After 7 the next size lies between 3 and 15.
            const int lowest = std::max(1, (previous - 1) / 2);
            int next = std::uniform_int_distribution<int>(lowest, 2 * previous + 1)(rng);
            // Raises an even draw to the next odd number: after 5 the lowest draw is 2, which
            // becomes 3.
            next |= 1;
            next = std::min(next, 2 * previous + 1);
            sizes.push_back(next);
            sum += next;
        }
        // Such a list would be refused with status 2, so the trial is skipped.
        if (*std::max_element(sizes.begin(), sizes.end()) > n)
        {
            continue;
        }
        std::vector<double> input(static_cast<size_t>(n));
        for (double& v : input)
        {
            // Only 21 different values, so equal samples within a window are frequent.
            v = std::uniform_int_distribution<int>(0, 20)(rng);
        }
        for (bool maximum : {true, false})
        {
            std::vector<double> x = input;
            ASSERT_EQ(RunSegmented(x, sizes, maximum), 0);
            // ASSERT ends the test at the first mismatch, and the message carries the list needed
            // to reproduce it.
            ASSERT_EQ(x, BruteForce(input, SegmentHalfWidths(sizes, n), maximum))
                << "trial " << trial << " n " << n << " sizes " << ::testing::PrintToString(sizes);
        }
    }
}

TEST(SegmentedRunningMaximum, CarvesItsWorkArraysOutOfOneBuffer)
{
    const std::vector<double> input = {6, 2, 9, 4, 1, 8, 3, 5};
    const std::vector<int> sizes = {3, 3, 5};
    std::vector<double> x = input;
    // 2 M + 2 S doubles, M = max(n, S), S the largest size.
    std::vector<double> work(2 * 8 + 2 * 5);
    EXPECT_EQ(KORU::QOR::SegmentedRunningMaximum(x.data(), sizes.data(), work.data(), 8, 3), 0);
    EXPECT_EQ(x, BruteForce(input, SegmentHalfWidths(sizes, 8), true));
    // With n = 0 the call succeeds even when the work buffer is null.
    EXPECT_EQ(KORU::QOR::SegmentedRunningMaximum(x.data(), sizes.data(), nullptr, 0, 3), 0);
}

} // namespace
