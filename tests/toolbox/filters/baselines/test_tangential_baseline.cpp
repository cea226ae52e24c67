// The tangential baseline (type 7): the lower hull of the whole spectrum
// against SciPy's, the fast hull path against the window scan, the windows
// that Option1 sets, and refused input.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/TangentialBaseLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <vector>

using namespace KORU::QOR;

namespace
{

#include "fixtures/tangential_fixture.inc"

constexpr uint32_t kTangential = 7;

// Sets a new parameter and runs the filter on y in place. With setOption false, option1 is ignored
// and the parameter keeps its default. The returned status is that of the run; the one from
// SetParameter is checked here, as the same variable is then overwritten.
uint32_t RunTangential(CTangentialBaseLineImp& filter, double option1, bool setOption, std::vector<double>& y)
{
    CTangentialBaseLineParameter p;
    if (setOption)
    {
        p.SetOption1(option1);
    }
    uint32_t status = 0;
    filter.SetParameter(p, &status);
    EXPECT_EQ(status, 1u);
    // x needs only to be present and as long as y. All its masses are 0, so the expected segments
    // and slopes in these tests are in index units.
    const std::vector<double> x(y.size(), 0.0);
    filter.Filter(&x, &y, &status);
    return status;
}

// The segments as the window scan finds them, the tangent point moving to
// every point at or below the line of the least slope so far.
std::vector<STangentSegment> ScanSegments(const std::vector<double>& y, int32_t w)
{
    std::vector<STangentSegment> out;
    const auto n = static_cast<int32_t>(y.size());
    int32_t c = 0;
    // The window end is the last index that may be a tangent point, cut to the spectrum. For n of
    // 0 or 1 the loop below does not start and the result is empty.
    int32_t e = std::min(w, n - 1);
    while (c < n - 1)
    {
        // The next point is the first candidate, so j is greater than c and every pass moves on,
        // even if no later point lies on or below the line.
        int32_t j = c + 1;
        double slope = y[static_cast<size_t>(c + 1)] - y[static_cast<size_t>(c)];
        for (int32_t k = c + 2; k <= e; ++k)
        {
            // The comparison includes equality, so the farthest of several points on one line
            // wins: 0, 1, 2, 3 gives the single segment 0 to 3, not three short ones. A first
            // slope that overflows to infinity is also replaced by the next finite point.
            if (y[static_cast<size_t>(k)] <= y[static_cast<size_t>(c)] + slope * (k - c))
            {
                j = k;
                slope = (y[static_cast<size_t>(k)] - y[static_cast<size_t>(c)]) / (k - c);
            }
        }
        out.push_back({c, j, y[static_cast<size_t>(c)], y[static_cast<size_t>(j)]});
        c = j;
        // The next window starts at the tangent point, not at the old window's end. With w = 10
        // and n = 1000, a start at 990 gives min(10, 9) = 9 and the end 999.
        e = c + std::min(w, n - 1 - c);
    }
    return out;
}

TEST(TangentialBaseLine, WithoutOption1TheWholeLowerHullOfScipyIsSubtracted)
{
    CTangentialBaseLineImp filter;
    std::vector<double> y = kTangentialY;
    EXPECT_EQ(RunTangential(filter, 0.0, false, y), 1u);
    ASSERT_EQ(y.size(), kTangentialExpected.size());
    for (size_t i = 0; i < y.size(); ++i)
    {
        EXPECT_NEAR(y[i], kTangentialExpected[i], 1e-9) << i;
    }
    EXPECT_EQ(filter.GetSegments().front().startIndex, 0);
    // The hull of the 200 points runs from the first index to the last without a gap at either
    // end.
    EXPECT_EQ(filter.GetSegments().back().endIndex, 199);
}

TEST(TangentialBaseLine, HullPassGivesTheSegmentsOfTheScanWithTheFarthestOfEqualSlopes)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> small(0, 4);
    std::uniform_real_distribution<double> real(0.0, 10.0);
    for (int trial = 0; trial < 300; ++trial)
    {
        // Lengths run from 2, the shortest spectrum that has a segment, to 42.
        std::vector<double> y(2 + static_cast<size_t>(trial % 41));
        for (double& v : y)
        {
            // Even trials draw whole numbers from 0 to 4, which makes equal slopes and points on
            // one line frequent; odd trials draw reals, where such ties are rare.
            v = trial % 2 == 0 ? static_cast<double>(small(random)) : real(random);
        }
        const auto n = static_cast<int32_t>(y.size());
        // A window of n points reaches the last index from any start, so both calculations cover
        // the whole spectrum.
        const std::vector<STangentSegment> fast = CTangentialBaseLineImp::ComputeSegments(y, n);
        const std::vector<STangentSegment> scan = ScanSegments(y, n);
        // The sizes must agree before the loop, which indexes both vectors with k.
        ASSERT_EQ(fast.size(), scan.size()) << trial;
        for (size_t k = 0; k < fast.size(); ++k)
        {
            EXPECT_EQ(fast[k].startIndex, scan[k].startIndex);
            EXPECT_EQ(fast[k].endIndex, scan[k].endIndex);
        }
    }
}

TEST(TangentialBaseLine, StepsBeyondTheHullPassCeilingEndWhereTheScanEnds)
{
    // Slopes of 3.4e38 and more, or that overflow, leave the hull pass
    // without a successor at their start; the chain must still move on.
    const std::vector<std::vector<double>> cases = {
        {10.0, 1e308},
        {0.0, 1e39, 5.0},
        {-1e308, 1e308, 0.0},
        {5.0, 1e300, 1e301, 2.0, 1e302},
    };
    for (const std::vector<double>& y : cases)
    {
        const auto n = static_cast<int32_t>(y.size());
        const std::vector<STangentSegment> fast = CTangentialBaseLineImp::ComputeSegments(y, n);
        const std::vector<STangentSegment> scan = ScanSegments(y, n);
        ASSERT_EQ(fast.size(), scan.size()) << y[1];
        // In the last case the first segment skips the two huge values and ends at index 3, where
        // the value is 2; the second goes from there to index 4. In the third case the first
        // difference overflows, yet the segment ends at index 2.
        for (size_t k = 0; k < fast.size(); ++k)
        {
            EXPECT_EQ(fast[k].startIndex, scan[k].startIndex) << y[1];
            EXPECT_EQ(fast[k].endIndex, scan[k].endIndex) << y[1];
        }
    }
}

TEST(TangentialBaseLine, Option1OfOneGivesWindowsOfTenPointsOnAThousand)
{
    // A concave arch: within each window the farthest point has the least
    // slope, so every segment spans its whole window.
    std::vector<double> y(1000);
    for (size_t i = 0; i < y.size(); ++i)
    {
        const double t = static_cast<double>(i) - 500.0;
        // The slope from c to k is 1000 - c - k, which falls as k grows. From index 0 it is 999 to
        // index 1 and 990 to index 10, so the window's last point is taken.
        y[i] = 1e6 - t * t;
    }
    CTangentialBaseLineImp filter;
    EXPECT_EQ(RunTangential(filter, 1.0, true, y), 1u);
    const auto& segments = filter.GetSegments();
    // 999 steps in windows of 10 make 99 full segments and a last one of 9 steps, from 990 to 999;
    // hence the min below.
    ASSERT_EQ(segments.size(), 100u);
    for (size_t k = 0; k < segments.size(); ++k)
    {
        EXPECT_EQ(segments[k].startIndex, static_cast<int32_t>(10 * k));
        EXPECT_EQ(segments[k].endIndex, std::min(static_cast<int32_t>(10 * k + 10), 999));
    }
}

TEST(TangentialBaseLine, StraightLineBecomesZeroButItsLastPoint)
{
    // The result must not depend on how the line is divided, so it is run with the default window
    // and with the one Option1 sets.
    for (const bool setOption : {false, true})
    {
        std::vector<double> y(300);
        for (size_t i = 0; i < y.size(); ++i)
        {
            y[i] = 12.5 + 0.75 * static_cast<double>(i);
        }
        const double last = y.back();
        CTangentialBaseLineImp filter;
        EXPECT_EQ(RunTangential(filter, 0.5, setOption, y), 1u);
        for (size_t i = 0; i + 1 < y.size(); ++i)
        {
            EXPECT_NEAR(y[i], 0.0, 1e-9) << i;
        }
        // A segment's end point is left to the segment that starts there. The last point has no
        // such successor and keeps its value, 12.5 + 0.75 * 299 = 236.75.
        EXPECT_EQ(y.back(), last);
    }
}

TEST(TangentialBaseLine, MissingVectorsGive701AndShortSpectraStay)
{
    // Only a CFilter made from a type number needs the registration; the tests that construct
    // CTangentialBaseLineImp directly do without it.
    RegisterBaseLineFilters();
    CFilter filter(kTangential);
    std::vector<double> x{1.0};
    std::vector<double> y{4.0};
    uint32_t status = 0;
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(status, kTangentialMissingData);
    filter.Filter(&x, nullptr, &status);
    EXPECT_EQ(status, kTangentialMissingData);
    // One point has no segment, so nothing is subtracted, but the run still counts as a success.
    filter.Filter(&x, &y, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(y, std::vector<double>{4.0});
    filter.SetParameter(CHierarchBaseLineParameter(), &status);
    EXPECT_EQ(status, kBaseLineParameterRefused);
}

// The range is half-open, [first, end), and expected is what 1, 2, 3, 4, 5 becomes.
struct SRampCase
{
    size_t first;
    size_t end;
    std::vector<double> expected;
};

TEST(TangentialBaseLine, RampIsSubtractedOverTheRangeCutToTheVector)
{
    // The ramp 10, 12, 14, ... from the range start on.
    const SRampCase cases[] = {
        {2, 2, {1, 2, 3, 4, 5}},           // empty range
        {3, 1, {1, 2, 3, 4, 5}},           // reversed range
        {1, 2, {1, -8, 3, 4, 5}},          // one point
        {1, 4, {1, -8, -9, -10, 5}},       // end excluded
        {3, 99, {1, 2, 3, -6, -7}},        // cut at the end of the vector
        {7, 9, {1, 2, 3, 4, 5}},           // wholly outside
    };
    for (const SRampCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "[" << c.first << ", " << c.end << ")");
        std::vector<double> y{1, 2, 3, 4, 5};
        // The ramp counts from first, not from index 0: for [1, 4) the values 2, 3, 4 lose 10, 12,
        // 14 and become -8, -9, -10. An end of 99 must be cut to 5 before any access.
        CTangentialBaseLineImp::SubtractRamp(y, c.first, c.end, 10.0, 2.0);
        EXPECT_EQ(y, c.expected);
    }
    std::vector<double> empty;
    CTangentialBaseLineImp::SubtractRamp(empty, 0, 3, 1.0, 1.0);
    EXPECT_TRUE(empty.empty());
}

TEST(TangentialBaseLine, StoredSegmentsSubtractFromValuesGivenByTheirStart)
{
    std::vector<double> y(40);
    for (size_t i = 0; i < y.size(); ++i)
    {
        const double d = static_cast<double>(i) - 20.0;
        // A shallow parabola with its minimum at index 20, and 3 added at every fifth point, so
        // that the lower hull has several segments and points above it.
        y[i] = 5.0 + 0.01 * d * d + ((i * 7) % 5 == 0 ? 3.0 : 0.0);
    }
    const std::vector<double> original = y;
    CTangentialBaseLineImp filter;
    ASSERT_EQ(RunTangential(filter, 0.5, true, y), 1u);
    // With a single segment the shortened spans below would not test the passage from one segment
    // to the next.
    ASSERT_GE(filter.GetSegments().size(), 2u);
    // The whole spectrum again through its start: the filter's result.
    std::vector<double> again = original;
    filter.SubtractSegments(std::span<double>(again.data(), again.size()));
    // The comparison is exact, so both ways must do the same arithmetic and both must leave the
    // last point alone.
    EXPECT_EQ(again, y);
    // Values that end inside a segment: only they change, as the filter
    // changed them, and nothing beyond them is touched.
    std::vector<double> part = original;
    filter.SubtractSegments(std::span<double>(part.data(), 13));
    for (size_t i = 0; i < part.size(); ++i)
    {
        EXPECT_EQ(part[i], i < 13 ? y[i] : original[i]) << i;
    }
    // One value: the first segment's start value is taken off it.
    std::vector<double> one{original[0]};
    // The segments still come from the run over 40 points. The value 5 + 4 + 3 = 12 is also the
    // start value of the first segment, so the difference is exactly 0.
    filter.SubtractSegments(std::span<double>(one));
    EXPECT_EQ(one[0], 0.0);
}

TEST(TangentialBaseLine, BufferCopiesTakeTheShorterLengthBothWays)
{
    const std::vector<double> y{1.0, 2.0, 3.0, 4.0};
    for (const size_t k : {0u, 1u, 3u, 4u, 6u})
    {
        SCOPED_TRACE(testing::Message() << "k = " << k);
        // -1.0 does not occur in y, so an element that was not copied can be told apart. For k =
        // 6, four values are copied and the last two stay -1.0.
        std::vector<double> buffer(k, -1.0);
        const size_t copied = CTangentialBaseLineImp::CopyToBuffer(y, buffer);
        EXPECT_EQ(copied, std::min<size_t>(k, y.size()));
        for (size_t i = 0; i < k; ++i)
        {
            EXPECT_EQ(buffer[i], i < y.size() ? y[i] : -1.0) << i;
        }
        std::vector<double> back(y.size(), 0.0);
        // The way back is limited by the same two lengths and returns the same count; for k = 3
        // the fourth element of back stays 0.
        EXPECT_EQ(CTangentialBaseLineImp::CopyFromBuffer(buffer, back), copied);
        for (size_t i = 0; i < back.size(); ++i)
        {
            EXPECT_EQ(back[i], i < copied ? y[i] : 0.0) << i;
        }
    }
    // An empty vector on either side copies nothing and leaves the other one as it was.
    std::vector<double> none;
    std::vector<double> buffer(3, 7.0);
    EXPECT_EQ(CTangentialBaseLineImp::CopyToBuffer(none, buffer), 0u);
    EXPECT_EQ(buffer, (std::vector<double>{7.0, 7.0, 7.0}));
    EXPECT_EQ(CTangentialBaseLineImp::CopyFromBuffer(buffer, none), 0u);
}

} // namespace
