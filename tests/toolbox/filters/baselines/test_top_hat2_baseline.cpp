// The fixed-window top-hat baseline (type 35): the width from the middle
// mass, the opening of the extended sequence against SciPy's, the
// diagnostic hook and the options it ignores.
#include "tests/support/ScratchDir.h"
#include "tests/support/TransformatorDoubles.h"
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "tests/toolbox/filters/baselines/BaseLineTestSupport.h"
#include "toolbox/core/DumpVector.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/TopHat2BaseLine.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;

namespace
{

#include "fixtures/fixed_top_hat_fixture.inc"

// Runs filter 35 in place on fixture data and on synthetic spectra, and calls the width and range
// calculations directly. A test builds a parameter, passes it with x and y to Run(), and compares
// the changed y with the input minus the expected baseline. The diagnostic hook is state outside
// the filter objects: a test sets it before the run, and the fixture clears it afterwards. The
// range form is tested on a filter object that first gets its parameter and one complete run.
constexpr uint32_t kTopHat2 = 35;

TransformatorPtr Linear(double first, double step)
{
    return Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(first, step);
}

class TopHat2BaseLine : public KORU::TEST::FILTERS::BaseLineFilterTest
{
protected:
    // The hooks set below capture locals of their test by reference. Clearing the hook here keeps
    // a later test from calling one whose locals are gone.
    void TearDown() override { SetTopHatDiagnosticHook({}); }

    // Baseline only, no clipping: y becomes y minus the baseline.
    static CTopHatBaseLineParameter Plain()
    {
        // The noise estimate is skipped and clipping is off, so negative results stay in y and can
        // be compared with the input minus the baseline point by point.
        CTopHatBaseLineParameter p;
        p.CBaseLineParameter::SetOption3(true);
        p.SetClipNegative(false);
        return p;
    }

    static uint32_t Run(const CTopHatBaseLineParameter& p, const std::vector<double>* x, std::vector<double>* y)
    {
        return RunFilter(kTopHat2, p, x, y);
    }
};

TEST_F(TopHat2BaseLine, TheWidthComesFromTheMiddleMass)
{
    // 1000 to 3000 in steps of 2: mc = 2000, f = 1.3^1.30103 = 1.40684;
    // mc f and mc / f lie at the indexes 907 and 211, so (907 - 211) / 5 =
    // 139, odd already.
    EXPECT_EQ(CTopHat2BaseLineImp::FixedWidth(Linear(1000.0, 2.0), 1001, 0.0), 139);
    // Up to mc = 1000 the exponent is 1: f = 1.3 (1.15 for the stretch).
    const TransformatorPtr low = Linear(100.0, 0.5);
    // Masses 100 to 600 have the middle 350. 350 * 1.3 = 455 lies at index 710 and 350 / 1.3 =
    // 269.2 at index 338.
    const int32_t plain = CTopHat2BaseLineImp::FixedWidth(low, 1001, 0.0);
    const double mc = (100.0 + 600.0) / 2.0;
    // Both masses are rounded to indexes before they are subtracted, and the integer division
    // truncates: (710 - 338) / 5 = 74, which is even, so 75 is expected.
    const auto expected = (static_cast<int32_t>(std::lround((mc * 1.3 - 100.0) / 0.5)) -
                           static_cast<int32_t>(std::lround((mc / 1.3 - 100.0) / 0.5))) / 5;
    EXPECT_EQ(plain, expected % 2 == 0 ? expected + 1 : expected);
    // With 1.15 the two indexes move closer, to 605 and 409, so the width falls to about half.
    EXPECT_LT(CTopHat2BaseLineImp::FixedWidth(low, 1001, 0.0, true), plain);
    // A minimum relative width of a tenth: 35 mass units, 70 points, odd.
    EXPECT_EQ(CTopHat2BaseLineImp::FixedWidth(low, 1001, 0.1), std::max(plain, 71));
    // Three points: at most n - 1 = 2, made odd.
    const int32_t three = CTopHat2BaseLineImp::FixedWidth(Linear(1000.0, 500.0), 3, 0.0);
    // Either value passes: the check asks only for an odd width that does not exceed the three
    // points.
    EXPECT_TRUE(three == 1 || three == 3) << three;
}

TEST_F(TopHat2BaseLine, TheBaselineIsTheShiftedOpeningOfTheExtendedSequence)
{
    const std::vector<double> x = Axis(kFixedInput.size(), 1000.0, 0.5);
    // The fixture's baseline belongs to one width. Checking it first separates an error in the
    // width from one in the opening.
    EXPECT_EQ(CTopHat2BaseLineImp::FixedWidth(CreateLinearCalibrationFromAxis(&x, x.size()),
                                              static_cast<int32_t>(x.size()), 0.0),
              kFixedWidth);
    std::vector<double> y = kFixedInput;
    ASSERT_EQ(Run(Plain(), &x, &y), 1u);
    for (size_t i = 0; i < y.size(); ++i)
    {
        // The subtraction is done once by the filter and once here, hence a small absolute
        // tolerance instead of equality.
        EXPECT_NEAR(y[i], kFixedInput[i] - kFixedBaseline[i], 1e-9) << i;
    }
}

TEST_F(TopHat2BaseLine, TheHookSeesTheOpenedSequenceAndTheSkipBaselineOptionIsIgnored)
{
    std::vector<double> opened;
    std::vector<double> gradients;
    // The hook copies both sequences out, so they can be checked after the run has ended.
    SetTopHatDiagnosticHook(
        [&](const std::vector<double>& o, const std::vector<double>& g)
        {
            opened = o;
            gradients = g;
        });
    const std::vector<double> x = Axis(kFixedInput.size(), 1000.0, 0.5);
    std::vector<double> y = kFixedInput;
    CTopHatBaseLineParameter p = Plain();
    // This option is set on top of Plain(). A y that differs from the input shows that the
    // baseline was still subtracted.
    p.CBaseLineParameter::SetOption4(true);
    ASSERT_EQ(Run(p, &x, &y), 1u);
    EXPECT_NE(y, kFixedInput);
    // The opened sequence has one point more than the data. Its first point has no counterpart in
    // y, so data point k is found at k + 1.
    ASSERT_EQ(opened.size(), kFixedInput.size() + 1);
    ASSERT_EQ(gradients.size(), opened.size());
    // With equal minima this is the first of them. Its own gradient is expected to be 0, since the
    // distance to itself would make the quotient 0 / 0.
    const auto lowest = static_cast<size_t>(std::min_element(opened.begin(), opened.end()) - opened.begin());
    EXPECT_DOUBLE_EQ(gradients[lowest], 0.0);
    for (size_t i = 0; i < opened.size(); i += 37)
    {
        if (i != lowest)
        {
            // Both indexes become double before the subtraction, because a size_t difference would
            // wrap for points left of the minimum. With the minimum at 50, index 37 has distance
            // -13.
            const double distance = static_cast<double>(i) - static_cast<double>(lowest);
            EXPECT_DOUBLE_EQ(gradients[i], (opened[i] - opened[lowest]) / distance) << i;
        }
    }
    for (size_t k = 0; k + 1 < opened.size(); ++k)
    {
        EXPECT_DOUBLE_EQ(opened[k + 1], kFixedBaseline[k]) << k;
    }
}

TEST_F(TopHat2BaseLine, AHookThatCallsDumpVectorWritesTheMiniGradFile)
{
    const KORU::TEST::CScratchDir dir("tophat");
    const std::string path = dir.File("miniGrad.dat");
    // The hook runs inside Run(), so path and the scratch directory have to live until the run
    // returns.
    SetTopHatDiagnosticHook([&](const std::vector<double>& o, const std::vector<double>& g)
                            { UNSUPPORTED::DumpVector(path.c_str(), o, g); });
    const std::vector<double> x = Axis(kFixedInput.size(), 1000.0, 0.5);
    std::vector<double> y = kFixedInput;
    ASSERT_EQ(Run(Plain(), &x, &y), 1u);
    std::ifstream in(path);
    size_t lines = 0;
    // One line per point of the opened sequence is expected, hence the input size plus 1. If the
    // file cannot be opened, the loop ends at once and the count of 0 fails the check.
    for (std::string line; std::getline(in, line);)
    {
        ++lines;
    }
    EXPECT_EQ(lines, kFixedInput.size() + 1);
}

TEST_F(TopHat2BaseLine, RemovesAFlatBaselineAndKeepsThePeaks)
{
    const size_t n = 20000;
    const std::vector<double> x = Axis(n, 200.0, 0.05);
    std::vector<double> y = KORU::TEST::FILTERS::PeakSpectrum(n, 100.0, 0.0, 23);
    CTopHatBaseLineParameter p;
    p.CBaseLineParameter::SetOption3(true);
    ASSERT_EQ(Run(p, &x, &y), 1u);
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
    {
        // The pattern repeats every 250 points with its peak at position 125. Leaving out 120 to
        // 130 keeps the peaks from raising the mean of the noise.
        const size_t r = i % 250;
        if (r < 120 || r > 130)
        {
            sum += y[i];
            ++count;
        }
    }
    // The opening runs along the lower edge of the noise: the corrected
    // noise lies a few sigma above 0 at most.
    EXPECT_NEAR(sum / static_cast<double>(count), 0.0, 2.0 * 2.0 * 2.0);
    // 2125 = 8 * 250 + 125 is a peak position, and steps of 2500 reach every tenth one. The last
    // one checked is 17125, which keeps the peaks near both ends out.
    for (size_t c = 2125; c + 2000 < n; c += 2500)
    {
        EXPECT_NEAR(y[c], 100.0, 3.0 * 2.0 + 8.0) << c;
    }
}

TEST_F(TopHat2BaseLine, ThreePointsAreOpenedAndTooFewRefused)
{
    std::vector<double> y = {4.0, 9.0, 5.0};
    const std::vector<double> x = {1000.0, 1500.0, 2000.0};
    EXPECT_EQ(Run(Plain(), &x, &y), 1u);
    std::vector<double> two = {4.0, 9.0};
    EXPECT_EQ(Run(Plain(), nullptr, &two), kTopHatBadInput);
}

TEST_F(TopHat2BaseLine, TheStretchFormOpensItsRangeOnly)
{
    CTopHat2BaseLineImp filter;
    CTopHatBaseLineParameter p = Plain();
    const std::vector<double> x = Axis(kFixedInput.size(), 1000.0, 0.5);
    p.SetCalibrationTransformator(CreateLinearCalibrationFromAxis(&x, x.size()));
    uint32_t status = 0;
    filter.SetParameter(p, &status);
    std::vector<double> copy = kFixedInput;
    // The range estimate converts masses through the calibration of a run, so a complete run on a
    // copy comes first.
    filter.Filter(&x, &copy, &status);
    std::vector<double> data = kFixedInput;
    // The checks below take 100 as the start and 400 as a count: points 100 to 499 may change and
    // the others must not.
    ASSERT_EQ(filter.EstimateBaselineInRange(data, 100, 400, 0.0, false), 1u);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 100, kFixedInput.begin()));
    EXPECT_TRUE(std::equal(data.begin() + 500, data.end(), kFixedInput.begin() + 500));
    for (size_t i = 100; i < 500; ++i)
    {
        // The range now holds the baseline itself, not the corrected data. An opening is never
        // above its input, whatever the width.
        EXPECT_LE(data[i], kFixedInput[i]) << i;
    }
    EXPECT_EQ(filter.EstimateBaselineInRange(data, 500, 200, 0.0, false), kTopHatOpeningRefused);
}

} // namespace
