// Savitzky-Golay smoothing and derivative against SciPy (edge rows,
// savgol_filter with mode 'interp'), the known weights, exact polynomials,
// the incremental forms, and refused input.
#include "SmoothingFixture.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SavitzkyGolay.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace KORU::QOR;
using namespace SmoothingFixture;

namespace
{


// Type 17 needs the derivative's parameter class; the other branch serves the smoothing, type 1.
// The status of the set-up is checked here, while that of the filter run goes back through the
// reference. The vector is returned whatever that status is.
std::vector<double> RunFilter(uint32_t type, int32_t m, int32_t cycles, std::vector<double> y, uint32_t& status)
{
    RegisterSmoothingFilters();
    CFilter filter(type);
    if (type == 17)
    {
        CSGDerivativeParameter p;
        p.SetWidth(m);
        p.SetCycles(cycles);
        filter.SetParameter(p, &status);
    }
    else
    {
        CSavitskyGolayParameter p;
        p.SetWidth(m);
        p.SetCycles(cycles);
        filter.SetParameter(p, &status);
    }
    EXPECT_EQ(status, 1u);
    filter.Filter(nullptr, &y, &status);
    return y;
}

// The tolerance is relative for values above 1 and absolute below: 1e-9 for an expected 1000, but
// 1e-12 for 0.01. The ASSERT ends only this helper, and the calling test goes on.
void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR(actual[i], expected[i], 1e-12 * std::max(1.0, std::fabs(expected[i]))) << what << " at " << i;
    }
}

} // namespace

TEST(SavitzkyGolayTables, EdgeRowsEqualTheReferenceCoefficients)
{
    for (const SavgolRows& c : kSavgolRows)
    {
        SCOPED_TRACE(c.m);
        // The edge rows cover the points near the ends, where a centred window would reach past
        // the data.
        ExpectClose(SSavitzkyGolayTables::Smoothing(c.m).edge, c.smooth, "smoothing");
        ExpectClose(SSavitzkyGolayTables::Derivative(c.m).edge, c.derivative, "derivative");
    }
    const SSavitzkyGolayTables s = SSavitzkyGolayTables::Smoothing(2);
    // The weights sum to 35 / 35 = 1, which keeps constants. The derivative weights are k / 10 for
    // k from -2 to 2, since the squares 4 + 1 + 0 + 1 + 4 add up to 10.
    const std::vector<double> weights{-3.0 / 35, 12.0 / 35, 17.0 / 35, 12.0 / 35, -3.0 / 35};
    ExpectClose(s.centre, weights, "centre /35");
    ExpectClose(SSavitzkyGolayTables::Derivative(2).centre, {-0.2, -0.1, 0.0, 0.1, 0.2}, "derivative centre");
}

TEST(SavitzkyGolayFilter, EqualsTheReferenceFilterAtEveryPointEndsIncluded)
{
    for (const SavgolFilterCase& c : kSavgolFilter)
    {
        SCOPED_TRACE(testing::Message() << "m " << c.m << " n " << c.n);
        // Each case uses the first n points of the shared signal, so the reference values hold
        // only for that prefix.
        const std::vector<double> y(kSignal.begin(), kSignal.begin() + static_cast<std::ptrdiff_t>(c.n));
        uint32_t status = 0;
        ExpectClose(RunFilter(1, c.m, 1, y, status), c.smooth, "smoothing");
        EXPECT_EQ(status, 1u);
        ExpectClose(RunFilter(17, c.m, 1, y, status), c.derivative, "derivative");
        EXPECT_EQ(status, 1u);
    }
}

TEST(SavitzkyGolayFilter, PolynomialsUpToTheSecondDegreeAreExact)
{
    std::vector<double> square(30);
    std::vector<double> constant(30, 4.5);
    for (size_t i = 0; i < square.size(); ++i)
    {
        square[i] = static_cast<double>(i * i);
    }
    uint32_t status = 0;
    for (int32_t m : {2, 4})
    {
        const std::vector<double> smoothed = RunFilter(1, m, 1, square, status);
        const std::vector<double> derivative = RunFilter(17, m, 1, square, status);
        // Two cycles of type 17 differentiate twice: i * i becomes 2 * i and then the constant 2.
        // The points count as one unit apart, so no step width enters.
        const std::vector<double> second = RunFilter(17, m, 2, square, status);
        const std::vector<double> flat = RunFilter(17, m, 1, constant, status);
        for (size_t i = 0; i < square.size(); ++i)
        {
            // All points are checked, ends included, so the edge rows have to be exact for a
            // parabola too and not just the centre weights.
            EXPECT_NEAR(smoothed[i], square[i], 1e-9) << m << " " << i;
            EXPECT_NEAR(derivative[i], 2.0 * static_cast<double>(i), 1e-9) << m << " " << i;
            EXPECT_NEAR(second[i], 2.0, 1e-9) << m << " " << i;
            EXPECT_NEAR(flat[i], 0.0, 1e-12) << m << " " << i;
        }
        ExpectClose(RunFilter(1, m, 1, constant, status), constant, "constant");
    }
}

TEST(SavitzkyGolayFilter, CyclesAreRepeatedPasses)
{
    const std::vector<double> y(kSignal.begin(), kSignal.begin() + 30);
    uint32_t status = 0;
    std::vector<double> once = y;
    for (int c = 0; c < 3; ++c)
    {
        // Each pass feeds the previous output to a new filter, so no state of a filter object can
        // carry over. Three such passes must equal one run with three cycles.
        once = RunFilter(1, 3, 1, once, status);
    }
    ExpectClose(RunFilter(1, 3, 3, y, status), once, "three cycles");
}

TEST(SavitzkyGolayFilter, SpectraShorterThanOneWindowAreRefusedUnchanged)
{
    RegisterSmoothingFilters();
    struct Case
    {
        uint32_t type;
        int32_t width; // 0: unset
        size_t n;
    };
    // SciPy refuses these too; here they are 1902. Width unset is 5 for the
    // smoothing's Filter (11 points needed) and 2 for the derivative.
    const Case cases[] = {{1, 2, 4}, {1, 3, 5}, {1, 0, 10}, {17, 2, 4}, {17, 3, 6}, {17, 0, 4}, {1, 2, 0}};
    // A half-width m needs 2m + 1 points: 5 for m = 2 and 7 for m = 3. The cases lie below that
    // limit, most by a single point, and the empty spectrum gets the same status.
    for (const Case& c : cases)
    {
        CFilter filter(c.type);
        uint32_t status = 0;
        // Width 0 stands for no parameter at all, so the filter runs on its built-in default.
        if (c.width != 0)
        {
            if (c.type == 17)
            {
                CSGDerivativeParameter p;
                p.SetWidth(c.width);
                filter.SetParameter(p, &status);
            }
            else
            {
                CSavitskyGolayParameter p;
                p.SetWidth(c.width);
                filter.SetParameter(p, &status);
            }
        }
        std::vector<double> y(c.n);
        for (size_t i = 0; i < c.n; ++i)
        {
            y[i] = static_cast<double>(i % 3);
        }
        const std::vector<double> before = y;
        filter.Filter(nullptr, &y, &status);
        EXPECT_EQ(status, 1902u) << c.type << " " << c.width << " " << c.n;
        EXPECT_EQ(y, before);
    }
    CFilter filter(1);
    uint32_t status = 0;
    filter.Filter(nullptr, nullptr, &status);
    // A missing intensity vector has its own status and is not reported as a short spectrum.
    EXPECT_EQ(status, 1903u);
}

TEST(SavitzkyGolayFilter, AWidthTooLargeForMemoryIsAnOutOfMemoryFailure)
{
    RegisterSmoothingFilters();
    CFilter filter(1);
    CSavitskyGolayParameter p;
    // One window of this half-width has 4,000,000,001 points, about 32 GB of doubles, and the
    // count no longer fits a signed 32-bit integer.
    p.SetWidth(2000000000);
    uint32_t status = 0;
    // Capturing has to begin before SetParameter, because the message is written while the tables
    // are set up and not during filtering.
    testing::internal::CaptureStderr();
    filter.SetParameter(p, &status);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("resize failed"), std::string::npos);
    EXPECT_EQ(status, 1900u);
}

TEST(SavitzkyGolayIncremental, GrowingRangesEqualTheFilterOfTheRangeAndSkipWhatIsDone)
{
    RegisterSmoothingFilters();
    const uint32_t a = 3;
    for (bool derivative : {false, true})
    {
        SCOPED_TRACE(derivative ? "derivative" : "smoothing");
        // Both objects live through the whole loop over t, so each call continues from the state
        // the previous one left.
        CSavitskyGolaySmoothImp smooth;
        CSavitskyGolayDerivativeImp slope;
        uint32_t status = 0;
        // Width unset: the set-up's half-width 2.
        std::vector<double> out(kSignal.size(), -1.0);
        // The last index is inclusive. With a = 3 the first range, 3 to 7, is exactly one window
        // of five points; the others grow by a single point or by many.
        for (uint32_t t : {7u, 8u, 12u, 13u, 30u, 59u})
        {
            if (derivative)
            {
                slope.DerivativeRange(nullptr, &kSignal, &out, a, t, &status);
            }
            else
            {
                smooth.SmoothRange(nullptr, &kSignal, &out, a, t, &status);
            }
            ASSERT_EQ(status, 1u) << t;
            std::vector<double> expected(kSignal.begin() + a, kSignal.begin() + t + 1);
            // The reference is a fresh filter over just the points a to t, so the range start must
            // be treated like the start of a spectrum, without use of the points before it.
            expected = RunFilter(derivative ? 17 : 1, 2, 1, expected, status);
            const std::vector<double> got(out.begin() + a, out.begin() + t + 1);
            ExpectClose(got, expected, "range");
        }
        if (derivative)
        {
            // 57 is 59 - 2, the last index that has a full window of half-width 2 to its right.
            EXPECT_EQ(slope.GetFinalIndex(), 57);
        }
    }

    // A prefix of exactly 2m + 1 points is smoothed to its end.
    CSavitskyGolaySmoothImp smooth;
    uint32_t status = 0;
    std::vector<double> out(kSignal.size(), -1.0);
    smooth.SmoothRange(nullptr, &kSignal, &out, 0, 4, &status);
    std::vector<double> expected(kSignal.begin(), kSignal.begin() + 5);
    expected = RunFilter(1, 2, 1, expected, status);
    ExpectClose(std::vector<double>(out.begin(), out.begin() + 5), expected, "2m + 1 points");
}

TEST(SavitzkyGolayIncremental, RepeatedLastIndexWritesNothingAndGrowthRecomputesTheLastWindow)
{
    std::vector<double> in(200);
    for (size_t i = 0; i < in.size(); ++i)
    {
        in[i] = std::sin(0.1 * static_cast<double>(i));
    }
    CSavitskyGolaySmoothImp smooth;
    uint32_t status = 0;
    std::vector<double> out(in.size(), 0.0);
    smooth.SmoothRange(nullptr, &in, &out, 0, 100, &status);
    ASSERT_EQ(status, 1u);
    // The marker -7 lies outside the range of a smoothed sine, so it shows which places the next
    // calls write.
    std::fill(out.begin(), out.end(), -7.0);
    smooth.SmoothRange(nullptr, &in, &out, 0, 100, &status);
    EXPECT_EQ(std::count(out.begin(), out.end(), -7.0), 200);
    smooth.SmoothRange(nullptr, &in, &out, 0, 150, &status);
    EXPECT_EQ(out[98], -7.0);
    // With data up to 100, points 99 and 100 lacked right-hand neighbours and came from the edge
    // rows. Once more data arrives they need the centred window and are computed again, whereas 98
    // already had its window 96 to 100 and stays.
    EXPECT_NE(out[99], -7.0); // 101 - m with m = 2
    EXPECT_NE(out[150], -7.0);
    EXPECT_EQ(out[151], -7.0);

    std::vector<double> shorter(10);
    smooth.SmoothRange(nullptr, &in, &shorter, 0, 160, &status);
    // The output must reach the last index just as the input must: ten places are too few for
    // index 160. Below, index 200 is one past the end of the 200 input points and gets the same
    // status.
    EXPECT_EQ(status, 1904u);
    smooth.SmoothRange(nullptr, &in, nullptr, 0, 160, &status);
    EXPECT_EQ(status, 1903u);
    smooth.SmoothRange(nullptr, &in, &out, 0, 200, &status);
    EXPECT_EQ(status, 1904u);
}

TEST(SavitzkyGolayIncremental, FilterKeepsItsOwnTablesApartFromTheSetUp)
{
    RegisterSmoothingFilters();
    CSavitskyGolaySmoothImp smooth;
    uint32_t status = 0;
    // The set-up runs first with the default half-width 2, so the Filter call below, which uses 5,
    // would overwrite these tables if the two were shared.
    smooth.SetUp(&status);
    ASSERT_EQ(smooth.SetUpTables().m, 2);
    std::vector<double> y(kSignal.begin(), kSignal.begin() + 20);
    smooth.Filter(nullptr, &y, &status); // Width unset: m = 5 here
    ASSERT_EQ(status, 1u);
    EXPECT_EQ(smooth.FilterTables().m, 5);
    EXPECT_EQ(smooth.SetUpTables().m, 2);
    std::vector<double> out(kSignal.size(), 0.0);
    // The range call comes after Filter on purpose. Its output must match a filter of half-width
    // 2, which shows that it still works with the set-up's tables.
    smooth.SmoothRange(nullptr, &kSignal, &out, 0, 19, &status);
    std::vector<double> expected(kSignal.begin(), kSignal.begin() + 20);
    expected = RunFilter(1, 2, 1, expected, status);
    ExpectClose(std::vector<double>(out.begin(), out.begin() + 20), expected, "set-up tables");
}
