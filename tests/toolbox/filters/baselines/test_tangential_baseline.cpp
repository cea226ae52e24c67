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
#include <vector>

using namespace KORU::QOR;

namespace
{

#include "fixtures/tangential_fixture.inc"

constexpr uint32_t kTangential = 7;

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
    int32_t e = std::min(w, n - 1);
    while (c < n - 1)
    {
        int32_t j = c + 1;
        double slope = y[static_cast<size_t>(c + 1)] - y[static_cast<size_t>(c)];
        for (int32_t k = c + 2; k <= e; ++k)
        {
            if (y[static_cast<size_t>(k)] <= y[static_cast<size_t>(c)] + slope * (k - c))
            {
                j = k;
                slope = (y[static_cast<size_t>(k)] - y[static_cast<size_t>(c)]) / (k - c);
            }
        }
        out.push_back({c, j, y[static_cast<size_t>(c)], y[static_cast<size_t>(j)]});
        c = j;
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
    EXPECT_EQ(filter.GetSegments().back().endIndex, 199);
}

TEST(TangentialBaseLine, HullPassGivesTheSegmentsOfTheScanWithTheFarthestOfEqualSlopes)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> small(0, 4);
    std::uniform_real_distribution<double> real(0.0, 10.0);
    for (int trial = 0; trial < 300; ++trial)
    {
        std::vector<double> y(2 + static_cast<size_t>(trial % 41));
        for (double& v : y)
        {
            v = trial % 2 == 0 ? static_cast<double>(small(random)) : real(random);
        }
        const auto n = static_cast<int32_t>(y.size());
        const std::vector<STangentSegment> fast = CTangentialBaseLineImp::ComputeSegments(y, n);
        const std::vector<STangentSegment> scan = ScanSegments(y, n);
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
        y[i] = 1e6 - t * t;
    }
    CTangentialBaseLineImp filter;
    EXPECT_EQ(RunTangential(filter, 1.0, true, y), 1u);
    const auto& segments = filter.GetSegments();
    ASSERT_EQ(segments.size(), 100u);
    for (size_t k = 0; k < segments.size(); ++k)
    {
        EXPECT_EQ(segments[k].startIndex, static_cast<int32_t>(10 * k));
        EXPECT_EQ(segments[k].endIndex, std::min(static_cast<int32_t>(10 * k + 10), 999));
    }
}

TEST(TangentialBaseLine, StraightLineBecomesZeroButItsLastPoint)
{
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
        EXPECT_EQ(y.back(), last);
    }
}

TEST(TangentialBaseLine, MissingVectorsGive701AndShortSpectraStay)
{
    RegisterBaseLineFilters();
    CFilter filter(kTangential);
    std::vector<double> x{1.0};
    std::vector<double> y{4.0};
    uint32_t status = 0;
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(status, kTangentialMissingData);
    filter.Filter(&x, nullptr, &status);
    EXPECT_EQ(status, kTangentialMissingData);
    filter.Filter(&x, &y, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(y, std::vector<double>{4.0});
    filter.SetParameter(CHierarchBaseLineParameter(), &status);
    EXPECT_EQ(status, kBaseLineParameterRefused);
}

} // namespace
