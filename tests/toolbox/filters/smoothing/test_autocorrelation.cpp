// The autocorrelation filters (types 14 and 15) and WispAutoCorrelation:
// hand-worked passes over a short ramp, the offset that makes the data
// non-negative and comes back, the roots after every third pass, the edges
// of type 15 and its dynamic-range power, the guards (short data, per-point
// widths of 0, a power without a range), and the alignment of the
// deconvolved spectrum with its input.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/AutoCorrelation.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST::FILTERS;

namespace
{

uint32_t RunFilter(uint32_t type, const CAutoCorrParameter& p, std::vector<double>& y)
{
    RegisterSmoothingFilters();
    uint32_t status = 0;
    CFilter filter(type, p, &status);
    EXPECT_EQ(status, 1u);
    filter.Filter(nullptr, &y, &status);
    return status;
}

CAutoCorrParameter Width(int32_t width, int32_t cycles)
{
    CAutoCorrParameter p;
    EXPECT_TRUE(p.SetWidth(width));
    EXPECT_TRUE(p.SetCycles(cycles));
    return p;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& expected, double tol)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], tol) << "at " << i;
}

const std::vector<double> kRamp{1, 2, 3, 4, 3, 2, 1};

TEST(AutoCorrelation, OnePassOfTypeFourteenIsTheWindowMeanTimesTheValueUnderASquareRoot)
{
    // Width 2 by hand: leading S = 6, 8; middle S = 12, 14, 12; trailing
    // S = 12 + 2 - 3 = 11 and 11 + 1 - 4 = 8; y = S o / 4, then the root.
    std::vector<double> y = kRamp;
    ASSERT_EQ(RunFilter(14, Width(2, 1), y), 1u);
    ExpectNear(y, {std::sqrt(1.5), 2.0, 3.0, std::sqrt(14.0), 3.0, std::sqrt(5.5), std::sqrt(2.0)}, 1e-12);
}

TEST(AutoCorrelation, TypeFourteenKeepsAConstantAndTakesItsOffsetBackOverAnyNumberOfPasses)
{
    struct Case
    {
        double level;
        int32_t cycles;
        double expected;
    };
    // A constant -4 is raised by 8 before the passes and lowered by 8 after
    // the roots; with 3 or 6 passes the eighth root after the last one is
    // the only root. Cycles 0 runs nothing and keeps the raise.
    const Case cases[] = {{2.5, 1, 2.5},  {2.5, 2, 2.5},  {2.5, 3, 2.5},  {2.5, 4, 2.5},
                          {-4.0, 1, -4.0}, {-4.0, 2, -4.0}, {-4.0, 3, -4.0}, {-4.0, 4, -4.0},
                          {-4.0, 6, -4.0}, {-4.0, 0, 4.0},  {0.0, 3, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.level << " x " << c.cycles);
        std::vector<double> y(20, c.level);
        ASSERT_EQ(RunFilter(14, Width(2, c.cycles), y), 1u);
        ExpectNear(y, std::vector<double>(20, c.expected), 1e-9);
    }
}

TEST(AutoCorrelation, TypeFourteenAfterThreePassesEndsOnTheInputScaleWithTheOffsetRemoved)
{
    // A spectrum with minimum -4: after the third pass's eighth root the
    // offset goes back once; the minimum must come out near -4, not raised.
    std::vector<double> y(20, -4.0);
    y[9] = 6.0;
    y[10] = 10.0;
    y[11] = 6.0;
    ASSERT_EQ(RunFilter(14, Width(2, 3), y), 1u);
    EXPECT_NEAR(*std::min_element(y.begin(), y.end()), -4.0, 1e-9);
    EXPECT_EQ(std::max_element(y.begin(), y.end()) - y.begin(), 10);
}

TEST(AutoCorrelation, TypeFifteenMultipliesByRootsOfPairSumsAndKeepsItsEdges)
{
    std::vector<double> y = kRamp;
    ASSERT_EQ(RunFilter(15, Width(2, 1), y), 1u);
    const double r6 = std::sqrt(6.0);
    const std::vector<double> expected{1.0, 2.0, 1.5 * r6, std::sqrt(8.0) + r6, 1.5 * r6, 2.0, 1.0};
    ExpectNear(y, expected, 1e-12);

    // With a minimum of -1 every point is raised by 2 and stays raised; the
    // edges keep their raised input.
    std::vector<double> shifted = kRamp;
    for (double& v : shifted)
        v -= 2.0;
    ASSERT_EQ(RunFilter(15, Width(2, 1), shifted), 1u);
    ExpectNear(shifted, expected, 1e-12);
}

TEST(AutoCorrelation, TypeFifteenDynamicRangePowerMapsTheOutputApproximatelyOntoTheRatio)
{
    CAutoCorrParameter p = Width(2, 1);
    ASSERT_TRUE(p.SetDynamicRange(10.0));
    std::vector<double> y = kRamp;
    ASSERT_EQ(RunFilter(15, p, y), 1u);
    // (y + 2)^(ln v / ln(M / mp)) over the pass's output, M = sqrt 8 +
    // sqrt 6 and mp = 1: the ratio comes out near v only approximately.
    const double r6 = std::sqrt(6.0);
    const std::vector<double> pass{1.0, 2.0, 1.5 * r6, std::sqrt(8.0) + r6, 1.5 * r6, 2.0, 1.0};
    const double e = std::log(10.0) / std::log(std::sqrt(8.0) + r6);
    std::vector<double> expected;
    for (double v : pass)
        expected.push_back(std::pow(v + 2.0, e));
    ExpectNear(y, expected, 1e-9);

    // A constant 2 makes every value equal (M / mp = 1): no power, no
    // infinity.
    std::vector<double> flat(10, 2.0);
    ASSERT_EQ(RunFilter(15, p, flat), 1u);
    ExpectNear(flat, std::vector<double>(10, 2.0), 1e-12);
    // Nothing positive: no power either.
    std::vector<double> zeros(10, 0.0);
    ASSERT_EQ(RunFilter(15, p, zeros), 1u);
    ExpectNear(zeros, std::vector<double>(10, 0.0), 0.0);
}

TEST(AutoCorrelation, ShortSpectraAreRefusedUnchangedOrStayInsideTheData)
{
    struct Case
    {
        uint32_t type;
        size_t n;
        int32_t width; // 0: unset (10)
        uint32_t status;
    };
    const Case cases[] = {
        {14, 2, 2, 1902}, {15, 2, 2, 1902}, {14, 5, 0, 1902}, {14, 20, 0, 1902}, {14, 4, 2, 1902},
        {14, 21, 0, 1},   {14, 5, 2, 1},    {15, 5, 0, 1},    {15, 20, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " n " << c.n << " w " << c.width);
        CAutoCorrParameter p;
        if (c.width > 0)
        {
            ASSERT_TRUE(p.SetWidth(c.width));
        }
        std::vector<double> y(c.n);
        for (size_t i = 0; i < c.n; ++i)
            y[i] = 1.0 + static_cast<double>(i % 4);
        const std::vector<double> input = y;
        ASSERT_EQ(RunFilter(c.type, p, y), c.status);
        if (c.status != 1)
        {
            EXPECT_EQ(y, input);
        }
        for (double v : y)
            EXPECT_TRUE(std::isfinite(v));
    }
    // Type 15 over fewer points than its window leaves them as they are.
    std::vector<double> five{3, 1, 4, 1, 5};
    ASSERT_EQ(RunFilter(15, CAutoCorrParameter(), five), 1u);
    EXPECT_EQ(five, (std::vector<double>{3, 1, 4, 1, 5}));
}

TEST(AutoCorrelation, PeaksNarrowerThanThePointSpacingGetWidthOne)
{
    // With a calibration and no Width the half-widths come from PeakWidth:
    // far below the spacing they would be 0 and divide by zero.
    KORU::TEST::WUN::RegisterClasses();
    CAutoCorrParameter p;
    ASSERT_TRUE(p.SetCalibrator(TOFCalibrator()));
    ASSERT_TRUE(p.SetPeakWidth(1e-9));
    std::vector<double> y(50);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = 2.0 + std::sin(0.3 * static_cast<double>(i));
    const std::vector<double> input = y;

    std::vector<double> fourteen = y;
    ASSERT_EQ(RunFilter(14, p, fourteen), 1u);
    // Width 1: every window is the point itself, so y^2 under the root is y
    // (the trailing update reaches one point back).
    for (size_t i = 0; i + 1 < y.size(); ++i)
        EXPECT_NEAR(fourteen[i], input[i], 1e-12) << i;
    EXPECT_TRUE(std::isfinite(fourteen.back()));

    std::vector<double> fifteen = y;
    ASSERT_EQ(RunFilter(15, p, fifteen), 1u);
    for (size_t i = 1; i + 1 < y.size(); ++i)
        EXPECT_NEAR(fifteen[i], std::sqrt(2.0 * input[i]) * input[i] / 2.0, 1e-12) << i;
}

TEST(WispAutoCorrelation, TheGridIsTheSmallestPowerOfTwoAboveTwiceTheData)
{
    EXPECT_EQ(WispGridLength(100), 256u);
    EXPECT_EQ(WispGridLength(128), 512u);
    EXPECT_EQ(WispGridLength(1), 4u);
    EXPECT_EQ(WispGridLength(5), 16u);
}

std::vector<double> GaussAt(size_t n, double centre, double sigma)
{
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = 100.0 * std::exp(-0.5 * std::pow((static_cast<double>(i) - centre) / sigma, 2));
    return y;
}

TEST(WispAutoCorrelation, TheDeconvolvedPeakStaysWhereTheDataHaveIt)
{
    RegisterSmoothingFilters();
    CFFT<double, double> fft(1);
    for (const double centre : {50.0, 10.0, 90.0})
    {
        SCOPED_TRACE(centre);
        const std::vector<double> data = GaussAt(100, centre, 2.0);
        std::vector<double> out;
        uint32_t status = 0;
        WispAutoCorrelation(fft, data, {0.0}, {1.0}, out, 10.0, 1, &status, 1.0, 2, 4);
        ASSERT_EQ(status, 1u);
        ASSERT_EQ(out.size(), data.size());
        for (double v : out)
            ASSERT_TRUE(std::isfinite(v));
        const auto peak = std::max_element(out.begin(), out.end()) - out.begin();
        EXPECT_EQ(static_cast<double>(peak), centre);
    }
}

TEST(WispAutoCorrelation, ShortEmptyAndChargelessDataStayInBounds)
{
    RegisterSmoothingFilters();
    CFFT<double, double> fft(1);
    // Fewer than 20 points: only the existing positions are written.
    std::vector<double> out;
    uint32_t status = 0;
    WispAutoCorrelation(fft, GaussAt(10, 5.0, 1.0), {0.0, 1.0}, {1.0, 0.5}, out, 40.0, 1, &status, 0.8, 2, 4);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(out.size(), 10u);
    for (double v : out)
        EXPECT_TRUE(std::isfinite(v));

    // Charge 0 places no pattern peak.
    WispAutoCorrelation(fft, GaussAt(64, 30.0, 2.0), {0.0}, {1.0}, out, 10.0, 0, &status, 1.0, 2, 4);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(out.size(), 64u);
    for (double v : out)
        EXPECT_TRUE(std::isfinite(v));

    // No data: out and status untouched.
    out = {7.0};
    status = 42;
    WispAutoCorrelation(fft, {}, {0.0}, {1.0}, out, 10.0, 1, &status, 1.0, 2, 4);
    EXPECT_EQ(status, 42u);
    EXPECT_EQ(out, std::vector<double>{7.0});
}

} // namespace
