// The window and difference filters (Gaussian, box, Laplace, roughening,
// Haar), the sliding-sum derivative and the zero-run scans: references from
// SciPy, the worked examples, index rules and refused input.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "SmoothingFixture.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/SpectrumDataParameter.h"
#include "toolbox/filters/smoothing/SlidingSumDerivative.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/filters/smoothing/WindowFilters.h"
#include "toolbox/functions/FixedElementFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace KORU::QOR;
using namespace SmoothingFixture;

namespace
{


// Runs filter `type` with parameter p on y; returns the status.
uint32_t Apply(uint32_t type, const CParameter& p, std::vector<double>& y)
{
    RegisterSmoothingFilters();
    CFilter filter(type);
    uint32_t status = 0;
    filter.SetParameter(p, &status);
    EXPECT_EQ(status, 1u);
    filter.Filter(nullptr, &y, &status);
    return status;
}

void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected, double tol)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR(actual[i], expected[i], tol) << i;
    }
}

} // namespace

TEST(GaussSmoothing, EqualsTheReferenceCorrelationWithClampedEnds)
{
    for (const GaussCase& c : kGauss)
    {
        CGaussParameter p;
        p.SetSigma(c.sigma);
        p.SetWidthFactor(c.factor);
        std::vector<double> y = kSignal;
        EXPECT_EQ(Apply(2, p, y), 1u);
        ExpectClose(y, c.expected, 1e-11);
    }
    // Half-width 2 needs three points.
    CGaussParameter narrow;
    narrow.SetSigma(1);
    narrow.SetWidthFactor(1);
    std::vector<double> two{1.0, 5.0};
    EXPECT_EQ(Apply(2, narrow, two), 1902u);
    EXPECT_EQ(two, (std::vector<double>{1.0, 5.0}));
    std::vector<double> three{1.0, 5.0, 2.0};
    EXPECT_EQ(Apply(2, narrow, three), 1u);
}

// The values at single points are the whole run's, bit for bit, at the
// clamped ends and inside (one cycle and two), and a refused run gives the
// points' own values with the filter's refusal.
TEST(GaussSmoothing, ValuesAtPointsAreTheWholeRunsValues)
{
    std::vector<double> y(3000);
    for (size_t i = 0; i < y.size(); ++i)
    {
        const double t = static_cast<double>(i);
        y[i] = 500.0 + 40.0 * std::sin(0.37 * t) + 900.0 * std::exp(-0.5 * std::pow((t - 1200.0) / 6.0, 2.0));
    }
    const std::vector<size_t> points{0, 1, 15, 40, 41, 999, 1200, 1201, 2958, 2990, 2999};
    for (const int32_t cycles : {1, 2})
    {
        CGaussParameter p;
        p.SetSigma(4);
        p.SetWidthFactor(4);
        p.SetCycles(cycles);
        std::vector<double> whole = y;
        ASSERT_EQ(Apply(2, p, whole), 1u);
        CGaussSmoothImp smoothing;
        uint32_t status = 0;
        smoothing.SetParameter(p, &status);
        std::vector<double> values;
        smoothing.SmoothedAt(y, points, values, &status);
        EXPECT_EQ(status, 1u);
        ASSERT_EQ(values.size(), points.size());
        for (size_t k = 0; k < points.size(); ++k)
        {
            EXPECT_EQ(values[k], whole[points[k]]) << cycles << " " << points[k];
        }
    }
    CGaussParameter wide;
    wide.SetSigma(10);
    wide.SetWidthFactor(10);
    const std::vector<double> few{1.0, 5.0, 2.0};
    CGaussSmoothImp smoothing;
    uint32_t status = 0;
    smoothing.SetParameter(wide, &status);
    std::vector<double> values;
    smoothing.SmoothedAt(few, {0, 2}, values, &status);
    EXPECT_EQ(status, 1902u);
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0}));
}

TEST(BoxSmoothing, EqualsTheReferenceInsideItsRangeAndLeavesTheRestAlone)
{
    for (const BoxCase& c : kBox)
    {
        CSquareParameter p;
        p.SetWidth(c.width);
        p.SetFirstIndex(c.first);
        p.SetLastIndex(c.last);
        std::vector<double> y = kSignal;
        EXPECT_EQ(Apply(3, p, y), 1u);
        ExpectClose(y, c.expected, 1e-12);
    }
}

TEST(BoxSmoothing, IndexRulesAndRefusals)
{
    std::vector<double> ramp(100);
    for (size_t i = 0; i < ramp.size(); ++i)
    {
        ramp[i] = static_cast<double>(i * i % 17);
    }
    struct Case
    {
        uint64_t first, last;
        size_t unchangedBelow; // points below this index keep their values
    };
    // A LastIndex below FirstIndex becomes n - 1 and FirstIndex stays: 10 ..
    // 99 are smoothed, 0 .. 9 not. A FirstIndex beyond the data becomes 0.
    for (const Case& c : {Case{10, 5, 10}, Case{200, 50, 0}})
    {
        CSquareParameter p;
        p.SetWidth(2);
        p.SetFirstIndex(c.first);
        p.SetLastIndex(c.last);
        std::vector<double> y = ramp;
        ASSERT_EQ(Apply(3, p, y), 1u);
        for (size_t i = 0; i < c.unchangedBelow; ++i)
        {
            EXPECT_EQ(y[i], ramp[i]) << i;
        }
        const size_t a = c.unchangedBelow;
        // At the range start: (y[a .. a + w] + w y[a]) / (2w + 1).
        EXPECT_NEAR(y[a], (ramp[a] + ramp[a + 1] + ramp[a + 2] + 2.0 * ramp[a]) / 5.0, 1e-12);
    }

    CSquareParameter p;
    std::vector<double> empty;
    EXPECT_EQ(Apply(3, p, empty), 1902u);
    p.SetCycles(0);
    std::vector<double> y = ramp;
    EXPECT_EQ(Apply(3, p, y), 1902u);
    EXPECT_EQ(y, ramp);
    CSquareParameter wide;
    wide.SetWidth(10);
    std::vector<double> shortData(10, 1.0);
    EXPECT_EQ(Apply(3, wide, shortData), 1902u);
}

TEST(DifferenceSmoothing, LaplaceAndRougheningGiveTheWorkedExamples)
{
    std::vector<double> y{0.0, 0.0, 1.0, 0.0, 0.0};
    EXPECT_EQ(Apply(11, CLaplaceParameter(), y), 1u);
    ExpectClose(y, {0.0, 0.104448, 0.37408, 0.0768, 0.0}, 1e-12);

    std::vector<double> rough{0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(Apply(13, CLaplaceRoughParameter(), rough), 1u);
    ExpectClose(rough, {0.0, 0.0, -3.0, 7.0, -4.0, 1.0, 0.0}, 1e-12);

    std::vector<double> four{1.0, 2.0, 4.0, 8.0};
    EXPECT_EQ(Apply(13, CLaplaceRoughParameter(), four), 1u);
    EXPECT_EQ(four, (std::vector<double>{1.0, 2.0, 4.0, 8.0}));
    CLaplaceRoughParameter none;
    none.SetStrength(0.0);
    EXPECT_EQ(Apply(13, none, four), 1902u);

    // Constant data stay constant under every window filter.
    const std::vector<double> constant(120, 3.25);
    const uint32_t types[] = {2, 3, 11, 13};
    const CGaussParameter gauss;
    const CSquareParameter square;
    const CLaplaceParameter laplace;
    const CLaplaceRoughParameter roughen;
    const CParameter* parameters[] = {&gauss, &square, &laplace, &roughen};
    for (size_t i = 0; i < 4; ++i)
    {
        std::vector<double> c = constant;
        EXPECT_EQ(Apply(types[i], *parameters[i], c), 1u) << types[i];
        ExpectClose(c, constant, 1e-12);
    }
}

TEST(HaarSmoothing, KeepsOnlyTheLargeCoefficientsAndEndsOnAllZeroData)
{
    // Fraction 0: every coefficient but the constant goes, leaving the mean
    // level of the expansion.
    std::vector<double> y{1.0, 5.0, 2.0, 8.0, 3.0};
    CHaarSmoothParameter zero;
    zero.SetFraction(0.0);
    EXPECT_EQ(Apply(12, zero, y), 1u);
    for (size_t i = 1; i < y.size(); ++i)
    {
        EXPECT_NEAR(y[i], y[0], 1e-12);
    }

    std::vector<double> zeros(64, 0.0);
    EXPECT_EQ(Apply(12, CHaarSmoothParameter(), zeros), 1u);
    EXPECT_EQ(zeros, std::vector<double>(64, 0.0));

    // A step has few non-zero coefficients: n * Fraction of them never
    // exceed the threshold, which halves down to 0 and keeps them all, so the
    // result is the whole expansion.
    std::vector<double> step(33, 0.0);
    std::fill(step.begin() + 16, step.end(), 4.0);
    std::vector<double> x(step.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        x[i] = static_cast<double>(i);
    }
    CFixedElementFunction expansion(2);
    expansion.Init(x, step, nullptr);
    std::vector<double> expected(step.size());
    expansion.GetValues(x, expected);
    CHaarSmoothParameter most;
    most.SetFraction(0.9);
    EXPECT_EQ(Apply(12, most, step), 1u);
    ExpectClose(step, expected, 1e-12);

    CHaarSmoothParameter all;
    all.SetFraction(1.0);
    std::vector<double> kept{1.0, 2.0, 3.0};
    EXPECT_EQ(Apply(12, all, kept), 1902u);
    EXPECT_EQ(kept, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST(HaarSmoothing, AHandedOverCalibrationMovesTheExpansionOntoMassesWithoutChangingItsValues)
{
    RegisterSmoothingFilters();
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    CHaarSmoothParameter p;
    p.SetFraction(0.3);
    const std::vector<double> data(kSignal.begin(), kSignal.begin() + 33);
    std::vector<double> plain = data;
    ASSERT_EQ(Apply(12, p, plain), 1u);

    CFilter filter(12);
    uint32_t status = 0;
    filter.SetParameter(p, &status);
    CSpectrumDataParameter spectrum;
    ASSERT_TRUE(spectrum.SetCalibrator(KORU::TEST::FILTERS::TOFCalibrator()));
    std::vector<double> calibrated = data;
    filter.FilterWithData(nullptr, &calibrated, spectrum, &status);
    EXPECT_EQ(status, 1u);
    // The expansion's basis functions are steps in sample order, so a
    // monotone mass axis leaves every value at the samples as it was.
    ExpectClose(calibrated, plain, 1e-9);
}

TEST(SlidingSumDerivative, LinesShortDataAndSegmentsFollowTheWorkedExamples)
{
    std::vector<double> line(30);
    for (size_t i = 0; i < line.size(); ++i)
    {
        line[i] = 3.0 * static_cast<double>(i);
    }
    CSlidingSumParameter p;
    p.SetWidth(4);
    std::vector<double> y = line;
    EXPECT_EQ(Apply(16, p, y), 1u);
    ExpectClose(y, std::vector<double>(30, 3.0), 1e-12);

    std::vector<double> six{1.0, 4.0, 2.0, 8.0, 5.0, 7.0};
    EXPECT_EQ(Apply(16, p, six), 1u);
    // n = 6: h = 1 whatever the Width, then the end points copy their
    // neighbours.
    ExpectClose(six, {0.5, 0.5, 2.0, 1.5, -0.5, -0.5}, 1e-12);

    std::vector<double> one{5.0};
    EXPECT_EQ(Apply(16, p, one), 1u);
    EXPECT_EQ(one, (std::vector<double>{0.0}));
    std::vector<double> two{1.0, 4.0};
    EXPECT_EQ(Apply(16, p, two), 1u);
    ExpectClose(two, {1.5, 1.5}, 1e-12);

    // Segments {0, 50} with half-widths {2, 8} on a line: 3 everywhere.
    std::vector<double> long_line(200);
    for (size_t i = 0; i < long_line.size(); ++i)
    {
        long_line[i] = 3.0 * static_cast<double>(i);
    }
    CSlidingSumParameter segmented;
    ASSERT_TRUE(segmented.SetSegments({0, 50}, {2, 8}));
    std::vector<double> s = long_line;
    EXPECT_EQ(Apply(16, segmented, s), 1u);
    ExpectClose(s, std::vector<double>(200, 3.0), 1e-9);

    // A segment start beyond the data is clipped, nothing is written past it.
    CSlidingSumParameter beyond;
    ASSERT_TRUE(beyond.SetSegments({0, 5000}, {2, 3}));
    std::vector<double> b = long_line;
    EXPECT_EQ(Apply(16, beyond, b), 1u);
    ExpectClose(b, std::vector<double>(200, 3.0), 1e-9);
}

TEST(ZeroRuns, ScansStepOverZerosToTheFirstMaximum)
{
    const std::vector<double> run{0.0, 0.0, 0.0, 5.0};
    EXPECT_EQ(FindZeroRunEnd(run, 0, 4), 2);
    EXPECT_EQ(FindZeroRunEnd(run, 0, 2), 1);
    EXPECT_EQ(FindZeroRunEnd(run, 3, 4), 3);
    EXPECT_EQ(FindZeroRunEnd({std::numeric_limits<double>::quiet_NaN(), 0.0}, 0, 2), 0);

    struct Case
    {
        std::vector<double> y;
        int32_t start, limit, step, end;
    };
    const Case cases[] = {
        {{0.0, 0.0, 3.0, 4.0, 2.0}, 0, 4, 1, 3},
        {{0.0, 0.0, 0.0, 7.0, 0.0, 0.0}, 0, 5, 1, 5},
        {{0.0, 0.0, 0.0, 7.0, 0.0, 0.0}, 0, 6, 1, 5}, // a limit of n is the last index
        {{1.0, 0.0, 3.0}, 0, 2, 1, 0},                 // starts on a non-zero value
        {{2.0, 4.0, 3.0, 0.0, 0.0}, 4, 0, -1, 1},
        {{0.0, 0.0, 0.0}, 0, 2, 1, 2},
    };
    for (const Case& c : cases)
    {
        int32_t position = c.start;
        SkipZerosToMaximum(c.y, position, c.limit, c.step);
        EXPECT_EQ(position, c.end) << c.y.size() << " " << c.start << " " << c.step;
    }
}
